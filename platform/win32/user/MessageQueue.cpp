/*
 * Keeps a message queue for each thread that asks for one and passes messages between threads
 * through it. Current makes the calling thread's queue and registers it by thread id; Of finds it
 * for other threads, which then Post or SendFrom. The owner calls Take, which first answers sent
 * messages, then hands out a posted one, then the quit request, then a paint request. A queue's
 * mutex guards its state and its condition variable announces arrivals. A sender sleeps on its own
 * queue, not the receiver's, so it can still answer messages sent to it.
 */
#include "platform/win32/user/MessageQueue.h"

#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/user/UserInternal.h"
#include "platform/win32/user/WindowTable.h"

#include <algorithm>
#include <map>

namespace vost::user {
namespace {

// Never destroyed: threads still ending while the process exits drop their queues here.
std::mutex& RegistryLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::map<DWORD, std::shared_ptr<MessageQueue>>& Registry() {
  static auto* queues = new std::map<DWORD, std::shared_ptr<MessageQueue>>;
  return *queues;
}

// Drops the thread's queue (and its windows) when the thread ends.
struct QueueHolder {
  std::shared_ptr<MessageQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    // The windows go while the queue still accepts messages; Close then answers waiting senders. A
    // pointer got earlier from Of may outlive this, and Post on it returns false.
    DestroyWindowsOfThread(queue->Thread());
    queue->Close();
    std::lock_guard<std::mutex> guard(RegistryLock());
    Registry().erase(queue->Thread());
  }
};

}  // namespace

DWORD MessageTime() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

std::shared_ptr<MessageQueue> MessageQueue::Current() {
  thread_local QueueHolder holder;
  if (!holder.queue) {
    DWORD thread = GetCurrentThreadId();
    holder.queue = std::make_shared<MessageQueue>(thread);
    std::lock_guard<std::mutex> guard(RegistryLock());
    Registry()[thread] = holder.queue;
  }
  return holder.queue;
}

std::shared_ptr<MessageQueue> MessageQueue::Of(DWORD thread) {
  if (thread == GetCurrentThreadId()) return Current();
  std::lock_guard<std::mutex> guard(RegistryLock());
  auto it = Registry().find(thread);
  return it == Registry().end() ? nullptr : it->second;
}

bool MessageQueue::Post(const MSG& msg, std::function<void()> onTake, std::function<bool()> stillTrue) {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (m_Closed) return false;
  m_Posted.push_back(PostedMessage{msg, std::move(onTake), std::move(stillTrue)});
  m_Changed.notify_all();
  return true;
}

void MessageQueue::PostQuit(int exitCode) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Quit = true;
  m_QuitCode = exitCode;
  m_Changed.notify_all();
}

LRESULT MessageQueue::SendFrom(const std::shared_ptr<MessageQueue>& sender, HWND window, UINT message,
                               WPARAM wParam, LPARAM lParam) {
  auto sent = std::make_shared<SentMessage>(SentMessage{window, message, wParam, lParam, 0, false, sender});
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Closed) return 0;
    m_Sent.push_back(sent);
    m_Changed.notify_all();
  }
  for (;;) {
    // Answering our own messages here keeps two threads that send to each other from blocking for
    // good.
    sender->HandleSent();
    std::unique_lock<std::mutex> guard(sender->m_Lock);
    if (sent->done) return sent->result;
    // Complete sets `done` under this same lock, so its wake-up cannot fall between the check and
    // the wait. A message that came in after HandleSent skips the wait.
    if (sender->m_Sent.empty()) sender->m_Changed.wait(guard);
  }
}

void MessageQueue::HandleSent() {
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      if (m_Sent.empty()) return;
      sent = m_Sent.front();
      m_Sent.pop_front();
    }
    // The entry is off the deque and the lock is released by now, so the procedure may post, send
    // or look at this queue again.
    Complete(sent, CallWindowProcedure(sent->window, sent->message, sent->wParam, sent->lParam));
  }
}

