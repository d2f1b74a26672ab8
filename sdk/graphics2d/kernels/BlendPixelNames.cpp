/*
 * Turns the per-pixel blend templates into ordinary functions with one name per format pair, so
 * that callers can link to them without compiling the templates. A call through the context goes
 * to BlendPixelOfContext, which reads the mode for that pixel; the wrappers for a single mode, the
 * skip tests and the blends over a destination go straight to their templates. The two groups of
 * destinations differ only in argument order and in how the colour key arrives, a DWORD or a
 * pointer to four bytes, and both end in the same templates. Nothing is kept between calls: the
 * result depends on the arguments and the memory they point to.
 */
#include "sdk/graphics2d/kernels/BlendPixelNames.h"

#include "sdk/graphics2d/kernels/BlendPixel.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

namespace {

// Needs four readable bytes but no alignment, and gives the same value on any byte order: 10 20 30
// FF (hex) becomes 0xFF302010. Each byte is widened to DWORD before its shift, because a byte of
// 0x80 or more shifted by 24 as an int would reach the sign bit. The fourth byte matters, since
// the key test compares alpha too: a source without an alpha channel loads as 255 and matches only
// a key whose fourth byte is 255.
DWORD KeyFromBytes(const BYTE* key) { return DWORD(key[0]) | DWORD(key[1]) << 8 | DWORD(key[2]) << 16 | DWORD(key[3]) << 24; }

}  // namespace

// The mode switch of every pair, compiled once here: the named switches below and the transitions'
// walks of the rarer modes call it.
template <class D, class S>
void BlendPixelOfContext(const PixelOpContext* context, BYTE opacity, int srcIndex, int dstIndex) {
  // This must call BlendPixel and not BlendPixelInMode with kModeOfContext, which would come
  // straight back here without end. The switch picks a concrete mode for each call, so the
  // context's mode may change between pixels. Modes treat the source plane byte differently: at
  // opacity 200 and plane byte 100, SrcAlpha multiplies them to about 78, while SrcDstAlpha takes
  // 200 + 100 - 255 = 45, and 0 once the sum is negative.
  BlendPixel<D, S>(context, opacity, srcIndex, dstIndex);
}
// An explicit instantiation emits the function even if nothing here calls it. Other units see only
// the declaration in BlendPixel.h and link to these copies.
#define VOST_INSTANTIATE_BLEND_PIXEL_OF_CONTEXT(D, S) \
  template void BlendPixelOfContext<Format::D, Format::S>(const PixelOpContext*, BYTE, int, int);
// Has to follow the template's definition, and may name a pair only once. A pair left out of the
// list would fail at link time in a unit that uses kModeOfContext for it, unless a wrapper below
// happened to instantiate it.
VOST_EACH_FORMAT_PAIR(VOST_INSTANTIATE_BLEND_PIXEL_OF_CONTEXT)
#undef VOST_INSTANTIATE_BLEND_PIXEL_OF_CONTEXT

#define VOST_DEFINE_BLEND_PIXEL_OPS(D, S)                                                                         \
  void BlendPixel_##D##_##S(const PixelOpContext* context, BYTE opacity, int srcIndex, int dstIndex) {            \
    BlendPixelOfContext<Format::D, Format::S>(context, opacity, srcIndex, dstIndex);                               \
  }                                                                                                                \
  void BlendPixelPlain_##D##_##S(BYTE opacity, const BYTE* src, BYTE* dst) {                                      \
    BlendPixelPlain<Format::D, Format::S>(opacity, src, dst);                                                      \
  }                                                                                                                \
  void BlendPixelColorKey_##D##_##S(DWORD colorKey, const BYTE* src, BYTE* dst, BYTE opacity) {                   \
    BlendPixelColorKey<Format::D, Format::S>(colorKey, src, dst, opacity);                                         \
  }                                                                                                                \
  void BlendPixelDstAlpha_##D##_##S(BYTE* dst, const BYTE* src, BYTE* dstAlpha, BYTE opacity) {                   \
    BlendPixelDstAlpha<Format::D, Format::S>(dst, src, dstAlpha, opacity);                                         \
  }                                                                                                                \
  void BlendPixelSrcDstAlpha_##D##_##S(BYTE* dst, BYTE opacity, BYTE mask, const BYTE* src, BYTE* dstAlpha) {     \
    BlendPixelSrcDstAlpha<Format::D, Format::S>(dst, opacity, mask, src, dstAlpha);                                \
  }
