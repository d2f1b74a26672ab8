#pragma once

#include "platform/win32/WinTypes.h"
#include "sdk/graphics2d/kernels/FormatNames.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// Blends a rectangle of one pixel buffer onto another with a global opacity (clamped to 0..255), in
// the mode the alpha planes and colour-key flag select. False for an unsupported format pair or a null
// pixel plane; true otherwise, also when clipping leaves nothing.
bool BlendBltBits(DWORD dstFormat, DWORD srcFormat, BYTE* dstBits, const BYTE* srcBits, BYTE* dstAlphaBits,
                  const BYTE* srcAlphaBits, bool colorKeyFlag, DWORD colorKey, int32_t dstPitch, int32_t srcPitch,
                  int32_t dstAlphaPitch, int32_t srcAlphaPitch, int32_t opacity, LONG dstWidth, LONG dstHeight,
                  LONG srcWidth, LONG srcHeight, LONG x, LONG y, RECT srcRect, RECT clip);

// The rectangle kernel of each pair, with BlendBltBits' arguments less the two formats.
#define VOST_DECLARE_BLEND_BLT_BITS_KERNEL(D, S)                                                                  \
  bool BlendBltBits_##D##_##S(BYTE* dstBits, const BYTE* srcBits, BYTE* dstAlphaBits, const BYTE* srcAlphaBits,   \
                              bool colorKeyFlag, DWORD colorKey, int32_t dstPitch, int32_t srcPitch,             \
                              int32_t dstAlphaPitch, int32_t srcAlphaPitch, int32_t opacity, LONG dstWidth,      \
                              LONG dstHeight, LONG srcWidth, LONG srcHeight, LONG x, LONG y, RECT srcRect, RECT clip);
VOST_EACH_FORMAT_PAIR(VOST_DECLARE_BLEND_BLT_BITS_KERNEL)
#undef VOST_DECLARE_BLEND_BLT_BITS_KERNEL

// The destination rectangle an unscaled transfer writes, or all zeros when clipping leaves nothing.
RECT* CalcBltRect(RECT* rect, LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight, LONG x, LONG y,
                  RECT srcRect, RECT clip);

// CalcBltRect for a supported format pair; all zeros for any other pair. The flag is not read.
RECT CalcBltBitsRect(DWORD dstFormat, DWORD srcFormat, bool flag, LONG dstWidth, LONG dstHeight, LONG srcWidth,
                     LONG srcHeight, LONG x, LONG y, RECT srcRect, RECT clip);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
