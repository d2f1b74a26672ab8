// Counts every C++ heap allocation of the benchmark program that includes this (once: it
// replaces the global operator new), for the benchmarks whose goal is no allocation per frame.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace allocation_counter {
inline std::atomic<long long> g_Allocations{0};
inline long long Count() { return g_Allocations.load(std::memory_order_relaxed); }
}  // namespace allocation_counter

void* operator new(size_t size) {
  allocation_counter::g_Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
// The blocks come from malloc above, whatever the compiler infers where it inlines these.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop
