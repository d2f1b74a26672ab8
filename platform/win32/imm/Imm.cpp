#include "platform/win32/imm/Imm.h"

#include "platform/win32/imm/InputContext.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/WindowTable.h"

#include <cstring>
#include <utility>

using namespace vost::user;

HIMC ImmCreateContext() { return InputContext::Create(); }

BOOL ImmDestroyContext(HIMC context) { return InputContext::Destroy(context) ? TRUE : FALSE; }

HIMC ImmAssociateContext(HWND window, HIMC context) {
  if (context && !InputContext::Exists(context)) return nullptr;
  HIMC previous = nullptr;
  WindowTable::Get().With(window, [&](WindowRecord& r) { previous = std::exchange(r.imeContext, context); });
  return previous;
}

HIMC ImmGetContext(HWND window) {
  HIMC context = nullptr;
  WindowTable::Get().With(window, [&](const WindowRecord& r) { context = r.imeContext; });
  return context;
}

BOOL ImmReleaseContext(HWND window, HIMC context) { return IsWindow(window) && context ? TRUE : FALSE; }

LONG ImmGetCompositionStringA(HIMC context, DWORD index, LPVOID buffer, DWORD size) {
  std::string text;
  int cursor = 0;
  if (!InputContext::Read(context, index, &text, &cursor)) return IMM_ERROR_GENERAL;
  if (index == GCS_CURSORPOS) return cursor;
  if (!buffer || size == 0) return static_cast<LONG>(text.size());
  DWORD copied = std::min<DWORD>(size, static_cast<DWORD>(text.size()));
  std::memcpy(buffer, text.data(), copied);
  return static_cast<LONG>(copied);
}
