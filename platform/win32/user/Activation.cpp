// Which of the process's windows has the activation and the keyboard focus.
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/user/Display.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"

using namespace vost::user;

namespace {

struct ActivationState {
  HWND active = nullptr;
  HWND focus = nullptr;
};

ActivationState& State() {
  static auto* state = new ActivationState;
  return *state;
}

bool IsAncestor(HWND ancestor, HWND window) {
  for (WindowPtr record = WindowTable::Get().Find(window); record; record = WindowTable::Get().Find(record->parent)) {
    if (record->handle == ancestor) return true;
    if (!record->IsChild()) return false;
  }
  return false;
}

WPARAM ActivateParam(WORD state, HWND window) {
  return MAKELONG(state, static_cast<WORD>(IsIconic(window) ? 1 : 0));
}

void TellApplication(bool active, bool direct) {
  for (const WindowPtr& record : WindowTable::Get().Select([](const WindowRecord& r) { return !r.IsChild(); }))
    Deliver(record->handle, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0, direct);
}

HWND CallerWindow(HWND window) {
  WindowPtr record = WindowTable::Get().Find(window);
  return record && record->ownerThread == GetCurrentThreadId() ? window : nullptr;
}

}  // namespace

namespace vost::user {

void Activate(HWND window, bool direct) {
  HWND previous;
  {
    std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
    previous = State().active;
    if (previous == window) return;
    if (previous && !WindowTable::Get().Find(previous)) previous = nullptr;
    State().active = window;
    if (window && !IsAncestor(window, State().focus)) State().focus = window;
    if (!window) State().focus = nullptr;
  }
  if (previous) Deliver(previous, WM_ACTIVATE, ActivateParam(WA_INACTIVE, previous), reinterpret_cast<LPARAM>(window), direct);
  if (previous && !window) TellApplication(false, direct);
  if (!previous && window) TellApplication(true, direct);
  if (window) Deliver(window, WM_ACTIVATE, ActivateParam(WA_ACTIVE, window), reinterpret_cast<LPARAM>(previous), direct);
}

HWND ActiveWindow() {
  std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
  return State().active;
}

HWND FocusWindow() {
  std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
  return State().focus;
}

HWND KeyboardTarget(HWND topLevel) {
  HWND focus = FocusWindow();
  return focus && IsAncestor(topLevel, focus) ? focus : topLevel;
}

}  // namespace vost::user

HWND GetActiveWindow() { return CallerWindow(ActiveWindow()); }

HWND SetActiveWindow(HWND window) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record || record->IsChild()) return nullptr;
  HWND previous = ActiveWindow();
  Activate(window, true);
  return previous;
}

HWND GetFocus() { return CallerWindow(FocusWindow()); }

HWND SetFocus(HWND window) {
  HWND previous = GetFocus();
  if (!window) {
    std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
    State().focus = nullptr;
    return previous;
  }
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record || record->ownerThread != GetCurrentThreadId()) return nullptr;
  HWND topLevel = window;
  for (WindowPtr r = record; r && r->IsChild(); r = WindowTable::Get().Find(r->parent)) topLevel = r->parent;
  if (ActiveWindow() != topLevel) Activate(topLevel, true);
  {
    std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
    State().focus = window;
  }
  if (previous != window) {
    if (previous) Deliver(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0, true);
    Deliver(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0, true);
  }
  return previous;
}

BOOL BringWindowToTop(HWND window) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return FALSE;
  if (record->IsChild()) return TRUE;
  Display::Get().Run([record] {
    if (record->sdlWindow && record->visible) SDL_RaiseWindow(record->sdlWindow);
  });
  if (record->visible && !record->minimized) Activate(window, true);
  return TRUE;
}
