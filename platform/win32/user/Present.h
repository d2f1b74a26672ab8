// How a software renderer shows a finished frame in a window of the user layer.
#pragma once

#include "platform/win32/WinTypes.h"

// Copies an X8R8G8B8 picture (rows top to bottom, `pitch` bytes apart) into the client area of
// `window`, scaled to fit it, and shows it; with `waitVSync` it returns after the display's next
// refresh. FALSE when the window is not a live window of this process.
BOOL VostPresentToWindow(HWND window, const void* pixels, int width, int height, int pitch, BOOL waitVSync);
// The same picture again, its pixels unchanged since it was last presented to `window`: nothing is
// copied while the window still shows it (a window made larger or smaller gets it anew).
BOOL VostPresentAgainToWindow(HWND window, const void* pixels, int width, int height, int pitch, BOOL waitVSync);
// The same picture again, its pixels changed since it was last presented to `window` only in the
// `count` runs of rows `rows` (top, bottom pairs: rows [top, bottom)): while the window still shows
// it, only the window's rows those go into are copied and shown anew; else it is presented whole.
BOOL VostPresentChangedRowsToWindow(HWND window, const void* pixels, int width, int height, int pitch, const int* rows,
                                    int count, BOOL waitVSync);

// A count that moves whenever the display's current mode may have changed (a mode set or
// restored, a recorded display put in or taken out). A renderer that watches the mode before
// every draw asks for the mode again only when this count moved.
unsigned long long VostDisplayModeGeneration();
