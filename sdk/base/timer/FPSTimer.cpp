/*
 * Paces frames against a running deadline, m_BaseTime plus one step, instead of sleeping a fixed
 * time.
 */
#include "sdk/base/timer/FPSTimer.h"

namespace VostGameSDK4th::Base::Timer {
namespace {
constexpr DWORD kMillisecondsFixed = 65536000;  // 1000 ms in 16.16
constexpr DWORD kResyncLateness = 250;
}  // namespace

CFPSTimer::CFPSTimer() : m_FPS(60), m_BaseTime(0), m_Period(0), m_Fraction(0), m_SkipDraw(false) { Reset(); }

void CFPSTimer::Reset() {
  // A rate of 0 leaves the old period in place and avoids the division by zero.
  if (m_FPS == 0) return;
  m_FrameTimer.Start();
  m_BaseTime = timeGetTime();
  m_Period = kMillisecondsFixed / m_FPS;
  m_Fraction = 0;
  m_SkipDraw = false;
}

void CFPSTimer::SetFPS(DWORD fps) {
  if (fps == m_FPS) return;
  m_FPS = fps;
  Reset();
}

DWORD CFPSTimer::GetFPS() { return m_FPS; }

void CFPSTimer::BeginFrame() { m_FrameTimer.Start(); }

void CFPSTimer::CheckFrame() {
  if (m_FrameTimer.GetTime() >= 2 * (m_Period >> 16)) Reset();
}

void CFPSTimer::Wait() {
  const DWORD now = timeGetTime();
  // Carries the fraction below one millisecond over: at 60 fps the period is 1092266, giving steps
  // of 16, 17, 16 and 17 ms.
  m_Fraction = m_Period + (m_Fraction & 0xFFFF);
  const DWORD step = m_Fraction >> 16;
  const DWORD elapsed = now - m_BaseTime;
  if (elapsed < step) {
    Sleep(step - elapsed);
    // Advances by the step, not to the present time, so oversleeping shortens the next wait.
    m_BaseTime += step;
    m_SkipDraw = false;
    return;
  }
  DWORD lateness = elapsed - step;
  // Lateness above 250 ms is dropped, and the timeline restarts from now.
  if (lateness > kResyncLateness) lateness = 0;
  m_SkipDraw = lateness >= 3 * step;
  m_BaseTime = now - lateness;
  Sleep(0);
}

bool CFPSTimer::IsSkipDraw() { return m_SkipDraw; }

}  // namespace VostGameSDK4th::Base::Timer
