// Window classes and windows: creation, destruction, stored values, placement, text, showing.
#include "platform/win32/imm/InputContext.h"
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/user/Display.h"
#include "platform/win32/user/MessageQueue.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"
#include "platform/win32/user/WindowTable.h"

#include <cstring>

using namespace vost::user;

namespace {

constexpr int kDefaultX = 100;
constexpr int kDefaultY = 100;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr int kCaptionHeight = 19;
constexpr int kMenuHeight = 19;
constexpr int kScrollBarWidth = 16;

// Names may be atoms (small integers in the pointer) or strings.
std::string ClassNameOf(LPCSTR name) {
  if (reinterpret_cast<uintptr_t>(name) < 0x10000) return std::to_string(reinterpret_cast<uintptr_t>(name)).insert(0, 1, '#');
  return name;
}

bool OwnedByCaller(const WindowPtr& record) { return record && record->ownerThread == GetCurrentThreadId(); }

RECT ClientSizeRect(const WindowRecord& record) {
  RECT client = WindowTable::ClientRectOf(record);
  return RECT{0, 0, client.right - client.left, client.bottom - client.top};
}

void SendSize(HWND window, WPARAM kind) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return;
  RECT size;
  {
    std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
    size = ClientSizeRect(*record);
  }
  Deliver(window, WM_SIZE, kind, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(size.right), static_cast<WORD>(size.bottom))),
          true);
}

void SyncIfTopLevel(const WindowPtr& record) {
  if (!record->IsChild()) Display::Get().SyncSdlWindow(record);
}

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpszClassName ||
      !windowClass->lpfnWndProc)
    return 0;
  WindowClass added;
  added.name = ClassNameOf(windowClass->lpszClassName);
  added.procedure = windowClass->lpfnWndProc;
  added.style = windowClass->style;
  added.instance = windowClass->hInstance;
  added.icon = windowClass->hIcon;
  added.cursor = windowClass->hCursor;
  added.background = windowClass->hbrBackground;
  added.hasMenuName = windowClass->lpszMenuName != nullptr;
  if (added.hasMenuName) added.menuName = ClassNameOf(windowClass->lpszMenuName);
  return WindowTable::Get().AddClass(added);
}

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA windowClass) {
  if (!className || !windowClass) return FALSE;
  // The system's classes answer only for the system's own instance (null).
  std::optional<WindowClass> found = WindowTable::Get().FindClass(ClassNameOf(className), instance);
  if (!found || (found->system && instance != nullptr)) return FALSE;
  std::memset(windowClass, 0, sizeof(*windowClass));
  windowClass->cbSize = sizeof(WNDCLASSEXA);
  windowClass->style = found->style;
  windowClass->lpfnWndProc = found->procedure;
  windowClass->hInstance = found->instance;
  windowClass->hIcon = found->icon;
  windowClass->hCursor = found->cursor;
  windowClass->hbrBackground = found->background;
  windowClass->lpszClassName = className;
  return TRUE;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  return className && WindowTable::Get().RemoveClass(ClassNameOf(className), instance) ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (!className) return nullptr;
  std::optional<WindowClass> windowClass = WindowTable::Get().FindClass(ClassNameOf(className), instance);
  if (!windowClass) return nullptr;
  WindowPtr parentRecord = parent ? WindowTable::Get().Find(parent) : nullptr;
  if ((style & WS_CHILD) && !parentRecord) return nullptr;

  auto record = std::make_unique<WindowRecord>();
  record->ownerThread = GetCurrentThreadId();
  record->className = windowClass->name;
  record->procedure = windowClass->procedure;
  record->instance = instance;
  record->background = windowClass->background;
  record->style = style & ~WS_VISIBLE;
  record->exStyle = exStyle;
  record->topmost = (exStyle & WS_EX_TOPMOST) != 0;
  record->parent = parent;
  if (style & WS_CHILD)
    record->id = reinterpret_cast<LONG_PTR>(menu);
  else
    record->menu = menu;
  record->title = windowName ? windowName : "";
  record->imeContext = InputContext::Default();
  if (x == CW_USEDEFAULT) x = kDefaultX, y = kDefaultY;
  if (width == CW_USEDEFAULT) width = kDefaultWidth, height = kDefaultHeight;
  if (parentRecord && (style & WS_CHILD)) {
    std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
    RECT origin = WindowTable::ClientRectOf(*parentRecord);
    x += origin.left;
    y += origin.top;
  }
  record->rect = RECT{x, y, x + width, y + height};
  WindowPtr window = WindowTable::Get().Add(std::move(record));
  MessageQueue::Current();
  if (!window->IsChild()) Display::Get().CreateSdlWindow(window);

  CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                       className, exStyle};
  LPARAM createParam = reinterpret_cast<LPARAM>(&create);
  if (!CallWindowProcedure(window->handle, WM_NCCREATE, 0, createParam) ||
      CallWindowProcedure(window->handle, WM_CREATE, 0, createParam) == -1) {
    DestroyWindow(window->handle);
    return nullptr;
  }
  if (style & WS_VISIBLE) {
    {
      std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
      window->style |= WS_VISIBLE;
    }
    ShowWindow(window->handle, SW_SHOW);
  }
  return window->handle;
}

