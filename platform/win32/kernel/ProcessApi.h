// Win32 processes: starting programs (never through a shell), waiting for them, exit codes.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/win32/kernel/SyncApi.h"

#define NORMAL_PRIORITY_CLASS 0x00000020u
#define CREATE_NO_WINDOW 0x08000000u
#define STARTF_USESHOWWINDOW 0x00000001u

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};
typedef STARTUPINFOA* LPSTARTUPINFOA;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

// The command line is split by the Windows rules (quotes, backslashes before quotes); the program
// is `application` or the first argument, a Windows path (a missing ".exe" suffix is allowed).
// Both handles are signalled when the program ends.
BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags, LPVOID environment,
                    LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION information);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
[[noreturn]] void ExitProcess(UINT exitCode);
// The program's command line, quoted by the Windows rules, arguments in Shift-JIS.
LPSTR GetCommandLineA();
// Tests replace the command line the process answers (Shift-JIS, as Windows writes it).
void VostSetCommandLine(LPCSTR line);
// Real time since this program started (as it loaded, before its static objects were built; also
// when it replaced another program in its process), in microseconds; never the tests' driven clock.
ULONGLONG VostProcessAgeMicroseconds();
