/*
 * Exercises a Win32 API on a Linux host, from threads, events, mutexes and clocks to CPU queries,
 * code page 932 and shell folders, by calling it as a program would and comparing return values
 * and last errors. Thread routines mostly get a pointer to something on the test's stack, so a
 * test waits for the thread before that goes out of scope. Results come back through that memory
 * or through the exit code, which RunOnThread turns into a plain return value. The clock, CPU and
 * environment tests change settings that outlast a call and put them back at their end.
 */
#include "platform/win32/Windows.h"
#include "platform/win32/kernel/Threads.h"
#include "platform/win32/tests/OneProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// RecordAndWait fills this on the new thread. id and priority are plain fields written before the
// atomic runs is raised, so they may be read once runs is seen at 1 or the thread has been waited
// for.
struct Probe {
  std::atomic<int> runs{0};
  DWORD id = 0;
  int priority = 0;
  // Null lets the routine return at once; otherwise the thread stays alive until the test sets the
  // event.
  HANDLE event = nullptr;
};

unsigned WINAPI RecordAndWait(void* argument) {
  auto* probe = static_cast<Probe*>(argument);
  probe->id = GetCurrentThreadId();
  probe->priority = GetThreadPriority(GetCurrentThread());
  ++probe->runs;
  if (probe->event) WaitForSingleObject(probe->event, INFINITE);
  return 7;
}

// A thread that waits on `event` with `wait` and keeps the result.
struct ClockWaiter {
  HANDLE event;
  DWORD (*wait)(HANDLE event);
  // 0xFFFF marks a wait that has not returned: it differs from WAIT_OBJECT_0 and WAIT_TIMEOUT, so
  // a test can tell that the waiter is still blocked. Atomic because the test reads it while the
  // waiter may write it.
  std::atomic<DWORD> result{0xFFFF};
  unsigned id = 0;
  HANDLE thread = nullptr;

  // The thread works on this object by pointer, so it must stay in place until Join. wait is a
  // plain function pointer, which is why the tests write their timeout or tick into the lambda
  // instead of capturing it.
  void Start() {
    thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, [](void* p) -> unsigned {
      auto* w = static_cast<ClockWaiter*>(p);
      w->result = w->wait(w->event);
      return 0;
    }, this, 0, &id));
  }
  // Call once after Start, as it closes the handle. The result is read after the thread's end, so
  // it is what the wait returned and not the marker.
  DWORD Join() {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return result;
  }
};

unsigned WINAPI EndEarly(void*) {
  // Does not return, so the routine needs no return statement; 42 becomes the exit code.
  _endthreadex(42);
}

TEST(KernelThreads, SuspendedStartTakesItsPriorityBeforeRunning) {
  Probe probe;
  unsigned id = 0;
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0x100000, RecordAndWait, &probe, CREATE_SUSPENDED, &id));
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
  EXPECT_EQ(probe.runs, 0);
  // Both calls return the suspend count from before the call. Created at 1, this returns 1 and
  // leaves 2; the two resumes return 2 and 1, and the second brings the count to 0 and lets the
  // routine run.
  EXPECT_EQ(SuspendThread(thread), 1u);  // not started yet: counts
  // Set while the thread is still held, so the priority that RecordAndWait reads first must
  // already be this one.
  EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST));
  EXPECT_EQ(ResumeThread(thread), 2u);
  EXPECT_EQ(ResumeThread(thread), 1u);
  ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(probe.runs, 1);
  EXPECT_EQ(probe.id, id);
  EXPECT_NE(probe.id, GetCurrentThreadId());
  EXPECT_EQ(probe.priority, THREAD_PRIORITY_HIGHEST);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  // The handle still answers after the thread's end; 0 means nothing was suspended.
  EXPECT_EQ(ResumeThread(thread), 0u);
  CloseHandle(thread);
}

TEST(KernelThreads, RunningThreadCannotBeSuspendedAndEndthreadexSetsTheCode) {
  Probe probe;
  probe.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RecordAndWait, &probe, 0, nullptr));
  DWORD code = 0;
  // The event is not set yet, so the thread cannot have ended, whether or not it has begun to run.
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  while (probe.runs == 0) Sleep(1);
  // Tried only after runs shows the routine under way, because a thread that has not started does
  // accept a suspend, as the test above shows.
  EXPECT_EQ(SuspendThread(thread), DWORD(-1));
  SetEvent(probe.event);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  CloseHandle(thread);
  CloseHandle(probe.event);

  HANDLE early = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, EndEarly, nullptr, 0, nullptr));
  ASSERT_EQ(WaitForSingleObject(early, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(early, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(early);
}

unsigned WINAPI ReturnArgument(void* code) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(code)); }

