// The guard of an input device: off, on for a time, or on for a number of frames.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/timer/Timer.h"

namespace VostGameSDK4th::Base::Input {

class CInputGuard {
 public:
  // 0 ends any guard.
  void SetTime(DWORD milliseconds);
  void SetFrames(int frames);
  bool IsOn() const { return m_Mode != Mode::kNone; }
  // The first step of every Update: a guard of N frames lasts through the N updates that
  // follow SetFrames and ends in the next one.
  void Expire();

 private:
  enum class Mode { kNone, kTime, kFrames };
  Mode m_Mode = Mode::kNone;
  DWORD m_Amount = 0;
  Timer::CTimer m_Timer;
};

}  // namespace VostGameSDK4th::Base::Input
