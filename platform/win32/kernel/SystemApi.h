// Win32 version information, the processor, COM start-up and debugger output.
#pragma once

#include "platform/win32/WinTypes.h"

#define VER_PLATFORM_WIN32s 0u
#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA : OSVERSIONINFOA {
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;

// One fixed modern NT version (10.0, build 19045, no service pack): every "newer system" test passes.
BOOL GetVersionExA(LPOSVERSIONINFOA info);
DWORD GetVersion();

// The processor's identification instruction: EAX, EBX, ECX, EDX of `leaf` (and `subleaf`, for
// the leaves that have them). A leaf that a test has overridden answers the override instead.
void VostCpuid(DWORD leaf, DWORD registers[4]);
void VostCpuidEx(DWORD leaf, DWORD subleaf, DWORD registers[4]);
void VostOverrideCpuid(DWORD leaf, const DWORD registers[4]);
void VostOverrideCpuidEx(DWORD leaf, DWORD subleaf, const DWORD registers[4]);
void VostClearCpuidOverrides();
// AVX2 can be used: the processor has it (leaf 7 EBX bit 5, read through VostCpuid) and the
// system saves the 256-bit registers (leaf 1 OSXSAVE and AVX, XCR0 bits 1 and 2). Tests take it
// away by overriding leaf 7.
BOOL VostProcessorHasAvx2();
// AVX-512 F and BW can be used: leaf 7 EBX bits 16 and 30, and the system saves the mask and 512-bit
// registers as well (XCR0 bits 5 to 7). Taken away the same way.
BOOL VostProcessorHasAvx512();
// The time-stamp counter.
ULONGLONG VostReadTimeStampCounter();

#define COINIT_APARTMENTTHREADED 0x2u
#define COINIT_MULTITHREADED 0x0u
// Counted per thread: the first call answers S_OK, later ones S_FALSE; each needs its CoUninitialize.
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();
// The calling thread's count of open CoInitialize calls.
int VostComInitializeCount();

// Debugger output goes to standard error, in UTF-8.
void OutputDebugStringA(LPCSTR text);
