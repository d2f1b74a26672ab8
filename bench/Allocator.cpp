// The framework's allocators against malloc and free, from 64 bytes to 4 MiB: one block taken
// and given back, and a batch of 64 blocks taken and given back in another order.
#include "sdk/base/memory/Allocator.h"
#include "sdk/base/memory/FixedAllocator.h"
#include "sdk/base/memory/FixedSizePoolAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace VostGameSDK4th::Base::Memory;

namespace {

// Malloc, Framework and Arena share one Allocate/Free shape, so the templates below run the same
// loop over each of them.
struct Malloc {
  void* Allocate(size_t size) { return std::malloc(size); }
  void Free(void* block) { std::free(block); }
};

struct Framework {
  void* Allocate(size_t size) { return MemoryAllocate(size); }
  void Free(void* block) { MemoryFree(block); }
};

// The pool is declared before the arena because the arena is built with its address; members are
// destroyed in reverse order, so the pool also outlives the arena.
struct Arena {
  CFixedSizePoolAllocator pool;
  CFixedAllocator arena{&pool};
  void* Allocate(size_t size) { return arena.Allocate(size); }
  void Free(void* block) { arena.Free(block); }
};

template <class Allocator>
void OneBlock(benchmark::State& state) {
  // Built outside the timed loop, so an arena's setup is not measured and one arena serves every
  // iteration of a run.
  Allocator allocator;
  const size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* block = allocator.Allocate(size);
    // Makes the pointer observable; otherwise the compiler may drop a malloc and free pair whose
    // block is never used.
    benchmark::DoNotOptimize(block);
    allocator.Free(block);
  }
}

template <class Allocator>
void Batch(benchmark::State& state) {
  Allocator allocator;
  const size_t size = static_cast<size_t>(state.range(0));
  std::vector<void*> blocks(64);
  for (auto _ : state) {
    for (void*& block : blocks) block = allocator.Allocate(size);
    benchmark::DoNotOptimize(blocks.data());
    // Even indices go first (0, 2, ... 62), then odd (1, 3, ... 63), so the first pass leaves a
    // live block between every two freed ones in order of allocation.
    for (size_t i = 0; i < blocks.size(); i += 2) allocator.Free(blocks[i]);
    for (size_t i = 1; i < blocks.size(); i += 2) allocator.Free(blocks[i]);
  }
  // Items are blocks, not batches; the 64 must stay equal to the size of the vector above.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
}

void PoolBlock(benchmark::State& state) {
  CFixedSizePoolAllocator pool;
  for (auto _ : state) {
    void* block = pool.Allocate(32);
    benchmark::DoNotOptimize(block);
    pool.Free(block);
  }
}

void Sizes(benchmark::internal::Benchmark* bench) {
  // Steps by four land exactly on the limit: 64 * 4^8 = 4 MiB, nine sizes in all.
  for (long size = 64; size <= (4l << 20); size *= 4) bench->Arg(size);
}

// A batch of 64 blocks must fit the 16 MiB arena.
void BatchSizes(benchmark::internal::Benchmark* bench) {
  // The largest size is 64 * 4^6 = 256 KiB, and 64 such blocks come to 16 MiB.
  for (long size = 64; size <= (256l << 10); size *= 4) bench->Arg(size);
}

}  // namespace

BENCHMARK(OneBlock<Malloc>)->Name("malloc/one")->Apply(Sizes);
BENCHMARK(OneBlock<Framework>)->Name("MemoryAllocate/one")->Apply(Sizes);
BENCHMARK(OneBlock<Arena>)->Name("CFixedAllocator/one")->Apply(Sizes);
BENCHMARK(Batch<Malloc>)->Name("malloc/batch64")->Apply(BatchSizes);
BENCHMARK(Batch<Framework>)->Name("MemoryAllocate/batch64")->Apply(BatchSizes);
BENCHMARK(Batch<Arena>)->Name("CFixedAllocator/batch64")->Apply(BatchSizes);
BENCHMARK(PoolBlock)->Name("CFixedSizePoolAllocator/one/32");