void MessageQueue::Complete(const std::shared_ptr<SentMessage>& sent, LRESULT result) {
  std::lock_guard<std::mutex> guard(sent->sender->m_Lock);
  sent->result = result;
  sent->done = true;
  sent->sender->m_Changed.notify_all();
}

bool MessageQueue::Passes(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) const {
  // A window of -1 asks for messages that belong to no window; null takes those of any window and
  // of none.
  if (window == reinterpret_cast<HWND>(-1)) {
    if (msg.hwnd != nullptr) return false;
  } else if (window != nullptr && msg.hwnd != window) {
    return false;
  }
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

bool MessageQueue::Take(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
  HandleSent();
  std::function<void()> onTake;
  bool taken = false;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    auto it = m_Posted.begin();
    // Stale messages are dropped even on a peek. `stillTrue` runs with m_Lock held, so it must not
    // call into this queue.
    for (;; it = m_Posted.erase(it)) {
      it = std::find_if(it, m_Posted.end(),
                        [&](const PostedMessage& posted) { return Passes(posted.msg, window, filterMin, filterMax); });
      if (it == m_Posted.end() || !it->stillTrue || it->stillTrue()) break;
    }
    if (it != m_Posted.end()) {
      *msg = it->msg;
      taken = true;
      if (remove) {
        // Moved out to run after the lock is released, so the action may use the queue.
        onTake = std::move(it->onTake);
        m_Posted.erase(it);
      }
    } else {
      taken = TakeQuit(msg, window, filterMin, filterMax, remove);
    }
  }
  if (!taken) return TakePaint(msg, window, filterMin, filterMax, remove);
  if (onTake) onTake();
  return true;
}

// Called with the queue locked.
bool MessageQueue::TakeQuit(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
  MSG quit{nullptr, WM_QUIT, static_cast<WPARAM>(m_QuitCode), 0, MessageTime(), {0, 0}};
  // The message filter applies to the quit request too: a range of 0x0100 to 0x0106 leaves WM_QUIT
  // (0x0012) pending.
  if (!m_Quit || window != nullptr || !Passes(quit, window, filterMin, filterMax)) return false;
  *msg = quit;
  if (remove) m_Quit = false;
  return true;
}

// A window's paint request is answered once per invalidation, whatever its procedure does.
bool MessageQueue::TakePaint(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
  auto pending = WindowTable::Get().Select([this, window](const WindowRecord& record) {
    return record.ownerThread == m_Thread && record.paintPending && (window == nullptr || record.handle == window);
  });
  if (pending.empty()) return false;
  MSG paint{pending.front()->handle, WM_PAINT, 0, 0, MessageTime(), {0, 0}};
  // Testing the first window is enough: all in `pending` match `window`, and the rest of the
  // filter looks only at the message number.
  if (!Passes(paint, window, filterMin, filterMax)) return false;
  *msg = paint;
  if (remove) WindowTable::Get().With(pending.front(), [](WindowRecord& r) { r.paintPending = false; });
  return true;
}

void MessageQueue::Wait(int milliseconds) {
  std::unique_lock<std::mutex> guard(m_Lock);
  // Tested under the lock so that an earlier arrival is not slept through. The wait may also end
  // with nothing queued, so callers must look again.
  if (!m_Posted.empty() || !m_Sent.empty() || m_Quit) return;
  if (milliseconds < 0)
    m_Changed.wait(guard);
  else
    m_Changed.wait_for(guard, std::chrono::milliseconds(milliseconds));
}

void MessageQueue::Wake() {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Changed.notify_all();
}

void MessageQueue::Close() {
  std::deque<std::shared_ptr<SentMessage>> waiting;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Closed = true;
    // Taken in the same locked step that sets m_Closed, so no sender slips in between. Complete
    // locks the sender's queue, hence it runs after this lock is released.
    waiting.swap(m_Sent);
    m_Posted.clear();
  }
  for (const auto& sent : waiting) Complete(sent, 0);
}

}  // namespace vost::user
