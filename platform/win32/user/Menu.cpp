// Menus, icons and cursors. No menu resources exist, so windows carry only menus handed to
// them; icons and cursors are the system's own.
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"

using namespace vost::user;

namespace {

// Stand-ins for the system's icon, cursor and window menus; never dereferenced.
template <typename Handle>
Handle SystemHandle(uintptr_t value) {
  return reinterpret_cast<Handle>(value);
}

constexpr uintptr_t kSystemIcon = 0x7F00;
constexpr uintptr_t kSystemCursor = 0x7F10;
constexpr uintptr_t kSystemMenu = 0x7F20;

bool IsSystemResource(HINSTANCE instance, LPCSTR name) {
  return instance == nullptr && reinterpret_cast<uintptr_t>(name) < 0x10000;
}

}  // namespace

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  return IsSystemResource(instance, name) ? SystemHandle<HICON>(kSystemIcon) : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  return IsSystemResource(instance, name) ? SystemHandle<HCURSOR>(kSystemCursor) : nullptr;
}

HMENU LoadMenuA(HINSTANCE, LPCSTR) { return nullptr; }

BOOL SetMenu(HWND window, HMENU menu) {
  bool set = false;
  WindowTable::Get().With(window, [&](WindowRecord& r) {
    if (r.IsChild()) return;
    r.menu = menu;
    set = true;
  });
  return set ? TRUE : FALSE;
}

HMENU GetMenu(HWND window) {
  HMENU menu = nullptr;
  WindowTable::Get().With(window, [&](const WindowRecord& r) {
    if (!r.IsChild()) menu = r.menu;
  });
  return menu;
}

BOOL DestroyMenu(HMENU menu) { return menu ? TRUE : FALSE; }

HMENU GetSystemMenu(HWND window, BOOL) {
  return IsWindow(window) ? SystemHandle<HMENU>(kSystemMenu) : nullptr;
}

BOOL DeleteMenu(HMENU menu, UINT, UINT) { return menu ? TRUE : FALSE; }
