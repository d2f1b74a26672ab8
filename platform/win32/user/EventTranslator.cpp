/*
 * Turns each SDL event into changes of the display's key, cursor and focus state and into messages
 * posted to a window. TranslateEvent picks the handler by event type; a handler finds its window
 * first and gives up without one. State is updated before the message is posted, because the
 * message's flags are worked out from it. Keyboard, text and wheel messages go to the window's
 * keyboard target, mouse moves and buttons to the window itself. News from the window manager is
 * compared with the window's record, so that an echo of what is already recorded posts nothing.
 */
#include "platform/win32/user/EventTranslator.h"

#include "platform/win32/user/Display.h"
#include "platform/win32/user/InputContext.h"
#include "platform/win32/user/KeyMap.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"
#include "platform/win32/user/UserText.h"

#include <algorithm>
#include <cmath>

namespace vost::user {
namespace {

// Falls back to the active window when the SDL id belongs to no window. Keys, text and the wheel
// use this; mouse moves and buttons do not, since their coordinates mean something only in the
// window they name.
WindowPtr WindowOfEvent(uint32_t sdlId) {
  WindowPtr window = Display::Get().WindowOfSdlId(sdlId);
  if (!window) window = WindowTable::Get().Find(ActiveWindow());
  return window;
}

// x goes into the low word and y into the high word, each as a signed 16-bit value: (-5, 3)
// becomes 0x0003FFFB, from which the receiver gets -5 back by reading the word as a SHORT.
LPARAM PackPoint(LONG x, LONG y) {
  return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y))));
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) { PostMessageA(window, message, wParam, lParam); }

POINT ScreenPoint(const WindowPtr& window, POINT client) {
  RECT origin{};
  WindowTable::Get().With(window, [&](const WindowRecord& r) { origin = WindowTable::ClientRectOf(r); });
  return POINT{origin.left + client.x, origin.top + client.y};
}

void OnKey(const SDL_KeyboardEvent& key) {
  int sided = VirtualKeyFromScancode(key.keysym.scancode);
  if (sided == 0) return;
  bool down = key.type == SDL_KEYDOWN;
  Display& display = Display::Get();
  int generic = GenericVirtualKey(sided);
  // The sided key (left or right Shift, say) is recorded first, because the generic key's state
  // below is worked out from both sides.
  display.SetKey(sided, down);
  if (generic != sided) {
    auto keys = display.Keys();
    // The left and right codes of a modifier differ in their lowest bit, 0xA0 and 0xA1 for Shift.
    // With both held, letting go of one leaves the generic key down until the other goes up too.
    bool anyDown = (keys[sided] & 0x80) || (keys[sided ^ 1] & 0x80);  // the other side of the pair
    display.SetKey(generic, anyDown);
  }
  WindowPtr window = WindowOfEvent(key.windowID);
  if (!window) return;
  // Read after the state was updated: when the last Alt key goes up, alt is already false here,
  // and the VK_MENU test below is what keeps that release a system message.
  bool alt = (display.Keys()[VK_MENU] & 0x80) != 0;
  bool system = alt || generic == VK_F10 || (generic == VK_MENU);
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // Bit 0 is a repeat count of 1, bit 24 marks an extended key, bit 29 a held Alt, bit 30 a key
  // that was down before and bit 31 a release. A plain release gives 0xC0000001, a first press
  // with Alt held 0x20000001.
  DWORD lParam = 1u | (IsExtendedKey(key.keysym.scancode) ? 1u << 24 : 0) | (alt ? 1u << 29 : 0) |
                 ((!down || key.repeat) ? 1u << 30 : 0) | (down ? 0 : 1u << 31);
  Post(KeyboardTarget(window->handle), message, static_cast<WPARAM>(generic), static_cast<LPARAM>(lParam));
}

// Committed text: the end of a running composition, or for a window whose input method is open
// a composition that starts and ends at once, so that plain typing enters text there too. The
// default window procedure turns a result the window leaves unhandled into WM_CHAR.
void OnText(const SDL_TextInputEvent& text) {
  WindowPtr window = WindowOfEvent(text.windowID);
  if (!window) return;
  HWND target = KeyboardTarget(window->handle);
  std::string bytes = Utf8ToCp932(text.text);
  HIMC context = InputContext::Of(target);
  if (!context || !InputContext::EndComposition(context)) {
    if (!context || !InputContext::IsOpen(context)) {
      // One message a byte: a two-byte character of code page 932 arrives as two WM_CHAR, lead
      // byte first.
      for (unsigned char byte : bytes) Post(target, WM_CHAR, byte, 1);
      return;
    }
    Post(target, WM_IME_STARTCOMPOSITION, 0, 0);
  }
  // Reached with a composition that was running or with one just announced above, so the window
  // sees start, result and end in that order either way.
  InputContext::PostComposition(target, context, GCS_RESULTSTR, CompositionView{{}, 0, bytes});
  Post(target, WM_IME_ENDCOMPOSITION, 0, 0);
}

