// Win32 input-method contexts. A window with no context associated gets no composition
// messages; typed characters still arrive as WM_CHAR.
#pragma once

#include "platform/win32/WinTypes.h"

// ImmGetCompositionStringA
#define GCS_COMPSTR 0x0008
#define GCS_CURSORPOS 0x0080
#define GCS_RESULTSTR 0x0800
#define IMM_ERROR_NODATA (-1)
#define IMM_ERROR_GENERAL (-2)

HIMC ImmCreateContext();
BOOL ImmDestroyContext(HIMC context);
// Associates `context` (null: none) with the window and answers the context it had before.
HIMC ImmAssociateContext(HWND window, HIMC context);
HIMC ImmGetContext(HWND window);
BOOL ImmReleaseContext(HWND window, HIMC context);
// Shift-JIS bytes of the composition (GCS_COMPSTR) or of the last result (GCS_RESULTSTR); with
// a null buffer or size 0 the byte count needed; GCS_CURSORPOS the cursor in bytes.
LONG ImmGetCompositionStringA(HIMC context, DWORD index, LPVOID buffer, DWORD size);