unsigned WINAPI EndWithArgument(void* code) { _endthreadex(static_cast<unsigned>(reinterpret_cast<uintptr_t>(code))); }

// On one processor the waiter runs as soon as the thread is marked ended, so it reads the exit code
// and closes the handle while the ending thread still holds its object, which it then frees itself:
// under ThreadSanitizer every step of that end must be ordered before the waiter's reads.
TEST(KernelThreads, AnEndingThreadIsWaitedOnReadAndClosedFromAnyThread) {
  vost::test::OneProcessor oneProcessor;
  struct Case {
    const char* name;
    unsigned(WINAPI* routine)(void*);
    bool waitedElsewhere;
  };
  const Case cases[] = {{"returns, waited on by its starter", ReturnArgument, false},
                        {"returns, waited on by another thread", ReturnArgument, true},
                        {"_endthreadex, waited on by its starter", EndWithArgument, false},
                        {"_endthreadex, waited on by another thread", EndWithArgument, true}};
  for (const Case& c : cases) {
    // The codes start at 1 because exitCode starts at 0: a read that stored nothing cannot pass
    // for a right one.
    for (uintptr_t code = 1; code <= 40; ++code) {
      HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, c.routine, reinterpret_cast<void*>(code), 0, nullptr));
      ASSERT_NE(thread, nullptr) << c.name;
      DWORD waited = WAIT_FAILED;
      DWORD exitCode = 0;
      auto waitReadAndClose = [&] {
        waited = WaitForSingleObject(thread, 5000);
        GetExitCodeThread(thread, &exitCode);
        CloseHandle(thread);
      };
      if (c.waitedElsewhere) {
        // Joined at once, since the lambda writes the locals of this round by reference and the
        // assertions below read them.
        std::thread(waitReadAndClose).join();
      } else {
        waitReadAndClose();
      }
      // Asserted outside the lambda: a fatal assertion returns from the function it stands in,
      // which there would end only the lambda.
      ASSERT_EQ(waited, WAIT_OBJECT_0) << c.name;
      ASSERT_EQ(exitCode, code) << c.name;
    }
  }
}

// A lowered thread gives way to the process's other threads wherever the process itself runs:
// lower priorities count from the process's nice value, not from 0 (a game started with `nice`
// would otherwise raise them above its other threads, or not lower them at all).
TEST(KernelThreads, LowerPrioritiesCountFromTheProcesssNiceValue) {
  struct Case {
    int priority;
    int processNice;
    int nice;
  };
  // BELOW_NORMAL adds 2 and LOWEST adds 4 to the process's value, so -5 gives -3 and 10 gives 14.
  // The sum stops at 19, the highest nice value: 17 + 4 gives 19. NORMAL and the higher priorities
  // leave the value as it is.
  const Case cases[] = {{THREAD_PRIORITY_BELOW_NORMAL, 0, 2}, {THREAD_PRIORITY_LOWEST, 0, 4},
                        {THREAD_PRIORITY_IDLE, 0, 19},        {THREAD_PRIORITY_LOWEST, 10, 14},
                        {THREAD_PRIORITY_LOWEST, 17, 19},     {THREAD_PRIORITY_BELOW_NORMAL, -5, -3},
                        {THREAD_PRIORITY_NORMAL, 10, 10},     {THREAD_PRIORITY_HIGHEST, 10, 10},
                        {THREAD_PRIORITY_TIME_CRITICAL, 3, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(vost::kernel::NiceForPriority(c.priority, c.processNice), c.nice)
        << "priority " << c.priority << " in a process at " << c.processNice;
}

// -1 is a valid nice value as well as getpriority's error return, so errno is cleared before the
// call and tested after it. A failure gives 1000, outside the range of -20 to 19.
int NiceOf(pid_t thread) {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
  return errno == 0 ? nice : 1000;
}

// Linux keeps a nice value for each thread, so the kernel's thread id is needed; the process id
// would name the main thread.
int CallingThreadsNice() { return NiceOf(static_cast<pid_t>(syscall(SYS_gettid))); }

// Both kinds of thread: those started here and those started by the C++ library (a worker of the
// framework lowering itself), each setting its own priority through the pseudo handle.
TEST(KernelThreads, AThreadLoweringItselfRunsAtALowerNiceValueWhateverStartedIt) {
  const int process = NiceOf(getpid());
  ASSERT_NE(process, 1000);
  // Derived from the process's own value, so the test also holds under `nice`: a process at 0
  // expects 4, one at 10 expects 14.
  const int lowered = vost::kernel::NiceForPriority(THREAD_PRIORITY_LOWEST, process);
  struct Seen {
    int priority = 0;
    int nice = 1000;
  };
  auto lowerAndLook = [](Seen* seen) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
    seen->priority = GetThreadPriority(GetCurrentThread());
    seen->nice = CallingThreadsNice();
  };
  Seen library;
  std::thread(lowerAndLook, &library).join();
  EXPECT_EQ(library.priority, THREAD_PRIORITY_LOWEST);
  EXPECT_EQ(library.nice, lowered);

  // A thread routine takes a single pointer, so the lambda's address and the place for its
  // findings travel together. Both stay on this stack until the wait below has succeeded.
  struct Started {
    decltype(lowerAndLook)* routine;
    Seen seen;
  } started{&lowerAndLook, {}};
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, [](void* p) -> unsigned {
    auto* s = static_cast<Started*>(p);
    (*s->routine)(&s->seen);
    return 0;
  }, &started, 0, nullptr));
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(started.seen.priority, THREAD_PRIORITY_LOWEST);
  EXPECT_EQ(started.seen.nice, lowered);
  // The threads' nice values are their own: the calling thread keeps the process's.
  EXPECT_EQ(CallingThreadsNice(), process);
}

