#pragma once

// The per-pixel blend operations under their pair names, for callers that walk pixels themselves
// (the dissolve and noise transition kernels). The destinations R8G8B8, A8R8G8B8, X8R8G8B8, R5G6B5,
// X1R5G5B5 and A1R5G5B5 take their arguments in one order, A4R4G4B4, R3G3B2, A8R3G3B2 and X4R4G4B4
// in another; the behaviour is that of the templates of BlendPixel.h.
#include "sdk/graphics2d/kernels/PixelOpContext.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

#define VOST_EACH_SOURCE(X, D)                                                                                \
  X(D, R8G8B8) X(D, A8R8G8B8) X(D, X8R8G8B8) X(D, R5G6B5) X(D, X1R5G5B5) X(D, A1R5G5B5) X(D, A4R4G4B4) \
      X(D, R3G3B2) X(D, A8R3G3B2) X(D, X4R4G4B4)
#define VOST_PAIRS_OF_24_32_16_BIT_DESTINATIONS(X)                                                        \
  VOST_EACH_SOURCE(X, R8G8B8) VOST_EACH_SOURCE(X, A8R8G8B8) VOST_EACH_SOURCE(X, X8R8G8B8)               \
      VOST_EACH_SOURCE(X, R5G6B5) VOST_EACH_SOURCE(X, X1R5G5B5) VOST_EACH_SOURCE(X, A1R5G5B5)
#define VOST_PAIRS_OF_4444_332_8332_DESTINATIONS(X) \
  VOST_EACH_SOURCE(X, A4R4G4B4) VOST_EACH_SOURCE(X, R3G3B2) VOST_EACH_SOURCE(X, A8R3G3B2) VOST_EACH_SOURCE(X, X4R4G4B4)

#define VOST_DECLARE_BLEND_PIXEL_OPS(D, S)                                                                    \
  void BlendPixel_##D##_##S(const PixelOpContext* context, BYTE opacity, int srcIndex, int dstIndex);         \
  void BlendPixelPlain_##D##_##S(BYTE opacity, const BYTE* src, BYTE* dst);                                   \
  void BlendPixelColorKey_##D##_##S(DWORD colorKey, const BYTE* src, BYTE* dst, BYTE opacity);                \
  void BlendPixelDstAlpha_##D##_##S(BYTE* dst, const BYTE* src, BYTE* dstAlpha, BYTE opacity);                \
  void BlendPixelSrcDstAlpha_##D##_##S(BYTE* dst, BYTE opacity, BYTE mask, const BYTE* src, BYTE* dstAlpha);
VOST_PAIRS_OF_24_32_16_BIT_DESTINATIONS(VOST_DECLARE_BLEND_PIXEL_OPS)
#undef VOST_DECLARE_BLEND_PIXEL_OPS

// colorKey: the four key bytes blue, green, red, alpha.
#define VOST_DECLARE_BLEND_PIXEL_OPS(D, S)                                                                    \
  void BlendPixel_##D##_##S(BYTE opacity, const PixelOpContext* context, int srcIndex, int dstIndex);         \
  void BlendPixelPlain_##D##_##S(BYTE* dst, const BYTE* src, BYTE opacity);                                   \
  void BlendPixelColorKey_##D##_##S(BYTE* dst, const BYTE* src, const BYTE* colorKey, BYTE opacity);          \
  void BlendPixelDstAlpha_##D##_##S(BYTE* dst, const BYTE* src, BYTE* dstAlpha, BYTE opacity);                \
  void BlendPixelSrcDstAlpha_##D##_##S(BYTE* dst, const BYTE* src, BYTE mask, BYTE* dstAlpha, BYTE opacity);
VOST_PAIRS_OF_4444_332_8332_DESTINATIONS(VOST_DECLARE_BLEND_PIXEL_OPS)
#undef VOST_DECLARE_BLEND_PIXEL_OPS

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
