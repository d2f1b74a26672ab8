// Controls of the user layer for tests and tools: input injected as display events (they pass
// through the same translation as a real keyboard's and mouse's), arranged message-box answers,
// and a recorded display whose modes and mode changes tests can set and read back.
#pragma once

#include "platform/win32/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

// Physical mouse buttons of the injection calls.
enum VostMouseButton { VostButtonLeft = 1, VostButtonMiddle = 2, VostButtonRight = 3 };

// Keyboard events go to `window` (null: the active window); `virtualKey` is a Windows code.
void VostInjectKey(HWND window, int virtualKey, bool down);
// Text typed (UTF-8), as an input method or a keyboard layout delivers it.
void VostInjectText(HWND window, const char* utf8);
// An input method's composition in progress (UTF-8; empty ends it), its cursor counted in
// characters.
void VostInjectComposition(HWND window, const char* utf8, int cursor);
// Mouse events at client coordinates of `window`.
void VostInjectMouseMove(HWND window, int x, int y);
void VostInjectMouseButton(HWND window, VostMouseButton button, bool down, int x, int y);
// Wheel in Windows units: 120 is one notch away from the user.
void VostInjectWheel(HWND window, int delta);
// Window-manager events.
void VostInjectFocus(HWND window, bool gained);
void VostInjectMinimize(HWND window);
void VostInjectRestore(HWND window);
void VostInjectClose(HWND window);
// The window manager's report of where the window's client area stands now, in screen pixels.
void VostInjectPlacement(HWND window, int x, int y, int width, int height);
// Returns once every event injected before it has been turned into messages.
void VostFlushDisplayEvents();
// Flushes, then translates and dispatches every message queued for the calling thread.
void VostPumpMessages();

// SM_SWAPBUTTON; messages then name the physical right button as the left one.
void VostSetSwapMouseButtons(bool swapped);

// What the input-method calls last asked of SDL: how often its composition was cleared, whether
// text input is on, and the candidate rectangle in the SDL window's pixels.
struct VostImeRecord {
  int clearCount;
  bool textInputActive;
  bool rectSet;
  RECT rect;
};
void VostGetImeRecord(VostImeRecord* record);

// True when there is no real display (the dummy video driver).
bool VostIsHeadless();
// As when the window system's connection breaks inside a request on the display thread: windows
// are gone for good, and the process is asked to end as at the end of its session.
void VostLoseWindowSystem();

// Headless message boxes answer the queued answers first, then their default button (Cancel or
// Abort where that is Retry).
void VostPushMessageBoxAnswer(int answer);
void VostClearMessageBoxAnswers();
// Stands in for the display's box, with a display or without (null: the display again): the
// box's UTF-8 text and caption as shown, the chosen button's id into `answer`; 0 when answered,
// -1 when the box could not be shown or went without an answer.
using VostMessageBoxShower = int (*)(const char* text, const char* caption, int* answer);
void VostShowMessageBoxesWith(VostMessageBoxShower shower);
// How many message boxes were shown, and the last one's Shift-JIS text and caption.
int VostGetMessageBoxCount();
void VostGetLastMessageBox(char* text, int textSize, char* caption, int captionSize);

// A recorded display: `modes` replace the real display's (the first is the desktop mode);
// count 0 returns to the real display. Every ChangeDisplaySettingsA call is recorded.
struct VostDisplayMode {
  int width;
  int height;
  int bitsPerPixel;
  int refreshRate;
};
struct VostDisplayCall {
  bool reset;  // called with no record
  DWORD flags;
  DWORD fields;
  int width;
  int height;
  int bitsPerPixel;
  int refreshRate;
  LONG result;
};
void VostUseRecordedDisplay(const VostDisplayMode* modes, int count);
int VostGetDisplayCalls(VostDisplayCall* calls, int maxCalls);
void VostClearDisplayCalls();

// Without a display, every change a dialog or one of its controls goes through is recorded:
// tests read what the user would have seen. `control` is 0 for the dialog itself.
enum class VostDialogChange { kTitle, kText, kEnabled, kRange, kPosition, kPicture, kShown, kDestroyed };
struct VostDialogTraceEntry {
  int dialogId;  // the template's id
  int control;
  VostDialogChange change;
  std::string text;  // kTitle, kText (Shift-JIS)
  long long value;   // kEnabled and kShown 0/1, kRange low * 65536 + high, kPosition, kPicture the handle
};
std::vector<VostDialogTraceEntry> VostGetDialogTrace();
void VostClearDialogTrace();
// The dialog as the display shows it: X8R8G8B8 rows, top to bottom, of its client area.
bool VostRenderDialog(HWND dialog, std::vector<uint32_t>& pixels, int& width, int& height);
// What the display shows in a top-level window's client area, read back from the window's picture
// (at the window's size on the display); false before the window showed a frame.
bool VostCaptureWindow(HWND window, std::vector<uint32_t>& pixels, int& width, int& height);
// Queues `task` for the display thread in order with the windows' own work (frames presented,
// window changes) and returns at once: a test holds that thread there, or reads a window's
// picture (VostCaptureWindow runs at once on it) between two frames.
void VostQueueDisplayTask(std::function<void()> task);