TEST(KernelSync, AutoAndManualEvents) {
  HANDLE autoReset = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT);  // consumed
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  SetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);  // stays set
  HANDLE both[] = {autoReset, manual};
  // Waiting for either: autoReset was consumed above, so the answer is the index of manual, 1,
  // added to WAIT_OBJECT_0.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  // Waiting for both times out while autoReset is unset, although manual is set.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  SetEvent(autoReset);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  // The successful wait for both also consumed the auto-reset event.
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A named event is one object for every handle of the name.
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, "KernelSync.named");
  HANDLE b = CreateEventA(nullptr, TRUE, FALSE, "KernelSync.named");
  // The second creation succeeds and returns a handle; only the last error tells that the name
  // existed, so it is read before another call can change it.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  for (HANDLE h : {autoReset, manual, a, b}) CloseHandle(h);
}

// The zero timeout reports at once whether the mutex could be taken, and the wait's result becomes
// the exit code. A mutex it gets is released here, because only the owning thread can do so.
unsigned WINAPI TakeMutexBriefly(void* argument) {
  HANDLE mutex = static_cast<HANDLE>(argument);
  DWORD result = WaitForSingleObject(mutex, 0);
  if (result == WAIT_OBJECT_0) ReleaseMutex(mutex);
  return result;
}

// Runs the routine on a new thread and returns its exit code. Ownership checks need this, since
// the calling thread would simply re-enter what it already holds. The wait has no limit, so a
// routine that blocks on something the caller holds would never end.
DWORD RunOnThread(unsigned(WINAPI* routine)(void*), void* argument) {
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, routine, argument, 0, nullptr));
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return code;
}

TEST(KernelSync, MutexesAreReentrantForTheirOwnerOnly) {
  // TRUE makes this thread the owner, which is the first hold; the wait below adds a second, so it
  // takes two releases before another thread can get the mutex.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // owner again
  EXPECT_EQ(RunOnThread(TakeMutexBriefly, mutex), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(RunOnThread(TakeMutexBriefly, mutex), WAIT_TIMEOUT);  // still held once
  EXPECT_TRUE(ReleaseMutex(mutex));
  // Both holds are gone, so one release more fails.
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  EXPECT_EQ(RunOnThread(TakeMutexBriefly, mutex), WAIT_OBJECT_0);
  CloseHandle(mutex);
}

TEST(KernelSync, CriticalSectionsAndInterlocked) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  DeleteCriticalSection(&section);
  volatile LONG value = 5;
  // Increment and Decrement return the new value, the other calls the old one. value goes 5, 6, 5,
  // 9, stays 9 because the comparand 8 does not match, then becomes 1 and last 11.
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 8), 9);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(InterlockedExchangeAdd(&value, 10), 1);
  EXPECT_EQ(value, 11);
}

