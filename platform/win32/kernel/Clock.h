// Inside the kernel layer: the process clock in microseconds, real or driven by tests.
#pragma once

#include "platform/win32/WinTypes.h"

#include <mutex>

namespace vost::kernel {

ULONGLONG ClockNowMicroseconds();
bool ClockIsDriven();

// A timed wait on the wait signal (WaitLock held by `lock`) until `deadline` (clock
// microseconds) or until woken; `pollSlice` bounds a real-time wait for polled objects.
// Returns false once the deadline has passed.
bool WaitOnClock(std::unique_lock<std::mutex>& lock, ULONGLONG deadline, bool pollSlice);
void WaitUntilWoken(std::unique_lock<std::mutex>& lock, bool pollSlice);

}  // namespace vost::kernel
