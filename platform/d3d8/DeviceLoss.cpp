/*
 * Holds a small loss state and the display mode the device was made for. A difference between that
 * mode and the current one starts a loss, and CooperativeLevel turns the state into a Direct3D
 * result. Only Restored goes back to kNone, so a device already lost is not lost again by the
 * display.
 */
#include "platform/d3d8/DeviceLoss.h"

#include "platform/win32/user/Present.h"
#include "platform/win32/user/User.h"

namespace vost::d3d8 {

DeviceLoss::DisplayMode DeviceLoss::CurrentDisplay() {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return {};
  return {mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel, mode.dmDisplayFrequency};
}

void DeviceLoss::RememberDisplay() {
  // The generation first: a change after it moves it again, so the next check asks anew.
  m_DisplayGeneration = VostDisplayModeGeneration();
  m_Display = CurrentDisplay();
}

bool DeviceLoss::IsDisplayChanged() {
  const unsigned long long generation = VostDisplayModeGeneration();
  if (generation == m_DisplayGeneration) return false;
  // The old generation is kept on a difference, so later checks compare again. It is taken over
  // only when the modes match, as after a switch there and back.
  if (!(CurrentDisplay() == m_Display)) return true;
  m_DisplayGeneration = generation;
  return false;
}

bool DeviceLoss::CheckDisplay(HWND window) {
  const bool lostNow = m_State == State::kNone && IsDisplayChanged();
  if (lostNow) {
    m_State = State::kLost;
    m_LostByDisplay = true;
  }
  // Runs in the losing call too: with a window that is not minimised, one call goes from kNone to
  // kNotReset and still returns true. After Lose, only AllowReset gets here.
  if (m_State == State::kLost && m_LostByDisplay && !(window && IsIconic(window))) m_State = State::kNotReset;
  return lostNow;
}

HRESULT DeviceLoss::CooperativeLevel() const {
  switch (m_State) {
    case State::kLost: return D3DERR_DEVICELOST;
    case State::kNotReset: return D3DERR_DEVICENOTRESET;
    default: return S_OK;
  }
}

void DeviceLoss::Lose(bool resettable) {
  m_State = resettable ? State::kNotReset : State::kLost;
  m_LostByDisplay = false;
}

void DeviceLoss::AllowReset() {
  if (m_State == State::kLost) m_State = State::kNotReset;
}

bool DeviceLoss::RefusesReset(bool stillHeld) {
  if (!m_FailNextReset && !stillHeld) return false;
  m_FailNextReset = false;
  m_State = State::kNotReset;
  return true;
}

}  // namespace vost::d3d8
