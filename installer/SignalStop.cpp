#include "installer/SignalStop.h"

#include "platform/win32/Windows.h"
#include "platform/win32/kernel/ConsoleApi.h"
#include "sdk/base/thread/CriticalSection.h"

namespace VostGameSDK4th::Installer {

namespace {

// What the handler, on the platform's signal thread, shares with the installation.
struct StopState {
  Base::Thread::CCriticalSection lock;
  Base::Auxiliary::CSetupHelper2* helper = nullptr;  // while an installation takes the signals
  bool requested = false;
  bool held = false;
  HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);  // the installation said how it ended
};

StopState& State() {
  static StopState* state = new StopState();  // the signal thread may outlive every other object
  return *state;
}

// Holds the copy and waits until the installation has ended; then the signal's own end follows
// (FALSE: no handler took it).
BOOL OnSignal(DWORD) {
  StopState& state = State();
  {
    Base::Thread::CCriticalLock lock(&state.lock);
    if (!state.helper) return FALSE;
    state.held = state.helper->HoldForQuestion();
    state.requested = true;
  }
  WaitForSingleObject(state.ended, INFINITE);
  return FALSE;
}

}  // namespace

CSignalStop::CSignalStop(Base::Auxiliary::CSetupHelper2& helper) {
  StopState& state = State();
  {
    Base::Thread::CCriticalLock lock(&state.lock);
    state.helper = &helper;
    state.requested = state.held = false;
  }
  SetConsoleCtrlHandler(OnSignal, TRUE);
}

CSignalStop::~CSignalStop() {
  {
    Base::Thread::CCriticalLock lock(&State().lock);
    State().helper = nullptr;
  }
  SetConsoleCtrlHandler(OnSignal, FALSE);
}

bool CSignalStop::IsRequested() {
  Base::Thread::CCriticalLock lock(&State().lock);
  return State().requested;
}

bool CSignalStop::HoldsCopy() {
  Base::Thread::CCriticalLock lock(&State().lock);
  return State().requested && State().held;
}

void CSignalStop::End(bool installed, const std::string& folder) {
  StopState& state = State();
  {
    Base::Thread::CCriticalLock lock(&state.lock);
    state.helper = nullptr;
    if (!state.requested) return;
  }
  const std::string outcome = installed ? "中止の要求を受けましたが、インストールは完了していました: "
                                        : "中止の要求を受けたため、インストールを取り消しました。インストール先は元のままです: ";
  OutputDebugStringA((outcome + folder + "\n").c_str());
  SetEvent(state.ended);
  // The signal's own end comes from the handler now returning.
  for (;;) Sleep(INFINITE);
}

}  // namespace VostGameSDK4th::Installer
