/*
 * Supplies the process clock, in microseconds, to the tick, counter and sleep calls and to timed
 * waits. It reads the system's monotonic clock or, when driven, a counter that moves only when it
 * is set or advanced. Waits on the driven clock are entered in a table of sleepers, and each
 * change of the clock marks them woken and signals them. A test can thus advance time, wait until
 * the sleepers have settled again, and go on. The table, and changes to the clock, are guarded by
 * WaitLock.
 */
#include "platform/win32/kernel/Clock.h"

#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/winmm/Winmm.h"

#include <atomic>
#include <ctime>
#include <map>
#include <sched.h>
#include <thread>

namespace vost::kernel {
namespace {

// Longest single wait when polling; it is real time even while the clock is driven.
constexpr auto kPollSlice = std::chrono::milliseconds(2);

// Driven clock state; changes happen under WaitLock so that waiters see them in order.
std::atomic<bool> g_Driven{false};
std::atomic<ULONGLONG> g_DrivenNow{0};

// Threads in timed waits on the driven clock: deadline and whether something woke them since.
struct Sleeper {
  ULONGLONG deadline;
  // Stays set until the thread runs again and removes its entry, so a thread that was signalled
  // but has not yet run does not pass for settled.
  bool woken;
  DWORD thread;
};
std::map<ULONGLONG, Sleeper>& Sleepers() {
  static auto* sleepers = new std::map<ULONGLONG, Sleeper>;
  return *sleepers;
}
ULONGLONG g_NextSleeper = 0;

// Wakes VostWaitForClockSleepers whenever the set of sleepers changes.
std::condition_variable& WatcherSignal() {
  static auto* signal = new std::condition_variable;
  return *signal;
}

ULONGLONG RealMicroseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return ULONGLONG(now.tv_sec) * 1000000u + ULONGLONG(now.tv_nsec) / 1000u;
}

// Changing the time under WaitLock keeps a waiter from checking its deadline, missing the signal
// and then sleeping on.
void AdvanceDriven(ULONGLONG microseconds) {
  std::lock_guard<std::mutex> guard(WaitLock());
  g_DrivenNow += microseconds;
  NotifyWaiters();
}

// Every sleeper waits for a deadline ahead and nothing woke it since; `isWanted` counts those
// that the caller waits for.
template <class Wanted>
bool SleepersSettled(int count, Wanted isWanted) {
  int settled = 0;
  for (auto& [id, sleeper] : Sleepers()) {
    // One unsettled sleeper spoils the answer even if the caller does not want it. At time 5000, a
    // deadline of 5000 counts as due, so the answer is false until that thread has left the table.
    if (sleeper.woken || sleeper.deadline <= g_DrivenNow) return false;
    if (isWanted(sleeper)) ++settled;
  }
  return settled >= count;
}

template <class Wanted>
BOOL WaitUntilSettled(int count, DWORD realTimeoutMs, Wanted isWanted) {
  // Measured on the real clock, since a driven one might never reach the limit.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
  std::unique_lock<std::mutex> lock(WaitLock());
  while (!SleepersSettled(count, isWanted)) {
    // The state is checked once more after a timeout, as it may have settled just as the time ran
    // out.
    if (WatcherSignal().wait_until(lock, until) == std::cv_status::timeout && !SleepersSettled(count, isWanted)) return FALSE;
  }
  return TRUE;
}

}  // namespace

ULONGLONG ClockNowMicroseconds() { return g_Driven ? g_DrivenNow.load() : RealMicroseconds(); }

bool ClockIsDriven() { return g_Driven; }

// Call with WaitLock held, because this walks the sleeper table.
void NotifyWaiters() {
  for (auto& [id, sleeper] : Sleepers()) sleeper.woken = true;
  WaitSignal().notify_all();
  WatcherSignal().notify_all();
}

