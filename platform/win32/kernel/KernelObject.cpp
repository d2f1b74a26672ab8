/*
 * Keeps the table from handle values to shared objects and runs the one wait loop the wait
 * functions end in. A wait first turns its handles into objects, then, under WaitLock, tries to
 * take them and sleeps until a change or the deadline before trying again. The table has its own
 * lock, held just for a lookup or change. The last error is kept separately for each thread.
 */
#include "platform/win32/kernel/KernelObject.h"

#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel/Kernel.h"

#include <optional>
#include <unordered_map>

namespace vost::kernel {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  // Values go 0x1000, 0x1004 and so on and are not given out again after a close, so a stale
  // handle finds nothing instead of a newer object.
  uintptr_t next = 0x1000;
};

HandleTable& Handles() {
  static HandleTable* table = new HandleTable;  // outlives every static destructor
  return *table;
}


// Works in two passes, so that nothing is taken until each object has said it is ready. IsReady
// may reserve something; if the third of three objects is not ready, the first two are given back
// with Unreserve.
std::optional<DWORD> TakeAll(const std::vector<std::shared_ptr<KernelObject>>& objects, DWORD thread) {
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->IsReady(thread)) continue;
    for (size_t j = 0; j < i; ++j) objects[j]->Unreserve();
    return std::nullopt;
  }
  DWORD result = WAIT_OBJECT_0;
  for (auto& object : objects) {
    object->Take(thread);
    if (object->TakeResult() == WAIT_ABANDONED) result = WAIT_ABANDONED;
  }
  return result;
}

// The lowest ready index wins, and only that object is taken. Index 2 gives 2 for an ordinary
// object and WAIT_ABANDONED + 2 = 130 for an abandoned mutex.
std::optional<DWORD> TakeAny(const std::vector<std::shared_ptr<KernelObject>>& objects, DWORD thread) {
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i]->IsReady(thread)) continue;
    objects[i]->Take(thread);
    return objects[i]->TakeResult() + static_cast<DWORD>(i);
  }
  return std::nullopt;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  uintptr_t value = table.next;
  table.next += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

// The caller gets a share of the object, so it stays alive through a wait even when another thread
// closes the handle meanwhile.
std::shared_ptr<KernelObject> FindHandle(HANDLE handle) {
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> last;  // destroyed outside the table's lock
  HandleTable& table = Handles();
  // Must be declared after `last`: locals go in reverse order, so the lock is released before the
  // object's destructor runs, which may itself need the table.
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.objects.end()) return false;
  last = std::move(it->second);
  table.objects.erase(it);
  return true;
}

std::mutex& WaitLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

std::condition_variable& WaitSignal() {
  static std::condition_variable* signal = new std::condition_variable;
  return *signal;
}

DWORD WaitForObjectsUntil(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll, ULONGLONG deadline) {
  const DWORD thread = GetCurrentThreadId();
  bool poll = false;
  // Asked once before the loop; one object that needs polling makes the whole wait poll.
  for (auto& object : objects) poll = poll || object->NeedsPolling();
  std::unique_lock<std::mutex> lock(WaitLock());
  for (;;) {
    // Tried before the clock is looked at, so a wait of 0 milliseconds still takes an object that
    // is ready. Tried again after each wake, since another thread may have taken the object first.
    std::optional<DWORD> taken = waitAll ? TakeAll(objects, thread) : TakeAny(objects, thread);
    if (taken) return *taken;
    if (deadline == kNoDeadline) {
      WaitUntilWoken(lock, poll);
    } else if (!WaitOnClock(lock, deadline, poll)) {
      return WAIT_TIMEOUT;
    }
  }
}

DWORD WaitForObjects(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll, DWORD milliseconds) {
  // Widened before multiplying: 5000000 ms is 5000000000 microseconds, more than 32 bits hold.
  return WaitForObjectsUntil(objects, waitAll,
                             milliseconds == INFINITE ? kNoDeadline
                                                      : ClockNowMicroseconds() + ULONGLONG(milliseconds) * 1000);
}

}  // namespace vost::kernel

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

namespace {

// The kernel objects of `handles`, or none (the error set) when one is not waitable.
std::optional<std::vector<std::shared_ptr<vost::kernel::KernelObject>>> WaitableObjects(DWORD count, const HANDLE* handles) {
  using namespace vost::kernel;
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) return Fail(ERROR_INVALID_PARAMETER, std::nullopt);
  std::vector<std::shared_ptr<KernelObject>> objects;
  for (DWORD i = 0; i < count; ++i) {
    std::shared_ptr<KernelObject> object = FindHandle(handles[i]);
    // One bad handle fails the whole call before the wait begins, so no other object has been
    // taken.
    if (!object || !object->IsWaitable()) return Fail(ERROR_INVALID_HANDLE, std::nullopt);
    objects.push_back(std::move(object));
  }
  return objects;
}

}  // namespace

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  const auto objects = WaitableObjects(count, handles);
  return objects ? vost::kernel::WaitForObjects(*objects, waitAll != FALSE, milliseconds) : WAIT_FAILED;
}

DWORD VostWaitForSingleObjectUntil(HANDLE handle, ULONGLONG tickCount64) {
  const auto objects = WaitableObjects(1, &handle);
  if (!objects) return WAIT_FAILED;
  // Comes to 18446744073709550. Up to that tick, the product with 1000 neither overflows nor
  // equals kNoDeadline; a later tick means waiting without a deadline.
  constexpr ULONGLONG kLastTick = vost::kernel::kNoDeadline / 1000 - 1;
  return vost::kernel::WaitForObjectsUntil(*objects, false,
                                           tickCount64 > kLastTick ? vost::kernel::kNoDeadline : tickCount64 * 1000);
}

BOOL CloseHandle(HANDLE handle) {
  return vost::kernel::RemoveHandle(handle) ? TRUE : vost::kernel::Fail(ERROR_INVALID_HANDLE, FALSE);
}

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }
