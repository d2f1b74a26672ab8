#include "installer/SignalStop.h"

#include "platform/win32/Windows.h"
#include "platform/win32/kernel/ConsoleApi.h"
#include "sdk/base/thread/CriticalSection.h"

#include <utility>

namespace VostGameSDK4th::Installer {

namespace {

// What the handler, on the platform's signal thread, shares with the work it stops.
struct StopState {
  Base::Thread::CCriticalSection lock;
  std::function<bool(DWORD)> hold;  // while work takes the signals
  bool requested = false;
  bool held = false;
  HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);  // the work said how it ended
};

StopState& State() {
  static StopState& state = *new StopState();  // the signal thread may outlive every other object
  return state;
}

// Holds the work and waits until it has ended; then the signal's own end follows (FALSE: no
// handler took it).
BOOL OnSignal(DWORD event) {
  StopState& state = State();
  {
    Base::Thread::CCriticalLock lock(&state.lock);
    if (!state.hold) return FALSE;
    state.held = state.hold(event);
    state.requested = true;
  }
  WaitForSingleObject(state.ended, INFINITE);
  return FALSE;
}

}  // namespace

CSignalStop::CSignalStop(std::function<bool(DWORD event)> hold) {
  StopState& state = State();
  {
    Base::Thread::CCriticalLock lock(&state.lock);
    state.hold = std::move(hold);
    state.requested = state.held = false;
  }
  // Every signal sent to end the program holds the work as these do, not only the three a
  // terminal and a session's end send.
  VostHearEveryEndingSignal();
  SetConsoleCtrlHandler(OnSignal, TRUE);
}

CSignalStop::~CSignalStop() {
  {
    Base::Thread::CCriticalLock lock(&State().lock);
    State().hold = nullptr;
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

void CSignalStop::End(const std::string& notice) {
  StopState& state = State();
  {
    Base::Thread::CCriticalLock lock(&state.lock);
    state.hold = nullptr;
    if (!state.requested) return;
  }
  OutputDebugStringA((notice + "\n").c_str());
  SetEvent(state.ended);
  // The signal's own end comes from the handler now returning.
  for (;;) Sleep(INFINITE);
}

}  // namespace VostGameSDK4th::Installer
