// The message queue of one thread: posted messages, messages sent from other threads (which
// the owner handles whenever it looks at its queue), the quit request and paint requests.
#pragma once

#include "platform/win32/user/User.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace vost::user {

class MessageQueue;

// A message sent across threads; the sender waits until the owner has handled it.
struct SentMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<MessageQueue> sender;
};

// A posted message, with what happens when the owner takes it from the queue (may be empty), and
// the condition it reports (may be empty): a message whose condition no longer holds when it
// would be taken is dropped, as news overtaken by a later change.
struct PostedMessage {
  MSG msg;
  std::function<void()> onTake;
  std::function<bool()> stillTrue;
};

class MessageQueue {
 public:
  explicit MessageQueue(DWORD thread) : m_Thread(thread) {}

  // The calling thread's queue, made on first use and dropped when the thread ends.
  static std::shared_ptr<MessageQueue> Current();
  // The queue of `thread`, null when that thread never had one or has ended.
  static std::shared_ptr<MessageQueue> Of(DWORD thread);

  DWORD Thread() const { return m_Thread; }
  bool Post(const MSG& msg, std::function<void()> onTake = {}, std::function<bool()> stillTrue = {});
  void PostQuit(int exitCode);
  // Sends from another thread and waits, handling messages sent to the waiting thread meanwhile.
  LRESULT SendFrom(const std::shared_ptr<MessageQueue>& sender, HWND window, UINT message, WPARAM wParam,
                   LPARAM lParam);
  // Handles every message other threads have sent to this (the calling) thread.
  void HandleSent();
  // Takes the next message passing the filter; false when none is waiting. A removed message's
  // action runs on the calling thread before this returns.
  bool Take(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove);
  // Waits until something arrives (or `milliseconds` pass; negative waits for good).
  void Wait(int milliseconds);
  void Wake();
  // The thread ended: senders waiting for it get 0.
  void Close();

 private:
  bool Passes(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) const;
  bool TakeQuit(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove);
  bool TakePaint(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove);
  void Complete(const std::shared_ptr<SentMessage>& sent, LRESULT result);

  const DWORD m_Thread;
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  std::deque<PostedMessage> m_Posted;
  std::deque<std::shared_ptr<SentMessage>> m_Sent;
  bool m_Quit = false;
  int m_QuitCode = 0;
  bool m_Closed = false;
};

DWORD MessageTime();

}  // namespace vost::user
