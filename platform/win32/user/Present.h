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

// The same without waiting for the display: the picture is handed over to be shown in order with
// everything else asked of the window, and the pixels must stay unchanged until
// VostPresentTaken(the answer). With `shownPixels`, the picture differs only in the `count` runs of
// rows `rows` from the one last presented to `window` from `shownPixels` (which may be the same
// pixels): while the window still shows that one, only those rows are copied; without, or where
// the window shows something else, the picture is presented whole. 0 when it will not be shown
// (not a live window of this process).
unsigned long long VostQueuePresentToWindow(HWND window, const void* pixels, int width, int height, int pitch,
                                            const void* shownPixels, const int* rows, int count, BOOL waitVSync);
// The window's own picture (X8R8G8B8 rows `*pitch` bytes apart), lent for writing the rows of a
// picture of `width` x `height` that differs from the one last presented to `window` from
// `shownPixels` in those rows only: the window's picture holds that one, at that size. Null where
// the window does not lend it now (another size or layout, the display busy, not that picture):
// the picture is then presented as above. Written into, it is handed back with
// VostShowBorrowedWindowPixels, whose answer is a ticket as VostQueuePresentToWindow's; later
// presents to `window` name the pixels this answered as their `shownPixels`.
void* VostBorrowWindowPixels(HWND window, int width, int height, const void* shownPixels, int* pitch);
// Hands the borrowed picture back with its `count` runs of rows `rows` (top, bottom pairs) written,
// to be shown in order with everything else asked of the window.
unsigned long long VostShowBorrowedWindowPixels(HWND window, int width, int height, const int* rows, int count,
                                                BOOL waitVSync);
// The window's picture may later be replaced or given other frames: copies the rows written into
// it since the last call into `pixels` (`width` x `height`, `pitch` bytes a row), which then hold
// the last picture written; with no `pixels` they are forgotten. FALSE when none were written.
BOOL VostReadBackWindowPixels(HWND window, void* pixels, int width, int height, int pitch);

// Whether the display is done with the pixels of the picture VostQueuePresentToWindow answered
// `ticket` for; the waiting form returns once it is.
BOOL VostPresentTaken(unsigned long long ticket);
void VostWaitForPresentTaken(unsigned long long ticket);

// A count that moves whenever the display's current mode may have changed (a mode set or
// restored, a recorded display put in or taken out). A renderer that watches the mode before
// every draw asks for the mode again only when this count moved.
unsigned long long VostDisplayModeGeneration();
