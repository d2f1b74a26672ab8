// Win32 multimedia timers and the clock.
#pragma once

#include "platform/win32/WinTypes.h"

typedef UINT MMRESULT;
#define TIMERR_NOERROR 0u
#define TIMERR_NOCANDO 97u

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
typedef TIMECAPS* LPTIMECAPS;

// Milliseconds of the process clock (the same clock as GetTickCount, driven by hand in tests).
DWORD timeGetTime();
MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size);
// The resolution is always 1 ms here; begin and end are counted so that pairs can be checked.
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
// How many timeBeginPeriod calls have not been ended yet.
int VostTimerPeriodsActive();
