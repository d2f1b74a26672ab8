// A test hook that pins the Windows version GetVersionExA reports.
#pragma once

#include "platform/win32/WinTypes.h"

struct VostWindowsVersion {
  DWORD major;
  DWORD minor;
  DWORD build;
  DWORD platformId;
  WORD servicePackMajor;
};

// The version reported now: the pinned one, else the fixed 10.0 (build 19045, no service pack).
VostWindowsVersion VostGetWindowsVersion();
// Tests pin a version (5.1 for Windows XP, say); null returns to the fixed one.
void VostPinWindowsVersion(const VostWindowsVersion* version);
