// Win32 starting a program through the shell, and the elevation this platform refuses.
#pragma once

#include "platform/win32/WinTypes.h"

#include <string>

#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_FLAG_DDEWAIT 0x00000100u
#define SEE_MASK_FLAG_NO_UI 0x00000400u

struct SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpFile;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
};
typedef SHELLEXECUTEINFOA* LPSHELLEXECUTEINFOA;

// The empty verb or "open" starts the program with the parameters (split by the Windows rules)
// in the folder; with SEE_MASK_NOCLOSEPROCESS, hProcess is a handle to wait for. "runas" is an
// elevation this platform does not grant: FALSE with ERROR_CANCELLED, a line on standard error.
BOOL ShellExecuteExA(LPSHELLEXECUTEINFOA info);

// The last elevation asked for in this process, for tests.
struct VostElevationRequest {
  std::string file;
  std::string parameters;
  std::string folder;
};
bool VostLastElevationRequest(VostElevationRequest& request);
