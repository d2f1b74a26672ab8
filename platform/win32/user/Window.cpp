// Window classes and windows: creation, destruction, stored values, placement, text, showing.
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/user/Display.h"
#include "platform/win32/user/InputContext.h"
#include "platform/win32/user/MessageQueue.h"
#include "platform/win32/user/Paint.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"
#include "platform/win32/user/WindowTable.h"

#include <cstring>
#include <utility>

using namespace vost::user;

namespace {

constexpr int kDefaultX = 100;
constexpr int kDefaultY = 100;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
// These three are only what GetSystemMetrics reports. AdjustWindowRectEx works from
// WindowTable::FrameInsets, so changing a value here alone moves no window edge.
constexpr int kCaptionHeight = 19;
constexpr int kMenuHeight = 19;
constexpr int kScrollBarWidth = 16;

// Names may be atoms (small integers in the pointer) or strings.
std::string ClassNameOf(LPCSTR name) {
  // Atom 32770 becomes "#32770", so a class is found under the same key whether it is named by
  // atom or by that string. A null name would turn into "#0", which is why callers check for null
  // first.
  if (reinterpret_cast<uintptr_t>(name) < 0x10000) return std::to_string(reinterpret_cast<uintptr_t>(name)).insert(0, 1, '#');
  return name;
}

// Windows belong to the thread that created them; a null record counts as not owned, so callers
// need no separate check.
bool OwnedByCaller(const WindowPtr& record) { return record && record->ownerThread == GetCurrentThreadId(); }

// Moves the client area, kept in screen coordinates, to start at 0,0; right and bottom are then
// its width and height.
RECT ClientSizeRect(const WindowRecord& record) {
  RECT client = WindowTable::ClientRectOf(record);
  return RECT{0, 0, client.right - client.left, client.bottom - client.top};
}

// Reads the size first and delivers the message after the table callback has returned, so that the
// window procedure does not run inside it. The width goes in the low word and the height in the
// high one: 640 by 480 gives 0x01E00280. A window that is gone gets nothing.
void SendSize(HWND window, WPARAM kind) {
  RECT size;
  if (!WindowTable::Get().With(window, [&](const WindowRecord& record) { size = ClientSizeRect(record); })) return;
  Deliver(window, WM_SIZE, kind, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(size.right), static_cast<WORD>(size.bottom))),
          true);
}

bool IsChild(const WindowPtr& record) {
  bool child = false;
  WindowTable::Get().With(record, [&](const WindowRecord& r) { child = r.IsChild(); });
  return child;
}

// Only top-level windows have an SDL window to bring up to date; a child lives inside its
// parent's.
void SyncIfTopLevel(const WindowPtr& record) {
  if (!IsChild(record)) Display::Get().SyncSdlWindow(record);
}

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  // The size must match exactly, and a class without a name or a procedure is refused with 0,
  // since windows copy their procedure from the class when they are created.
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
  // Kept apart from the name, so that having no menu differs from having an empty menu name.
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
  // The caller's own pointer is handed back, because the string in `found` ends with this call.
  windowClass->lpszClassName = className;
  return TRUE;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  return className && WindowTable::Get().RemoveClass(ClassNameOf(className), instance) ? TRUE : FALSE;
}

