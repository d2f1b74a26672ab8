/*
 * Carries the Win32 input-method calls over to the user layer. The state of a context is reached
 * through InputContext, while the link from a window to its context is the imeContext field of the
 * window's record. Cancelling and closing share one path: the composition ends first, then the
 * windows linked to the context are told, then the display drops its text. Candidate rectangles
 * are moved into the top-level window's client area before Display gets them.
 */
#include "platform/win32/imm/Imm.h"

#include "platform/win32/user/Display.h"
#include "platform/win32/user/InputContext.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"
#include "platform/win32/user/WindowTable.h"

#include <cstring>
#include <utility>

using namespace vost::user;

HIMC ImmCreateContext() { return InputContext::Create(); }

BOOL ImmDestroyContext(HIMC context) { return InputContext::Destroy(context) ? TRUE : FALSE; }

// Null detaches the window. An unknown context is refused before the window is touched, so a null
// answer means either a refusal or that no earlier context was found.
HIMC ImmAssociateContext(HWND window, HIMC context) {
  if (context && !InputContext::Exists(context)) return nullptr;
  HIMC previous = nullptr;
  WindowTable::Get().With(window, [&](WindowRecord& r) { previous = std::exchange(r.imeContext, context); });
  SyncTextInput();
  return previous;
}

HIMC ImmGetContext(HWND window) { return InputContext::Of(window); }

// Nothing is counted or freed here, and the context is not compared with the window's own.
BOOL ImmReleaseContext(HWND window, HIMC context) { return IsWindow(window) && context ? TRUE : FALSE; }

LONG ImmGetCompositionStringA(HIMC context, DWORD index, LPVOID buffer, DWORD size) {
  std::string text;
  int cursor = 0;
  if (!InputContext::Read(context, index, &text, &cursor)) return IMM_ERROR_GENERAL;
  // Answered before the buffer is looked at, so `buffer` and `size` play no part for the cursor.
  if (index == GCS_CURSORPOS) return cursor;
  if (!buffer || size == 0) return static_cast<LONG>(text.size());
  // With 6 bytes of text and size 4, 4 bytes are copied and 4 is returned; no terminating zero is
  // added.
  DWORD copied = std::min<DWORD>(size, static_cast<DWORD>(text.size()));
  std::memcpy(buffer, text.data(), copied);
  return static_cast<LONG>(copied);
}

namespace {

// Every window the context is associated with hears that its composition was dropped.
void TellCancelled(HIMC context) {
  auto windows = WindowTable::Get().Select([context](const WindowRecord& r) { return r.imeContext == context; });
  for (const WindowPtr& window : windows) {
    InputContext::PostComposition(window->handle, context, 0, CompositionView{});
    PostMessageA(window->handle, WM_IME_ENDCOMPOSITION, 0, 0);
  }
}

void CancelComposition(HIMC context) {
  // Windows hear of it only if a composition really ended; the display is cleared either way.
  if (InputContext::EndComposition(context)) TellCancelled(context);
  Display::Get().ClearComposition();
}

// The top-level window that holds `window`, with the offset of `window`'s client area in it.
WindowPtr TopLevelOf(HWND window, POINT* offset) {
  *offset = POINT{0, 0};
  WindowPtr record = WindowTable::Get().Find(window);
  HWND topLevel = window;
  while (record) {
    bool child = false;
    HWND parent = nullptr;
    WindowTable::Get().With(record, [&](const WindowRecord& r) {
      child = r.IsChild();
      parent = r.parent;
    });
    if (!child) break;
    topLevel = parent;
    record = WindowTable::Get().Find(parent);
  }
  // Null when `window` or one of its parents is not in the table.
  if (!record) return nullptr;
  // If the client origins lie at screen (150, 120) and (100, 80), the offset is (50, 40).
  POINT inside{0, 0};
  ClientToScreen(window, &inside);
  ScreenToClient(topLevel, &inside);
  *offset = inside;
  return record;
}

}  // namespace

BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value) {
  (void)value;
  if (!InputContext::Exists(context) || action != NI_COMPOSITIONSTR || index != CPS_CANCEL) return FALSE;
  CancelComposition(context);
  return TRUE;
}

BOOL ImmSetOpenStatus(HIMC context, BOOL open) {
  if (!InputContext::SetOpen(context, open != FALSE)) return FALSE;
  // The earlier state is not checked, so closing a closed context also comes through here.
  if (!open) CancelComposition(context);
  return TRUE;
}

BOOL ImmGetOpenStatus(HIMC context) { return InputContext::IsOpen(context) ? TRUE : FALSE; }

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
  return form && InputContext::SetForm(context, *form) ? TRUE : FALSE;
}

BOOL ImmGetCompositionWindow(HIMC context, LPCOMPOSITIONFORM form) {
  return form && InputContext::GetForm(context, form) ? TRUE : FALSE;
}

BOOL VostImmSetCandidateRect(HWND window, const RECT* rect) {
  POINT offset;
  WindowPtr topLevel = TopLevelOf(window, &offset);
  if (!rect || !topLevel) return FALSE;
  // With offset (50, 40), a left of 10 and a top of 20 become 60 and 60.
  RECT inTopLevel{rect->left + offset.x, rect->top + offset.y, rect->right + offset.x, rect->bottom + offset.y};
  Display::Get().SetTextInputRect(topLevel, inTopLevel);
  return TRUE;
}
