#include "platform/win32/kernel/ConsoleApi.h"
#include "platform/win32/kernel/Errors.h"
#include "platform/win32/kernel/KernelObject.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct SignalEvent {
  int signal;
  DWORD event;
};
constexpr SignalEvent kSignalEvents[] = {
    {SIGTERM, CTRL_SHUTDOWN_EVENT}, {SIGHUP, CTRL_CLOSE_EVENT}, {SIGINT, CTRL_C_EVENT}};

// The handlers, and the pipe through which the signal handler hands a signal to the watcher.
struct ControlState {
  std::mutex lock;
  std::vector<PHANDLER_ROUTINE> handlers;
  int pipe[2] = {-1, -1};
};

ControlState& Controls() {
  static ControlState* state = new ControlState();  // outlives every thread: the watcher never ends
  return *state;
}

// Only async-signal-safe calls: one byte into the pipe.
void OnSignal(int signal) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = write(Controls().pipe[1], &byte, 1);
  errno = savedErrno;
}

// Asks the handlers, last added first; when none takes the event, the signal's own action.
void RunHandlers(int signal, DWORD event) {
  std::vector<PHANDLER_ROUTINE> handlers;
  {
    std::lock_guard<std::mutex> guard(Controls().lock);
    handlers = Controls().handlers;
  }
  for (auto handler = handlers.rbegin(); handler != handlers.rend(); ++handler)
    if ((*handler)(event)) return;
  std::signal(signal, SIG_DFL);
  kill(getpid(), signal);
}

void Watch() {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t got = read(Controls().pipe[0], &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (const SignalEvent& pair : kSignalEvents)
      if (pair.signal == byte) RunHandlers(pair.signal, pair.event);
  }
}

// Once: the pipe, the watcher and the signal handlers.
bool StartWatching() {
  static const bool started = [] {
    ControlState& state = Controls();
    if (pipe(state.pipe) != 0) return false;
    std::thread(Watch).detach();
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const SignalEvent& pair : kSignalEvents) sigaction(pair.signal, &action, nullptr);
    return true;
  }();
  return started;
}

}  // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  if (!handler) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!StartWatching()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(Controls().lock);
  std::vector<PHANDLER_ROUTINE>& handlers = Controls().handlers;
  if (add) {
    handlers.push_back(handler);
    return TRUE;
  }
  const auto found = std::find(handlers.rbegin(), handlers.rend(), handler);
  if (found == handlers.rend()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  handlers.erase(std::next(found).base());
  return TRUE;
}

BOOL VostPassConsoleEvent(HANDLE process, DWORD event) {
  const auto pair = std::find_if(std::begin(kSignalEvents), std::end(kSignalEvents),
                                 [event](const SignalEvent& candidate) { return candidate.event == event; });
  if (pair == std::end(kSignalEvents)) return vost::kernel::Fail(ERROR_INVALID_PARAMETER, FALSE);
  return vost::kernel::SignalProcess(process, pair->signal);
}

void VostIgnoreClosedOutput() { std::signal(SIGPIPE, SIG_IGN); }