// The first `characters` characters of a UTF-8 text: SDL counts the composition's cursor in
// characters.
std::string Utf8Prefix(const char* text, int characters) {
  size_t end = 0;
  for (int counted = 0; text[end] != '\0'; ++end) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. For two kana of three
    // bytes each and `characters` 1, the loop stops at byte 3, where the second one starts. A
    // count past the end takes the whole text.
    const bool starts = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
    if (starts && counted++ == characters) break;
  }
  return std::string(text, end);
}

void OnEditing(uint32_t windowId, const char* text, int start) {
  WindowPtr window = WindowOfEvent(windowId);
  if (!window) return;
  HWND target = KeyboardTarget(window->handle);
  HIMC context = InputContext::Of(target);
  if (!context || !InputContext::IsOpen(context)) return;  // input method off for this window
  std::string bytes = Utf8ToCp932(text);
  // The window expects the cursor in bytes of its own code page, so the text before it is
  // converted and measured: after one kana it is 2. A negative start counts as 0.
  int cursor = static_cast<int>(Utf8ToCp932(Utf8Prefix(text, std::max(start, 0))).size());
  // Empty text means the composition was given up. If one was running, the window gets an empty
  // string, so that it can clear what it drew, and then the end; if none was, nothing is posted.
  if (bytes.empty()) {
    if (!InputContext::EndComposition(context)) return;
    InputContext::PostComposition(target, context, GCS_COMPSTR | GCS_CURSORPOS, CompositionView{});
    Post(target, WM_IME_ENDCOMPOSITION, 0, 0);
    return;
  }
  // The start goes out only when Compose returns false, and before the composition text, as later
  // updates must not announce a start again.
  if (!InputContext::Compose(context)) Post(target, WM_IME_STARTCOMPOSITION, 0, 0);
  InputContext::PostComposition(target, context, GCS_COMPSTR | GCS_CURSORPOS, CompositionView{bytes, cursor, {}});
}

// Records the cursor in screen coordinates before the caller posts its message, and hands back the
// client point that message carries.
POINT MoveCursor(const WindowPtr& window, int x, int y) {
  POINT client = Display::Get().ToClient(window, x, y);
  Display::Get().SetCursor(ScreenPoint(window, client));
  return client;
}

void OnMotion(const SDL_MouseMotionEvent& motion) {
  WindowPtr window = Display::Get().WindowOfSdlId(motion.windowID);
  if (!window) return;
  POINT client = MoveCursor(window, motion.x, motion.y);
  Post(window->handle, WM_MOUSEMOVE, MouseKeyFlags(), PackPoint(client.x, client.y));
}

void OnButton(const SDL_MouseButtonEvent& button) {
  WindowPtr window = Display::Get().WindowOfSdlId(button.windowID);
  if (!window) return;
  bool down = button.type == SDL_MOUSEBUTTONDOWN;
  int physical;
  switch (button.button) {
    case SDL_BUTTON_LEFT: physical = VK_LBUTTON; break;
    case SDL_BUTTON_RIGHT: physical = VK_RBUTTON; break;
    case SDL_BUTTON_MIDDLE: physical = VK_MBUTTON; break;
    // Other buttons leave before the key state or the cursor is touched.
    default: return;
  }
  Display& display = Display::Get();
  // The key state keeps the physical button while the message names the logical one: with buttons
  // swapped, pressing the left records VK_LBUTTON and posts WM_RBUTTONDOWN. It is set before
  // MouseKeyFlags is asked below.
  display.SetKey(physical, down);
  int logical = physical;
  if (display.SwapButtons() && physical != VK_MBUTTON) logical = physical == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
  UINT message = logical == VK_LBUTTON   ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                 : logical == VK_RBUTTON ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                                         : (down ? WM_MBUTTONDOWN : WM_MBUTTONUP);
  POINT client = MoveCursor(window, button.x, button.y);
  Post(window->handle, message, MouseKeyFlags(), PackPoint(client.x, client.y));
}

void OnWheel(const SDL_MouseWheelEvent& wheel) {
  WindowPtr window = WindowOfEvent(wheel.windowID);
  if (!window) return;
  // Parts of a notch are kept: half a notch gives 60 of WHEEL_DELTA's 120. Turns that round to 0
  // are dropped below.
  long delta = std::lround(static_cast<double>(wheel.preciseY) * WHEEL_DELTA);
  if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
  if (delta == 0) return;
  // Unlike the other mouse messages, WM_MOUSEWHEEL carries screen coordinates, so the recorded
  // cursor is used as it is.
  POINT screen = Display::Get().Cursor();
  WPARAM wParam = MAKELONG(static_cast<WORD>(MouseKeyFlags()), static_cast<WORD>(static_cast<SHORT>(delta)));
  Post(KeyboardTarget(window->handle), WM_MOUSEWHEEL, wParam, PackPoint(screen.x, screen.y));
}

