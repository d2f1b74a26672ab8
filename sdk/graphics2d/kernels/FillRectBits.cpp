/*
 * Fills rectangles with one colour, converts pixels to bottom-up 24-bit rows and does the clipping
 * of scaled blits, all on raw buffers. The public fill and conversion functions look up a kernel
 * by format in a compile-time table and return false when there is none. The kernel clips first,
 * treats an empty remainder as success, and then writes from the clipped corner. The scaled
 * functions write no pixels: they report only whether anything is left to draw, or where.
 */
#include "sdk/graphics2d/kernels/FillRectBits.h"

#include <cstring>

#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/kernels/PixelOpContext.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

namespace {

// A clipped rectangle of one surface: its first pixel's position and size.
struct FillArea {
  POINT at;
  int width, height;
};

// The rectangle and point are taken by value, so clipping changes local copies only. No source
// pixels exist for a fill: srcRect and srcSize merely bound the area. On false, area is not
// written.
bool ClipFill(POINT point, RECT srcRect, RECT clip, SIZE dstSize, SIZE srcSize, FillArea* area) {
  if (!ClipBltRect(&srcRect, &point, clip, dstSize.cx, dstSize.cy, srcSize.cx, srcSize.cy)) return false;
  *area = {point, int(srcRect.right - srcRect.left), int(srcRect.bottom - srcRect.top)};
  return true;
}

// Writes one stored pixel across the first row, then copies that row down.
void FillPixels(BYTE* first, int32_t pitch, const BYTE* pixel, int bytes, const FillArea& area) {
  // The area must be at least one pixel each way, which clipping ensures, because the first row is
  // written without a test. Three pixels of 2 bytes make rowBytes 6 and copies at offsets 0, 2 and
  // 4.
  const size_t rowBytes = size_t(area.width) * bytes;
  for (size_t i = 0; i < rowBytes; i += bytes) std::memcpy(first + i, pixel, bytes);
  // Every later row is copied from the first, so rows must lie at least rowBytes apart for memcpy
  // to be valid. Bytes between the end of a row and the next pitch step are left alone.
  for (int row = 1; row < area.height; ++row) std::memcpy(first + ptrdiff_t(row) * pitch, first, rowBytes);
}

template <class F>
bool FillKernel(BYTE* bits, int32_t pitch, BYTE* alphaBits, int32_t alphaPitch, const DWORD* color, POINT point,
                RECT srcRect, RECT clip, SIZE dstSize, SIZE srcSize) {
  // A null colour fails even when clipping would leave nothing to fill.
  if (!color) return false;
  FillArea area;
  if (!ClipFill(point, srcRect, clip, dstSize, srcSize, &area)) return true;
  PixelBgra c = PixelBgraFromColor(*color);
  // The colour's alpha is saved before the next line may replace it. With a plane, the plane
  // receives this alpha and the pixels are stored opaque, so the alpha is not held twice; without
  // one, the colour's own alpha goes to StoreCopy.
  const BYTE alpha = c.a;
  if (alphaBits) c.a = 255;
  // The colour is encoded once and then repeated as bytes, so the format conversion does not run
  // for each pixel. Four bytes is the largest pixel this buffer can hold.
  BYTE pixel[4] = {};
  F::StoreCopy(pixel, c);
  FillPixels(bits + ptrdiff_t(area.at.y) * pitch + ptrdiff_t(area.at.x) * F::kBytes, pitch, pixel, F::kBytes, area);
  // The plane has one byte a pixel, so the same routine fills it with a pixel size of 1 and the
  // plane's own pitch.
  if (alphaBits) FillPixels(alphaBits + ptrdiff_t(area.at.y) * alphaPitch + area.at.x, alphaPitch, &alpha, 1, area);
  return true;
}

// Takes no alpha plane, so a surface that has one must expect it to stay unchanged.
template <class F>
bool FillRGBKernel(BYTE* bits, int32_t pitch, const DWORD* color, POINT point, RECT srcRect, RECT clip,
                   SIZE dstSize, SIZE srcSize) {
  if (!color) return false;
  FillArea area;
  if (!ClipFill(point, srcRect, clip, dstSize, srcSize, &area)) return true;
  const PixelBgra c = PixelBgraFromColor(*color);
  BYTE* row = bits + ptrdiff_t(area.at.y) * pitch + ptrdiff_t(area.at.x) * F::kBytes;
  for (int y = 0; y < area.height; ++y, row += pitch) {
    // Each pixel is written in place through StoreColor rather than copied from a ready-made
    // pixel, so whatever StoreColor leaves alone in a pixel survives the fill.
    for (int x = 0; x < area.width; ++x) F::StoreColor(row + x * F::kBytes, c);
  }
  return true;
}

template <class F>
bool BmpRowKernel(const BYTE* bits, int32_t pitch, BYTE* buffer, int32_t stride, POINT point, RECT srcRect,
                  RECT clip, SIZE dstSize, SIZE srcSize) {
  // Both pointers are tested here as well, since the per-format functions reach this kernel
  // without going through ConvertRowsToBmp24.
  if (!buffer || !bits) return false;
  if (!ClipBltRect(&srcRect, &point, clip, dstSize.cx, dstSize.cy, srcSize.cx, srcSize.cy)) return true;
  BYTE* out = buffer + ptrdiff_t(point.y) * stride + ptrdiff_t(point.x) * 3;
  // Source rows are read from the bottom up while the output moves forward: for rows 0 to 2, row 2
  // goes to output row point.y, row 1 to the next and row 0 to the one after. The counter has to
  // be signed, because with a top of 0 the loop ends at -1.
  for (LONG y = srcRect.bottom - 1; y >= srcRect.top; --y, out += stride) {
    const BYTE* in = bits + ptrdiff_t(y) * pitch + ptrdiff_t(srcRect.left) * F::kBytes;
    for (LONG x = 0; x < srcRect.right - srcRect.left; ++x) {
      const PixelBgra c = F::Load(in + x * F::kBytes);
      // Output bytes run blue, green, red, three to a pixel. Padding at the end of an output row
      // is not written, so the caller must set it if its value matters.
      out[3 * x] = c.b;
      out[3 * x + 1] = c.g;
      out[3 * x + 2] = c.r;
    }
  }
  return true;
}

// The makers give the tables a uniform way to obtain the kernel of each format as a constant.
template <class F>
struct FillMaker {
  static constexpr auto Get() { return &FillKernel<F>; }
};
template <class F>
struct FillRGBMaker {
  static constexpr auto Get() { return &FillRGBKernel<F>; }
};
template <class F>
struct BmpRowMaker {
  static constexpr auto Get() { return &BmpRowKernel<F>; }
};

// The format named in decltype only supplies the function pointer type; the kernel's parameters do
// not depend on the format, so every instantiation shares it.
constexpr FormatTable<decltype(&FillKernel<Format::R8G8B8>), FillMaker> kFill;
constexpr FormatTable<decltype(&FillRGBKernel<Format::R8G8B8>), FillRGBMaker> kFillRGB;
constexpr FormatTable<decltype(&BmpRowKernel<Format::R8G8B8>), BmpRowMaker> kBmpRows;

bool IsColorFormat(DWORD format) { return ColorFormatIndex(format) >= 0; }

}  // namespace

