/*
 * Copies a clipped rectangle of pixels from one buffer to another, converting between colour
 * formats and moving alpha between pixels and separate alpha planes. BltBits finds the kernel of
 * the format pair in a compile-time table and hands it the arguments as one BlitArgs. The kernel
 * clips, turns the clipped corners into start pointers and picks one of four row loops by which
 * alpha planes are present. The colour key and the opacity travel in BlitArgs but do not affect a
 * copy.
 */
#include "sdk/graphics2d/kernels/BltBits.h"

#include <cstring>

#include "sdk/graphics2d/kernels/BlitArgs.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

namespace {

using CopyKernel = bool (*)(const BlitArgs&);

// One copied pixel: colour by the channel rules; the carried alpha (the source's own, times the
// source plane byte when one is read) goes to the destination plane, which leaves the pixel's own
// alpha opaque, or else into the pixel's alpha channel.
template <class D, class S, bool ReadsSrcPlane, bool WritesDstPlane>
inline void CopyPixel(BYTE* dst, const BYTE* src, BYTE* dstAlpha, const BYTE* srcAlpha) {
  PixelBgra c = S::Load(src);
  BYTE carried = c.a;
  // The table gives floor(a * b / 255): a pixel alpha of 128 with a plane byte of 128 carries
  // 16384 / 255, that is 64. A plane byte of 255 leaves the alpha as it was.
  if constexpr (ReadsSrcPlane) carried = AlphaProductTable[carried][*srcAlpha];
  if constexpr (WritesDstPlane) *dstAlpha = carried;
  // For these pairs the stored bytes move unchanged, so the carried alpha goes no further than the
  // plane.
  if constexpr (Format::kIsWordCopy<D, S>) {
    std::memcpy(dst, src, D::kBytes);
  } else {
    c.a = WritesDstPlane ? 255 : carried;
    D::StoreCopy(dst, c);
  }
}

// The two flags are template parameters, so the inner loop makes no test for planes at run time. A
// plane whose flag is false is never read or written, which is why its pointer may be null.
template <class D, class S, bool ReadsSrcPlane, bool WritesDstPlane>
void CopyRows(BYTE* dst, const BYTE* src, BYTE* dstAlpha, const BYTE* srcAlpha, const BlitArgs& a, int width,
              int height) {
  // A same-format copy without planes reproduces every stored bit, so rows move whole.
  constexpr bool kRowCopy = std::is_same_v<D, S> && !ReadsSrcPlane && !WritesDstPlane;
  for (int row = 0; row < height; ++row) {
    if constexpr (kRowCopy) {
      // Only the clipped width is moved, not the whole pitch, so bytes beyond the rectangle keep
      // their values. The two rows must not overlap, as memcpy requires.
      std::memcpy(dst, src, size_t(width) * D::kBytes);
    } else {
      for (int i = 0; i < width; ++i) {
        CopyPixel<D, S, ReadsSrcPlane, WritesDstPlane>(dst + i * D::kBytes, src + i * S::kBytes, dstAlpha + i,
                                                       srcAlpha + i);
      }
    }
    // Pitches are signed byte distances added once per row. Each plane has its own, since an alpha
    // plane's rows need not be as long as the pixel rows.
    dst += a.dstPitch;
    src += a.srcPitch;
    if constexpr (WritesDstPlane) dstAlpha += a.dstAlphaPitch;
    if constexpr (ReadsSrcPlane) srcAlpha += a.srcAlphaPitch;
  }
}

template <class D, class S>
bool CopyKernelFor(const BlitArgs& a) {
  if (!a.dstBits || !a.srcBits) return false;
  ClippedBlit c;
  // A rectangle clipped away entirely counts as success; only a null pixel plane makes the kernel
  // fail.
  if (!ClipBlit(a, &c)) return true;
  // Widening to ptrdiff_t before multiplying keeps large offsets from overflowing 32 bits. With y
  // = 100, a pitch of 2560, x = 10 and 4 bytes a pixel, the start is 256000 + 40 = 256040 bytes
  // in.
  BYTE* dst = a.dstBits + ptrdiff_t(c.dst.y) * a.dstPitch + ptrdiff_t(c.dst.x) * D::kBytes;
  const BYTE* src = a.srcBits + ptrdiff_t(c.src.top) * a.srcPitch + ptrdiff_t(c.src.left) * S::kBytes;
  // Alpha planes hold one byte a pixel, so x is added unscaled. A null plane must stay null here,
  // because the choice of row loop below tests these pointers.
  BYTE* dstAlpha = a.dstAlpha ? a.dstAlpha + ptrdiff_t(c.dst.y) * a.dstAlphaPitch + c.dst.x : nullptr;
  const BYTE* srcAlpha = a.srcAlpha ? a.srcAlpha + ptrdiff_t(c.src.top) * a.srcAlphaPitch + c.src.left : nullptr;
  const int w = c.Width(), h = c.Height();
  // Plain and ColorKey copy alike; the planes present decide the rest.
  if (dstAlpha && srcAlpha) CopyRows<D, S, true, true>(dst, src, dstAlpha, srcAlpha, a, w, h);
  else if (dstAlpha) CopyRows<D, S, false, true>(dst, src, dstAlpha, srcAlpha, a, w, h);
  else if (srcAlpha) CopyRows<D, S, true, false>(dst, src, dstAlpha, srcAlpha, a, w, h);
  else CopyRows<D, S, false, false>(dst, src, dstAlpha, srcAlpha, a, w, h);
  return true;
}

template <class D, class S>
struct CopyKernelMaker {
  static constexpr CopyKernel Get() { return &CopyKernelFor<D, S>; }
};

constexpr FormatPairTable<CopyKernel, CopyKernelMaker> kCopyKernels;

}  // namespace

