// Win32 files, paths, threads, synchronisation, processes, code page, version, processor.
#pragma once

#include "platform/win32/WinTypes.h"

// A small, stable 32-bit number for the calling thread, never reused while the process runs.
DWORD GetCurrentThreadId();
