// Named file mappings backed by the paging file, on POSIX shared memory: every process that
// creates or opens the same name sees the same bytes.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/win32/kernel/SyncApi.h"

#ifndef PAGE_READONLY
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define SEC_COMMIT 0x08000000u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu
#endif

// Only mappings of INVALID_HANDLE_VALUE (no file) are made. The contents start zeroed when no
// other process has the name open; GetLastError is ERROR_ALREADY_EXISTS when one had.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD sizeHigh,
                          DWORD sizeLow, LPCSTR name);
// bytes 0 maps from the offset to the end of the mapping.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID view);
