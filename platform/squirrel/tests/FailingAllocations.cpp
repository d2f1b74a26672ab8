// Replaces every non-aligned form of the global allocation functions (the aligned ones stay the
// runtime's and are never paired with these).
#include "platform/squirrel/tests/FailingAllocations.h"
#include <cstdlib>
#include <new>

namespace {
// Kept per thread, so other threads go on allocating while one has its allocations fail.
thread_local bool t_fail = false;

void* Allocate(std::size_t size) {
  // A size of 0 asks for one byte, because malloc(0) may return null and that would pass for a
  // failure.
  void* p = t_fail ? nullptr : std::malloc(size ? size : 1);
  return p;
}
void* AllocateOrThrow(std::size_t size) {
  void* p = Allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

// Sets a flag and keeps no count: a single call with false ends the failing, however many calls
// with true came before.
void SetAllocationsFail(bool fail) { t_fail = fail; }

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
// Matches the malloc in Allocate and ignores the flag, so memory can be released while allocations
// fail.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
