// Which of the process's windows has the activation and the keyboard focus.
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/user/Display.h"
#include "platform/win32/user/InputContext.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"

#include <cstdint>
#include <unordered_map>

using namespace vost::user;

namespace {

// Taken before the window table's lock, never inside it.
struct ActivationState {
  std::mutex lock;
  HWND active = nullptr;
  HWND focus = nullptr;
  uint64_t changes = 0;  // activation changes so far
  // The last change each window heard of at once, from its own thread.
  std::unordered_map<HWND, uint64_t> heardAtOnce;
};

using Guard = std::lock_guard<std::mutex>;

ActivationState& Activation() {
  static auto* state = new ActivationState;
  return *state;
}

// The window and, for a child, the parent it sits in; nothing for a window that is gone.
bool ParentOf(HWND window, HWND* parent, bool* child) {
  return WindowTable::Get().With(window, [&](const WindowRecord& r) {
    *parent = r.parent;
    *child = r.IsChild();
  });
}

bool IsAncestor(HWND ancestor, HWND window) {
  HWND parent;
  bool child;
  for (HWND at = window; ParentOf(at, &parent, &child); at = parent) {
    if (at == ancestor) return true;
    if (!child) return false;
  }
  return false;
}

WPARAM ActivateParam(WORD state, HWND window) {
  return MAKELONG(state, static_cast<WORD>(IsIconic(window) ? 1 : 0));
}

HWND CallerWindow(HWND window) {
  WindowPtr record = WindowTable::Get().Find(window);
  return record && record->ownerThread == GetCurrentThreadId() ? window : nullptr;
}

// The display thread posts the changes it makes; the window's own thread changes the activation
// too (showing a window activates it) and hears of it at once. Posted news of an earlier change,
// taken after that, would tell the window the opposite of the state, and nothing would correct it
// (the window system's focus then finds the window active already and says nothing): such news is
// dropped. News posted one after another still arrives in order.
void Tell(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool direct, uint64_t change) {
  if (direct && CallerWindow(window)) {
    Guard guard(Activation().lock);
    auto& heard = Activation().heardAtOnce;
    if (heard.size() > 64)
      std::erase_if(heard, [](const auto& entry) { return !WindowTable::Get().Find(entry.first); });
    heard[window] = change;
  }
  Deliver(window, message, wParam, lParam, direct, [window, change] {
    Guard guard(Activation().lock);
    auto it = Activation().heardAtOnce.find(window);
    return it == Activation().heardAtOnce.end() || it->second < change;
  });
}

void TellApplication(bool active, bool direct, uint64_t change) {
  for (const WindowPtr& record : WindowTable::Get().Select([](const WindowRecord& r) { return !r.IsChild(); }))
    Tell(record->handle, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0, direct, change);
}

// A window with an input context hears whether its input method may show itself.
void SetImeContext(HWND window, bool active, bool direct) {
  if (window && InputContext::Of(window)) Deliver(window, WM_IME_SETCONTEXT, active ? TRUE : FALSE, ISC_SHOWUIALL, direct);
}

}  // namespace

namespace vost::user {

void Activate(HWND window, bool direct) {
  HWND previous;
  uint64_t change;
  {
    Guard guard(Activation().lock);
    previous = Activation().active;
    if (previous == window) return;
    if (previous && !WindowTable::Get().Find(previous)) previous = nullptr;
    Activation().active = window;
    if (window && !IsAncestor(window, Activation().focus)) Activation().focus = window;
    if (!window) Activation().focus = nullptr;
    change = ++Activation().changes;
  }
  if (previous)
    Tell(previous, WM_ACTIVATE, ActivateParam(WA_INACTIVE, previous), reinterpret_cast<LPARAM>(window), direct, change);
  SetImeContext(previous, false, direct);
  if (previous && !window) TellApplication(false, direct, change);
  if (!previous && window) TellApplication(true, direct, change);
  if (window)
    Tell(window, WM_ACTIVATE, ActivateParam(WA_ACTIVE, window), reinterpret_cast<LPARAM>(previous), direct, change);
  SetImeContext(window, true, direct);
  SyncTextInput();
}

HWND ActiveWindow() {
  Guard guard(Activation().lock);
  return Activation().active;
}

HWND FocusWindow() {
  Guard guard(Activation().lock);
  return Activation().focus;
}

HWND KeyboardTarget(HWND topLevel) {
  HWND focus = FocusWindow();
  return focus && IsAncestor(topLevel, focus) ? focus : topLevel;
}

void SyncTextInput() {
  HWND active = ActiveWindow();
  Display::Get().SetTextInput(active && InputContext::Of(KeyboardTarget(active)) != nullptr);
}

}  // namespace vost::user

HWND GetActiveWindow() { return CallerWindow(ActiveWindow()); }

HWND SetActiveWindow(HWND window) {
  HWND parent;
  bool child;
  if (!ParentOf(window, &parent, &child) || child) return nullptr;
  HWND previous = ActiveWindow();
  Activate(window, true);
  return previous;
}

HWND GetFocus() { return CallerWindow(FocusWindow()); }

HWND SetFocus(HWND window) {
  HWND previous = GetFocus();
  if (!window) {
    Guard guard(Activation().lock);
    Activation().focus = nullptr;
    return previous;
  }
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record || record->ownerThread != GetCurrentThreadId()) return nullptr;
  HWND topLevel = window, parent;
  bool child;
  for (HWND at = window; ParentOf(at, &parent, &child) && child; at = parent) topLevel = parent;
  if (ActiveWindow() != topLevel) Activate(topLevel, true);
  {
    Guard guard(Activation().lock);
    Activation().focus = window;
  }
  if (previous != window) {
    if (previous) Deliver(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0, true);
    Deliver(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0, true);
  }
  SyncTextInput();
  return previous;
}

BOOL BringWindowToTop(HWND window) {
  bool child = false, visible = false, minimized = false;
  if (!WindowTable::Get().With(window, [&](const WindowRecord& r) {
        child = r.IsChild();
        visible = r.visible;
        minimized = r.minimized;
      }))
    return FALSE;
  if (child) return TRUE;
  if (visible) Display::Get().Raise(window);
  if (visible && !minimized) Activate(window, true);
  return TRUE;
}
