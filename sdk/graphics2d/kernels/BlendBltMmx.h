#pragma once

#include "platform/win32/WinTypes.h"

// Vector blend kernels for four same-format pairs, chosen by the same-format blend kernels when the
// processor allows. Their arithmetic is their own (divisions by 256 instead of the product table, the
// mask combined with the opacity by a saturating sum), so results may differ by a step of rounding
// from the per-pixel path. The point and the source rectangle are already clipped; the sizes and the
// clip rectangle are not used. The prefetching twins compute exactly the same.
namespace VostGameSDK4th::Base::Graphics::Graphics2D {

#define VOST_DECLARE_VECTOR_BLEND_KERNELS(F)                                                                    \
  void BlendBltMmx_##F(BYTE* dstBits, const BYTE* srcBits, int32_t dstPitch, int32_t srcPitch, BYTE opacity,   \
                       LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight, LONG x, LONG y,           \
                       RECT srcRect, RECT clip);                                                                \
  void BlendBltMmxPrefetch_##F(BYTE* dstBits, const BYTE* srcBits, int32_t dstPitch, int32_t srcPitch,         \
                               BYTE opacity, LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight,     \
                               LONG x, LONG y, RECT srcRect, RECT clip);                                       \
  void BlendBltMaskMmx_##F(BYTE* dstBits, const BYTE* srcBits, const BYTE* maskBits, int32_t dstPitch,         \
                           int32_t srcPitch, int32_t maskPitch, BYTE opacity, LONG dstWidth, LONG dstHeight,   \
                           LONG srcWidth, LONG srcHeight, LONG x, LONG y, RECT srcRect, RECT clip);            \
  void BlendBltMaskMmxPrefetch_##F(BYTE* dstBits, const BYTE* srcBits, const BYTE* maskBits, int32_t dstPitch, \
                                   int32_t srcPitch, int32_t maskPitch, BYTE opacity, LONG dstWidth,           \
                                   LONG dstHeight, LONG srcWidth, LONG srcHeight, LONG x, LONG y,              \
                                   RECT srcRect, RECT clip);
VOST_DECLARE_VECTOR_BLEND_KERNELS(R8G8B8)
VOST_DECLARE_VECTOR_BLEND_KERNELS(X8R8G8B8)
VOST_DECLARE_VECTOR_BLEND_KERNELS(R5G6B5)
VOST_DECLARE_VECTOR_BLEND_KERNELS(X1R5G5B5)
#undef VOST_DECLARE_VECTOR_BLEND_KERNELS

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