VOST_PAIRS_OF_24_32_16_BIT_DESTINATIONS(VOST_DEFINE_BLEND_PIXEL_OPS)
#undef VOST_DEFINE_BLEND_PIXEL_OPS

#define VOST_DEFINE_BLEND_PIXEL_OPS(D, S)                                                                         \
  void BlendPixel_##D##_##S(BYTE opacity, const PixelOpContext* context, int srcIndex, int dstIndex) {            \
    BlendPixelOfContext<Format::D, Format::S>(context, opacity, srcIndex, dstIndex);                               \
  }                                                                                                                \
  void BlendPixelPlain_##D##_##S(BYTE* dst, const BYTE* src, BYTE opacity) {                                      \
    BlendPixelPlain<Format::D, Format::S>(opacity, src, dst);                                                      \
  }                                                                                                                \
  void BlendPixelColorKey_##D##_##S(BYTE* dst, const BYTE* src, const BYTE* colorKey, BYTE opacity) {             \
    BlendPixelColorKey<Format::D, Format::S>(KeyFromBytes(colorKey), src, dst, opacity);                           \
  }                                                                                                                \
  void BlendPixelDstAlpha_##D##_##S(BYTE* dst, const BYTE* src, BYTE* dstAlpha, BYTE opacity) {                   \
    BlendPixelDstAlpha<Format::D, Format::S>(dst, src, dstAlpha, opacity);                                         \
  }                                                                                                                \
  void BlendPixelSrcDstAlpha_##D##_##S(BYTE* dst, const BYTE* src, BYTE mask, BYTE* dstAlpha, BYTE opacity) {     \
    BlendPixelSrcDstAlpha<Format::D, Format::S>(dst, opacity, mask, src, dstAlpha);                                \
  }
VOST_PAIRS_OF_4444_332_8332_DESTINATIONS(VOST_DEFINE_BLEND_PIXEL_OPS)
#undef VOST_DEFINE_BLEND_PIXEL_OPS

#define VOST_DEFINE_SKIP_TESTS(D, S)                                                                        \
  bool PixelEquals_##D##_##S(const BYTE* dst, const BYTE* src) { return PixelEquals<Format::D, Format::S>(dst, src); } \
  bool PixelDiffers_##D##_##S(const BYTE* dst, const BYTE* src) { return PixelDiffers<Format::D, Format::S>(dst, src); }
VOST_SKIP_TEST_PAIRS(VOST_DEFINE_SKIP_TESTS)
#undef VOST_DEFINE_SKIP_TESTS

#define VOST_DEFINE_OWN_ALPHA(D, S) \
  void BlendPixelOwnAlpha_##D##_##S(const BYTE* src, BYTE* dst) { BlendPixelOwnAlpha<Format::D, Format::S>(src, dst); }
VOST_OWN_ALPHA_PAIRS(VOST_DEFINE_OWN_ALPHA)
#undef VOST_DEFINE_OWN_ALPHA


#define VOST_DEFINE_BLEND_OVER(D) \
  void BlendOverPixel_##D(DWORD color, BYTE* dst) { BlendOverPixel<Format::D>(color, dst); }
VOST_BLEND_OVER_DESTINATIONS(VOST_DEFINE_BLEND_OVER)
#undef VOST_DEFINE_BLEND_OVER

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
