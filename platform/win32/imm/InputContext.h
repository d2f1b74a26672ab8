// Input-method contexts: the composition in progress and the last result of each, the open
// flag and where the composition window goes.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/win32/imm/Imm.h"

#include <string>

namespace vost::user {

class InputContext {
 public:
  static HIMC Create();
  static bool Destroy(HIMC context);
  // The context every new window starts with.
  static HIMC Default();
  static bool Exists(HIMC context);
  static bool IsComposing(HIMC context);
  static void SetComposition(HIMC context, const std::string& text, int cursor);
  // Drops the composition and the last result; true when a composition was in progress.
  static bool CancelComposition(HIMC context);
  // Ends the composition with `result`; false when none was in progress.
  static bool EndComposition(HIMC context, const std::string& result);
  // The result of a composition that started and ended at once.
  static void SetResult(HIMC context, const std::string& result);
  static bool SetOpen(HIMC context, bool open);
  static bool IsOpen(HIMC context);
  static bool SetForm(HIMC context, const COMPOSITIONFORM& form);
  static bool GetForm(HIMC context, COMPOSITIONFORM* form);
  // GCS_COMPSTR, GCS_RESULTSTR or GCS_CURSORPOS.
  static bool Read(HIMC context, DWORD index, std::string* text, int* cursor);
};

}  // namespace vost::user
