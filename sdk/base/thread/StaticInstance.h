// The construction pattern of every function-static singleton: the static-init lock guards
// the creation of the singleton's own lock, which guards the creation of the instance. Both
// locks are taken until the instance is made; a call after that finds it without them. Instances
// are destroyed at exit in the reverse order of the completion of their construction.
#pragma once

#include "sdk/base/thread/CriticalSection.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace VostGameSDK4th::Base::Thread {

template <class T>
class StaticInstance {
 public:
  static T* Get() {
    // Published whole once made: a singleton asked for on every draw costs no lock.
    if (T* made = s_Made.load(std::memory_order_acquire)) return made;
    CCriticalSection* creationLock = _CreationLock();
    CCriticalLock lock(creationLock);
    if (!s_Instance) {
      s_Instance = new (s_Storage) T;
      std::atexit(_Destroy);
      s_Made.store(s_Instance, std::memory_order_release);
    }
    return s_Instance;
  }

 private:
  static CCriticalSection* _CreationLock() {
    CCriticalLock lock(GetStaticInitLock());
    // Kept to the very end: a destructor running at exit may still ask for the instance.
    static CCriticalSection* creationLock = new CCriticalSection;
    return creationLock;
  }
  static void _Destroy() {
    T* instance = s_Instance;
    s_Made.store(nullptr, std::memory_order_release);
    s_Instance = nullptr;
    instance->~T();
  }

  alignas(T) static inline unsigned char s_Storage[sizeof(T)];
  static inline T* s_Instance = nullptr;
  static inline std::atomic<T*> s_Made{nullptr};
};

}  // namespace VostGameSDK4th::Base::Thread