// Builds the record, enters it in the table and gives a top-level window its SDL window before the
// procedure hears of it, because the procedure may already use the handle while it handles
// WM_NCCREATE or WM_CREATE. Showing comes last, once both messages were accepted. Fails with null
// for an unknown class or for a child whose parent does not exist.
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
  // The visible bit is held back until the creation messages are through; ShowWindow then does the
  // actual showing, with its paint request and activation.
  record->style = style & ~WS_VISIBLE;
  record->exStyle = exStyle;
  record->topmost = (exStyle & WS_EX_TOPMOST) != 0;
  record->parent = parent;
  // The menu argument has two meanings: the control id for a child, a menu handle for other
  // windows.
  if (style & WS_CHILD)
    record->id = reinterpret_cast<LONG_PTR>(menu);
  else
    record->menu = menu;
  record->title = windowName ? windowName : "";
  record->imeContext = InputContext::Default();
  // A default x decides for y too, and a default width for the height; the value passed with it is
  // ignored.
  if (x == CW_USEDEFAULT) x = kDefaultX, y = kDefaultY;
  if (width == CW_USEDEFAULT) width = kDefaultWidth, height = kDefaultHeight;
  // Records keep screen coordinates, while a child is placed relative to its parent's client area.
  // A child at 10,20 in a parent whose client area starts at 103,125 is stored at 113,145.
  if (parentRecord && (style & WS_CHILD)) {
    RECT origin{};
    WindowTable::Get().With(parentRecord, [&](const WindowRecord& r) { origin = WindowTable::ClientRectOf(r); });
    x += origin.left;
    y += origin.top;
  }
  record->rect = RECT{x, y, x + width, y + height};
  WindowPtr window = WindowTable::Get().Add(std::move(record));
  MessageQueue::Current();
  if (!(style & WS_CHILD)) Display::Get().CreateSdlWindow(window);

  CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                       className, exStyle};
  LPARAM createParam = reinterpret_cast<LPARAM>(&create);
  // The procedure can refuse the window with 0 from the first message or -1 from the second; after
  // a refusal of the first, WM_CREATE is not sent.
  if (!CallWindowProcedure(window->handle, WM_NCCREATE, 0, createParam) ||
      CallWindowProcedure(window->handle, WM_CREATE, 0, createParam) == -1) {
    // Ends the refused window in the usual way, so its procedure still gets WM_DESTROY and its SDL
    // window goes too.
    DestroyWindow(window->handle);
    return nullptr;
  }
  if (style & WS_VISIBLE) {
    WindowTable::Get().With(window, [](WindowRecord& r) { r.style |= WS_VISIBLE; });
    ShowWindow(window->handle, SW_SHOW);
  }
  return window->handle;
}

// Works only on the window's own thread. Dependent windows go first, then the activation, then the
// two farewell messages, and the table entry last, so that the procedure can still query its
// window while it handles those messages.
BOOL DestroyWindow(HWND window) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!OwnedByCaller(record)) return FALSE;
  bool destroying = false;
  // Testing and marking happen in one step: a procedure that calls DestroyWindow again from
  // WM_DESTROY gets TRUE and does not start a second teardown.
  WindowTable::Get().With(record, [&](WindowRecord& r) { destroying = std::exchange(r.destroying, true); });
  if (destroying) return TRUE;
  // Owned and child windows go first, as the system does.
  for (const WindowPtr& dependent : WindowTable::Get().Select([window](const WindowRecord& r) { return r.parent == window; }))
    DestroyWindow(dependent->handle);
  // Given up directly and before WM_DESTROY, so that the activation does not stay with a window
  // that is about to vanish.
  if (ActiveWindow() == window) Activate(nullptr, true);
  CallWindowProcedure(window, WM_DESTROY, 0, 0);
  CallWindowProcedure(window, WM_NCDESTROY, 0, 0);
  if (!IsChild(record)) Display::Get().DestroySdlWindow(record);
  WindowTable::Get().Remove(window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return WindowTable::Get().Find(window) ? TRUE : FALSE; }

// For a top-level window this is its owner, since CreateWindowExA stores the parent argument for
// both kinds.
HWND GetParent(HWND window) {
  HWND parent = nullptr;
  WindowTable::Get().With(window, [&](const WindowRecord& r) { parent = r.parent; });
  return parent;
}

namespace vost::user {

void DestroyWindowsOfThread(DWORD thread) {
  auto left = WindowTable::Get().Select([thread](const WindowRecord& r) { return r.ownerThread == thread; });
  if (left.empty()) return;
  for (const WindowPtr& record : left) {
    // Not direct, as no procedure is to be called for a thread that is ending.
    if (ActiveWindow() == record->handle) Activate(nullptr, false);
    if (!IsChild(record)) Display::Get().DestroySdlWindow(record);
    WindowTable::Get().Remove(record->handle);
  }
}

// Requests merge: they set flags instead of posting a message, so several before the next paint
// count as one. Once one of them asked for erasing, a later one without it does not take that
// back; BeginPaint clears it.
void RequestPaint(const WindowPtr& window, bool erase) {
  WindowTable::Get().With(window, [erase](WindowRecord& r) {
    r.paintPending = true;
    r.erasePending = r.erasePending || erase;
  });
  // The owner's thread may have no queue any more, and then there is nobody to wake.
  if (auto queue = MessageQueue::Of(window->ownerThread)) queue->Wake();
}

}  // namespace vost::user