bool FillRectBits(DWORD format, BYTE* bits, int32_t pitch, BYTE* alphaBits, int32_t alphaPitch, const DWORD* color,
                  POINT dstPoint, RECT srcRect, RECT clip, SIZE dstSize, SIZE srcSize) {
  const auto kernel = kFill.Find(format);
  // The kernel does not test the pixel pointer itself, so the test belongs here, before the call.
  if (!kernel || !bits) return false;
  return kernel(bits, pitch, alphaBits, alphaPitch, color, dstPoint, srcRect, clip, dstSize, srcSize);
}

bool FillRGBRectBits(DWORD format, BYTE* bits, int32_t pitch, const DWORD* color, POINT dstPoint, RECT srcRect,
                     RECT clip, SIZE dstSize, SIZE srcSize) {
  const auto kernel = kFillRGB.Find(format);
  if (!kernel || !bits) return false;
  return kernel(bits, pitch, color, dstPoint, srcRect, clip, dstSize, srcSize);
}

bool ConvertRowsToBmp24(DWORD format, const BYTE* bits, int32_t pitch, BYTE* buffer, int32_t bufferStride,
                        POINT dstPoint, RECT srcRect, RECT clip, SIZE dstSize, SIZE srcSize) {
  const auto kernel = kBmpRows.Find(format);
  // A null output buffer is caught inside the kernel, with the same result.
  if (!kernel || !bits) return false;
  return kernel(bits, pitch, buffer, bufferStride, dstPoint, srcRect, clip, dstSize, srcSize);
}

