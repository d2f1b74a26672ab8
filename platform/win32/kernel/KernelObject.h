// Inside the kernel layer: handles, the objects behind them and the one wait that serves them all.
#pragma once

#include "platform/win32/kernel/Errors.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace vost::kernel {

// Everything a HANDLE can stand for. Waitable objects answer their state under WaitLock().
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  virtual bool IsWaitable() const { return false; }
  // True when the calling thread may take the object now (under WaitLock).
  virtual bool IsReady(DWORD /*thread*/) { return false; }
  // Takes a ready object: resets an auto-reset event, owns a mutex (under WaitLock).
  virtual void Take(DWORD /*thread*/) {}
  // Gives back what IsReady reserved when a wait for all objects did not take it.
  virtual void Unreserve() {}
  // State that changes outside this process (a mutex held elsewhere) is polled in short slices.
  virtual bool NeedsPolling() const { return false; }
  // WAIT_ABANDONED for a mutex whose owner went away, else WAIT_OBJECT_0 (after Take).
  virtual DWORD TakeResult() { return 0; }
};

// Registers an object under a new handle (never null, never INVALID_HANDLE_VALUE).
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);
bool RemoveHandle(HANDLE handle);
// The open folder `fd` (taken over) under a new handle, as CreateFileA opens a folder with
// FILE_FLAG_BACKUP_SEMANTICS: with `exclusive` (share mode 0) under the lock every other exclusive
// open meets; INVALID_HANDLE_VALUE with ERROR_SHARING_VIOLATION, `fd` closed, when another holds
// it (Files.cpp).
HANDLE FolderHandle(int fd, bool exclusive);

template <class T>
std::shared_ptr<T> FindHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(FindHandle(handle));
}

// The lock under which every waitable object's state changes, and the signal of each change.
std::mutex& WaitLock();
std::condition_variable& WaitSignal();
void NotifyWaiters();  // call with WaitLock held

// Waits for one (or all) of the objects; the Win32 results of WaitForMultipleObjects.
// Sends `signal` to the program a handle of CreateProcessA stands for, unless it has ended; sets
// the error otherwise.
BOOL SignalProcess(HANDLE process, int signal);

DWORD WaitForObjects(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll, DWORD milliseconds);
// The same until the clock reaches `deadline` (clock microseconds; kNoDeadline: no timeout).
inline constexpr ULONGLONG kNoDeadline = ~ULONGLONG(0);
DWORD WaitForObjectsUntil(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll, ULONGLONG deadline);

// Sets the thread's last error and returns the given result, for short failure paths.
template <class R>
R Fail(DWORD error, R result) {
  SetLastError(error);
  return result;
}

}  // namespace vost::kernel
