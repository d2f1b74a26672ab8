/*
 * Feeds made-up input to the display layer and reads back what it recorded, for tests and tools.
 * An injecting call fills a zeroed SDL event, resolves the window to an SDL window id and queues
 * the event, so its effect on a window shows only after the queue has been turned into messages
 * and those have been dispatched. The usual order is therefore to inject, then pump, then look at
 * the result. The other calls go straight to the one shared Display, which holds the button swap,
 * the recorded modes and the list of mode changes.
 */
#include "platform/win32/user/UserControl.h"

#include "platform/win32/user/Display.h"
#include "platform/win32/user/KeyMap.h"
#include "platform/win32/user/UserInternal.h"

#include <cstring>
#include <string>
#include <utility>

using namespace vost::user;

namespace {

// A null window is resolved to the active one at the moment of the call, so an event keeps its
// target even if the activation moves before the event is handled.
Uint32 SdlIdOf(HWND window) { return Display::Get().SdlIdOf(window ? window : ActiveWindow()); }

void Push(SDL_Event& event) {
  Display::Get();  // SDL's queue exists once the display runs
  event.common.timestamp = SDL_GetTicks();
  // SDL copies the event into its queue, so callers can pass one from their own stack.
  SDL_PushEvent(&event);
}

// Takes client coordinates to those SDL's mouse events use; for a window the table does not find,
// the point stays as given.
POINT DisplayPoint(HWND window, int x, int y) {
  WindowPtr record = WindowTable::Get().Find(window);
  return record ? Display::Get().FromClient(record, x, y) : POINT{x, y};
}

void PushWindowEvent(HWND window, Uint8 kind, Sint32 data1 = 0, Sint32 data2 = 0) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SdlIdOf(window);
  event.window.event = kind;
  event.window.data1 = data1;
  event.window.data2 = data2;
  Push(event);
}

// SDL's text events hold up to 31 bytes; longer text is cut between characters.
template <typename Fill>
void PushTextPieces(const std::string& text, size_t capacity, Fill fill) {
  // With a capacity of 31 and twenty three-byte characters (60 bytes), the first end falls on byte
  // 31, inside a character, and steps back to 30; the second piece takes the other 30 bytes.
  size_t start = 0;
  // The body runs before the test, so empty text still yields one empty piece.
  do {
    size_t end = std::min(text.size(), start + capacity);
    while (end < text.size() && end > start && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    fill(text.substr(start, end - start));
    start = end;
  } while (start < text.size());
}

}  // namespace

void VostInjectKey(HWND window, int virtualKey, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = SdlIdOf(window);
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  // Only the scancode identifies the key; the symbol, modifiers and repeat count stay zero.
  event.key.keysym.scancode = ScancodeFromVirtualKey(virtualKey);
  Push(event);
}

void VostInjectText(HWND window, const char* utf8) {
  // Read once, so that all pieces of a long text go to the same window.
  Uint32 id = SdlIdOf(window);
  PushTextPieces(utf8 ? utf8 : "", SDL_TEXTINPUTEVENT_TEXT_SIZE - 1, [id](const std::string& piece) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = id;
    std::memcpy(event.text.text, piece.c_str(), piece.size() + 1);
    Push(event);
  });
}

// As SDL delivers a composition with extended text on: in the plain event while it fits, else
// in the extended one, whose text the receiver frees.
void VostInjectComposition(HWND window, const char* utf8, int cursor) {
  SDL_Event event{};
  const std::string text = utf8 ? utf8 : "";
  // Strictly less, to leave room for the terminator: 31 bytes fit SDL's array of 32, while 32
  // bytes take the extended event.
  if (text.size() < SDL_TEXTEDITINGEVENT_TEXT_SIZE) {
    event.type = SDL_TEXTEDITING;
    event.edit.windowID = SdlIdOf(window);
    std::memcpy(event.edit.text, text.c_str(), text.size() + 1);
    event.edit.start = cursor;
    event.edit.length = 0;
  } else {
    event.type = SDL_TEXTEDITING_EXT;
    event.editExt.windowID = SdlIdOf(window);
    // The queue copies only the pointer, so the text needs a heap copy that outlives this call,
    // from SDL's allocator to match SDL_free.
    event.editExt.text = SDL_strdup(text.c_str());
    event.editExt.start = cursor;
  }
  Push(event);
}

