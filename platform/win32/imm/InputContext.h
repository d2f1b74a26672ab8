// Input-method contexts: the composition in progress and the last result of each.
#pragma once

#include "platform/win32/WinTypes.h"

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
  static void CancelComposition(HIMC context);
  // Ends the composition with `result`; false when none was in progress.
  static bool EndComposition(HIMC context, const std::string& result);
  // GCS_COMPSTR, GCS_RESULTSTR or GCS_CURSORPOS.
  static bool Read(HIMC context, DWORD index, std::string* text, int* cursor);
};

}  // namespace vost::user