// True means only that one wait ended, for whatever reason. The caller has to check its condition
// and call again; a passed deadline shows up as false on that next call.
bool WaitOnClock(std::unique_lock<std::mutex>& lock, ULONGLONG deadline, bool pollSlice) {
  ULONGLONG now = ClockNowMicroseconds();
  if (now >= deadline) return false;
  if (!g_Driven) {
    auto remaining = std::chrono::microseconds(deadline - now);
    // With 7000 microseconds left, a polled wait lasts at most 2000 and an unpolled one at most
    // the full 7000.
    WaitSignal().wait_for(lock, pollSlice ? std::min<std::chrono::microseconds>(remaining, kPollSlice) : remaining);
    return true;
  }
  ULONGLONG id = g_NextSleeper++;
  Sleepers().emplace(id, Sleeper{deadline, false, GetCurrentThreadId()});
  WatcherSignal().notify_all();
  if (pollSlice) {
    WaitSignal().wait_for(lock, kPollSlice);
  } else {
    // No timeout is needed: setting, advancing or releasing the driven clock notifies this signal.
    WaitSignal().wait(lock);
  }
  // The wait has taken the lock again by now. The next wait gets a new entry with `woken` false.
  Sleepers().erase(id);
  WatcherSignal().notify_all();
  return true;
}

// Has no deadline and makes no sleeper entry, so WaitUntilSettled does not see this thread.
void WaitUntilWoken(std::unique_lock<std::mutex>& lock, bool pollSlice) {
  if (pollSlice) {
    WaitSignal().wait_for(lock, kPollSlice);
  } else {
    WaitSignal().wait(lock);
  }
}

}  // namespace vost::kernel

using namespace vost::kernel;

// The cast wraps to 0 after 2^32 milliseconds, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG GetTickCount64() { return ClockNowMicroseconds() / 1000u; }

DWORD timeGetTime() { return GetTickCount(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  count->QuadPart = static_cast<LONGLONG>(ClockNowMicroseconds());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  // Matches the microseconds that QueryPerformanceCounter returns.
  frequency->QuadPart = 1000000;
  return TRUE;
}

void Sleep(DWORD milliseconds) {
  if (ClockIsDriven()) {
    // The sleeping thread moves the clock itself instead of waiting: Sleep(16) adds 16000
    // microseconds and wakes the other waiters.
    AdvanceDriven(ULONGLONG(milliseconds) * 1000u);
    sched_yield();
    return;
  }
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {
void FillSystemTime(SYSTEMTIME* out, bool local) {
  timespec now;
  // Calendar time comes from the system even while the clock is driven.
  clock_gettime(CLOCK_REALTIME, &now);
  tm parts{};
  if (local) {
    localtime_r(&now.tv_sec, &parts);
  } else {
    gmtime_r(&now.tv_sec, &parts);
  }
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  out->wYear = static_cast<WORD>(parts.tm_year + 1900);
  out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  out->wDay = static_cast<WORD>(parts.tm_mday);
  out->wHour = static_cast<WORD>(parts.tm_hour);
  out->wMinute = static_cast<WORD>(parts.tm_min);
  out->wSecond = static_cast<WORD>(parts.tm_sec);
  out->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}
}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
  if (time) FillSystemTime(time, true);
}

void GetSystemTime(SYSTEMTIME* time) {
  if (time) FillSystemTime(time, false);
}

void VostDriveClock(DWORD startMilliseconds) {
  std::lock_guard<std::mutex> guard(WaitLock());
  // Set before the flag, so that a reader without the lock that sees the clock driven also sees
  // the new start.
  g_DrivenNow = ULONGLONG(startMilliseconds) * 1000u;
  g_Driven = true;
  NotifyWaiters();
}

void VostAdvanceClock(DWORD milliseconds) { AdvanceDriven(ULONGLONG(milliseconds) * 1000u); }

void VostReleaseClock() {
  std::lock_guard<std::mutex> guard(WaitLock());
  g_Driven = false;
  // Driven sleepers may be waiting without a timeout; this wakes them so that their next wait uses
  // the real clock.
  NotifyWaiters();
}

BOOL VostIsClockDriven() { return ClockIsDriven() ? TRUE : FALSE; }

BOOL VostWaitForClockSleepers(int count, DWORD realTimeoutMs) {
  return WaitUntilSettled(count, realTimeoutMs, [](const Sleeper&) { return true; });
}

BOOL VostWaitForClockSleeper(DWORD threadId, DWORD realTimeoutMs) {
  return WaitUntilSettled(1, realTimeoutMs, [threadId](const Sleeper& sleeper) { return sleeper.thread == threadId; });
}
