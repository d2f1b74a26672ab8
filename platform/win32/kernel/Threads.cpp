/*
 * Runs Win32 threads as detached pthreads, each with a ThreadObject behind its handle.
 * _beginthreadex makes the object and passes the new thread its own reference; ThreadMain calls
 * Run, which waits out any suspension, applies the priority, calls the routine and marks the end,
 * waking those who wait on the handle. Suspend count, start and end are guarded by WaitLock().
 * Threads started elsewhere have no object, only a thread-local priority.
 */
#include "platform/win32/kernel/Threads.h"

#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace vost::kernel;

namespace {

// Lower priorities become a higher nice value of the thread than the process's own; raising one
// needs rights a game does not have, so higher priorities keep the process's value.
void ApplyNice(pid_t thread, int priority) {
  // -1 is also a valid nice value, so only errno tells a failure.
  errno = 0;
  const int process = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
  if (errno != 0) return;
  // Linux keeps the nice value per thread, so a thread id here changes that thread alone.
  setpriority(PRIO_PROCESS, static_cast<id_t>(thread), vost::kernel::NiceForPriority(priority, process));
}

class ThreadObject : public KernelObject {
 public:
  ThreadObject(unsigned(WINAPI* start)(void*), void* argument, DWORD suspendCount)
      : m_Start(start), m_Argument(argument), m_Id(NewThreadId()), m_SuspendCount(suspendCount) {}

  bool IsWaitable() const override { return true; }
  bool IsReady(DWORD) override { return m_Ended; }

  DWORD Id() const { return m_Id; }
  void Run();
  // Written without the lock: ExitCode reads it only after MarkEnded has set m_Ended under
  // WaitLock().
  void SetExitCode(DWORD code) { m_ExitCode = code; }
  DWORD ExitCode() {
    std::lock_guard<std::mutex> guard(WaitLock());
    return m_Ended ? m_ExitCode : STILL_ACTIVE;
  }
  DWORD Suspend() {
    std::lock_guard<std::mutex> guard(WaitLock());
    if (m_Started) return Fail(ERROR_NOT_SUPPORTED, DWORD(-1));
    // Answers the count before the call: a thread made suspended gives 1 and then needs two
    // ResumeThread calls.
    return m_SuspendCount++;
  }
  DWORD Resume() {
    std::lock_guard<std::mutex> guard(WaitLock());
    DWORD previous = m_SuspendCount;
    if (m_SuspendCount > 0 && --m_SuspendCount == 0) NotifyWaiters();
    return previous;
  }
  int Priority() const { return m_Priority; }
  void SetPriority(int priority) {
    m_Priority = priority;
    ApplyPriority();
  }

 private:
  void WaitUntilResumed() {
    std::unique_lock<std::mutex> lock(WaitLock());
    while (m_SuspendCount > 0) WaitSignal().wait(lock);
    // Set in the same hold of the lock that saw the count at 0, so a Suspend either comes before
    // and holds the thread back or is refused.
    m_Started = true;
  }
  void MarkEnded() {
    std::lock_guard<std::mutex> guard(WaitLock());
    m_Ended = true;
    NotifyWaiters();
  }
  void ApplyPriority() {
    // Until Run has stored the system id, the priority is only recorded; Run applies it.
    if (m_SystemId != 0) ApplyNice(m_SystemId, m_Priority);
  }

  unsigned(WINAPI* m_Start)(void*);
  void* m_Argument;
  const DWORD m_Id;
  DWORD m_SuspendCount;
  bool m_Started = false;
  bool m_Ended = false;
  DWORD m_ExitCode = STILL_ACTIVE;
  std::atomic<int> m_Priority{THREAD_PRIORITY_NORMAL};
  std::atomic<pid_t> m_SystemId{0};
  friend struct ThreadEnd;
};

thread_local ThreadObject* t_thread = nullptr;
thread_local int t_foreignPriority = THREAD_PRIORITY_NORMAL;  // threads not started here

// Marks the thread ended when its routine returns or _endthreadex unwinds it. SDL keeps
// per-thread storage (its error text) only for threads it started itself: the storage of
// ours, made by any SDL call that set an error (opening the audio output does), is freed here.
struct ThreadEnd {
  ThreadObject* thread;
  // The cleanup comes first, so the SDL storage is gone by the time a waiter sees the thread
  // ended.
  ~ThreadEnd() {
    SDL_TLSCleanup();
    thread->MarkEnded();
  }
};

void ThreadObject::Run() {
  AdoptThreadId(m_Id);
  t_thread = this;
  WaitUntilResumed();
  m_SystemId = static_cast<pid_t>(syscall(SYS_gettid));
  ApplyPriority();
  ThreadEnd end{this};
  // _endthreadex leaves from inside this call, so the assignment is skipped and the code it set
  // stays.
  m_ExitCode = m_Start(m_Argument);
}

void* ThreadMain(void* parameter) {
  auto* holder = static_cast<std::shared_ptr<ThreadObject>*>(parameter);
  // Keeps the object alive until the thread is done, even if its handle is closed before.
  std::shared_ptr<ThreadObject> self = std::move(*holder);
  delete holder;
  self->Run();
  return nullptr;
}

size_t StackSizeAtLeast(unsigned requested) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  size_t fallback = 0;
  pthread_attr_getstacksize(&attributes, &fallback);
  pthread_attr_destroy(&attributes);
  // At least 8 MiB: a request of 65536 with a default of 2 MiB gives 8 MiB, a request of 16 MiB
  // stays.
  return std::max<size_t>(std::max<size_t>(requested, fallback), 8u << 20);
}

}  // namespace