LONG_PTR GetWindowLongA(HWND window, int index) {
  LONG_PTR value = 0;
  WindowTable::Get().With(window, [&](const WindowRecord& r) {
    switch (index) {
      case GWL_WNDPROC: value = reinterpret_cast<LONG_PTR>(r.procedure); break;
      case GWL_HINSTANCE: value = reinterpret_cast<LONG_PTR>(r.instance); break;
      case GWL_ID: value = r.id; break;
      // Visibility has its own flag and is merged in here. The mask keeps 32 bits, so that
      // WS_POPUP, 0x80000000, comes out positive in a 64-bit LONG_PTR.
      case GWL_STYLE: value = static_cast<LONG_PTR>(r.style | (r.visible ? WS_VISIBLE : 0)) & 0xFFFFFFFF; break;
      case GWL_EXSTYLE: value = r.exStyle | (r.topmost ? WS_EX_TOPMOST : 0); break;
      case GWL_USERDATA: value = r.userData; break;
      default: break;
    }
  });
  return value;
}

// Returns the value from before the change, read through GetWindowLongA so that both calls agree
// on its form. A result of 0 can mean failure or a previous value of 0. The instance can be read
// but not set here.
LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return 0;
  LONG_PTR previous = GetWindowLongA(window, index);
  bool known = true, shown = false;
  WindowTable::Get().With(record, [&](WindowRecord& r) {
    switch (index) {
      case GWL_WNDPROC: r.procedure = reinterpret_cast<WNDPROC>(value); break;
      case GWL_ID: r.id = value; break;
      case GWL_USERDATA: r.userData = value; break;
      case GWL_STYLE: {
        const bool visible = (static_cast<DWORD>(value) & WS_VISIBLE) != 0;
        r.style = static_cast<DWORD>(value) & ~WS_VISIBLE;
        // Only the change from hidden to visible asks for a repaint; setting the bit on a visible
        // window does not.
        shown = visible && !r.visible;
        r.visible = visible;
        break;
      }
      case GWL_EXSTYLE:
        r.exStyle = static_cast<DWORD>(value);
        r.topmost = (value & WS_EX_TOPMOST) != 0;
        break;
      default: known = false; break;
    }
  });
  if (!known) return 0;
  // The other values do not affect how the window looks on the display, so they skip the sync.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    if (shown) RequestPaint(record, true);
    SyncIfTopLevel(record);
  }
  return previous;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return 0;
  // Each window is reported as belonging to process 1.
  if (processId) *processId = 1;
  return record->ownerThread;
}