BOOL DestroyWindow(HWND window) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!OwnedByCaller(record)) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
    if (record->destroying) return TRUE;
    record->destroying = true;
  }
  // Owned and child windows go first, as the system does.
  for (const WindowPtr& dependent : WindowTable::Get().Select([window](const WindowRecord& r) { return r.parent == window; }))
    DestroyWindow(dependent->handle);
  if (ActiveWindow() == window) Activate(nullptr, true);
  CallWindowProcedure(window, WM_DESTROY, 0, 0);
  CallWindowProcedure(window, WM_NCDESTROY, 0, 0);
  if (!record->IsChild()) Display::Get().DestroySdlWindow(record);
  WindowTable::Get().Remove(window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return WindowTable::Get().Find(window) ? TRUE : FALSE; }

namespace vost::user {

void DestroyWindowsOfThread(DWORD thread) {
  auto left = WindowTable::Get().Select([thread](const WindowRecord& r) { return r.ownerThread == thread; });
  if (left.empty()) return;
  for (const WindowPtr& record : left) {
    if (ActiveWindow() == record->handle) Activate(nullptr, false);
    if (!record->IsChild()) Display::Get().DestroySdlWindow(record);
    WindowTable::Get().Remove(record->handle);
  }
}

void RequestPaint(const WindowPtr& window, bool erase) {
  {
    std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
    window->paintPending = true;
    window->erasePending = window->erasePending || erase;
  }
  if (auto queue = MessageQueue::Of(window->ownerThread)) queue->Wake();
}

}  // namespace vost::user

LONG_PTR GetWindowLongA(HWND window, int index) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return 0;
  std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(record->procedure);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(record->instance);
    case GWL_ID: return record->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(record->style | (record->visible ? WS_VISIBLE : 0)) & 0xFFFFFFFF;
    case GWL_EXSTYLE: return record->exStyle | (record->topmost ? WS_EX_TOPMOST : 0);
    case GWL_USERDATA: return record->userData;
    default: return 0;
  }
}

LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return 0;
  LONG_PTR previous = GetWindowLongA(window, index);
  bool visibilityChange = false;
  {
    std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
    switch (index) {
      case GWL_WNDPROC: record->procedure = reinterpret_cast<WNDPROC>(value); break;
      case GWL_ID: record->id = value; break;
      case GWL_USERDATA: record->userData = value; break;
      case GWL_STYLE:
        record->style = static_cast<DWORD>(value) & ~WS_VISIBLE;
        visibilityChange = ((static_cast<DWORD>(value) & WS_VISIBLE) != 0) != record->visible;
        record->visible = (static_cast<DWORD>(value) & WS_VISIBLE) != 0;
        break;
      case GWL_EXSTYLE:
        record->exStyle = static_cast<DWORD>(value);
        record->topmost = (value & WS_EX_TOPMOST) != 0;
        break;
      default: return 0;
    }
  }
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    if (visibilityChange && record->visible) RequestPaint(record, true);
    SyncIfTopLevel(record);
  }
  return previous;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return 0;
  if (processId) *processId = 1;
  return record->ownerThread;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return FALSE;
  bool resized, moved, shown = false;
  {
    std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
    RECT before = record->rect;
    RECT beforeClient = ClientSizeRect(*record);
    if (record->IsChild() && !(flags & SWP_NOMOVE))
      if (WindowPtr parent = WindowTable::Get().Find(record->parent)) {
        RECT origin = WindowTable::ClientRectOf(*parent);
        x += origin.left;
        y += origin.top;
      }
    if (!(flags & SWP_NOMOVE)) {
      record->rect.right += x - record->rect.left;
      record->rect.bottom += y - record->rect.top;
      record->rect.left = x;
      record->rect.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
      record->rect.right = record->rect.left + width;
      record->rect.bottom = record->rect.top + height;
    }
    if (!(flags & SWP_NOZORDER)) {
      if (insertAfter == HWND_TOPMOST) record->topmost = true;
      if (insertAfter == HWND_NOTOPMOST) record->topmost = false;
    }
    if (flags & SWP_SHOWWINDOW) shown = !record->visible, record->visible = true;
    if (flags & SWP_HIDEWINDOW) record->visible = false;
    RECT afterClient = ClientSizeRect(*record);
    resized = afterClient.right != beforeClient.right || afterClient.bottom != beforeClient.bottom;
    moved = before.left != record->rect.left || before.top != record->rect.top;
  }
  if (resized) SendSize(window, SIZE_RESTORED);
  if (moved) Deliver(window, WM_MOVE, 0, 0, true);
  if (shown || resized || (flags & SWP_FRAMECHANGED)) RequestPaint(record, true);
  SyncIfTopLevel(record);
  return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record || !rect) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
  *rect = record->rect;
  return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record || !rect) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
  *rect = ClientSizeRect(*record);
  return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD) {
  if (!rect) return FALSE;
  RECT insets = WindowTable::FrameInsets(style, menu != FALSE);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return Display::Get().CurrentMode().width;
    case SM_CYSCREEN: return Display::Get().CurrentMode().height;
    case SM_CXVSCROLL: return kScrollBarWidth;
    case SM_CYCAPTION: return kCaptionHeight;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: {
      RECT insets = WindowTable::FrameInsets(WS_DLGFRAME, false);
      return insets.left;
    }
    case SM_CXFRAME: case SM_CYFRAME: {
      RECT insets = WindowTable::FrameInsets(WS_THICKFRAME, false);
      return insets.left;
    }
    case SM_CYMENU: return kMenuHeight;
    case SM_SWAPBUTTON: return Display::Get().SwapButtons() ? 1 : 0;
    default: return 0;
  }
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
    record->title = text ? text : "";
  }
  SyncIfTopLevel(record);
  return TRUE;
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record || !text || size <= 0) return 0;
  std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
  int length = static_cast<int>(std::min<size_t>(record->title.size(), static_cast<size_t>(size - 1)));
  std::memcpy(text, record->title.data(), length);
  text[length] = '\0';
  return length;
}

BOOL ShowWindow(HWND window, int command) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return FALSE;
  bool wasVisible, activate = false, deactivate = false, becameVisible;
  int sizeKind = -1;
  {
    std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
    wasVisible = record->visible;
    bool wasMinimized = record->minimized, wasMaximized = record->maximized;
    switch (command) {
      case SW_HIDE: record->visible = false; deactivate = true; break;
      case SW_SHOWNORMAL: case SW_RESTORE: case SW_SHOWNOACTIVATE:
        record->visible = true;
        record->minimized = record->maximized = false;
        activate = command != SW_SHOWNOACTIVATE;
        break;
      case SW_SHOWMAXIMIZED:
        record->visible = true;
        record->minimized = false;
        record->maximized = true;
        activate = true;
        break;
      case SW_MINIMIZE: case SW_SHOWMINIMIZED: case SW_SHOWMINNOACTIVE:
        record->visible = record->visible || command != SW_MINIMIZE;
        record->minimized = true;
        deactivate = true;
        break;
      case SW_SHOW: record->visible = true; activate = !record->minimized; break;
      case SW_SHOWNA: record->visible = true; break;
      default: return wasVisible;
    }
    becameVisible = record->visible && !wasVisible;
    if (record->minimized != wasMinimized || record->maximized != wasMaximized)
      sizeKind = record->minimized ? SIZE_MINIMIZED : record->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
  }
  if (sizeKind >= 0) SendSize(window, static_cast<WPARAM>(sizeKind));
  if (becameVisible) RequestPaint(record, true);
  SyncIfTopLevel(record);
  if (!record->IsChild()) {
    if (deactivate && ActiveWindow() == window) Activate(nullptr, true);
    if (activate) Activate(window, true);
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL AnimateWindow(HWND window, DWORD, DWORD flags) {
  // Shown or hidden at once; the display does no window animation.
  if (!IsWindow(window)) return FALSE;
  ShowWindow(window, (flags & AW_HIDE) ? SW_HIDE : (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return FALSE;
  bool pending;
  {
    std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
    pending = record->paintPending && record->visible;
    if (pending) record->paintPending = false;
  }
  if (pending) Deliver(window, WM_PAINT, 0, 0, true);
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL erase) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return FALSE;
  RequestPaint(record, erase != FALSE);
  return TRUE;
}

BOOL IsIconic(HWND window) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
  return record->minimized ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
  return record->visible ? TRUE : FALSE;
}