// These functions go straight to the kernels, without the table and without the null test on bits,
// so their callers must pass valid pixels whenever some area remains after clipping.
#define VOST_DEFINE_FILL_KERNELS(F)                                                                                 \
  bool FillRectBits_##F(BYTE* bits, int32_t pitch, BYTE* alphaBits, int32_t alphaPitch, const DWORD* color,         \
                        POINT dstPoint, RECT srcRect, RECT clip, SIZE dstSize, SIZE srcSize) {                      \
    return FillKernel<Format::F>(bits, pitch, alphaBits, alphaPitch, color, dstPoint, srcRect, clip, dstSize, srcSize); \
  }                                                                                                                 \
  bool FillRGBRectBits_##F(BYTE* bits, int32_t pitch, const DWORD* color, POINT dstPoint, RECT srcRect, RECT clip,   \
                           SIZE dstSize, SIZE srcSize) {                                                            \
    return FillRGBKernel<Format::F>(bits, pitch, color, dstPoint, srcRect, clip, dstSize, srcSize);                 \
  }
VOST_EACH_COLOR_FORMAT(VOST_DEFINE_FILL_KERNELS)
#undef VOST_DEFINE_FILL_KERNELS

#define VOST_DEFINE_BMP_ROW_KERNEL(F)                                                                             \
  bool ConvertRowToBmp24_##F(const BYTE* bits, int32_t pitch, BYTE* buffer, int32_t bufferStride, POINT dstPoint, \
                             RECT srcRect, RECT clip, SIZE dstSize, SIZE srcSize) {                               \
    return BmpRowKernel<Format::F>(bits, pitch, buffer, bufferStride, dstPoint, srcRect, clip, dstSize, srcSize);  \
  }
VOST_BMP_ROW_FORMATS(VOST_DEFINE_BMP_ROW_KERNEL)
#undef VOST_DEFINE_BMP_ROW_KERNEL

bool ClipStretchBlt(const BYTE* srcBits, RECT dstRect, RECT srcRect, RECT clip, SIZE dstSize, SIZE srcSize) {
  if (!srcBits) return false;
  // The sense is inverted: true means that clipping left nothing to draw, false that some area
  // remains. The clipped rectangles are local copies and are dropped.
  return !ClipScaledBltRect(&dstRect, &srcRect, clip, dstSize.cx, dstSize.cy, srcSize.cx, srcSize.cy);
}

bool StretchBltBits(BYTE* dstBits, DWORD dstFormat, const BYTE* srcBits, DWORD srcFormat, SIZE dstSize,
                    SIZE srcSize, RECT dstRect, RECT srcRect, RECT clip) {
  // The source pointer is tested further down, in ClipStretchBlt, with the same false result.
  if (!IsColorFormat(dstFormat) || !IsColorFormat(srcFormat) || !dstBits) return false;
  return ClipStretchBlt(srcBits, dstRect, srcRect, clip, dstSize, srcSize);
}

RECT CalcStretchBltRectForPair(SIZE dstSize, SIZE srcSize, RECT dstRect, RECT srcRect, RECT clip) {
  if (!ClipScaledBltRect(&dstRect, &srcRect, clip, dstSize.cx, dstSize.cy, srcSize.cx, srcSize.cy)) return {0, 0, 0, 0};
  // The clip call has narrowed this by-value copy, so what is returned is the part of the target
  // that remains.
  return dstRect;
}

// The two plane pointers are unnamed and not read, so the rectangle is the same whether or not
// they are null; only the formats and the geometry count.
RECT CalcStretchBltRect(DWORD dstFormat, DWORD srcFormat, const BYTE*, const BYTE*, SIZE dstSize, SIZE srcSize,
                        RECT dstRect, RECT srcRect, RECT clip) {
  if (!IsColorFormat(dstFormat) || !IsColorFormat(srcFormat)) return {0, 0, 0, 0};
  return CalcStretchBltRectForPair(dstSize, srcSize, dstRect, srcRect, clip);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