TEST(KernelClock, DrivenClockMovesOnlyByHandAndBySleep) {
  VostDriveClock(1000);
  EXPECT_EQ(timeGetTime(), 1000u);
  EXPECT_EQ(GetTickCount(), 1000u);
  // Sleeping moves the driven clock by the time slept, 1000 to 1016; the 4 added by hand below
  // make 1020.
  Sleep(16);
  EXPECT_EQ(timeGetTime(), 1016u);
  VostAdvanceClock(4);
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  // Converts ticks to milliseconds, multiplying first so that the integer division does not drop
  // the fraction too early.
  EXPECT_EQ(count.QuadPart * 1000 / frequency.QuadPart, 1020);
  // A timed wait ends when the driven clock passes its deadline, not before.
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ClockWaiter waiter{never, [](HANDLE event) { return WaitForSingleObject(event, 50); }};
  waiter.Start();
  // The clock may move only once the waiter sleeps, or its 50 ms would count from a later time. It
  // starts at 1020, so its deadline is 1070.
  ASSERT_TRUE(VostWaitForClockSleeper(waiter.id, 5000));
  VostAdvanceClock(49);
  // At 1069 the waiter must still be asleep, with the marker in its result; the last millisecond
  // then ends the wait.
  ASSERT_TRUE(VostWaitForClockSleeper(waiter.id, 5000));
  EXPECT_TRUE(VostWaitForClockSleepers(1, 5000));
  EXPECT_EQ(waiter.result, 0xFFFFu);
  VostAdvanceClock(1);
  EXPECT_EQ(waiter.Join(), WAIT_TIMEOUT);
  CloseHandle(never);
  VostReleaseClock();
  EXPECT_FALSE(VostIsClockDriven());
}

TEST(KernelClock, AWaitUntilATickEndsAtThatTickHoweverLateItStarts) {
  VostDriveClock(1000);
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The deadline was taken at 1000; the clock moved on before the wait began.
  VostAdvanceClock(100);
  // The clock stands at 1100, so the ticks 1100 and 900 are both due and the waits end without an
  // advance.
  EXPECT_EQ(WAIT_TIMEOUT, VostWaitForSingleObjectUntil(event, 1100));
  EXPECT_EQ(WAIT_TIMEOUT, VostWaitForSingleObjectUntil(event, 900));
  // The tick is absolute: from 1100, 49 more gives 1149 and the waiter sleeps on, then 1 more
  // gives 1150 and ends it.
  ClockWaiter waiter{event, [](HANDLE e) { return VostWaitForSingleObjectUntil(e, 1150); }};
  waiter.Start();
  ASSERT_TRUE(VostWaitForClockSleeper(waiter.id, 5000));
  VostAdvanceClock(49);
  ASSERT_TRUE(VostWaitForClockSleeper(waiter.id, 5000));
  EXPECT_EQ(0xFFFFu, waiter.result);
  VostAdvanceClock(1);
  EXPECT_EQ(WAIT_TIMEOUT, waiter.Join());
  // A signal ends it before its tick; a tick past any clock waits for the signal alone.
  SetEvent(event);
  // The event is manual-reset, so one SetEvent satisfies both waits.
  EXPECT_EQ(WAIT_OBJECT_0, VostWaitForSingleObjectUntil(event, 5000));
  EXPECT_EQ(WAIT_OBJECT_0, VostWaitForSingleObjectUntil(event, ~ULONGLONG(0)));
  CloseHandle(event);
  EXPECT_EQ(WAIT_FAILED, VostWaitForSingleObjectUntil(event, 5000));
  VostReleaseClock();
}

TEST(KernelClock, TimerPeriodsAndLocalTime) {
  TIMECAPS caps;
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  // Compared with the count found at the start, as other code in the process may hold a period of
  // its own.
  int active = VostTimerPeriodsActive();
  EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), TIMERR_NOERROR);
  EXPECT_EQ(VostTimerPeriodsActive(), active + 1);
  EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
  SYSTEMTIME now;
  GetLocalTime(&now);
  EXPECT_GE(now.wYear, 2024);
  EXPECT_GE(now.wMonth, 1);
  EXPECT_LE(now.wMonth, 12);
}