// The window manager's minimise, maximise and restore arrive as the system commands the
// window would have received from its own buttons.
void OnWindowState(const WindowPtr& window, Uint8 event) {
  bool minimized = false, maximized = false;
  WindowTable::Get().With(window, [&](const WindowRecord& r) {
    minimized = r.minimized;
    maximized = r.maximized;
  });
  // The record tells a request from an echo: a window the program minimised itself already has the
  // flag set, and no second command is posted.
  if (event == SDL_WINDOWEVENT_MINIMIZED && !minimized) Post(window->handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  if (event == SDL_WINDOWEVENT_MAXIMIZED && !maximized) Post(window->handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  if (event == SDL_WINDOWEVENT_RESTORED && (minimized || maximized)) Post(window->handle, WM_SYSCOMMAND, SC_RESTORE, 0);
}

// Moves and sizes made by the window manager (never by full screen, which only scales). A window
// without a caption cannot be moved or sized by its user: what the window manager says of it
// only echoes the program's own placements, and an echo arriving late would undo a newer one
// (going full screen, the frameless window's first placement overtook the one covering the
// screen). A window shown scaled down keeps its client size whatever size it is shown at.
void OnPlacement(const WindowPtr& window, const SDL_WindowEvent& event) {
  Display& display = Display::Get();
  const bool sized = event.event == SDL_WINDOWEVENT_SIZE_CHANGED && !display.ShowsScaled(window->handle);
  bool changed = false;
  RECT client;
  WindowTable::Get().With(window, [&](WindowRecord& r) {
    // WS_CAPTION is made of two bits, and a window with just a border has one of them, so the
    // whole mask is compared. Leaving here keeps `changed` false, and `client` is then not read.
    if (r.minimized || (r.style & WS_CAPTION) != WS_CAPTION || display.IsFullScreenWindow(r.style, r.rect)) return;
    client = WindowTable::ClientRectOf(r);
    LONG dx = 0, dy = 0, dw = 0, dh = 0;
    // SDL reports the client area while the record holds the outer rectangle, so the difference is
    // applied and the frame's thickness stays. With the client's left at 104 and the outer at 100,
    // news of 154 gives dx 50 and an outer left of 150.
    if (event.event == SDL_WINDOWEVENT_MOVED) dx = event.data1 - client.left, dy = event.data2 - client.top;
    if (sized)
      dw = event.data1 - (client.right - client.left), dh = event.data2 - (client.bottom - client.top);
    changed = dx || dy || dw || dh;
    r.rect.left += dx;
    r.rect.top += dy;
    r.rect.right += dx + dw;
    r.rect.bottom += dy + dh;
    client = WindowTable::ClientRectOf(r);
  });
  if (!changed) return;
  if (event.event == SDL_WINDOWEVENT_MOVED)
    Post(window->handle, WM_MOVE, 0, PackPoint(client.left, client.top));
  else
    Post(window->handle, WM_SIZE, SIZE_RESTORED, PackPoint(client.right - client.left, client.bottom - client.top));
}

void OnWindowEvent(const SDL_WindowEvent& event) {
  WindowPtr window = Display::Get().WindowOfSdlId(event.windowID);
  if (!window) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Display::Get().NoteSystemFocus(window->handle, true);
      Activate(window->handle, false);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // When focus passes between two of the program's windows, the loss may be handled after the
      // gain. The active window is then already the other one and must not be deactivated.
      if (Display::Get().NoteSystemFocus(window->handle, false) && ActiveWindow() == window->handle)
        Activate(nullptr, false);
      break;
    // Posted as a command rather than closing anything here, so the program's window procedure
    // decides what happens.
    case SDL_WINDOWEVENT_CLOSE: Post(window->handle, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case SDL_WINDOWEVENT_SHOWN: case SDL_WINDOWEVENT_HIDDEN:
      Display::Get().NoteSystemShown(window->handle, event.event == SDL_WINDOWEVENT_SHOWN);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (Display::Get().MinimizeNewsCounts(window->handle)) OnWindowState(window, event.event);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED: case SDL_WINDOWEVENT_RESTORED: OnWindowState(window, event.event); break;
    case SDL_WINDOWEVENT_MOVED: case SDL_WINDOWEVENT_SIZE_CHANGED: OnPlacement(window, event); break;
    case SDL_WINDOWEVENT_EXPOSED:
      Display::Get().ShowKeptFrame(window->handle);
      RequestPaint(window, false);
      break;
    default: break;
  }
}

}  // namespace

void TranslateEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: case SDL_KEYUP: OnKey(event.key); break;
    case SDL_TEXTINPUT: OnText(event.text); break;
    case SDL_TEXTEDITING: OnEditing(event.edit.windowID, event.edit.text, event.edit.start); break;
    case SDL_TEXTEDITING_EXT:
      OnEditing(event.editExt.windowID, event.editExt.text, event.editExt.start);
      // SDL allocates the text of this event type and leaves it to the receiver to free. OnEditing
      // is done with it by now; the same event must not be translated twice.
      SDL_free(event.editExt.text);
      break;
    case SDL_MOUSEMOTION: OnMotion(event.motion); break;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: OnButton(event.button); break;
    case SDL_MOUSEWHEEL: OnWheel(event.wheel); break;
    case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
    default: break;
  }
}

}  // namespace vost::user
