// The block copy used for archive reads and image memory.
#pragma once

#include <cstddef>

namespace VostGameSDK4th::Base::File {

// CopyMemoryMMX on processors with SSE, else memcpy (chosen on the first call).
void CopyMemoryFast(void* destination, const void* source, size_t count);
// Block copy that streams blocks of 64 KiB and more past the cache (non-temporal stores), the
// largest in 8 KiB chunks read in ahead; the areas must not overlap.
void* CopyMemoryMMX(void* destination, const void* source, size_t count);

}  // namespace VostGameSDK4th::Base::File
