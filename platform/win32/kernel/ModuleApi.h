// Win32 modules and their entry points, system error texts and local memory.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdarg>

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
#define ERROR_MR_MID_NOT_FOUND 317u

typedef void* HLOCAL;
// Entry points are cast to their own type by the caller; this form lets them cast without a warning.
typedef void (*FARPROC)();

// The program itself (no name) or "kernel32.dll", whose one entry point is "GetDiskFreeSpaceExA";
// any other module is ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleA(LPCSTR moduleName);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u

// From the system table only, inserts ignored: the C library's text of the error in Shift-JIS,
// ending in CR LF; 0 for a code without a text. With FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is
// an LPSTR* that receives a block for LocalFree.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     va_list* arguments);
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalFree(HLOCAL memory);

// Tests pin the free bytes GetDiskFreeSpaceExA answers for `folder` and the folders below it
// (every folder when `folder` is null); a null `freeBytes` lifts the pin.
void VostPinDiskFreeSpace(LPCSTR folder, const ULONGLONG* freeBytes);
