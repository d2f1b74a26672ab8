#include "platform/win32/kernel/ConsoleApi.h"
#include "platform/win32/kernel/Errors.h"
#include "platform/win32/kernel/KernelObject.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <mutex>
#include <sys/resource.h>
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
// The other signals sent to end a program (not a fault of its own), heard on asking: Ctrl-\ as
// Ctrl-Break, the rest as the session's end.
constexpr SignalEvent kOtherEndingSignals[] = {
    {SIGQUIT, CTRL_BREAK_EVENT},    {SIGUSR1, CTRL_SHUTDOWN_EVENT}, {SIGUSR2, CTRL_SHUTDOWN_EVENT},
    {SIGALRM, CTRL_SHUTDOWN_EVENT}, {SIGVTALRM, CTRL_SHUTDOWN_EVENT}, {SIGPROF, CTRL_SHUTDOWN_EVENT},
    {SIGXCPU, CTRL_SHUTDOWN_EVENT}, {SIGXFSZ, CTRL_SHUTDOWN_EVENT}, {SIGPOLL, CTRL_SHUTDOWN_EVENT},
    {SIGPWR, CTRL_SHUTDOWN_EVENT},  {SIGSTKFLT, CTRL_SHUTDOWN_EVENT}};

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
  // The work was ended in order: a core image of it would tell nobody anything.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  std::signal(signal, SIG_DFL);
  kill(getpid(), signal);
}

// The entry of `signal` in `table`, or null.
template <size_t N>
const SignalEvent* EntryOf(const SignalEvent (&table)[N], int signal) {
  const SignalEvent* entry = std::find_if(std::begin(table), std::end(table), [signal](const SignalEvent& pair) { return pair.signal == signal; });
  return entry == std::end(table) ? nullptr : entry;
}

// The control event a signal is heard as; false for a signal no handler hears.
bool EventOf(int signal, DWORD& event) {
  const SignalEvent* entry = EntryOf(kSignalEvents, signal);
  if (!entry) entry = EntryOf(kOtherEndingSignals, signal);
  event = entry ? entry->event : CTRL_SHUTDOWN_EVENT;  // the real-time signals as the session's end
  return entry || (signal >= SIGRTMIN && signal <= SIGRTMAX);
}

// Hands `signal` to the watcher from now on.
void Catch(int signal) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void Watch() {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t got = read(Controls().pipe[0], &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    if (DWORD event; EventOf(byte, event)) RunHandlers(byte, event);
  }
}

// Once: the pipe, the watcher and the signal handlers.
bool StartWatching() {
  static const bool started = [] {
    ControlState& state = Controls();
    if (pipe(state.pipe) != 0) return false;
    std::thread(Watch).detach();
    for (const SignalEvent& pair : kSignalEvents) Catch(pair.signal);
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
  if (pair != std::end(kSignalEvents)) return vost::kernel::SignalProcess(process, pair->signal);
  if (event == CTRL_BREAK_EVENT) return vost::kernel::SignalProcess(process, SIGQUIT);
  return vost::kernel::Fail(ERROR_INVALID_PARAMETER, FALSE);
}

BOOL VostHearEveryEndingSignal() {
  if (!StartWatching()) return vost::kernel::Fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
  for (const SignalEvent& pair : kOtherEndingSignals) Catch(pair.signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Catch(signal);
  return TRUE;
}

void VostIgnoreClosedOutput() { std::signal(SIGPIPE, SIG_IGN); }
