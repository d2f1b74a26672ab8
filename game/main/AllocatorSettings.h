// How the game's allocator treats large blocks, set once at the start of `main` (and by the
// benchmarks that measure the game's loading, so they see the same memory behaviour).
#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Velmora {

inline void ApplyAllocatorSettings() {
#if defined(__GLIBC__)
  // Pictures are large blocks that live as long as their scene: each gets pages of its own, given
  // back when the scene ends. Left to itself the allocator raises this bound after the first large
  // free, and the pictures of the scenes before the title stay resident in its pool.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

}  // namespace Velmora
