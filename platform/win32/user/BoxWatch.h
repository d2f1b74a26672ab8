// The display's message boxes and the end of the session. SDL shows a box in a child process of
// the thread that asks and waits for it, which nothing can interrupt: while a BoxWatch stands on
// that thread, the session's end (any console control event) ends the processes the thread
// starts, so the box returns as unanswered and the program ends as it would at any other moment.
// A modal dialog's loop, which waits for its thread's messages, is woken then to end the same way.
#pragma once

#include "platform/win32/WinTypes.h"

#include <functional>
#include <memory>

namespace vost::user {

struct WatchedBox;

class BoxWatch {
 public:
  // `wake`: a window whose thread waits for messages, sent WM_NULL at the session's end.
  explicit BoxWatch(HWND wake = nullptr);
  // `wake`: called on the console thread at the session's end, once the processes this thread
  // started are ended, under the watch's lock: it only tells a waiting thread.
  explicit BoxWatch(std::function<void()> wake);
  ~BoxWatch();
  BoxWatch(const BoxWatch&) = delete;
  BoxWatch& operator=(const BoxWatch&) = delete;

  // True from the session's end on: nobody is left to answer a box, so none is shown.
  static bool SessionEnded();

 private:
  std::unique_ptr<WatchedBox> m_Box;
};

}  // namespace vost::user
