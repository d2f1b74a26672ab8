// Win32 input-method contexts. A window with no context associated gets no composition
// messages; typed characters still arrive as WM_CHAR. The input method lies on the window system:
// the contexts themselves, and the messages and forms they speak of, are the user folder's.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/win32/user/User.h"

// ImmGetCompositionStringA (GCS_COMPSTR, GCS_CURSORPOS and GCS_RESULTSTR are in User.h)
#define IMM_ERROR_NODATA (-1)
#define IMM_ERROR_GENERAL (-2)

// ImmNotifyIME
#define NI_COMPOSITIONSTR 0x0015
#define CPS_CANCEL 0x0004

HIMC ImmCreateContext();
BOOL ImmDestroyContext(HIMC context);
// Associates `context` (null: none) with the window and answers the context it had before.
HIMC ImmAssociateContext(HWND window, HIMC context);
HIMC ImmGetContext(HWND window);
BOOL ImmReleaseContext(HWND window, HIMC context);
// Shift-JIS bytes of the composition (GCS_COMPSTR) or of the last result (GCS_RESULTSTR); with
// a null buffer or size 0 the byte count needed; GCS_CURSORPOS the cursor in bytes.
LONG ImmGetCompositionStringA(HIMC context, DWORD index, LPVOID buffer, DWORD size);
// NI_COMPOSITIONSTR with CPS_CANCEL ends the running composition with no result: the windows of
// the context get WM_IME_COMPOSITION and WM_IME_ENDCOMPOSITION, and the input method drops its
// text. Other actions are not supported (FALSE).
BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
// The open flag of a context (new contexts are closed). A closed context composes nothing:
// closing one cancels its composition; text typed while it is closed arrives as WM_CHAR.
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
BOOL ImmGetOpenStatus(HIMC context);
// Where the input method's composition window goes; kept per context. A forced position far
// outside the screen (0xEFFFFFFF, 0xEFFFFFFF) tells that the window draws the composition itself.
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
BOOL ImmGetCompositionWindow(HIMC context, LPCOMPOSITIONFORM form);

// The rectangle (client pixels of `window`) the input method's candidate list is shown next to.
BOOL VostImmSetCandidateRect(HWND window, const RECT* rect);
