// Dialogs built from registered templates: creation in dialog units of the template's font, the
// dialog procedure behind the window procedure, modal loops, keyboard handling and the trace of
// what a dialog shows when there is no display.
#include "platform/win32/gdi/Gdi.h"
#include "platform/win32/user/BoxWatch.h"
#include "platform/win32/user/DialogTemplate.h"
#include "platform/win32/user/Display.h"
#include "platform/win32/user/Present.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace vost::user {
namespace {

constexpr int kScreenDpi = 96;
constexpr int kDefaultPosition = 100;

// What the registry keeps for one open dialog, from just after its window is created until
// WM_NCDESTROY. The font belongs to the dialog and is deleted with this entry.
struct DialogState {
  int templateId = 0;
  DLGPROC procedure = nullptr;
  HFONT font = nullptr;
  // Control pressed by Enter; 0 means the template has no default button, and PressDefault then
  // falls back to IDOK.
  int defaultId = 0;
  // Set by EndDialog, which destroys nothing: the modal loop sees it, reads `result` and destroys
  // the window itself.
  bool ended = false;
  INT_PTR result = 0;
};

typedef std::pair<HINSTANCE, int> ResourceKey;

// One lock guards all four tables. It is not recursive, so no code may hold it while calling a
// dialog procedure or sending a message: those come back through StateOf and NoteDialogChange,
// which take it again.
struct DialogRegistry {
  std::mutex lock;
  std::map<ResourceKey, VostDialogTemplate> templates;
  std::map<ResourceKey, HBITMAP> bitmaps;
  std::map<HWND, DialogState> dialogs;
  std::vector<VostDialogTraceEntry> trace;
};

DialogRegistry& DialogTables() {
  static auto* registry = new DialogRegistry;
  return *registry;
}

// Hands out a copy, so callers can run the dialog's procedure after the lock is released, even if
// that destroys the dialog and erases its entry. Empty for a window that is not a dialog, or no
// longer one.
std::optional<DialogState> StateOf(HWND dialog) {
  DialogRegistry& registry = DialogTables();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto it = registry.dialogs.find(dialog);
  if (it == registry.dialogs.end()) return std::nullopt;
  return it->second;
}

// A resource name below 0x10000 is an integer id in a pointer's clothing (MAKEINTRESOURCE). A real
// string gives -1, so templates are found by number only.
int ResourceId(LPCSTR name) {
  const auto value = reinterpret_cast<uintptr_t>(name);
  return value < 0x10000 ? static_cast<int>(value) : -1;
}

// Windows' average width of the letters A-Z and a-z, and the cell height.
SIZE BaseUnits(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{0, 0};
  GetTextExtentPoint32A(dc, kLetters, 52, &extent);
  SelectObject(dc, previous);
  DeleteDC(dc);
  // Two divisions round the average of the 52 letters to the nearest pixel: a total width of 338
  // gives 13, then (13 + 1) / 2 = 7.
  return SIZE{(extent.cx / 26 + 1) / 2, extent.cy};
}

// A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
// height. Position and size are cut to whole pixels separately, so equal controls stay equally
// large wherever they stand: with a base width of 6, x = 7 and width = 50 give left 10 and right
// 10 + 75 = 85.
RECT ToPixels(SIZE base, int x, int y, int width, int height) {
  const LONG left = x * base.cx / 4, top = y * base.cy / 8;
  return RECT{left, top, left + width * base.cx / 4, top + height * base.cy / 8};
}

bool IsControlOf(HWND dialog, HWND window) {
  bool child = false;
  WindowTable::Get().With(window, [&](const WindowRecord& r) { child = r.IsChild() && r.parent == dialog; });
  return child;
}

// A control that does not exist counts as not disabled, so a dialog without a Cancel button still
// gets IDCANCEL from Esc and from closing.
bool IsDisabledControl(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control && !IsWindowEnabled(control);
}

// Sent, not posted: when this returns, the dialog procedure has run and the dialog may have ended
// or been destroyed. The LPARAM is null when no control has this id.
void SendCommand(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(MAKELONG(static_cast<WORD>(id), BN_CLICKED)),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void PressDefault(HWND dialog) {
  std::optional<DialogState> state = StateOf(dialog);
  const int id = state && state->defaultId ? state->defaultId : IDOK;
  if (!IsDisabledControl(dialog, id)) SendCommand(dialog, id);
}

bool CanTakeFocus(const WindowRecord& r) { return (r.style & WS_TABSTOP) && !(r.style & WS_DISABLED); }

// Tab order is the order in which ControlsOf lists the controls, and it wraps at both ends.
// Backwards adds size - 1 instead of subtracting, which keeps the unsigned index from going below
// zero: with three stops, index 0 goes to (0 + 2) % 3 = 2. When the focus is on none of the stops,
// either direction starts at the first.
void MoveFocus(HWND dialog, bool backwards) {
  std::vector<HWND> stops;
  for (const WindowPtr& control : ControlsOf(dialog))
    WindowTable::Get().With(control, [&](const WindowRecord& r) {
      if (CanTakeFocus(r)) stops.push_back(r.handle);
    });
  if (stops.empty()) return;
  const auto at = std::find(stops.begin(), stops.end(), GetFocus());
  size_t index = at == stops.end() ? 0 : static_cast<size_t>(at - stops.begin());
  if (at != stops.end()) index = (index + (backwards ? stops.size() - 1 : 1)) % stops.size();
  SetFocus(stops[index]);
}

HWND CreateControl(HWND dialog, HINSTANCE instance, SIZE base, const VostDialogItem& item) {
  const RECT at = ToPixels(base, item.x, item.y, item.width, item.height);
  HWND control = CreateWindowExA(0, item.className.c_str(), item.text.c_str(), WS_CHILD | WS_VISIBLE | item.style,
                                 at.left, at.top, at.right - at.left, at.bottom - at.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance, nullptr);
  // The type bits mean something else in other classes' styles, so the class is checked too. The
  // bitmap must be registered before the dialog is created; without one the control simply gets no
  // picture here.
  if (control && (item.style & SS_TYPEMASK) == SS_BITMAP && item.className == "STATIC") {
    std::lock_guard<std::mutex> guard(DialogTables().lock);
    auto bitmap = DialogTables().bitmaps.find({instance, item.bitmapId});
    if (bitmap != DialogTables().bitmaps.end())
      WindowTable::Get().With(control, [&](WindowRecord& r) { r.image = bitmap->second; });
  }
  return control;
}

// Only the size of `outer` counts, not its origin. A dialog larger than the screen starts at 0 so
// that its top left corner stays visible: 300 pixels on a 1024 wide screen start at 362, 1200
// pixels at 0.
POINT Placement(const VostDialogTemplate& dialogTemplate, const RECT& outer) {
  if (!(dialogTemplate.style & DS_CENTER)) return POINT{kDefaultPosition, kDefaultPosition};
  const LONG width = outer.right - outer.left, height = outer.bottom - outer.top;
  return POINT{std::max<LONG>(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2),
               std::max<LONG>(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2)};
}

HWND CreateDialogWindow(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param) {
  const int id = ResourceId(name);
  VostDialogTemplate dialogTemplate;
  {
    std::lock_guard<std::mutex> guard(DialogTables().lock);
    auto found = DialogTables().templates.find({instance, id});
    if (found == DialogTables().templates.end()) return nullptr;
    // Copied so that the lock is free for the rest: creating windows and WM_INITDIALOG run code
    // that takes it.
    dialogTemplate = found->second;
  }
  // Points to pixels, rounded by the added 36, half of 72: 8 points give (768 + 36) / 72 = 11. The
  // negative height asks for the height of the characters, not of the cell.
  HFONT font = CreateFontA(-(dialogTemplate.pointSize * kScreenDpi + 36) / 72, 0, 0, 0, dialogTemplate.weight, 0, 0, 0,
                           static_cast<DWORD>(dialogTemplate.charSet), 0, 0, DEFAULT_QUALITY, 0,
                           dialogTemplate.faceName.c_str());
  const SIZE base = BaseUnits(font);
  // The window starts hidden whatever the template says, so that its controls and WM_INITDIALOG
  // are finished before it is shown.
  const DWORD style = (dialogTemplate.style & ~WS_VISIBLE) | WS_POPUP;
  RECT outer = ToPixels(base, 0, 0, dialogTemplate.width, dialogTemplate.height);
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  const POINT at = Placement(dialogTemplate, outer);
  HWND dialog = CreateWindowExA(0, WC_DIALOG, dialogTemplate.title.c_str(), style, at.x, at.y, outer.right - outer.left,
                                outer.bottom - outer.top, owner, nullptr, instance, nullptr);
  if (!dialog) {
    DeleteObject(font);
    return nullptr;
  }
  DialogState state;
  state.templateId = id;
  state.procedure = procedure;
  state.font = font;
  // With several default push buttons in the template, the last one wins.
  for (const VostDialogItem& item : dialogTemplate.items)
    if (item.className == "BUTTON" && (item.style & 0xF) == BS_DEFPUSHBUTTON) state.defaultId = item.id;
  {
    std::lock_guard<std::mutex> guard(DialogTables().lock);
    // The state must be in place before the controls are created and WM_INITDIALOG is sent:
    // NoteDialogChange, EndDialog and DialogFontOf find the dialog only through it. Messages sent
    // while the dialog window itself was being created did not reach the procedure.
    DialogTables().dialogs[dialog] = state;
  }
  HWND firstStop = nullptr;
  for (const VostDialogItem& item : dialogTemplate.items) {
    HWND control = CreateControl(dialog, instance, base, item);
    if (control && !firstStop && (item.style & WS_TABSTOP)) firstStop = control;
  }
  // As in Windows, a procedure that returns FALSE has chosen the focus itself.
  if (procedure && procedure(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop), param) && firstStop)
    SetFocus(firstStop);
  // WM_INITDIALOG may have destroyed the dialog, hence the checks before showing and returning it.
  if (IsWindow(dialog) && (dialogTemplate.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
  return IsWindow(dialog) ? dialog : nullptr;
}

// A dialog without state was destroyed by its own procedure; counting it as ended keeps the modal
// loop from waiting for it.
bool HasEnded(HWND dialog) {
  std::optional<DialogState> state = StateOf(dialog);
  return !state || state->ended;
}

void Paint(HWND dialog) {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (PaintDialog(dialog, pixels, width, height))
    VostPresentToWindow(dialog, pixels.data(), width, height, width * 4, FALSE);
}

}  // namespace

// Takes changes of any window and ignores those outside a dialog. Control 0 stands for the dialog
// itself: its text is traced as the title, and showing is traced for the dialog only. The trace
// grows only without a display, while a repaint is requested in both cases.
void NoteDialogChange(HWND window, VostDialogChange change, const std::string& text, long long value) {
  HWND dialog = window;
  int control = 0;
  WindowTable::Get().With(window, [&](const WindowRecord& r) {
    if (!r.IsChild()) return;
    dialog = r.parent;
    control = static_cast<int>(r.id);
  });
  std::optional<DialogState> state = StateOf(dialog);
  if (!state || (change == VostDialogChange::kShown && control != 0)) return;
  if (change == VostDialogChange::kText && control == 0) change = VostDialogChange::kTitle;
  if (Display::Get().IsHeadless()) {
    std::lock_guard<std::mutex> guard(DialogTables().lock);
    DialogTables().trace.push_back(VostDialogTraceEntry{state->templateId, control, change, text, value});
  }
  if (WindowPtr record = WindowTable::Get().Find(dialog)) RequestPaint(record, false);
}

HFONT DialogFontOf(HWND dialog) {
  std::optional<DialogState> state = StateOf(dialog);
  return state ? state->font : nullptr;
}

std::vector<WindowPtr> ControlsOf(HWND dialog) {
  return WindowTable::Get().Select([dialog](const WindowRecord& r) { return r.IsChild() && r.parent == dialog; });
}

LRESULT DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::optional<DialogState> state = StateOf(window);
  // The dialog's own procedure goes first, and any nonzero answer ends the handling here. The
  // sender then gets TRUE, not the value the procedure returned.
  if (state && state->procedure && state->procedure(window, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_PAINT:
      DefWindowProcA(window, message, wParam, lParam);
      if (!Display::Get().IsHeadless()) Paint(window);
      return 0;
    case WM_CLOSE:
      // Closing a dialog is its cancel, as long as the cancel button allows it.
      if (!IsDisabledControl(window, IDCANCEL)) SendCommand(window, IDCANCEL);
      return 0;
    case WM_LBUTTONUP: {
      // The casts to short keep coordinates left of or above the client area negative: 0xFFFE is
      // -2, not 65534.
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT client{};
      WindowTable::Get().With(window, [&](const WindowRecord& r) { client = WindowTable::ClientRectOf(r); });
      for (const WindowPtr& control : ControlsOf(window)) {
        bool pressed = false;
        int id = 0;
        WindowTable::Get().With(control, [&](const WindowRecord& r) {
          // Control rectangles are compared in the window's coordinates, so the client origin is
          // added: with an origin of (3, 22), a click at (10, 5) is tested at (13, 27).
          const POINT inside{at.x + client.left, at.y + client.top};
          pressed = r.className == "BUTTON" && !(r.style & WS_DISABLED) && inside.x >= r.rect.left &&
                    inside.x < r.rect.right && inside.y >= r.rect.top && inside.y < r.rect.bottom;
          id = static_cast<int>(r.id);
        });
        if (pressed) SendCommand(window, id);
      }
      return 0;
    }
    case WM_NCDESTROY: {
      // Must come before the erase, since the trace needs the template id from the state, and
      // before the guard, since NoteDialogChange takes the same lock.
      NoteDialogChange(window, VostDialogChange::kDestroyed, "", 0);
      std::lock_guard<std::mutex> guard(DialogTables().lock);
      auto it = DialogTables().dialogs.find(window);
      if (it != DialogTables().dialogs.end()) {
        DeleteObject(it->second.font);
        DialogTables().dialogs.erase(it);
      }
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace vost::user

using namespace vost::user;

// Registering the same instance and id again replaces the template; dialogs already open keep what
// they were built from.
void VostRegisterDialogTemplate(HINSTANCE instance, int id, const VostDialogTemplate& dialogTemplate) {
  std::lock_guard<std::mutex> guard(DialogTables().lock);
  DialogTables().templates[{instance, id}] = dialogTemplate;
}

// Only the handle is kept: the bitmap has to outlive the controls that show it, and nothing here
// deletes it.
void VostRegisterBitmapResource(HINSTANCE instance, int id, HBITMAP bitmap) {
  std::lock_guard<std::mutex> guard(DialogTables().lock);
  DialogTables().bitmaps[{instance, id}] = bitmap;
}

std::vector<VostDialogTraceEntry> VostGetDialogTrace() {
  std::lock_guard<std::mutex> guard(DialogTables().lock);
  return DialogTables().trace;
}

void VostClearDialogTrace() {
  std::lock_guard<std::mutex> guard(DialogTables().lock);
  DialogTables().trace.clear();
}

bool VostRenderDialog(HWND dialog, std::vector<uint32_t>& pixels, int& width, int& height) {
  return PaintDialog(dialog, pixels, width, height);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param) {
  return CreateDialogWindow(instance, name, owner, procedure, param);
}

// Runs the dialog until it ends, then destroys it. Returns the value given to EndDialog, 0 when
// the loop stops without one, and -1 when the dialog could not be created or was destroyed from
// within.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param) {
  HWND dialog = CreateDialogWindow(instance, name, owner, procedure, param);
  if (!dialog) return -1;
  // A modal dialog is shown even if its template lacks WS_VISIBLE, unless WM_INITDIALOG has
  // already ended it.
  if (!HasEnded(dialog) && !IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
  // Without a display nobody can press a button: once the queue is empty the default button is
  // pressed, as a message box answers its default button. At the session's end (a signal sent to
  // end the program) nobody is left to answer either: the default button, or Cancel when that
  // does not end it, and the program goes on to end.
  const BoxWatch watch(dialog);
  // The default button is pressed once only: if that does not end the dialog, the loop waits for
  // messages from then on.
  bool pressed = false;
  while (!HasEnded(dialog)) {
    if (BoxWatch::SessionEnded()) {
      PressDefault(dialog);
      if (!HasEnded(dialog)) EndDialog(dialog, IDCANCEL);
      break;
    }
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (Display::Get().IsHeadless() && !pressed) {
        pressed = true;
        PressDefault(dialog);
        continue;
      }
      // Blocks until a message comes. At the session's end the watch posts WM_NULL to the dialog,
      // which brings the loop back to its check at the top.
      if (!GetMessageA(&msg, nullptr, 0, 0)) msg.message = WM_QUIT;
    }
    if (msg.message == WM_QUIT) {
      // The quit message was meant for the program's main loop, so it is posted again for the loop
      // outside this one.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!IsDialogMessageA(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  std::optional<DialogState> state = StateOf(dialog);
  // Read before DestroyWindow, whose WM_NCDESTROY erases the state.
  const INT_PTR result = state ? state->result : -1;
  DestroyWindow(dialog);
  return result;
}

// Marks and hides the dialog only, so the procedure can call it from any message, WM_INITDIALOG
// included, and still use its window afterwards. A second call replaces the result. For a dialog
// made by CreateDialogParamA the caller still has to destroy the window.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  {
    std::lock_guard<std::mutex> guard(DialogTables().lock);
    auto it = DialogTables().dialogs.find(dialog);
    if (it == DialogTables().dialogs.end()) return FALSE;
    it->second.ended = true;
    it->second.result = result;
  }
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

// Searches direct children only; when several share an id, the first one listed is returned.
HWND GetDlgItem(HWND dialog, int id) {
  for (const WindowPtr& control : ControlsOf(dialog)) {
    bool match = false;
    WindowTable::Get().With(control, [&](const WindowRecord& r) { match = r.id == id; });
    if (match) return control->handle;
  }
  return nullptr;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

// TRUE means the message has been dealt with, dispatching included, so the caller must not
// dispatch it again.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
  if (!msg || !StateOf(dialog) || (msg->hwnd != dialog && !IsControlOf(dialog, msg->hwnd))) return FALSE;
  // The virtual keys of Enter, Esc and Tab equal their characters: their WM_CHAR goes too.
  const bool dialogKey = msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE || msg->wParam == VK_TAB;
  const bool keyMessage = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR;
  if (keyMessage && dialogKey) {
    // Only the key press acts. Its release and its character are swallowed, so one keystroke
    // cannot act twice or reach the control.
    if (msg->message != WM_KEYDOWN) return TRUE;
    if (msg->wParam == VK_RETURN) PressDefault(dialog);
    if (msg->wParam == VK_ESCAPE && !IsDisabledControl(dialog, IDCANCEL)) SendCommand(dialog, IDCANCEL);
    if (msg->wParam == VK_TAB) MoveFocus(dialog, GetKeyState(VK_SHIFT) < 0);
    return TRUE;
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

void InitCommonControls() {}