TEST(KernelSystem, FixedVersionCpuOverrideComCountAndCodePage) {
  OSVERSIONINFOEXA info{};
  // The size tells GetVersionExA which structure it was given, so it is set before the call; the
  // 12 below fits no version structure and is refused.
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_GE(info.dwMajorVersion, 10u);
  // The top bit of GetVersion is clear on the NT family of Windows.
  EXPECT_LT(GetVersion(), 0x80000000u);
  OSVERSIONINFOA wrong{};
  wrong.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExA(&wrong));

  DWORD real[4], forced[4] = {1, 0, 0, 0}, seen[4];
  VostCpuid(1, real);
  VostOverrideCpuid(1, forced);
  VostCpuid(1, seen);
  EXPECT_EQ(seen[3], 0u);
  VostClearCpuidOverrides();
  VostCpuid(1, seen);
  EXPECT_EQ(seen[3], real[3]);
  // AVX2 follows leaf 7 (read at sub-leaf 0), and an override takes it away.
  DWORD extended[4];
  VostCpuid(7, extended);
  const bool hasAvx2 = VostProcessorHasAvx2() != FALSE;
  // The compiler's builtin is a second reading of the processor, so the test holds on machines
  // with AVX2 and without it.
  EXPECT_EQ(__builtin_cpu_supports("avx2") != 0, hasAvx2);
  if (hasAvx2) {
    EXPECT_NE(0u, extended[1] & (1u << 5));
  }
  // Starts from the real leaf and clears just the AVX2 bit, leaving the other features in place.
  extended[1] &= ~(1u << 5);
  VostOverrideCpuid(7, extended);
  EXPECT_FALSE(VostProcessorHasAvx2());
  VostClearCpuidOverrides();
  EXPECT_EQ(hasAvx2, VostProcessorHasAvx2() != FALSE);
  // AVX-512 needs both F and BW; an override of either takes it away.
  const bool hasAvx512 = VostProcessorHasAvx512() != FALSE;
  EXPECT_EQ(__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"), hasAvx512);
  // Bit 16 is F and bit 30 is BW. Each round clears one bit in a fresh reading and then drops the
  // override, so the second round still has F and lacks only BW.
  for (DWORD bit : {16u, 30u}) {
    DWORD without[4];
    VostCpuid(7, without);
    without[1] &= ~(1u << bit);
    VostOverrideCpuid(7, without);
    EXPECT_FALSE(VostProcessorHasAvx512()) << "bit " << bit;
    VostClearCpuidOverrides();
  }
  EXPECT_EQ(hasAvx512, VostProcessorHasAvx512() != FALSE);

  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // A repeated call returns S_FALSE but still counts, so it needs its own CoUninitialize: the
  // count goes to 2 and back to 0.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(VostComInitializeCount(), 2);
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(VostComInitializeCount(), 0);

  // Two characters of two bytes each: with the terminator that is 3 wide characters, and 2 * 2 + 1
  // = 5 bytes on the way back.
  const char sjis[] = "\x95\x5C\x8E\xA6";  // 表示
  WCHAR wide[8];
  ASSERT_EQ(MultiByteToWideChar(932, 0, sjis, -1, wide, 8), 3);
  EXPECT_EQ(wide[0], WCHAR(0x8868));
  EXPECT_EQ(wide[1], WCHAR(0x793A));
  // A null buffer of size 0 asks for the length needed, terminator included.
  EXPECT_EQ(MultiByteToWideChar(932, 0, sjis, -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(932, 0, sjis, -1, wide, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  char back[8];
  ASSERT_EQ(WideCharToMultiByte(932, 0, wide, -1, back, 8, nullptr, nullptr), 5);
  EXPECT_STREQ(back, sjis);
  // The second character has no form in code page 932, so it becomes "?" and sets usedDefault;
  // with the terminator that makes 3 bytes.
  const WCHAR foreign[] = {L'a', WCHAR(0x1F600), 0};
  BOOL usedDefault = FALSE;
  ASSERT_EQ(WideCharToMultiByte(932, 0, foreign, -1, back, 8, nullptr, &usedDefault), 3);
  EXPECT_STREQ(back, "a?");
  EXPECT_TRUE(usedDefault);
}

// At exit a thread's own objects go before the static ones, whose destructors still convert
// paths (the log writing its last line): a conversion made then, here by a thread-local object
// made before the thread's first conversion, still converts.
TEST(KernelCodePage, ConvertsAfterTheThreadsOwnObjectsAreGone) {
  struct ConvertsWhenDestroyed {
    WCHAR* out = nullptr;
    ~ConvertsWhenDestroyed() {
      if (out) MultiByteToWideChar(932, 0, "\x95\x5C\x8E\xA6", -1, out, 3);  // 表示
    }
  };
  // Zeroed, so the characters found after the join come from the destructor. It lives outside the
  // thread, so it is still there when the thread's own objects are destroyed.
  WCHAR late[3] = {};
  std::thread([&late] {
    // Thread-local objects are destroyed in reverse order of construction. This one is made before
    // the first conversion, so it outlives what that conversion creates for the thread; swapping
    // the two would leave the case untested.
    thread_local ConvertsWhenDestroyed destroyedLast;
    destroyedLast.out = late;
    WCHAR first[3];
    MultiByteToWideChar(932, 0, "\x95\x5C", -1, first, 3);
  }).join();
  EXPECT_EQ(late[0], WCHAR(0x8868));
  EXPECT_EQ(late[1], WCHAR(0x793A));
}

TEST(KernelShell, AppDataFollowsXdgDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied because the pointer from getenv may not stay valid across the setenv below.
  std::string keep = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/tmp/vost-xdg", 1);
  LPMALLOC allocator = nullptr;
  ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
  LPITEMIDLIST list = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list), S_OK);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(list, path));
  EXPECT_STREQ(path, "Z:\\tmp\\vost-xdg");
  // The caller owns the id list and gives it back through the shell's allocator.
  allocator->Free(list);
  allocator->Release();
  unsetenv("XDG_DATA_HOME");
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list), S_OK);
  SHGetPathFromIDListA(list, path);
  // ".local\share" has 12 characters, so finding it at size - 12 means that the path ends with it.
  EXPECT_EQ(std::string(path).find(".local\\share"), std::string(path).size() - 12);
  allocator->Free(list);
  if (saved) setenv("XDG_DATA_HOME", keep.c_str(), 1);
}

