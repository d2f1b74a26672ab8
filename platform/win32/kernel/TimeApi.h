// Win32 time: tick counts, the performance counter, sleeping and the local time.
// The clock can be driven by hand so that tests of pacing and timers need no real waiting.
#pragma once

#include "platform/win32/WinTypes.h"

#define INFINITE 0xFFFFFFFFu

// Milliseconds since an arbitrary start, wrapping at 32 bits.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void Sleep(DWORD milliseconds);
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);

// From VostDriveClock on, every clock of the process reads a time that moves only by
// VostAdvanceClock or by Sleep (which advances it by the time asked); timed waits end when the
// driven time reaches their deadline. VostReleaseClock returns to the real clock.
void VostDriveClock(DWORD startMilliseconds);
void VostAdvanceClock(DWORD milliseconds);
void VostReleaseClock();
BOOL VostIsClockDriven();
// Waits (in real time, at most `realTimeoutMs`) until `count` threads sit in timed waits whose
// deadlines lie ahead of the driven clock: the point at which everything due has been handled.
BOOL VostWaitForClockSleepers(int count, DWORD realTimeoutMs);
// The same for one thread (GetCurrentThreadId numbering): it sleeps, and nothing else is due.
BOOL VostWaitForClockSleeper(DWORD threadId, DWORD realTimeoutMs);
