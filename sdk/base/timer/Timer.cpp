/*
 * Gives the program one stopwatch type that picks its clock on construction and passes its calls
 * on to it. The choice depends on the process-wide initializer, whose first use tries to raise the
 * multimedia timer resolution; the clock then stays the same for the stopwatch's whole life.
 */
#include "sdk/base/timer/Timer.h"

#include "sdk/base/thread/StaticInstance.h"
#include "sdk/base/timer/TimerInitializer.h"

#include <new>

namespace VostGameSDK4th::Base::Timer {

CNormalTimer::CNormalTimer() { CTimerInitializer::GetInstance(); }

CTimer::CTimer() : m_Impl(nullptr) {
  if (CTimerInitializer::GetInstance()->IsResolutionRaised()) {
    // If memory runs out m_Impl stays null: the forwarding methods then do nothing and GetTime
    // gives 0.
    m_Impl = new (std::nothrow) CNormalTimer;
  } else {
    m_Impl = new (std::nothrow) CTickTimer;
  }
}

CTimer::~CTimer() { delete m_Impl; }

void CTimer::Clear() {
  if (m_Impl) m_Impl->Clear();
}
void CTimer::Start() {
  if (m_Impl) m_Impl->Start();
}
void CTimer::Stop() {
  if (m_Impl) m_Impl->Stop();
}
void CTimer::Pause() {
  if (m_Impl) m_Impl->Pause();
}
void CTimer::Resume() {
  if (m_Impl) m_Impl->Resume();
}
DWORD CTimer::GetTime() { return m_Impl ? m_Impl->GetTime() : 0; }
void CTimer::SetTime(DWORD milliseconds) {
  if (m_Impl) m_Impl->SetTime(milliseconds);
}

CTimerInitializer* CTimerInitializer::GetInstance() { return Thread::StaticInstance<CTimerInitializer>::Get(); }

CTimerInitializer::CTimerInitializer() : m_Raised(false), m_Caps{} {
  constexpr UINT kFinestUsefulPeriod = 8;
  if (timeGetDevCaps(&m_Caps, sizeof m_Caps) == TIMERR_NOERROR && m_Caps.wPeriodMin < kFinestUsefulPeriod)
    m_Raised = timeBeginPeriod(m_Caps.wPeriodMin) == TIMERR_NOERROR;
}

CTimerInitializer::~CTimerInitializer() {
  // Windows wants each timeBeginPeriod matched by a timeEndPeriod with the same value, so nothing
  // is given back unless the raise succeeded.
  if (m_Raised) timeEndPeriod(m_Caps.wPeriodMin);
}

}  // namespace VostGameSDK4th::Base::Timer
