// Each process a box's thread starts (SDL's box itself, or the program SDL runs for one) hands a
// pidfd of itself back through a socket pair made for that start, and the console handler ends
// it with SIGKILL (such a copy of this program would hear SIGTERM as its parent's own event). The
// watch's lock is held from before such a start until the parent holds its end of the pair: the
// handler either finds the start and waits for the child's pidfd, or the child finds the session
// ended and ends before it shows anything. A pidfd names that one process, never one that later
// takes its number.
#include "platform/win32/user/BoxWatch.h"

#include "platform/win32/kernel/ConsoleApi.h"
#include "platform/win32/user/User.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vost::user {

struct WatchedBox {
  std::vector<int> children;   // a socket per process started while the box is up
  int starting[2] = {-1, -1};  // the pair of a start under way: the parent's end, the child's
  std::function<void()> wake;  // tells the box's waiting thread of the session's end
};

namespace {

// How long the session's end waits for a child just started to hand over its pidfd, which it does
// before anything else.
constexpr int kHandOverMs = 2000;

struct BoxWatchState {
  std::mutex lock;
  std::vector<WatchedBox*> boxes;
  std::atomic<bool> sessionEnded{false};
  pid_t process = 0;  // the parent a child started for a box expects
};

BoxWatchState& WatchState() {
  static auto* state = new BoxWatchState;  // the console thread may outlive every other object
  return *state;
}

thread_local WatchedBox* t_watchedBox = nullptr;

void CloseDescriptor(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

// The fork handlers do nothing on a thread that shows no box.
void BeforeStart() {
  if (!t_watchedBox) return;
  BoxWatchState& state = WatchState();
  state.lock.lock();
  state.process = getpid();
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, t_watchedBox->starting) != 0)
    t_watchedBox->starting[0] = t_watchedBox->starting[1] = -1;
}

void AfterStartInParent() {
  if (!t_watchedBox) return;
  int* pair = t_watchedBox->starting;
  CloseDescriptor(pair[1]);
  if (pair[0] >= 0) t_watchedBox->children.push_back(pair[0]);
  pair[0] = -1;
  WatchState().lock.unlock();
}

// One byte carrying one descriptor across a socket pair.
struct DescriptorMessage {
  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};

  DescriptorMessage() {
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
  }
  DescriptorMessage(const DescriptorMessage&) = delete;
  DescriptorMessage& operator=(const DescriptorMessage&) = delete;
};

// In the child, async-signal-safe calls only.
void SendSelf(int socket) {
  const int self = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
  if (self < 0) return;
  DescriptorMessage sending;
  cmsghdr* header = CMSG_FIRSTHDR(&sending.message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &self, sizeof(self));
  // Unsent, the box cannot be closed from here: it waits for its answer as it always did.
  [[maybe_unused]] const ssize_t sent = sendmsg(socket, &sending.message, MSG_NOSIGNAL);
  close(self);
}

// The lock copied with the memory is held: the session's end reads as it was at the start.
void AfterStartInChild() {
  if (!t_watchedBox) return;
  const BoxWatchState& state = WatchState();
  if (state.sessionEnded.load()) _exit(1);
  // However this program ends, its box goes with it and is not left on the screen.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != state.process) _exit(1);
  SendSelf(t_watchedBox->starting[1]);
  close(t_watchedBox->starting[0]);
  close(t_watchedBox->starting[1]);
  // This process is the one watched: a start of its own (the program SDL runs for the box) is not,
  // and would wait for ever on the lock held in this copy.
  t_watchedBox = nullptr;
}

// The pidfd a started child handed over, or -1 when it ended or did not within the wait.
int ReceiveChild(int socket) {
  pollfd ready{socket, POLLIN, 0};
  int polled;
  do polled = poll(&ready, 1, kHandOverMs);
  while (polled < 0 && errno == EINTR);
  if (polled <= 0) return -1;
  DescriptorMessage received;
  if (recvmsg(socket, &received.message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT) <= 0) return -1;
  const cmsghdr* header = CMSG_FIRSTHDR(&received.message);
  if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS ||
      header->cmsg_len != CMSG_LEN(sizeof(int)))
    return -1;
  int child = -1;
  std::memcpy(&child, CMSG_DATA(header), sizeof(child));
  return child;
}

void EndChild(int socket) {
  int child = ReceiveChild(socket);
  if (child < 0) return;
  // Refused only for a child that has ended already: its box is gone.
  [[maybe_unused]] const long sent = syscall(SYS_pidfd_send_signal, child, SIGKILL, nullptr, 0);
  CloseDescriptor(child);
}

// On the console thread, asked before the program's own handlers (added after theirs); they then
// take the event as at any other moment.
BOOL EndBoxesAtSessionEnd(DWORD) {
  BoxWatchState& state = WatchState();
  std::lock_guard<std::mutex> guard(state.lock);
  state.sessionEnded = true;
  for (WatchedBox* box : state.boxes) {
    for (int& socket : box->children) {
      EndChild(socket);
      CloseDescriptor(socket);
    }
    box->children.clear();
    if (box->wake) box->wake();
  }
  return FALSE;
}

bool StartsWatched() {
  static const bool watched = pthread_atfork(BeforeStart, AfterStartInParent, AfterStartInChild) == 0;
  return watched;
}

}  // namespace

BoxWatch::BoxWatch(HWND wake)
    : BoxWatch(wake ? std::function<void()>([wake] { PostMessageA(wake, WM_NULL, 0, 0); }) : nullptr) {}

BoxWatch::BoxWatch(std::function<void()> wake) : m_Box(std::make_unique<WatchedBox>()) {
  m_Box->wake = std::move(wake);
  // Unwatched, the box shows as before and waits for its answer.
  if (!StartsWatched() || !SetConsoleCtrlHandler(EndBoxesAtSessionEnd, TRUE)) {
    m_Box.reset();
    return;
  }
  std::lock_guard<std::mutex> guard(WatchState().lock);
  WatchState().boxes.push_back(m_Box.get());
  t_watchedBox = m_Box.get();
}

BoxWatch::~BoxWatch() {
  if (!m_Box) return;
  {
    BoxWatchState& state = WatchState();
    std::lock_guard<std::mutex> guard(state.lock);
    t_watchedBox = nullptr;
    state.boxes.erase(std::find(state.boxes.begin(), state.boxes.end(), m_Box.get()));
    for (int& socket : m_Box->children) CloseDescriptor(socket);
  }
  SetConsoleCtrlHandler(EndBoxesAtSessionEnd, FALSE);
}

bool BoxWatch::SessionEnded() { return WatchState().sessionEnded.load(); }

}  // namespace vost::user
