#pragma once

#include "sdk/graphics2d/PixelFormat.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// One pixel of S converted into one whole pixel of D by the channel rules (plain shifts, no bit
// replication; alpha widened or narrowed by its own rules; unused bits fixed). Returns dst.
template <class D, class S>
inline BYTE* ConvertPixel(const BYTE* src, BYTE* dst) {
  D::StoreCopy(dst, S::Load(src));
  return dst;
}

// The named converters: destination first, then source. Those whose destination has no alpha read
// only the three colour bytes of a 32-bit source, so they serve R8G8B8, X8R8G8B8 and A8R8G8B8 alike;
// those reading R3G3B2 read one byte and serve the low byte of A8R3G3B2 too.
#define VOST_PIXEL_CONVERTERS(X)      \
  X(A8R8G8B8, R5G6B5, R5G6B5)         \
  X(A8R8G8B8, X1R5G5B5, X1R5G5B5)     \
  X(A8R8G8B8, A1R5G5B5, A1R5G5B5)     \
  X(A8R8G8B8, A4R4G4B4, A4R4G4B4)     \
  X(A8R8G8B8, A8R3G3B2, A8R3G3B2)     \
  X(X8R8G8B8, R5G6B5, R5G6B5)         \
  X(R5G6B5, A8R8G8B8, R8G8B8)         \
  X(R5G6B5, X1R5G5B5, X1R5G5B5)       \
  X(R5G6B5, A1R5G5B5, A1R5G5B5)       \
  X(R5G6B5, A4R4G4B4, A4R4G4B4)       \
  X(R5G6B5, R3G3B2, R3G3B2)           \
  X(X1R5G5B5, A8R8G8B8, R8G8B8)       \
  X(X1R5G5B5, R5G6B5, R5G6B5)         \
  X(X1R5G5B5, A1R5G5B5, A1R5G5B5)     \
  X(X1R5G5B5, R3G3B2, R3G3B2)         \
  X(X1R5G5B5, A4R4G4B4, A4R4G4B4)     \
  X(A1R5G5B5, A8R8G8B8, A8R8G8B8)     \
  X(A1R5G5B5, R8G8B8, R8G8B8)         \
  X(A1R5G5B5, R5G6B5, R5G6B5)         \
  X(A1R5G5B5, A4R4G4B4, A4R4G4B4)     \
  X(A1R5G5B5, X4R4G4B4, X4R4G4B4)     \
  X(A1R5G5B5, R3G3B2, R3G3B2)         \
  X(A1R5G5B5, A8R3G3B2, A8R3G3B2)     \
  X(A4R4G4B4, A8R8G8B8, A8R8G8B8)     \
  X(A4R4G4B4, R5G6B5, R5G6B5)         \
  X(A4R4G4B4, A1R5G5B5, A1R5G5B5)     \
  X(A4R4G4B4, A8R3G3B2, A8R3G3B2)     \
  X(A4R4G4B4, R3G3B2, R3G3B2)         \
  X(X4R4G4B4, A8R8G8B8, R8G8B8)       \
  X(X4R4G4B4, A1R5G5B5, A1R5G5B5)     \
  X(A8R3G3B2, A8R8G8B8, A8R8G8B8)     \
  X(A8R3G3B2, A4R4G4B4, A4R4G4B4)     \
  X(A8R3G3B2, A1R5G5B5, A1R5G5B5)     \
  X(A8R3G3B2, R5G6B5, R5G6B5)         \
  X(A8R3G3B2, X4R4G4B4, X4R4G4B4)

#define VOST_DECLARE_CONVERTER(D, S, Read) BYTE* ConvertPixel_##D##_##S(const BYTE* src, BYTE* dst);
VOST_PIXEL_CONVERTERS(VOST_DECLARE_CONVERTER)
#undef VOST_DECLARE_CONVERTER

// The alpha of an A4R4G4B4 pixel as an 8-bit value: 0, or nibble * 16 + 15.
int ExpandAlpha_A4R4G4B4(const BYTE* pixel);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
