// Memory figures of the machine and of the process's address space.
#pragma once

#include "platform/win32/WinTypes.h"

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
typedef MEMORYSTATUS* LPMEMORYSTATUS;

// Physical memory from the kernel (MemTotal, MemAvailable; the page file adds swap); virtual
// memory is the process's address-space limit (RLIMIT_AS, else the user address space) and what
// of it is not mapped yet.
void GlobalMemoryStatus(LPMEMORYSTATUS status);
