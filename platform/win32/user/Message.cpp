// Posting, sending, retrieving and dispatching messages, and the default window procedure.
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/user/Display.h"
#include "platform/win32/user/InputContext.h"
#include "platform/win32/user/MessageQueue.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"

#include <string>
#include <utility>

using namespace vost::user;

namespace {

// GetMessageA looks again at least this often, so that a paint request never waits long.
constexpr int kRetrieveWaitMilliseconds = 20;

// Zero stands for no character, which TranslateMessage uses as its test.
WPARAM ControlCharacterOf(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_BACK: return 0x08;
    case VK_TAB: return 0x09;
    case VK_RETURN: return 0x0D;
    case VK_ESCAPE: return 0x1B;
    default: return 0;
  }
}

LRESULT DefaultSystemCommand(HWND window, WPARAM command) {
  // Windows uses the low four bits of the command internally, so they are masked off: 0xF062 is
  // still SC_CLOSE, 0xF060.
  switch (command & 0xFFF0) {
    case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(window, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
    // Sent as a message so that the window's own procedure can decline to close; DestroyWindow
    // follows from the default WM_CLOSE.
    case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); break;
    default: break;
  }
  return 0;
}

// Both flags are cleared before the erase message goes out, so a request made while that message
// is handled survives. The message is sent after the table access ends, since the window's
// procedure may use the table itself.
LRESULT DefaultPaint(HWND window) {
  bool erase = false;
  WindowTable::Get().With(window, [&](WindowRecord& r) {
    erase = r.erasePending;
    r.erasePending = false;
    r.paintPending = false;
  });
  if (erase) SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(GetDC(window)), 0);
  return 0;
}

// Nonzero tells the sender that the background is dealt with. A window without a background brush
// gets 0, and a child window gets 1 without being filled.
LRESULT DefaultErase(HWND window) {
  WindowPtr record = WindowTable::Get().Find(window);
  bool background = false, child = false;
  if (!record) return 0;
  WindowTable::Get().With(record, [&](const WindowRecord& r) {
    background = r.background != nullptr;
    child = r.IsChild();
  });
  if (!background) return 0;
  if (!child) Display::Get().FillBlack(record);
  return 1;
}

// A composition result the window did not handle arrives as its characters.
LRESULT DefaultComposition(HWND window, LPARAM flags) {
  if (!(flags & GCS_RESULTSTR)) return 0;
  std::string result;
  int cursor = 0;
  if (!InputContext::Read(InputContext::Of(window), GCS_RESULTSTR, &result, &cursor)) return 0;
  // The text goes out byte by byte, so a double-byte character such as 82 A0 arrives as two
  // WM_CHAR messages. The unsigned type keeps 0x82 from being sign-extended in wParam.
  for (unsigned char byte : result) PostMessageA(window, WM_CHAR, byte, 1);
  return 0;
}

}  // namespace

namespace vost::user {

// The procedure is copied out and called after the table access ends, so it is free to use the
// table or even destroy its window. An unknown window gives 0.
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC procedure = nullptr;
  if (!WindowTable::Get().With(window, [&](const WindowRecord& r) { procedure = r.procedure; })) return 0;
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

void Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool direct, std::function<bool()> stillTrue) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return;
  // A direct call is made only on the window's own thread; otherwise the message is posted there.
  // The stillTrue check goes with the posted message and is not asked on the direct path.
  if (direct && record->ownerThread == GetCurrentThreadId()) {
    CallWindowProcedure(window, message, wParam, lParam);
    return;
  }
  PostWhenTaken(window, message, wParam, lParam, {}, std::move(stillTrue));
}

bool PostWhenTaken(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::function<void()> onTake,
                   std::function<bool()> stillTrue) {
  std::shared_ptr<MessageQueue> queue;
  // A null window means the calling thread's own queue; otherwise the queue of the thread that
  // owns the window is used. A missing window or queue gives false, and the callbacks are then not
  // queued.
  if (!window) {
    queue = MessageQueue::Current();
  } else {
    WindowPtr record = WindowTable::Get().Find(window);
    if (!record) return false;
    queue = MessageQueue::Of(record->ownerThread);
  }
  // Cursor position and time are recorded when the message is posted, so they describe that moment
  // and not the one when it is taken.
  POINT cursor = Display::Get().Cursor();
  return queue && queue->Post(MSG{window, message, wParam, lParam, MessageTime(), cursor}, std::move(onTake),
                              std::move(stillTrue));
}

}  // namespace vost::user

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  if (!msg) return FALSE;
  return MessageQueue::Current()->Take(msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Blocks until a message matches, with each wait bounded so the queue is looked at again. WM_QUIT
// fills msg but returns FALSE, which ends the usual loop; a null msg gives -1, which is not FALSE.
BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  auto queue = MessageQueue::Current();
  while (!queue->Take(msg, window, filterMin, filterMax, true)) queue->Wait(kRetrieveWaitMilliseconds);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

// TRUE means a key-down message was seen, not that a character was posted: a letter key gives TRUE
// and posts nothing here. Nor does WM_SYSKEYDOWN post a character.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  // Printable characters come from the display's text input; the control keys come from here.
  if (WPARAM character = ControlCharacterOf(msg->wParam); character && msg->message == WM_KEYDOWN)
    PostMessageA(msg->hwnd, WM_CHAR, character, msg->lParam);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  WindowPtr record = WindowTable::Get().Find(msg->hwnd);
  // The window may have been destroyed since its message was taken, and a procedure must run on
  // its owner's thread; in either case the message is dropped with 0.
  if (!record || record->ownerThread != GetCurrentThreadId()) return 0;
  return CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostWhenTaken(window, message, wParam, lParam, {}) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  auto queue = MessageQueue::Of(threadId);
  // The message has no window, so DispatchMessageA ignores it and the receiving loop must handle
  // it itself.
  return queue && queue->Post(MSG{nullptr, message, wParam, lParam, MessageTime(), {0, 0}}) ? TRUE : FALSE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return 0;
  // On the owner's thread the procedure runs at once, nested inside the caller and ahead of
  // anything queued. From another thread the send goes through the owner's queue, together with
  // the caller's queue.
  if (record->ownerThread == GetCurrentThreadId()) return CallWindowProcedure(window, message, wParam, lParam);
  auto owner = MessageQueue::Of(record->ownerThread);
  if (!owner) return 0;
  return owner->SendFrom(MessageQueue::Current(), window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { MessageQueue::Current()->PostQuit(exitCode); }

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Zero here would refuse the window's creation.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND: return DefaultSystemCommand(window, wParam);
    case WM_PAINT: return DefaultPaint(window);
    case WM_ERASEBKGND: return DefaultErase(window);
    case WM_SETTEXT: return SetWindowTextA(window, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT: return GetWindowTextA(window, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_IME_COMPOSITION: return DefaultComposition(window, lParam);
    default: return 0;
  }
}

// Calls the procedure it is given and not the window's current one, so a replacement procedure can
// pass messages to its predecessor without calling itself again.
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}