// The allocator is a counted object like any other: each SHGetMalloc adds a reference its
// caller releases, it answers as IUnknown, and the releases never end the process's one object.
TEST(KernelShell, TheAllocatorCountsItsReferencesAndOutlivesThem) {
  LPMALLOC first = nullptr, second = nullptr;
  ASSERT_EQ(SHGetMalloc(&first), S_OK);
  ASSERT_EQ(SHGetMalloc(&second), S_OK);
  EXPECT_EQ(first, second);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(first));
  // Release returns the references left. If 3 remain here, the next two calls return 2 and 1, and
  // that last one is the process's own.
  const ULONG held = unknown->Release();
  EXPECT_EQ(second->Release(), held - 1);
  EXPECT_EQ(first->Release(), held - 2);
  EXPECT_GE(held - 2, 1u) << "the process keeps its own reference";
  // Used after this test has released its references, so it works only because the object is still
  // alive.
  void* block = first->Alloc(16);
  ASSERT_NE(block, nullptr);
  first->Free(block);
}

}  // namespace

namespace {

// total is neither atomic nor volatile, so the section alone keeps the additions from being lost.
struct Contended {
  CRITICAL_SECTION section;
  long total = 0;
};

unsigned WINAPI AddUnderTheSection(void* argument) {
  auto* shared = static_cast<Contended*>(argument);
  for (int i = 0; i < 20000; ++i) {
    EnterCriticalSection(&shared->section);
    EnterCriticalSection(&shared->section);  // re-entered by its holder
    // Reading and writing are separate steps: two threads inside at once could both read 5 and
    // both write 6, and the final total would fall short.
    long seen = shared->total;
    shared->total = seen + 1;
    // Undoes only the re-entry; another thread can get in after the second leave.
    LeaveCriticalSection(&shared->section);
    LeaveCriticalSection(&shared->section);
  }
  return 0;
}

TEST(KernelSync, CriticalSectionExcludesOtherThreadsUnderContention) {
  Contended shared;
  InitializeCriticalSection(&shared.section);
  HANDLE threads[4];
  for (HANDLE& thread : threads) thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, AddUnderTheSection, &shared, 0, nullptr));
  // The threads use shared on this stack, and total is read below without the section, so all four
  // must have ended first.
  EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, INFINITE), WAIT_OBJECT_0);
  for (HANDLE thread : threads) CloseHandle(thread);
  EXPECT_EQ(shared.total, 4 * 20000);
  EnterCriticalSection(&shared.section);
  // Tried from another thread, as the holder would get in by re-entry. The BOOL comes back as the
  // exit code, 0 meaning refused.
  EXPECT_FALSE(RunOnThread([](void* section) -> unsigned {
    return TryEnterCriticalSection(static_cast<LPCRITICAL_SECTION>(section));
  }, &shared.section));
  LeaveCriticalSection(&shared.section);
  DeleteCriticalSection(&shared.section);
}

}  // namespace
