// Win32 conversions between the Japanese code page (932, Shift-JIS) and Unicode.
// WCHAR is the platform's wchar_t (UTF-32 here); UTF-8 is code page 65001.
#pragma once

#include "platform/win32/WinTypes.h"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_THREAD_ACP 3u
#define CP_UTF8 65001u
#define MB_PRECOMPOSED 0x00000001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_NO_BEST_FIT_CHARS 0x00000400u
#define WC_ERR_INVALID_CHARS 0x00000080u

// The system code page: always 932.
UINT GetACP();

// Lengths in characters; -1 as the source length converts up to and with the terminating zero.
// A destination size of 0 asks for the size needed.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR destination,
                        int destinationLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength, LPSTR destination,
                        int destinationLength, LPCSTR defaultChar, LPBOOL usedDefaultChar);
