/*
 * Blends a rectangle of pixels from one buffer onto another, with one kernel instantiated per pair
 * of destination and source formats. BlendBltBits looks the pair up in a table and packs its
 * arguments; the kernel then checks the pixel planes and clips. A same-format pair that has vector
 * kernels tries those first, and if they decline, a PixelOpContext carries cursors, pitches and
 * mode through a row-by-row walk. Clipping must precede both paths, since neither tests bounds
 * while it writes.
 */
#include "sdk/graphics2d/kernels/BlendBltBits.h"

#include "sdk/base/system/CPUID.h"
#include "sdk/graphics2d/kernels/BlendBltMmx.h"
#include "sdk/graphics2d/kernels/BlendPixel.h"
#include "sdk/graphics2d/kernels/BlendRows.h"
#include "sdk/graphics2d/kernels/BlitArgs.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

namespace {

using BlendKernel = bool (*)(const BlitArgs&);

// The processor's feature bits: 1 MMX, 2 SSE, 4 SSE2.
DWORD ProcessorFeatures() { return Auxiliary::CCPUID::GetInstance()->m_Feature; }

// The vector kernels of the four same-format pairs that have them.
struct VectorKernelSet {
  // False in the primary template, whose value-initialised set holds null pointers, so test this
  // before calling through the others.
  bool present;
  // The plain kernels share one signature whatever the format, so the type of the R8G8B8 one
  // serves for all four; the same holds for the mask kernels.
  decltype(&BlendBltMmx_R8G8B8) plain, plainPrefetch;
  decltype(&BlendBltMaskMmx_R8G8B8) mask, maskPrefetch;
};
template <class F>
constexpr VectorKernelSet kVectorKernels{};
#define VOST_VECTOR_KERNEL_SET(F)                                                                     \
  template <>                                                                                         \
  constexpr VectorKernelSet kVectorKernels<Format::F>{true, &BlendBltMmx_##F, &BlendBltMmxPrefetch_##F,     \
                                                      &BlendBltMaskMmx_##F, &BlendBltMaskMmxPrefetch_##F};
VOST_VECTOR_KERNEL_SET(R8G8B8)
VOST_VECTOR_KERNEL_SET(X8R8G8B8)
VOST_VECTOR_KERNEL_SET(R5G6B5)
VOST_VECTOR_KERNEL_SET(X1R5G5B5)
#undef VOST_VECTOR_KERNEL_SET

template <class D, class S>
constexpr bool kHasVectorKernels = std::is_same_v<D, S> && kVectorKernels<D>.present;

// Hands the clipped transfer to a vector kernel when the processor allows and there is no destination
// plane: the mask kernel with a source plane, the plain kernel without one unless a key is asked for.
template <class F>
bool BlendWithVectorKernel(const BlitArgs& a, const ClippedBlit& c, BYTE opacity) {
  // The mask drops the SSE2 bit: features 7 become 3. A result of 1 means MMX without SSE, which
  // selects the kernels that issue no prefetch; 2 or 3 selects the prefetching ones.
  const DWORD features = ProcessorFeatures() & 3;
  if (features == 0 || a.dstAlpha) return false;
  const bool prefetch = features != 1;
  const VectorKernelSet& k = kVectorKernels<F>;
  // With a source plane the key flag is not consulted on this path.
  if (a.srcAlpha) {
    (prefetch ? k.maskPrefetch : k.mask)(a.dstBits, a.srcBits, a.srcAlpha, a.dstPitch, a.srcPitch, a.srcAlphaPitch,
                                         opacity, a.dstWidth, a.dstHeight, a.srcWidth, a.srcHeight, c.dst.x,
                                         c.dst.y, c.src, a.clip);
    return true;
  }
  // The plain kernel has no key test, so a keyed transfer is declined here and falls to the
  // per-pixel walk.
  if (a.colorKeyFlag) return false;
  (prefetch ? k.plainPrefetch : k.plain)(a.dstBits, a.srcBits, a.dstPitch, a.srcPitch, opacity, a.dstWidth,
                                         a.dstHeight, a.srcWidth, a.srcHeight, c.dst.x, c.dst.y, c.src, a.clip);
  return true;
}

// The pair and modes with an SSE2 row of the per-pixel rule (same results, four pixels at a time).
// The rectangle walk in two loops per pair, to keep the code small: Plain, ColorKey and SrcAlpha all
// blend over at a per-pixel opacity (SrcAlpha's the product with the mask byte) after an optional key
// test; DstAlpha is SrcDstAlpha with a mask byte of 255. The row steps are those of the context.
void NextRow(PixelOpContext* context) {
  // The four cursors must step together, once per row, or the mask bytes would no longer line up
  // with their pixels.
  context->DstCur += context->DstPitch;
  context->SrcCur += context->SrcPitch;
  context->DstAlphaCur += context->DstAlphaPitch;
  context->SrcAlphaCur += context->SrcAlphaPitch;
}

template <class D, class S>
void BlendRowsOver(PixelOpContext* context, BYTE opacity, int width, int height) {
  const auto mode = static_cast<PixelOpMode>(context->Mode);
  const bool masked = mode == PixelOpMode::SrcAlpha;
  const DWORD* key = mode == PixelOpMode::ColorKey ? &context->ColorKey : nullptr;
  // Null when the pair has no vector row; the scalar loop then starts at pixel 0. Otherwise the
  // row returns how many leading pixels it has dealt with, and the scalar loop finishes the rest
  // by the same rule.
  const BlendRow vectorRow = VectorRowFor<D, S>();
  for (int row = 0; row < height; ++row, NextRow(context)) {
    const BYTE* mask = masked ? context->SrcAlphaCur : nullptr;
    const int start = vectorRow ? vectorRow(context->DstCur, context->SrcCur, mask, key, width, opacity) : 0;
    for (int i = start; i < width; ++i) {
      const BYTE* src = context->SrcCur + i * S::kBytes;
      // The key is brought into the same form that Load returns before comparing. A match leaves
      // the destination pixel as it was.
      if (key && S::Load(src) == PixelBgraFromColor(*key)) continue;
      BlendPixelPlain<D, S>(masked ? AlphaProduct(opacity, mask[i]) : opacity, src, context->DstCur + i * D::kBytes);
    }
  }
}

// Used for the modes with a destination plane. Every pixel takes the scalar route, and no colour
// key is tested here.
template <class D, class S>
void BlendRowsDstAlpha(PixelOpContext* context, BYTE opacity, int width, int height) {
  const bool masked = static_cast<PixelOpMode>(context->Mode) == PixelOpMode::SrcDstAlpha;
  for (int row = 0; row < height; ++row, NextRow(context)) {
    for (int i = 0; i < width; ++i) {
      const BYTE mask = masked ? context->SrcAlphaCur[i] : 255;
      BlendPixelSrcDstAlpha<D, S>(context->DstCur + i * D::kBytes, opacity, mask, context->SrcCur + i * S::kBytes,
                                  context->DstAlphaCur + i);
    }
  }
}

// Clamps before narrowing: 300 becomes 255 and -5 becomes 0, where a bare cast to BYTE would wrap
// them to 44 and 251.
inline BYTE ClampOpacity(int32_t opacity) { return BYTE(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity); }

template <class D, class S>
bool BlendKernelFor(const BlitArgs& a) {
  // A null pixel plane is the only cause of a false result here; an empty clip below still counts
  // as success.
  if (!a.dstBits || !a.srcBits) return false;
  const BYTE opacity = ClampOpacity(a.opacity);
  ClippedBlit c;
  if (!ClipBlit(a, &c)) return true;
  if constexpr (kHasVectorKernels<D, S>) {
    // A false return means the vector path has written nothing, so the general path can start
    // afresh.
    if (BlendWithVectorKernel<D>(a, c, opacity)) return true;
  }
  PixelOpContext context;
  // The setup comes first because the position calls work on the context it fills. They use the
  // clipped corner, not the caller's x, y and srcRect.
  SetupPixelOpContext(&context, a.dstBits, a.srcBits, a.dstAlpha, a.srcAlpha, a.colorKeyFlag, a.colorKey,
                      a.dstPitch, a.srcPitch, a.dstAlphaPitch, a.srcAlphaPitch);
  SetPixelOpDstPos<D>(&context, c.dst.x, c.dst.y);
  SetPixelOpSrcPos<S>(&context, c.src.left, c.src.top);
  const int w = c.Width(), h = c.Height();
  // Relies on the order of PixelOpMode: the modes that use a destination plane must stay at
  // DstAlpha or above, and the others below it.
  if (context.Mode >= int32_t(PixelOpMode::DstAlpha)) {
    BlendRowsDstAlpha<D, S>(&context, opacity, w, h);
  } else {
    BlendRowsOver<D, S>(&context, opacity, w, h);
  }
  return true;
}

// Gives FormatPairTable the kernel address for a pair as a constant expression, which lets the
// table below be constexpr.
template <class D, class S>
struct BlendKernelMaker {
  static constexpr BlendKernel Get() { return &BlendKernelFor<D, S>; }
};

constexpr FormatPairTable<BlendKernel, BlendKernelMaker> kBlendKernels;

}  // namespace

bool BlendBltBits(DWORD dstFormat, DWORD srcFormat, BYTE* dstBits, const BYTE* srcBits, BYTE* dstAlphaBits,
                  const BYTE* srcAlphaBits, bool colorKeyFlag, DWORD colorKey, int32_t dstPitch, int32_t srcPitch,
                  int32_t dstAlphaPitch, int32_t srcAlphaPitch, int32_t opacity, LONG dstWidth, LONG dstHeight,
                  LONG srcWidth, LONG srcHeight, LONG x, LONG y, RECT srcRect, RECT clip) {
  // Null for an unsupported pair, which is reported as false before any pointer is looked at.
  const BlendKernel kernel = kBlendKernels.Find(dstFormat, srcFormat);
  if (!kernel) return false;
  // Filled by position, so this order has to follow the field order of BlitArgs; several
  // neighbours share a type and a swap would still compile.
  const BlitArgs args{dstBits,   srcBits,   dstAlphaBits, srcAlphaBits, colorKeyFlag, colorKey, dstPitch,
                      srcPitch,  dstAlphaPitch, srcAlphaPitch, opacity, dstWidth, dstHeight, srcWidth,
                      srcHeight, x,         y,            srcRect,      clip};
  return kernel(args);
}

// Entry points with the pair fixed at compile time: they skip the table lookup and call the same
// kernel the table holds.
#define VOST_DEFINE_BLEND_BLT_BITS_KERNEL(D, S)                                                                     \
  bool BlendBltBits_##D##_##S(BYTE* dstBits, const BYTE* srcBits, BYTE* dstAlphaBits, const BYTE* srcAlphaBits,      \
                              bool colorKeyFlag, DWORD colorKey, int32_t dstPitch, int32_t srcPitch,                \
                              int32_t dstAlphaPitch, int32_t srcAlphaPitch, int32_t opacity, LONG dstWidth,         \
                              LONG dstHeight, LONG srcWidth, LONG srcHeight, LONG x, LONG y, RECT srcRect,          \
                              RECT clip) {                                                                          \
    return BlendKernelFor<Format::D, Format::S>({dstBits, srcBits, dstAlphaBits, srcAlphaBits, colorKeyFlag, colorKey, \
                                                 dstPitch, srcPitch, dstAlphaPitch, srcAlphaPitch, opacity, dstWidth,  \
                                                 dstHeight, srcWidth, srcHeight, x, y, srcRect, clip});               \
  }
