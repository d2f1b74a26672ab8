// The block copy used for archive reads and image memory.
#pragma once

#include <cstddef>

namespace VostGameSDK4th::Base::File {

// CopyMemoryMMX on processors with SSE, else memcpy (chosen on the first call).
void CopyMemoryFast(void* destination, const void* source, size_t count);
// Block copy: copies that fit the cache are one ordinary copy; larger ones go in 64-byte blocks
// with prefetch and non-temporal stores past the cache, the largest in 8 KiB chunks read in
// ahead. The areas must not overlap.
void* CopyMemoryMMX(void* destination, const void* source, size_t count);

// The paths the block copy takes on this processor: 32-byte AVX2 vectors, and the size from
// which it streams (three quarters of this thread's share of the last-level cache; never below
// 64 KiB, the least the blocks are used for).
struct CopyMemoryPaths {
  bool avx2;
  size_t streamingFrom;
};
CopyMemoryPaths DetectCopyMemoryPaths();
// The block copy along the given paths (tests take every path through it).
void* CopyMemoryMMX(void* destination, const void* source, size_t count, const CopyMemoryPaths& paths);

}  // namespace VostGameSDK4th::Base::File
