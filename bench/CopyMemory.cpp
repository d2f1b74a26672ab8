// The block copy against the C runtime's memcpy, from 64 bytes to 4 MiB, including the sizes
// at which the block copy changes strategy (32 KiB, 64 KiB, 197 KiB, the level-2 cache).
#include "sdk/base/memory/CopyMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

template <void (*Copy)(void*, const void*, size_t)>
void CopyBench(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::vector<unsigned char> source(size + 64, 1), target(size + 64);
  for (auto _ : state) {
    Copy(target.data(), source.data(), size);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// The same copy between buffers that are not in any cache: the pairs rotate through 256 MiB,
// as when decoded archive data or a fresh image is copied once.
template <void (*Copy)(void*, const void*, size_t)>
void ColdCopyBench(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const size_t pairs = std::max<size_t>(2, (128u << 20) / size);
  std::vector<unsigned char> source(pairs * size, 1), target(pairs * size, 2);
  size_t pair = 0;
  for (auto _ : state) {
    Copy(target.data() + pair * size, source.data() + pair * size, size);
    benchmark::ClobberMemory();
    pair = (pair + 1) % pairs;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void Memcpy(void* to, const void* from, size_t size) { std::memcpy(to, from, size); }

// The streaming block path forced from 64 KiB on, whatever the caches: where it pays.
void StreamingFrom64KiB(void* to, const void* from, size_t size) {
  using namespace VostGameSDK4th::Base::File;
  static const CopyMemoryPaths paths{DetectCopyMemoryPaths().avx2, 0};
  CopyMemoryMMX(to, from, size, paths);
}

void Sizes(benchmark::internal::Benchmark* bench) {
  for (long size = 64; size <= (4l << 20); size *= 4) bench->Arg(size);
  for (long size : {32l << 10, 197l << 10, 512l << 10, 2l << 20}) bench->Arg(size);
}

void ColdSizes(benchmark::internal::Benchmark* bench) {
  for (long size = 64l << 10; size <= (4l << 20); size *= 4) bench->Arg(size);
}

}  // namespace

BENCHMARK(CopyBench<Memcpy>)->Name("memcpy")->Apply(Sizes);
BENCHMARK(CopyBench<VostGameSDK4th::Base::File::CopyMemoryFast>)->Name("CopyMemoryFast")->Apply(Sizes);
BENCHMARK(CopyBench<StreamingFrom64KiB>)->Name("streaming")->Apply(ColdSizes);
BENCHMARK(ColdCopyBench<Memcpy>)->Name("memcpy/cold")->Apply(ColdSizes);
BENCHMARK(ColdCopyBench<VostGameSDK4th::Base::File::CopyMemoryFast>)->Name("CopyMemoryFast/cold")->Apply(ColdSizes);
BENCHMARK(ColdCopyBench<StreamingFrom64KiB>)->Name("streaming/cold")->Apply(ColdSizes);