// Applies all changes to the record in one callback and notes what changed; messages, repaint and
// display sync follow from those notes, once the record is complete. A procedure that gets WM_SIZE
// or WM_MOVE thus already sees the final rectangle.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return FALSE;
  bool resized = false, moved = false, shown = false;
  WindowTable::Get().With(record, [&](WindowRecord& r) {
    RECT before = r.rect;
    RECT beforeClient = ClientSizeRect(r);
    if (r.IsChild() && !(flags & SWP_NOMOVE))
      WindowTable::Get().With(r.parent, [&](const WindowRecord& parent) {
        RECT origin = WindowTable::ClientRectOf(parent);
        x += origin.left;
        y += origin.top;
      });
    if (!(flags & SWP_NOMOVE)) {
      // Right and bottom go first, because the shift is measured from the old left and top. Moving
      // a window that spans 100 to 740 to x 150 makes right 790; with left set first, the shift
      // would be 0 and the window would shrink.
      r.rect.right += x - r.rect.left;
      r.rect.bottom += y - r.rect.top;
      r.rect.left = x;
      r.rect.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
      r.rect.right = r.rect.left + width;
      r.rect.bottom = r.rect.top + height;
    }
    if (!(flags & SWP_NOZORDER)) {
      // Of the z-order only the topmost state is kept; other values of insertAfter leave it alone.
      if (insertAfter == HWND_TOPMOST) r.topmost = true;
      if (insertAfter == HWND_NOTOPMOST) r.topmost = false;
    }
    if (flags & SWP_SHOWWINDOW) shown = !r.visible, r.visible = true;
    if (flags & SWP_HIDEWINDOW) r.visible = false;
    RECT afterClient = ClientSizeRect(r);
    // Compares client sizes, as those are what WM_SIZE reports; a mere move sends none.
    resized = afterClient.right != beforeClient.right || afterClient.bottom != beforeClient.bottom;
    moved = before.left != r.rect.left || before.top != r.rect.top;
  });
  if (resized) SendSize(window, SIZE_RESTORED);
  if (moved) Deliver(window, WM_MOVE, 0, 0, true);
  if (shown || resized || (flags & SWP_FRAMECHANGED)) RequestPaint(record, true);
  SyncIfTopLevel(record);
  return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  return rect && WindowTable::Get().With(window, [rect](const WindowRecord& r) { *rect = r.rect; }) ? TRUE : FALSE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  return rect && WindowTable::Get().With(window, [rect](const WindowRecord& r) { *rect = ClientSizeRect(r); }) ? TRUE
                                                                                                                 : FALSE;
}

// Grows a client rectangle to the window around it. With insets of 3, 22, 3 and 3, the rectangle
// 0,0,640,480 becomes -3,-22,643,483, which is 646 by 505.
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
    // Follows the current mode, so the answer changes when the program switches modes.
    case SM_CXSCREEN: return Display::Get().CurrentMode().width;
    case SM_CYSCREEN: return Display::Get().CurrentMode().height;
    // The client area of a window as large as the desktop shows: less the window manager's
    // panels and frame.
    case SM_CXFULLSCREEN: return Display::Get().ClientRoom().w;
    case SM_CYFULLSCREEN: return Display::Get().ClientRoom().h;
    case SM_CXVSCROLL: return kScrollBarWidth;
    case SM_CYCAPTION: return kCaptionHeight;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: {
      // Taken from the same insets AdjustWindowRectEx adds, so the two agree; the left one answers
      // for both directions.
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
  // Null clears the title. The record is changed directly, without a WM_SETTEXT to the procedure.
  WindowTable::Get().With(record, [text](WindowRecord& r) { r.title = text ? text : ""; });
  SyncIfTopLevel(record);
  NoteDialogChange(window, VostDialogChange::kText, text ? text : "", 0);
  return TRUE;
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
  if (!text || size <= 0) return 0;
  int length = 0;
  WindowTable::Get().With(window, [&](const WindowRecord& r) {
    // One byte is kept for the terminator: with a size of 5, "Settings" gives "Sett" and a result
    // of 4.
    length = static_cast<int>(std::min<size_t>(r.title.size(), static_cast<size_t>(size - 1)));
    std::memcpy(text, r.title.data(), length);
    text[length] = '\0';
  });
  return length;
}

