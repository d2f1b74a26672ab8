#include "sdk/base/memory/CopyMemory.h"

#include "sdk/base/system/CPUID.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace VostGameSDK4th::Base::File {
namespace {

constexpr size_t kBlock = 64;
constexpr size_t kNoAlignFrom = 32 * 1024;
constexpr size_t kNoAlignTo = 64 * 1024;
constexpr size_t kLargeBlocks = 1024;
constexpr size_t kChunkPrefetchBlocks = 3152;
constexpr size_t kChunkBlocks = 128;
constexpr size_t kPrefetchAhead = 568;
// Streaming only pays once a copy no longer fits the cache it would otherwise fill; where the
// processor does not report its caches, from this size.
constexpr size_t kUnknownCacheStreamingFrom = 4u << 20;

// Pieces below a block (the start up to the alignment, the tail) and copies that fit the cache
// go through the C runtime's copy: the same bytes, and the fastest copy that stays in the cache.
void CopyPlain(unsigned char*& to, const unsigned char*& from, size_t n) {
  std::memcpy(to, from, n);
  to += n;
  from += n;
}

// How the blocks are stored: streaming stores need an aligned destination, which the copy
// arranges except at exactly 64 KiB (where no alignment is done); there the stores are ordinary.
enum class Store { kStreaming, kUnaligned };

// The vector operations of the copy, 16 bytes wide (SSE2) or 32 (AVX2, only called from code
// compiled for it). Vectors pass by pointer, so code compiled without AVX can hold them.
struct Sse2Lanes {
  using Vector = __m128i;
  static constexpr size_t kWidth = sizeof(Vector);
  static void Load(Vector* v, const unsigned char* from) { *v = _mm_loadu_si128(reinterpret_cast<const Vector*>(from)); }
  static void StoreStreaming(unsigned char* to, const Vector* v) { _mm_stream_si128(reinterpret_cast<Vector*>(to), *v); }
  static void StoreUnaligned(unsigned char* to, const Vector* v) { _mm_storeu_si128(reinterpret_cast<Vector*>(to), *v); }
};

struct Avx2Lanes {
  using Vector = __m256i;
  static constexpr size_t kWidth = sizeof(Vector);
  __attribute__((target("avx2"))) static void Load(Vector* v, const unsigned char* from) {
    *v = _mm256_loadu_si256(reinterpret_cast<const Vector*>(from));
  }
  __attribute__((target("avx2"))) static void StoreStreaming(unsigned char* to, const Vector* v) {
    _mm256_stream_si256(reinterpret_cast<Vector*>(to), *v);
  }
  __attribute__((target("avx2"))) static void StoreUnaligned(unsigned char* to, const Vector* v) {
    _mm256_storeu_si256(reinterpret_cast<Vector*>(to), *v);
  }
};

// A run of 64-byte blocks: all loads first, then the stores.
template <class Lanes, size_t kBlocks>
void CopyRun(unsigned char* to, const unsigned char* from, Store store) {
  constexpr size_t kCount = kBlocks * kBlock / Lanes::kWidth;
  typename Lanes::Vector v[kCount];
  for (size_t i = 0; i < kCount; ++i) Lanes::Load(&v[i], from + i * Lanes::kWidth);
  for (size_t i = 0; i < kCount; ++i) {
    unsigned char* line = to + i * Lanes::kWidth;
    if (store == Store::kStreaming) {
      Lanes::StoreStreaming(line, &v[i]);
    } else {
      Lanes::StoreUnaligned(line, &v[i]);
    }
  }
}

// Each block's source is prefetched ahead of its copy. The blocks go in runs of four, so that
// the loads of a run are all under way before its first store.
constexpr size_t kRunBlocks = 4;

template <class Lanes, size_t kBlocks>
void CopyRunPrefetched(unsigned char*& to, const unsigned char*& from, Store store) {
  for (size_t i = 0; i < kBlocks; ++i)
    _mm_prefetch(reinterpret_cast<const char*>(from + i * kBlock + kPrefetchAhead), _MM_HINT_NTA);
  CopyRun<Lanes, kBlocks>(to, from, store);
  to += kBlocks * kBlock;
  from += kBlocks * kBlock;
}

template <class Lanes>
void CopyBlocks(unsigned char*& to, const unsigned char*& from, size_t blocks, Store store) {
  for (; blocks >= kRunBlocks; blocks -= kRunBlocks) CopyRunPrefetched<Lanes, kRunBlocks>(to, from, store);
  for (; blocks > 0; --blocks) CopyRunPrefetched<Lanes, 1>(to, from, store);
}

// Asks for every 64-byte line of the next chunk, from its end to its start, before the chunk is
// copied (the block prefetch of 8 KiB).
void PrefetchChunk(const unsigned char* from) {
  for (size_t i = kChunkBlocks; i-- > 0;) _mm_prefetch(reinterpret_cast<const char*>(from + i * kBlock), _MM_HINT_T0);
}

template <class Lanes>
void* CopyWithLanes(void* destination, const void* source, size_t count, size_t streamingFrom) {
  auto* to = static_cast<unsigned char*>(destination);
  auto* from = static_cast<const unsigned char*>(source);
  size_t n = count;
  size_t misalignment = 0;
  if (n >= kBlock && (n <= kNoAlignFrom || n > kNoAlignTo))
    misalignment = (Lanes::kWidth - (reinterpret_cast<uintptr_t>(to) & (Lanes::kWidth - 1))) & (Lanes::kWidth - 1);
  size_t blocks = n < kBlock ? 0 : (n - misalignment) / kBlock;
  if (blocks < kLargeBlocks || count < streamingFrom) {
    // While the copy fits the cache, the C runtime's copy (the processor's string move) beats
    // any loop of vector loads and stores, cached or streaming: one ordinary copy.
    CopyPlain(to, from, n);
    return destination;
  }
  CopyPlain(to, from, misalignment);
  n -= misalignment;
  const bool aligned = (reinterpret_cast<uintptr_t>(to) & (Lanes::kWidth - 1)) == 0;
  const Store store = aligned ? Store::kStreaming : Store::kUnaligned;
  const bool inChunks = blocks >= kChunkPrefetchBlocks;
  for (; inChunks && blocks >= kChunkBlocks; blocks -= kChunkBlocks) {
    PrefetchChunk(from);
    CopyBlocks<Lanes>(to, from, kChunkBlocks, store);
  }
  CopyBlocks<Lanes>(to, from, blocks, store);
  if (store == Store::kStreaming) _mm_sfence();  // order the streaming stores before anything that follows
  CopyPlain(to, from, n % kBlock);
  return destination;
}

__attribute__((target("avx2"), flatten)) void* CopyWithAvx2(void* destination, const void* source, size_t count, size_t streamingFrom) {
  return CopyWithLanes<Avx2Lanes>(destination, source, count, streamingFrom);
}

}  // namespace

