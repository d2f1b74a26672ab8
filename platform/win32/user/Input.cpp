// Keyboard and mouse state as the display thread has seen it, and coordinate conversion.
#include "platform/win32/user/Display.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"

#include <cstring>

using namespace vost::user;

namespace {

// On false the origin stays unwritten, so the two conversion calls test the result before they
// read it.
bool ClientOrigin(HWND window, POINT* origin) {
  return WindowTable::Get().With(window, [origin](const WindowRecord& r) {
    RECT client = WindowTable::ClientRectOf(r);
    *origin = POINT{client.left, client.top};
  });
}

// Down (0x80) moves to the top bit and toggled (0x01) stays: 0x81 gives 0x8001, negative as a
// SHORT. Codes outside 0 to 255 read as up and never index the table.
SHORT KeyStateOf(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  BYTE state = Display::Get().Keys()[virtualKey];
  return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

}  // namespace

namespace vost::user {

WPARAM MouseKeyFlags() {
  auto keys = Display::Get().Keys();
  bool swap = Display::Get().SwapButtons();
  WPARAM flags = 0;
  // With swapped buttons a held VK_RBUTTON is reported as MK_LBUTTON.
  if (keys[swap ? VK_RBUTTON : VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
  if (keys[swap ? VK_LBUTTON : VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
  if (keys[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
  if (keys[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
  if (keys[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
  return flags;
}

}  // namespace vost::user

BOOL GetKeyboardState(LPBYTE keyState) {
  if (!keyState) return FALSE;
  auto keys = Display::Get().ReadKeys();
  std::memcpy(keyState, keys.data(), keys.size());
  return TRUE;
}

SHORT GetKeyState(int virtualKey) { return KeyStateOf(virtualKey); }

// The toggle bit is masked off: 0x8001 becomes 0x8000.
SHORT GetAsyncKeyState(int virtualKey) { return static_cast<SHORT>(KeyStateOf(virtualKey) & 0x8000); }

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = Display::Get().Cursor();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  Display& display = Display::Get();
  display.SetCursor(POINT{x, y});
  auto under = WindowTable::Get().Select([x, y](const WindowRecord& r) {
    RECT c = WindowTable::ClientRectOf(r);
    // Right and bottom edges are exclusive, so a point on the border of two adjoining windows
    // belongs to one of them.
    return !r.IsChild() && r.visible && x >= c.left && x < c.right && y >= c.top && y < c.bottom;
  });
  // With no window under the point the stored position is the whole effect, and it still counts as
  // success.
  if (under.empty()) return TRUE;
  const WindowPtr& window = under.back();
  POINT origin{0, 0};
  ClientOrigin(window->handle, &origin);
  // The warp takes window coordinates: with the client area at left 100, screen x 130 goes in as
  // 30.
  POINT inside = display.FromClient(window, x - origin.x, y - origin.y);
  display.WarpMouse(window->handle, inside);
  return TRUE;
}

// A null point or unknown window gives FALSE and leaves the point unchanged.
BOOL ScreenToClient(HWND window, LPPOINT point) {
  POINT origin;
  if (!point || !ClientOrigin(window, &origin)) return FALSE;
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  POINT origin;
  if (!point || !ClientOrigin(window, &origin)) return FALSE;
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}
