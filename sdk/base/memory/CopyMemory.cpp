#include "sdk/base/memory/CopyMemory.h"

#include "sdk/base/system/CPUID.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace VostGameSDK4th::Base::File {
namespace {

constexpr size_t kBlock = 64;
constexpr size_t kNoAlignFrom = 32 * 1024;
constexpr size_t kNoAlignTo = 64 * 1024;
constexpr size_t kStreamingBlocks = 1024;
constexpr size_t kChunkPrefetchBlocks = 3152;
constexpr size_t kChunkBlocks = 128;
constexpr uintptr_t kStoreAlignment = 16;

// Pieces below a block (the start up to the alignment, the tail) and copies that stay in the
// cache go through the C runtime's copy: the same bytes, and on x86-64 processors the fastest
// ordinary copy there is.
void CopyPlain(unsigned char*& to, const unsigned char*& from, size_t n) {
  std::memcpy(to, from, n);
  to += n;
  from += n;
}

// Non-temporal stores: whole 16-byte lines when the destination allows, else 8-byte ones.
inline void StreamBlock(unsigned char* to, const unsigned char* from) {
  __m128i v[4];
  for (int i = 0; i < 4; ++i) v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from) + i);
  if ((reinterpret_cast<uintptr_t>(to) & (kStoreAlignment - 1)) == 0) {
    for (int i = 0; i < 4; ++i) _mm_stream_si128(reinterpret_cast<__m128i*>(to) + i, v[i]);
    return;
  }
  for (int i = 0; i < 4; ++i) {
    _mm_stream_si64(reinterpret_cast<long long*>(to) + 2 * i, _mm_cvtsi128_si64(v[i]));
    _mm_stream_si64(reinterpret_cast<long long*>(to) + 2 * i + 1, _mm_cvtsi128_si64(_mm_unpackhi_epi64(v[i], v[i])));
  }
}

void StreamBlocks(unsigned char*& to, const unsigned char*& from, size_t blocks) {
  for (size_t i = 0; i < blocks; ++i, to += kBlock, from += kBlock) StreamBlock(to, from);
}

// Asks for every 64-byte line of the chunk before it is copied (the block prefetch of 8 KiB).
void PrefetchChunk(const unsigned char* from) {
  for (size_t i = 0; i < kChunkBlocks; ++i) _mm_prefetch(reinterpret_cast<const char*>(from + i * kBlock), _MM_HINT_T0);
}

}  // namespace

void* CopyMemoryMMX(void* destination, const void* source, size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  auto* from = static_cast<const unsigned char*>(source);
  size_t n = count;
  size_t misalignment = 0;
  if (n >= kBlock && (n <= kNoAlignFrom || n > kNoAlignTo))
    misalignment = (kStoreAlignment - (reinterpret_cast<uintptr_t>(to) & (kStoreAlignment - 1))) & (kStoreAlignment - 1);
  size_t blocks = n < kBlock ? 0 : (n - misalignment) / kBlock;
  if (blocks < kStreamingBlocks) {
    // Below 64 KiB everything stays in the cache: start, blocks and tail are one ordinary copy.
    CopyPlain(to, from, n);
    return destination;
  }
  CopyPlain(to, from, misalignment);
  n -= misalignment;
  const bool inChunks = blocks >= kChunkPrefetchBlocks;
  for (; inChunks && blocks >= kChunkBlocks; blocks -= kChunkBlocks) {
    PrefetchChunk(from);
    StreamBlocks(to, from, kChunkBlocks);
  }
  StreamBlocks(to, from, blocks);
  _mm_sfence();  // order the streaming stores before anything that follows
  CopyPlain(to, from, n % kBlock);
  return destination;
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
