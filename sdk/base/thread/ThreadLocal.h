// Per-thread values kept in a list of {thread id, value} entries, with the registry that marks
// the ones built before the application initializer as living to the end of the process.
#pragma once

#include "sdk/base/memory/Allocator.h"
#include "sdk/base/thread/CriticalSection.h"

#include <new>
#include <vector>

namespace VostGameSDK4th::Base::Thread {

class ThreadLocalBase {
 public:
  virtual void ReleaseCurrent() = 0;
  virtual void ReleaseAll() = 0;
  virtual void SetInitialized(bool initialized) = 0;
  virtual ~ThreadLocalBase() = default;
};

class ThreadLocalManager {
 public:
  static ThreadLocalManager* GetInstance();
  void Register(ThreadLocalBase* value);
  // Removes every entry of the value.
  void Unregister(ThreadLocalBase* value);
  // Run by the application initializer among its init callbacks: every value registered by
  // then is a static one and stays registered until the process ends.
  void _OnAppInit();

  // Hands _OnAppInit to the application initializer's init callbacks.
  ThreadLocalManager();
  virtual ~ThreadLocalManager() = default;

 private:
  std::vector<ThreadLocalBase*> m_Values;
  CCriticalSection m_Lock;
};

template <class T>
class ThreadLocal : public ThreadLocalBase {
 public:
  ThreadLocal() : m_Static(false) { ThreadLocalManager::GetInstance()->Register(this); }
  ~ThreadLocal() override {
    ReleaseAll();
    if (!m_Static) ThreadLocalManager::GetInstance()->Unregister(this);
  }
  ThreadLocal(const ThreadLocal&) = delete;
  ThreadLocal& operator=(const ThreadLocal&) = delete;

  void Set(const T& value) {
    CCriticalLock lock(&m_Lock);
    if (Entry* entry = _Find()) {
      *entry->m_Value = value;
      return;
    }
    void* place = MemoryAllocate(sizeof(T));
    if (place) m_Entries.push_back({GetCurrentThreadId(), new (place) T(value)});
  }
  // The calling thread's value, or null when it has none.
  T* Get() {
    CCriticalLock lock(&m_Lock);
    Entry* entry = _Find();
    return entry ? entry->m_Value : nullptr;
  }
  void ReleaseCurrent() override {
    CCriticalLock lock(&m_Lock);
    Entry* entry = _Find();
    if (!entry) return;
    _Delete(*entry);
    m_Entries.erase(m_Entries.begin() + (entry - m_Entries.data()));
  }
  void ReleaseAll() override {
    CCriticalLock lock(&m_Lock);
    for (Entry& entry : m_Entries) _Delete(entry);
    m_Entries.clear();
  }
  void SetInitialized(bool initialized) override { m_Static = initialized; }

 private:
  struct Entry {
    DWORD m_ThreadId;
    T* m_Value;
  };
  Entry* _Find() {
    const DWORD thread = GetCurrentThreadId();
    for (Entry& entry : m_Entries)
      if (entry.m_ThreadId == thread) return &entry;
    return nullptr;
  }
  static void _Delete(Entry& entry) {
    entry.m_Value->~T();
    MemoryFree(entry.m_Value);
  }

  std::vector<Entry> m_Entries;
  bool m_Static;
  CCriticalSection m_Lock;
};

}  // namespace VostGameSDK4th::Base::Thread

// Per-thread COM start-up: only a thread's first ComInitialize calls CoInitialize, only the
// matching last ComUninitialize calls CoUninitialize.
bool ComInitialize();
void ComUninitialize();