VOST_EACH_FORMAT_PAIR(VOST_DEFINE_BLEND_BLT_BITS_KERNEL)
#undef VOST_DEFINE_BLEND_BLT_BITS_KERNEL

RECT* CalcBltRect(RECT* rect, LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight, LONG x, LONG y,
                  RECT srcRect, RECT clip) {
  POINT point{x, y};
  // Clipping edits the by-value srcRect and the point in place. If it leaves a source of 10..30 by
  // 0..8 at point (100, 50), the result is {100, 50, 120, 58}.
  if (ClipBltRect(&srcRect, &point, clip, dstWidth, dstHeight, srcWidth, srcHeight)) {
    *rect = {point.x, point.y, point.x + (srcRect.right - srcRect.left), point.y + (srcRect.bottom - srcRect.top)};
  } else {
    *rect = {0, 0, 0, 0};
  }
  return rect;
}

RECT CalcBltBitsRect(DWORD dstFormat, DWORD srcFormat, bool, LONG dstWidth, LONG dstHeight, LONG srcWidth,
                     LONG srcHeight, LONG x, LONG y, RECT srcRect, RECT clip) {
  RECT rect{0, 0, 0, 0};
  // A negative index marks a format outside the table; the rectangle then keeps its zeros.
  if (ColorFormatIndex(dstFormat) >= 0 && ColorFormatIndex(srcFormat) >= 0) {
    CalcBltRect(&rect, dstWidth, dstHeight, srcWidth, srcHeight, x, y, srcRect, clip);
  }
  return rect;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
