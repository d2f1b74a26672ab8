// Whether the device is lost and may be reset: lost by a change of the display's mode (leaving or
// entering full screen), after which it can be reset once its window is not minimised, or by a
// test (TestHooks' LoseDevice, AllowReset, FailNextReset).
#pragma once

#include "platform/d3d8/D3D8.h"

namespace vost::d3d8 {

class DeviceLoss {
 public:
  // Takes the display's mode as the one the device was made for.
  void RememberDisplay();
  // That mode's refresh rate (0 where the display does not say).
  DWORD DisplayFrequency() const { return m_Display.frequency; }
  // Loses the device where the display's mode differs from the remembered one; answers whether it
  // was lost just now. One lost so becomes resettable once `window` (if any) is not minimised.
  bool CheckDisplay(HWND window);

  bool Lost() const { return m_State != State::kNone; }
  // Whether Reset may be tried: not while the device is lost and cannot be reset yet.
  bool MayReset() const { return m_State != State::kLost; }
  // What TestCooperativeLevel answers.
  HRESULT CooperativeLevel() const;

  void Lose(bool resettable);
  void AllowReset();
  void FailNextReset() { m_FailNextReset = true; }
  // A reset refused, as asked by FailNextReset or because `stillHeld` (resources the reset would
  // replace are still in use): the device stays lost, resettable.
  bool RefusesReset(bool stillHeld);
  // The device was reset.
  void Restored() { m_State = State::kNone; }

 private:
  enum class State { kNone, kLost, kNotReset };
  struct DisplayMode {
    DWORD width = 0, height = 0, bits = 0, frequency = 0;
    bool operator==(const DisplayMode&) const = default;
  };
  static DisplayMode CurrentDisplay();
  // Whether the mode differs from the remembered one; asked again only when the display's mode
  // generation moved since the mode last matched (this runs before every draw).
  bool IsDisplayChanged();

  State m_State = State::kNone;
  bool m_LostByDisplay = false;
  DisplayMode m_Display;
  unsigned long long m_DisplayGeneration = 0;  // the display's generation when it last matched
  bool m_FailNextReset = false;
};

}  // namespace vost::d3d8