bool BltBits(BYTE* dstBits, const BYTE* srcBits, DWORD dstFormat, DWORD srcFormat, BYTE* dstAlphaBits,
             const BYTE* srcAlphaBits, bool colorKeyFlag, int32_t dstPitch, int32_t srcPitch, int32_t dstAlphaPitch,
             int32_t srcAlphaPitch, LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight, LONG x, LONG y,
             RECT srcRect, RECT clip) {
  const CopyKernel kernel = kCopyKernels.Find(dstFormat, srcFormat);
  if (!kernel) return false;
  // The values are matched to BlitArgs by position, and many neighbours share a type, so
  // reordering its fields would swap arguments without a compile error. The 0 is the colour key
  // and the 255 the opacity.
  const BlitArgs args{dstBits,  srcBits,       dstAlphaBits,  srcAlphaBits, colorKeyFlag, 0,         dstPitch,
                      srcPitch, dstAlphaPitch, srcAlphaPitch, 255,          dstWidth,     dstHeight, srcWidth,
                      srcHeight, x,            y,             srcRect,      clip};
  return kernel(args);
}

// The named kernels skip the table lookup and call the same template as BltBits, so both routes
// give the same pixels. Their argument list must follow the field order of BlitArgs too.
#define VOST_DEFINE_BLT_BITS_KERNEL(D, S)                                                                           \
  bool BltBits_##D##_##S(BYTE* dstBits, const BYTE* srcBits, BYTE* dstAlphaBits, const BYTE* srcAlphaBits,          \
                         bool colorKeyFlag, int32_t dstPitch, int32_t srcPitch, int32_t dstAlphaPitch,              \
                         int32_t srcAlphaPitch, LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight, LONG x,   \
                         LONG y, RECT srcRect, RECT clip) {                                                           \
    return CopyKernelFor<Format::D, Format::S>({dstBits, srcBits, dstAlphaBits, srcAlphaBits, colorKeyFlag, 0,        \
                                                dstPitch, srcPitch, dstAlphaPitch, srcAlphaPitch, 255, dstWidth,      \
                                                dstHeight, srcWidth, srcHeight, x, y, srcRect, clip});                \
  }
VOST_EACH_FORMAT_PAIR(VOST_DEFINE_BLT_BITS_KERNEL)
#undef VOST_DEFINE_BLT_BITS_KERNEL

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