int vost::kernel::NiceForPriority(int priority, int processNice) {
  if (priority >= THREAD_PRIORITY_NORMAL) return processNice;
  // Two nice steps for each priority step: with processNice 0, THREAD_PRIORITY_LOWEST gives 4, and
  // THREAD_PRIORITY_IDLE gives 30, cut to 19, the highest nice value.
  return std::min(19, processNice - priority * 2);
}

HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned(WINAPI* start)(void*), void* argument, unsigned flags,
                         unsigned* threadId) {
  if (!start) return Fail(ERROR_INVALID_PARAMETER, uintptr_t(0));
  auto thread = std::make_shared<ThreadObject>(start, argument, (flags & CREATE_SUSPENDED) ? 1u : 0u);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, StackSizeAtLeast(stackSize));
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  auto* holder = new std::shared_ptr<ThreadObject>(thread);
  if (threadId) *threadId = thread->Id();  // before the thread can look at it
  pthread_t system;
  int error = pthread_create(&system, &attributes, ThreadMain, holder);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    // ThreadMain never ran, so the holder is still to be deleted here.
    delete holder;
    if (threadId) *threadId = 0;
    return Fail(ERROR_NOT_ENOUGH_MEMORY, uintptr_t(0));
  }
  return reinterpret_cast<uintptr_t>(AddHandle(thread));
}

// pthread_exit unwinds the stack, which runs ThreadEnd in Run and drops ThreadMain's reference; a
// catch (...) in the routine must rethrow for that to work.
void _endthreadex(unsigned exitCode) {
  if (t_thread) t_thread->SetExitCode(exitCode);
  pthread_exit(nullptr);
}

DWORD SuspendThread(HANDLE handle) {
  std::shared_ptr<ThreadObject> thread = FindHandleAs<ThreadObject>(handle);
  if (!thread) return Fail(handle == GetCurrentThread() ? ERROR_NOT_SUPPORTED : ERROR_INVALID_HANDLE, DWORD(-1));
  return thread->Suspend();
}

DWORD ResumeThread(HANDLE handle) {
  std::shared_ptr<ThreadObject> thread = FindHandleAs<ThreadObject>(handle);
  // The calling thread is running, so its suspend count was 0.
  if (!thread) return handle == GetCurrentThread() ? 0 : Fail(ERROR_INVALID_HANDLE, DWORD(-1));
  return thread->Resume();
}

int GetThreadPriority(HANDLE handle) {
  if (handle == GetCurrentThread()) return t_thread ? t_thread->Priority() : t_foreignPriority;
  std::shared_ptr<ThreadObject> thread = FindHandleAs<ThreadObject>(handle);
  return thread ? thread->Priority() : Fail(ERROR_INVALID_HANDLE, THREAD_PRIORITY_ERROR_RETURN);
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
  if (handle == GetCurrentThread()) {
    if (t_thread) {
      t_thread->SetPriority(priority);
    } else {
      t_foreignPriority = priority;
      ApplyNice(static_cast<pid_t>(syscall(SYS_gettid)), priority);
    }
    return TRUE;
  }
  std::shared_ptr<ThreadObject> thread = FindHandleAs<ThreadObject>(handle);
  if (!thread) return Fail(ERROR_INVALID_HANDLE, FALSE);
  thread->SetPriority(priority);
  return TRUE;
}

// A routine that itself returns 259 looks like a running one; waiting on the handle tells them
// apart.
BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  std::shared_ptr<ThreadObject> thread = FindHandleAs<ThreadObject>(handle);
  if (!thread || !exitCode) return Fail(ERROR_INVALID_HANDLE, FALSE);
  *exitCode = thread->ExitCode();
  return TRUE;
}
