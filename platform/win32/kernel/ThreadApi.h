// Win32 threads as the C runtime starts them.
#pragma once

#include "platform/win32/WinTypes.h"

#define CREATE_SUSPENDED 0x00000004u
#define STILL_ACTIVE 259u
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// A small, stable 32-bit number for the calling thread, never reused while the process runs.
DWORD GetCurrentThreadId();
// The pseudo handle of the calling thread (priority calls only).
HANDLE GetCurrentThread();

// Starts `start(argument)` on a new thread; its handle is signalled when the thread ends. The
// stack is at least `stackSize` and never below the system's default. With CREATE_SUSPENDED the
// thread waits for ResumeThread before its first instruction. 0 on failure.
uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned(WINAPI* start)(void*), void* argument,
                         unsigned flags, unsigned* threadId);
// Ends the calling thread (one started by _beginthreadex) with that exit code.
[[noreturn]] void _endthreadex(unsigned exitCode);

// Only a thread that has not started yet can be suspended; a running thread cannot, and the call
// fails with (DWORD)-1 as Windows does when it refuses.
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);
// Priorities are kept as given; lower ones also lower the thread's scheduling weight below the
// process's own (also of threads not started here, for the calling thread), higher ones are only
// recorded.
int GetThreadPriority(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
