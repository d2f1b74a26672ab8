// The block copy used for archive reads and image memory.
#pragma once

#include <cstddef>

namespace VostGameSDK4th::Base::File {

// CopyMemoryMMX on processors with SSE, else memcpy (chosen on the first call).
void CopyMemoryFast(void* destination, const void* source, size_t count);
// Block copy of 64-byte blocks with prefetch from 64 KiB on, the largest in 8 KiB chunks read in
// ahead; copies too large for the cache stream past it (non-temporal stores). The areas must not
// overlap.
void* CopyMemoryMMX(void* destination, const void* source, size_t count);

// The paths the block copy takes on this processor: 32-byte AVX2 vectors; the size from which it
// copies in blocks (the level-2 cache: below it the C runtime's copy is faster); the size from
// which it streams (three quarters of this thread's share of the last-level cache). Neither is
// taken below 64 KiB.
struct CopyMemoryPaths {
  bool avx2;
  size_t blocksFrom;
  size_t streamingFrom;
};
CopyMemoryPaths DetectCopyMemoryPaths();
// The block copy along the given paths (tests take every path through it).
void* CopyMemoryMMX(void* destination, const void* source, size_t count, const CopyMemoryPaths& paths);

}  // namespace VostGameSDK4th::Base::File
