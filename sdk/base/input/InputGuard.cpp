#include "sdk/base/input/InputGuard.h"

namespace VostGameSDK4th::Base::Input {

void CInputGuard::SetTime(DWORD milliseconds) {
  if (milliseconds == 0) {
    m_Mode = Mode::None;
    return;
  }
  m_Mode = Mode::Time;
  m_Amount = milliseconds;
  m_Timer.Clear();
  m_Timer.Start();
}

void CInputGuard::SetFrames(int frames) {
  m_Mode = frames == 0 ? Mode::None : Mode::Frames;
  m_Amount = static_cast<DWORD>(frames);
}

void CInputGuard::Expire() {
  if (m_Mode == Mode::Time && m_Timer.GetTime() >= m_Amount) m_Mode = Mode::None;
  if (m_Mode == Mode::Frames) {
    if (m_Amount == 0) m_Mode = Mode::None;
    --m_Amount;
  }
}

}  // namespace VostGameSDK4th::Base::Input
