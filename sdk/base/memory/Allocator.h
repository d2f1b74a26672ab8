// The allocator behind the framework's allocations: MemoryAllocate and MemoryFree hand every
// request, under one lock, to the allocator in use (the C runtime heap).
#pragma once

#include "sdk/base/thread/CriticalSection.h"

#include <cstddef>

// A block of `size` bytes, or null when none can be had (0 bytes gives a valid block).
void* MemoryAllocate(size_t size);
// Releases a block of MemoryAllocate; null is accepted (and at exit ends the allocator).
void MemoryFree(void* block);

namespace VostGameSDK4th::Base::Memory {

class IAllocator {
 public:
  virtual void Initialize() = 0;
  virtual void* Allocate(size_t size) = 0;
  // True when the block belonged to this allocator (or is null) and was released.
  virtual bool Free(void* block) = 0;
  virtual ~IAllocator() = default;
};

// The C runtime heap; it also brings up the two fixed allocators, kept until exit.
class CAllocator : public IAllocator {
 public:
  void Initialize() override;
  void* Allocate(size_t size) override;
  bool Free(void* block) override;
};

class CAllocatorManager {
 public:
  CAllocatorManager() : m_Replacement(nullptr), m_Initialized(false) {}
  virtual ~CAllocatorManager() = default;
  void* _Allocate(size_t size);
  void _Free(void* block);
  // An allocator asked before the heap; the system itself never installs one.
  void SetReplacement(IAllocator* allocator);
  static CAllocatorManager* GetCurrent();

 private:
  IAllocator* m_Replacement;
  CAllocator m_Allocator;
  bool m_Initialized;
  Thread::CCriticalSection m_Lock;
};

// Shows a leak found at exit in a message box.
void ReportLeak(const char* caption, const char* text);

}  // namespace VostGameSDK4th::Base::Memory