void VostInjectMouseMove(HWND window, int x, int y) {
  POINT at = DisplayPoint(window, x, y);
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = SdlIdOf(window);
  event.motion.x = at.x;
  event.motion.y = at.y;
  Push(event);
}

void VostInjectMouseButton(HWND window, VostMouseButton button, bool down, int x, int y) {
  POINT at = DisplayPoint(window, x, y);
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = SdlIdOf(window);
  // The enum's values 1, 2 and 3 equal SDL's numbers for left, middle and right, so a cast is
  // enough.
  event.button.button = static_cast<Uint8>(button);
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = at.x;
  event.button.y = at.y;
  Push(event);
}

void VostInjectWheel(HWND window, int delta) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.windowID = SdlIdOf(window);
  // Whole notches only, cut toward zero: a delta of 60 gives y 0 and preciseY 0.5, and -180 gives
  // -1 and -1.5.
  event.wheel.y = delta / WHEEL_DELTA;
  event.wheel.preciseY = static_cast<float>(delta) / WHEEL_DELTA;
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  Push(event);
}

void VostInjectFocus(HWND window, bool gained) {
  PushWindowEvent(window, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}
void VostInjectMinimize(HWND window) { PushWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED); }
void VostInjectRestore(HWND window) { PushWindowEvent(window, SDL_WINDOWEVENT_RESTORED); }
void VostInjectClose(HWND window) { PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE); }
void VostInjectPlacement(HWND window, int x, int y, int width, int height) {
  PushWindowEvent(window, SDL_WINDOWEVENT_MOVED, x, y);
  PushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
}

void VostFlushDisplayEvents() { Display::Get().Flush(); }

void VostPumpMessages() {
  // Must come first, or events injected just before would not be messages yet when the loop finds
  // the queue empty.
  VostFlushDisplayEvents();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void VostSetSwapMouseButtons(bool swapped) { Display::Get().SetSwapButtons(swapped); }

void VostGetImeRecord(VostImeRecord* record) {
  if (record) *record = Display::Get().ImeRecord();
}

bool VostIsHeadless() { return Display::Get().IsHeadless(); }

void VostLoseWindowSystem() {
  Display& display = Display::Get();
  display.Run([&display] { display.LoseWindowSystem(); });
}

void VostUseRecordedDisplay(const VostDisplayMode* modes, int count) {
  Display::Get().UseRecordedDisplay(modes && count > 0 ? std::vector<VostDisplayMode>(modes, modes + count)
                                                       : std::vector<VostDisplayMode>());
  // Comes after the switch, so that the windows are synced against the display now in use.
  Display::Get().SyncAllWindows();
}

// Returns how many calls were recorded, not how many were copied: with 5 recorded and room for 3,
// it copies 3 and returns 5. A null array just asks for the count.
int VostGetDisplayCalls(VostDisplayCall* calls, int maxCalls) {
  std::vector<VostDisplayCall> recorded = Display::Get().Calls();
  int count = static_cast<int>(recorded.size());
  for (int i = 0; i < count && i < maxCalls && calls; ++i) calls[i] = recorded[i];
  return count;
}

void VostClearDisplayCalls() { Display::Get().ClearCalls(); }

bool VostCaptureWindow(HWND window, std::vector<uint32_t>& pixels, int& width, int& height) {
  WindowPtr record = WindowTable::Get().Find(window);
  return record && Display::Get().Capture(record, pixels, width, height);
}

void VostQueueDisplayTask(std::function<void()> task) { Display::Get().Post(std::move(task)); }
