// Input-method contexts: whether a composition is in progress, what the window reads of it, the
// open flag and where the composition window goes. The window system keeps them (each window has
// one associated, and its events drive the composition); the input-method calls (imm/Imm.h) are
// their interface.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/win32/user/User.h"

#include <string>

namespace vost::user {

// What a window reads of its context while it handles a composition message. The input method
// runs on the display thread, ahead of the window: several compositions and results can wait in
// the window's queue at once, so each composition message carries its own view, shown when the
// window's thread takes that message.
struct CompositionView {
  std::string composition;
  int cursor = 0;
  std::string result;
};

class InputContext {
 public:
  static HIMC Create();
  static bool Destroy(HIMC context);
  // The context every new window starts with.
  static HIMC Default();
  static bool Exists(HIMC context);
  // The context associated with `window` (null: none, or no such window).
  static HIMC Of(HWND window);
  static bool IsComposing(HIMC context);
  // The input method's side: a composition starts or goes on, or ends (with a result or
  // cancelled); each answers whether one was in progress before.
  static bool Compose(HIMC context);
  static bool EndComposition(HIMC context);
  // Posts WM_IME_COMPOSITION with `flags` to `window`; the window reads `view` from the moment its
  // thread takes that message.
  static void PostComposition(HWND window, HIMC context, LPARAM flags, const CompositionView& view);
  static bool SetOpen(HIMC context, bool open);
  static bool IsOpen(HIMC context);
  static bool SetForm(HIMC context, const COMPOSITIONFORM& form);
  static bool GetForm(HIMC context, COMPOSITIONFORM* form);
  // GCS_COMPSTR, GCS_RESULTSTR or GCS_CURSORPOS of the view last shown.
  static bool Read(HIMC context, DWORD index, std::string* text, int* cursor);
};

}  // namespace vost::user
