/*
 * Counts down an input guard: SetTime and SetFrames each replace the guard set before, and Expire,
 * run at the start of a device's Update, ends it once its time or frames are used up.
 */
#include "sdk/base/input/InputGuard.h"

namespace VostGameSDK4th::Base::Input {

void CInputGuard::SetTime(DWORD milliseconds) {
  if (milliseconds == 0) {
    m_Mode = Mode::kNone;
    return;
  }
  m_Mode = Mode::kTime;
  m_Amount = milliseconds;
  m_Timer.Clear();
  m_Timer.Start();
}

void CInputGuard::SetFrames(int frames) {
  m_Mode = frames == 0 ? Mode::kNone : Mode::kFrames;
  m_Amount = static_cast<DWORD>(frames);
}

void CInputGuard::Expire() {
  if (m_Mode == Mode::kTime && m_Timer.GetTime() >= m_Amount) m_Mode = Mode::kNone;
  if (m_Mode == Mode::kFrames) {
    if (m_Amount == 0) m_Mode = Mode::kNone;
    --m_Amount;
  }
}

}  // namespace VostGameSDK4th::Base::Input
