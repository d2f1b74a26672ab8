#pragma once

// The per-pixel blend operations under their pair names, for callers that walk pixels themselves
// (the dissolve and noise transition kernels). The destinations R8G8B8, A8R8G8B8, X8R8G8B8, R5G6B5,
// X1R5G5B5 and A1R5G5B5 take their arguments in one order, A4R4G4B4, R3G3B2, A8R3G3B2 and X4R4G4B4
// in another; the behaviour is that of the templates of BlendPixel.h.
#include "sdk/graphics2d/kernels/FormatNames.h"
#include "sdk/graphics2d/kernels/PixelOpContext.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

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

// The helpers some groups name separately: the skip test of the Plain operation and its negation,
// the Plain operation at full opacity for the 16-bit sources with alpha, and a destination's blend
// over (A8R8G8B8 composes instead).
#define VOST_SKIP_TEST_SOURCES_OF_16_BIT_DESTINATIONS(X, D) \
  X(D, A8R8G8B8) X(D, R5G6B5) X(D, X1R5G5B5) X(D, R3G3B2) X(D, X4R4G4B4) X(D, A1R5G5B5) X(D, A4R4G4B4) X(D, A8R3G3B2)
#define VOST_SKIP_TEST_PAIRS(X)                                                                                  \
  X(R8G8B8, A1R5G5B5) X(R8G8B8, A4R4G4B4) X(R8G8B8, A8R3G3B2) X(A8R8G8B8, R5G6B5) X(A8R8G8B8, X1R5G5B5)      \
      X(A8R8G8B8, R3G3B2) X(A8R8G8B8, A1R5G5B5) X(A8R8G8B8, A4R4G4B4) X(A8R8G8B8, A8R3G3B2) X(A1R5G5B5, R8G8B8) \
          VOST_SKIP_TEST_SOURCES_OF_16_BIT_DESTINATIONS(X, R5G6B5)                                              \
              VOST_SKIP_TEST_SOURCES_OF_16_BIT_DESTINATIONS(X, X1R5G5B5)                                        \
                  VOST_SKIP_TEST_SOURCES_OF_16_BIT_DESTINATIONS(X, A1R5G5B5)
#define VOST_OWN_ALPHA_SOURCES(X, D) X(D, A1R5G5B5) X(D, A4R4G4B4) X(D, A8R3G3B2)
#define VOST_OWN_ALPHA_PAIRS(X)                                                                             \
  VOST_OWN_ALPHA_SOURCES(X, R8G8B8) VOST_OWN_ALPHA_SOURCES(X, A8R8G8B8) VOST_OWN_ALPHA_SOURCES(X, X8R8G8B8) \
      VOST_OWN_ALPHA_SOURCES(X, R5G6B5) VOST_OWN_ALPHA_SOURCES(X, X1R5G5B5) VOST_OWN_ALPHA_SOURCES(X, A1R5G5B5)
#define VOST_BLEND_OVER_DESTINATIONS(X) X(R8G8B8) X(X8R8G8B8) X(R5G6B5) X(X1R5G5B5) X(A1R5G5B5)

#define VOST_DECLARE_SKIP_TESTS(D, S)                             \
  bool PixelEquals_##D##_##S(const BYTE* dst, const BYTE* src); \
  bool PixelDiffers_##D##_##S(const BYTE* dst, const BYTE* src);
VOST_SKIP_TEST_PAIRS(VOST_DECLARE_SKIP_TESTS)
#undef VOST_DECLARE_SKIP_TESTS

#define VOST_DECLARE_OWN_ALPHA(D, S) void BlendPixelOwnAlpha_##D##_##S(const BYTE* src, BYTE* dst);
VOST_OWN_ALPHA_PAIRS(VOST_DECLARE_OWN_ALPHA)
#undef VOST_DECLARE_OWN_ALPHA

// color: an A8R8G8B8 value whose top byte is the weight.
#define VOST_DECLARE_BLEND_OVER(D) void BlendOverPixel_##D(DWORD color, BYTE* dst);
VOST_BLEND_OVER_DESTINATIONS(VOST_DECLARE_BLEND_OVER)
#undef VOST_DECLARE_BLEND_OVER

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
