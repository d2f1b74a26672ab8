#pragma once

#include <cstring>

#include "sdk/graphics2d/kernels/FormatNames.h"
#include "sdk/graphics2d/kernels/PixelOpContext.h"

// The per-pixel blend operations, one definition per rule for every pair of destination format D and
// source format S (the format traits of PixelFormat.h). Colours are compared and blended in their
// 8-bit form; a destination without alpha counts as opaque.
namespace VostGameSDK4th::Base::Graphics::Graphics2D {

inline BYTE AlphaProduct(unsigned x, unsigned y) { return AlphaProductTable[x][y]; }

inline PixelBgra WithAlpha(PixelBgra c, BYTE a) {
  c.a = a;
  return c;
}

// The composition over an opaque destination without its divisions: weights e and 255 - e.
inline PixelBgra BlendOverOpaque(PixelBgra c, PixelBgra d) {
  const unsigned e = c.a, rest = 255 - e;
  return {BYTE(AlphaProduct(e, c.b) + AlphaProduct(rest, d.b)), BYTE(AlphaProduct(e, c.g) + AlphaProduct(rest, d.g)),
          BYTE(AlphaProduct(e, c.r) + AlphaProduct(rest, d.r)), 255};
}

// Colour c (its alpha byte the weight) blended over the destination pixel, composed against the
// destination's own alpha: weight 0 changes nothing; a transparent destination or full weight takes
// c as it is; otherwise the colour fields (and own alpha) take the composition, unused bits stay.
template <class D>
inline void BlendOverPixel(DWORD color, BYTE* dst) {
  const PixelBgra c = PixelBgraFromColor(color);
  if (c.a == 0) return;
  const PixelBgra d = D::Load(dst);
  if (d.a == 0 || c.a == 255) {
    D::StoreCopy(dst, c);
    return;
  }
  D::StoreBlended(dst, d.a == 255 ? BlendOverOpaque(c, d) : ComposeOver(c, d));
}

// The skip test: both 8-bit forms equal in all four bytes (own alpha 255 without an alpha channel).
template <class D, class S>
inline bool PixelEquals(const BYTE* dst, const BYTE* src) {
  return D::Load(dst) == S::Load(src);
}
template <class D, class S>
inline bool PixelDiffers(const BYTE* dst, const BYTE* src) {
  return !PixelEquals<D, S>(dst, src);
}

template <class D, class S>
inline void BlendPixelPlain(BYTE opacity, const BYTE* src, BYTE* dst) {
  if (opacity == 0) return;
  const PixelBgra s = S::Load(src);
  if (s == D::Load(dst)) return;
  const BYTE weight = AlphaProduct(s.a, opacity);
  if constexpr (Format::kIsWordCopy<D, S>) {
    if (weight == 255) {
      std::memcpy(dst, src, D::kBytes);
      return;
    }
  }
  BlendOverPixel<D>(ColorFromPixelBgra(WithAlpha(s, weight)), dst);
}

// Plain at full opacity for a source with an alpha channel: the colour weighted by its own alpha.
template <class D, class S>
inline void BlendPixelOwnAlpha(const BYTE* src, BYTE* dst) {
  BlendPixelPlain<D, S>(255, src, dst);
}

template <class D, class S>
inline void BlendPixelColorKey(DWORD colorKey, const BYTE* src, BYTE* dst, BYTE opacity) {
  if (S::Load(src) == PixelBgraFromColor(colorKey)) return;
  BlendPixelPlain<D, S>(opacity, src, dst);
}

// Composition with the destination's separate alpha plane: the plane byte is the coverage, the
// pixel's own alpha ends opaque.
template <class D, class S>
inline void BlendPixelDstAlpha(BYTE* dst, const BYTE* src, BYTE* dstAlpha, BYTE opacity) {
  const PixelBgra s = S::Load(src);
  if (opacity == 0 || s.a == 0) return;
  const BYTE weight = AlphaProduct(s.a, opacity);
  const PixelBgra d = D::Load(dst);
  if (*dstAlpha == 0 || d.a == 0) {
    if constexpr (Format::kIsWordCopy<D, S>) std::memcpy(dst, src, D::kBytes);
    else D::StoreCopy(dst, WithAlpha(s, 255));
    *dstAlpha = weight;
    return;
  }
  const PixelBgra out = ComposeOver(WithAlpha(s, weight), WithAlpha(d, AlphaProduct(d.a, *dstAlpha)));
  D::StoreCopy(dst, WithAlpha(out, 255));
  *dstAlpha = out.a;
}

// DstAlpha at the saturating sum of opacity and source plane byte.
template <class D, class S>
inline void BlendPixelSrcDstAlpha(BYTE* dst, BYTE opacity, BYTE mask, const BYTE* src, BYTE* dstAlpha) {
  if (opacity == 0) return;
  const int sum = int(opacity) + int(mask) - 255;
  BlendPixelDstAlpha<D, S>(dst, src, dstAlpha, BYTE(sum < 0 ? 0 : sum));
}

// Not a mode of its own: code compiled for it takes the context's mode pixel by pixel, through the
// mode switch compiled once for each pair (BlendPixelOfContext). Walks of the rarer modes use it, so
// that their loops are compiled once, not once a mode.
constexpr PixelOpMode kModeOfContext = static_cast<PixelOpMode>(-1);

// BlendPixel below, out of line: defined and instantiated for every pair in BlendPixelNames.cpp.
template <class D, class S>
void BlendPixelOfContext(const PixelOpContext* context, BYTE opacity, int srcIndex, int dstIndex);

// One pixel in mode M (the context's mode), at the given indices from the current positions.
template <class D, class S, PixelOpMode M>
inline void BlendPixelInMode(const PixelOpContext* context, BYTE opacity, int srcIndex, int dstIndex) {
  if constexpr (M == kModeOfContext) {
    BlendPixelOfContext<D, S>(context, opacity, srcIndex, dstIndex);
  } else {
    const BYTE* src = context->SrcCur + ptrdiff_t(srcIndex) * S::kBytes;
    BYTE* dst = context->DstCur + ptrdiff_t(dstIndex) * D::kBytes;
    if constexpr (M == PixelOpMode::Plain) {
      BlendPixelPlain<D, S>(opacity, src, dst);
    } else if constexpr (M == PixelOpMode::ColorKey) {
      BlendPixelColorKey<D, S>(context->ColorKey, src, dst, opacity);
    } else if constexpr (M == PixelOpMode::SrcAlpha) {
      BlendPixelPlain<D, S>(AlphaProduct(opacity, context->SrcAlphaCur[srcIndex]), src, dst);
    } else if constexpr (M == PixelOpMode::DstAlpha) {
      BlendPixelDstAlpha<D, S>(dst, src, context->DstAlphaCur + dstIndex, opacity);
    } else {
      BlendPixelSrcDstAlpha<D, S>(dst, opacity, context->SrcAlphaCur[srcIndex], src,
                                  context->DstAlphaCur + dstIndex);
    }
  }
}

// The per-pixel mode switch; a mode outside 0..4 changes nothing.
template <class D, class S>
inline void BlendPixel(const PixelOpContext* context, BYTE opacity, int srcIndex, int dstIndex) {
  switch (static_cast<PixelOpMode>(context->Mode)) {
    case PixelOpMode::Plain: return BlendPixelInMode<D, S, PixelOpMode::Plain>(context, opacity, srcIndex, dstIndex);
    case PixelOpMode::ColorKey:
      return BlendPixelInMode<D, S, PixelOpMode::ColorKey>(context, opacity, srcIndex, dstIndex);
    case PixelOpMode::SrcAlpha:
      return BlendPixelInMode<D, S, PixelOpMode::SrcAlpha>(context, opacity, srcIndex, dstIndex);
    case PixelOpMode::DstAlpha:
      return BlendPixelInMode<D, S, PixelOpMode::DstAlpha>(context, opacity, srcIndex, dstIndex);
    case PixelOpMode::SrcDstAlpha:
      return BlendPixelInMode<D, S, PixelOpMode::SrcDstAlpha>(context, opacity, srcIndex, dstIndex);
  }
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
