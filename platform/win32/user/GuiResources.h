// Counts of the process's GDI and USER objects, as the diagnostics overlay shows them.
#pragma once

#include "platform/win32/WinTypes.h"

#define GR_GDIOBJECTS 0u
#define GR_USEROBJECTS 1u

// For the current process: GR_GDIOBJECTS the GDI layer's live DCs, bitmaps, fonts and brushes;
// GR_USEROBJECTS the user layer's live windows and menus. Another process or flag gives 0.
DWORD GetGuiResources(HANDLE process, DWORD flags);
