#pragma once

#include "platform/win32/WinTypes.h"
#include "sdk/graphics2d/kernels/FormatNames.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// Copies a rectangle between two pixel buffers of any two of the ten colour formats, carrying alpha
// between alpha channels and separate alpha planes. False for an unsupported pair or a null pixel
// plane; true otherwise, also when clipping leaves nothing.
bool BltBits(BYTE* dstBits, const BYTE* srcBits, DWORD dstFormat, DWORD srcFormat, BYTE* dstAlphaBits,
             const BYTE* srcAlphaBits, bool colorKeyFlag, int32_t dstPitch, int32_t srcPitch, int32_t dstAlphaPitch,
             int32_t srcAlphaPitch, LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight, LONG x, LONG y,
             RECT srcRect, RECT clip);

// The kernel of each pair, with BltBits' arguments less the two formats.
#define VOST_DECLARE_BLT_BITS_KERNEL(D, S)                                                                        \
  bool BltBits_##D##_##S(BYTE* dstBits, const BYTE* srcBits, BYTE* dstAlphaBits, const BYTE* srcAlphaBits,        \
                         bool colorKeyFlag, int32_t dstPitch, int32_t srcPitch, int32_t dstAlphaPitch,            \
                         int32_t srcAlphaPitch, LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight, LONG x, \
                         LONG y, RECT srcRect, RECT clip);
VOST_EACH_FORMAT_PAIR(VOST_DECLARE_BLT_BITS_KERNEL)
#undef VOST_DECLARE_BLT_BITS_KERNEL

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
