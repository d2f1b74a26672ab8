// Painting a window's pending update area.
#pragma once

#include "platform/win32/user/User.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// The paint rectangle is the pending update area: the whole client area here (after a show,
// an expose or a resize), as the window keeps no finer one. BeginPaint validates it.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