// Works out the new state in one callback and acts on it afterwards, so that messages and
// activation meet a finished record. The result tells whether the window was visible before, not
// whether the call succeeded.
BOOL ShowWindow(HWND window, int command) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return FALSE;
  bool wasVisible = false, known = true, activate = false, deactivate = false, becameVisible = false, child = false;
  int sizeKind = -1;
  WindowTable::Get().With(record, [&](WindowRecord& r) {
    wasVisible = r.visible;
    child = r.IsChild();
    bool wasMinimized = r.minimized, wasMaximized = r.maximized;
    switch (command) {
      case SW_HIDE: r.visible = false; deactivate = true; break;
      case SW_SHOWNORMAL: case SW_RESTORE: case SW_SHOWNOACTIVATE:
        r.visible = true;
        r.minimized = r.maximized = false;
        activate = command != SW_SHOWNOACTIVATE;
        break;
      case SW_SHOWMAXIMIZED:
        r.visible = true;
        r.minimized = false;
        r.maximized = true;
        activate = true;
        break;
      case SW_MINIMIZE: case SW_SHOWMINIMIZED: case SW_SHOWMINNOACTIVE:
        // SW_MINIMIZE leaves a hidden window hidden; the other two commands make it visible as
        // well.
        r.visible = r.visible || command != SW_MINIMIZE;
        r.minimized = true;
        deactivate = true;
        break;
      // A minimized window stays minimized and is not activated; SW_RESTORE is what brings it
      // back.
      case SW_SHOW: r.visible = true; activate = !r.minimized; break;
      case SW_SHOWNA: r.visible = true; break;
      // Leaves before anything has been changed, so an unknown command has no effect.
      default: known = false; return;
    }
    becameVisible = r.visible && !wasVisible;
    // The kind stays -1, and no WM_SIZE is sent, unless one of the two flags changed. Minimizing a
    // maximized window leaves both set, so minimized is tested first.
    if (r.minimized != wasMinimized || r.maximized != wasMaximized)
      sizeKind = r.minimized ? SIZE_MINIMIZED : r.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
  });
  if (!known) return wasVisible ? TRUE : FALSE;
  // Only real changes are noted; hiding a window that is already hidden leaves no trace entry.
  if (becameVisible || (wasVisible && command == SW_HIDE))
    NoteDialogChange(window, VostDialogChange::kShown, "", becameVisible ? 1 : 0);
  if (sizeKind >= 0) SendSize(window, static_cast<WPARAM>(sizeKind));
  if (becameVisible) RequestPaint(record, true);
  // Synced before the activation changes, so that a window being shown is up to date on the
  // display by then.
  if (!child) Display::Get().SyncSdlWindow(record);
  if (!child) {
    // Hiding or minimizing a window that is not active leaves the activation where it is.
    if (deactivate && ActiveWindow() == window) Activate(nullptr, true);
    if (activate) Activate(window, true);
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL AnimateWindow(HWND window, DWORD, DWORD flags) {
  // Shown or hidden at once; the display does no window animation.
  if (!IsWindow(window)) return FALSE;
  // Without AW_ACTIVATE the window appears through SW_SHOWNA, which does not touch the activation.
  ShowWindow(window, (flags & AW_HIDE) ? SW_HIDE : (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  bool pending = false;
  const bool exists = WindowTable::Get().With(window, [&](WindowRecord& r) {
    pending = r.paintPending && r.visible;
    // Cleared before the delivery, so that the same request is not served a second time. A hidden
    // window keeps its request until it can be seen.
    if (pending) r.paintPending = false;
  });
  if (!exists) return FALSE;
  if (pending) Deliver(window, WM_PAINT, 0, 0, true);
  return TRUE;
}

// The rectangle is not used: the whole client area counts as invalid, and BeginPaint reports it as
// such.
BOOL InvalidateRect(HWND window, const RECT*, BOOL erase) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return FALSE;
  RequestPaint(record, erase != FALSE);
  return TRUE;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  bool erase = false;
  if (!WindowTable::Get().With(window, [&](WindowRecord& r) {
        // The flags are taken and cleared before any drawing, so an InvalidateRect made while
        // painting sets them anew and leads to another paint.
        erase = r.erasePending;
        r.erasePending = false;
        r.paintPending = false;
      }))
    return nullptr;
  *paint = PAINTSTRUCT{};
  paint->hdc = GetDC(window);
  paint->fErase = erase ? TRUE : FALSE;
  GetClientRect(window, &paint->rcPaint);
  return paint->hdc;
}

// Only the device context is left to give back, as BeginPaint has already cleared the paint
// request.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) ReleaseDC(window, paint->hdc);
  return TRUE;
}

BOOL IsIconic(HWND window) {
  bool minimized = false;
  WindowTable::Get().With(window, [&](const WindowRecord& r) { minimized = r.minimized; });
  return minimized ? TRUE : FALSE;
}

// A minimized window still counts as visible, since the two states are separate flags; an unknown
// handle gives FALSE.
BOOL IsWindowVisible(HWND window) {
  bool visible = false;
  WindowTable::Get().With(window, [&](const WindowRecord& r) { visible = r.visible; });
  return visible ? TRUE : FALSE;
}
