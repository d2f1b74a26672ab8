/*
 * Builds critical sections on recursive pthread mutexes kept in the caller's struct, and events
 * and mutexes as kernel objects reached through handles. Creation goes through OpenOrCreateNamed,
 * which shares one object per name and type within the process; a named mutex adds a ProcessLock
 * against other processes. Signal and release calls look up the handle and change the state under
 * WaitLock(), waking waiters when something became ready.
 */
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/ProcessLock.h"

#include <map>
#include <new>
#include <pthread.h>
#include <string>

using namespace vost::kernel;

namespace {

pthread_mutex_t* MutexOf(LPCRITICAL_SECTION section) { return reinterpret_cast<pthread_mutex_t*>(section->opaque); }
static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::opaque));

class EventObject : public KernelObject {
 public:
  EventObject(bool manualReset, bool signalled) : m_Manual(manualReset), m_Signalled(signalled) {}
  bool IsWaitable() const override { return true; }
  bool IsReady(DWORD) override { return m_Signalled; }
  void Take(DWORD) override {
    if (!m_Manual) m_Signalled = false;
  }
  void SetSignalled(bool signalled) {
    std::lock_guard<std::mutex> guard(WaitLock());
    m_Signalled = signalled;
    if (signalled) NotifyWaiters();
  }

 private:
  const bool m_Manual;
  bool m_Signalled;
};

// Ownership has two levels: m_Owner and m_Count among this process's threads, and for a named
// mutex m_Shared between processes. m_Owner is 0 while no thread here owns it.
class MutexObject : public KernelObject {
 public:
  explicit MutexObject(const std::string& name) {
    if (name.empty()) return;
    m_Shared = std::make_unique<ProcessLock>(name);
  }
  bool IsUsable() const { return !m_Shared || m_Shared->IsOpen(); }
  bool ExistedElsewhere() const { return m_Shared && m_Shared->Existed(); }

  bool IsWaitable() const override { return true; }
  // An unlock in another process notifies waiters there, not here, so a named mutex has to be
  // asked again from time to time.
  bool NeedsPolling() const override { return m_Shared != nullptr; }
  // Has a side effect: for a named mutex without an owner here, true means the process lock is now
  // held, so Take or Unreserve must follow. The owner is ready again at once, without a second
  // TryLock.
  bool IsReady(DWORD thread) override {
    if (m_Owner != 0) return m_Owner == thread;
    return !m_Shared || m_Shared->TryLock();
  }
  void Take(DWORD thread) override {
    m_Owner = thread;
    ++m_Count;
  }
  // Gives back the lock IsReady took when no Take follows; with an owner set, the lock belongs to
  // that ownership and stays.
  void Unreserve() override {
    if (m_Owner == 0 && m_Shared) m_Shared->Unlock();
  }
  bool Release(DWORD thread) {
    std::lock_guard<std::mutex> guard(WaitLock());
    if (m_Owner != thread || m_Count == 0) return false;
    // Two waits by one thread make m_Count 2: the first release leaves 1 and keeps the mutex, the
    // second frees it.
    if (--m_Count == 0) {
      m_Owner = 0;
      if (m_Shared) m_Shared->Unlock();
      NotifyWaiters();
    }
    return true;
  }

 private:
  std::unique_ptr<ProcessLock> m_Shared;
  DWORD m_Owner = 0;
  DWORD m_Count = 0;
};

// Named objects of this process: the handles of one name share one object.
template <class T>
class NameTable {
 public:
  // The living object of that name, or null.
  std::shared_ptr<T> Find(const std::string& name) {
    auto it = m_Objects.find(name);
    return it == m_Objects.end() ? nullptr : it->second.lock();
  }
  void Add(const std::string& name, const std::shared_ptr<T>& object) { m_Objects[name] = object; }
  std::mutex& Lock() { return m_Lock; }

 private:
  std::mutex m_Lock;
  // Weak, so a name does not keep its object alive; an expired entry reads as null in Find and is
  // overwritten by the next Add.
  std::map<std::string, std::weak_ptr<T>> m_Objects;
};

template <class T>
NameTable<T>& Names() {
  static auto* table = new NameTable<T>;
  return *table;
}

// Opens the object of `name` or makes one with `make`; the Win32 rules for the last error.
template <class T, class Make>
HANDLE OpenOrCreateNamed(LPCSTR name, Make make) {
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return AddHandle(make(std::string()));
  }
  NameTable<T>& table = Names<T>();
  // Held from the lookup to the Add, so two threads opening a new name at once end up with one
  // object.
  std::lock_guard<std::mutex> guard(table.Lock());
  if (std::shared_ptr<T> existing = table.Find(name)) {
    HANDLE handle = AddHandle(existing);
    SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  std::shared_ptr<T> created = make(name);
  if (!created) return nullptr;
  table.Add(name, created);
  return AddHandle(created);
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(new (section->opaque) pthread_mutex_t, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
  InitializeCriticalSection(section);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_lock(MutexOf(section)); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  return pthread_mutex_trylock(MutexOf(section)) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_unlock(MutexOf(section)); }

void DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(MutexOf(section)); }

// An event found by name keeps its own kind and state: the lambda does not run, so manualReset and
// initialState count only for a new one.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return OpenOrCreateNamed<EventObject>(name, [&](const std::string&) {
    return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
  });
}

namespace {
BOOL SetEventSignalled(HANDLE event, bool signalled) {
  std::shared_ptr<EventObject> object = FindHandleAs<EventObject>(event);
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  object->SetSignalled(signalled);
  return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE event) { return SetEventSignalled(event, true); }

BOOL ResetEvent(HANDLE event) { return SetEventSignalled(event, false); }

// `made` stays null when the name was found in this process, and `existed` tells that another
// process had it; in both cases initialOwner is ignored and the caller has to wait for the mutex.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  bool existed = false;
  std::shared_ptr<MutexObject> made;
  HANDLE handle = OpenOrCreateNamed<MutexObject>(name, [&](const std::string& text) -> std::shared_ptr<MutexObject> {
    auto object = std::make_shared<MutexObject>(text);
    if (!object->IsUsable()) return nullptr;
    existed = object->ExistedElsewhere();
    made = object;
    return object;
  });
  if (!handle) return Fail(ERROR_ACCESS_DENIED, nullptr);
  if (!made) return handle;  // an existing object of this process: ERROR_ALREADY_EXISTS is set
  if (existed) return Fail(ERROR_ALREADY_EXISTS, handle);
  // Takes the new mutex through the ordinary wait, once the table lock is released; the last error
  // is set afterwards, so the wait cannot change it.
  if (initialOwner) WaitForSingleObject(handle, 0);
  SetLastError(ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
  std::shared_ptr<MutexObject> object = FindHandleAs<MutexObject>(mutex);
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return object->Release(GetCurrentThreadId()) ? TRUE : Fail(ERROR_NOT_OWNER, FALSE);
}