CopyMemoryPaths DetectCopyMemoryPaths() {
  const Auxiliary::CCPUID* processor = Auxiliary::CCPUID::GetInstance();
  const size_t cache = processor->GetLastLevelCachePerThread();
  return {(processor->m_Feature & Auxiliary::CCPUID::kAVX2) != 0, cache ? cache / 4 * 3 : kUnknownCacheStreamingFrom};
}

void* CopyMemoryMMX(void* destination, const void* source, size_t count, const CopyMemoryPaths& paths) {
  const size_t streamingFrom = std::max(paths.streamingFrom, kNoAlignTo);
  if (paths.avx2) return CopyWithAvx2(destination, source, count, streamingFrom);
  return CopyWithLanes<Sse2Lanes>(destination, source, count, streamingFrom);
}

void* CopyMemoryMMX(void* destination, const void* source, size_t count) {
  // Read from the processor's feature bits on the first call; tests take other paths through
  // the overload that is given them.
  static const CopyMemoryPaths paths = DetectCopyMemoryPaths();
  return CopyMemoryMMX(destination, source, count, paths);
}

void CopyMemoryFast(void* destination, const void* source, size_t count) {
  // Decided on the first call; racing first calls decide alike.
  static std::atomic<int> useBlockCopy{-1};
  int use = useBlockCopy.load(std::memory_order_relaxed);
  if (use < 0) {
    use = (Auxiliary::CCPUID::GetInstance()->m_Feature & Auxiliary::CCPUID::kSSE) ? 1 : 0;
    useBlockCopy.store(use, std::memory_order_relaxed);
  }
  if (use) {
    CopyMemoryMMX(destination, source, count);
  } else {
    std::memcpy(destination, source, count);
  }
}

}  // namespace VostGameSDK4th::Base::File
