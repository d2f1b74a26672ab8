/*
 * Each transfer runs in one pass: both surfaces are locked, their planes, pitches and sizes are
 * packed into a TransKernelArgs, and the format pair selects the kernel that moves the pixels. The
 * entries at the bottom are generated per family and differ only in how much they fill in for the
 * caller; the surface forms all end in TransferWith. The BltBits form has its planes already and
 * goes straight to DispatchTo. Nothing is kept between calls, so the family's kernel table is the
 * one thing that tells the families apart here.
 */
#include "sdk/graphics3d/transition/TransBltSurface.h"

#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/kernels/BltSurface.h"
#include "sdk/graphics3d/transition/dissolve/RandomBlockKernels.h"
#include "sdk/graphics3d/transition/dissolve/ThresholdMaskKernels.h"
#include "sdk/graphics3d/transition/noise/ColumnNoiseKernels.h"
#include "sdk/graphics3d/transition/noise/RowNoiseKernels.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

using Graphics2D::ISurface;
using KernelTable = const TransKernel (&)[kTransKernelMemberCount];

// Inverted rectangles count as empty too: {10, 0, 10, 5} has no width and {10, 0, 4, 5} a negative
// one, and both give true.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The table is one flat array with the destination format as the major index. With ten formats,
// destination index 2 and source index 3 select entry 2 * 10 + 3 = 23.
bool DispatchTo(KernelTable kernels, DWORD dstFormat, DWORD srcFormat, const TransKernelArgs& a) {
  const int d = Graphics2D::ColorFormatIndex(dstFormat), s = Graphics2D::ColorFormatIndex(srcFormat);
  // Both indices are tested before they are combined, because a bad one can still land inside the
  // table: with ten formats, d = 1 and s = -1 would give 9, the entry of another pair.
  if (d < 0 || s < 0) return false;
  return kernels[d * Graphics2D::kColorFormatCount + s](
      a.dstBits, a.srcBits, a.dstAlphaBits, a.srcAlphaBits, a.isColorKey, a.colorKey, a.dstPitch, a.srcPitch,
      a.dstAlphaPitch, a.srcAlphaPitch, a.level, a.dstWidth, a.dstHeight, a.srcWidth, a.srcHeight, a.x, a.y,
      a.srcRect, a.clipRect);
}

bool TransferWith(KernelTable kernels, ISurface* src, ISurface* dst, bool flag, int32_t level, LONG x, LONG y,
                  RECT srcRect, RECT clip) {
  // Destination first; each is unlocked at the end only when its own lock succeeded.
  Graphics2D::CSurfaceLocker dstLock(dst);
  // Being declared second, this lock is destroyed first, so the source is unlocked before the
  // destination on every way out.
  Graphics2D::CSurfaceLocker srcLock(src);
  // The lockers already exist when these tests run, so an early return also releases whichever
  // lock was obtained.
  if (!src || !dst || !src->IsCreated() || !dst->IsCreated() || IsEmpty(srcRect) || IsEmpty(clip) ||
      !dstLock.IsLocked() || !srcLock.IsLocked()) {
    return false;
  }
  const SIZE dstSize = dst->GetSize(), srcSize = src->GetSize();
  // The initialisers are matched to the members by position, with the destination before the
  // source in each pair. Exchanging two neighbours of the same type would still compile and send
  // the kernel the wrong plane or pitch.
  const TransKernelArgs args{dst->GetBits(),       src->GetBits(),
                             dst->GetAlphaBits(),  src->GetAlphaBits(),
                             BYTE(src->IsColorKey()), Graphics2D::BlendKeyOf(src),
                             dst->GetPitch(),      src->GetPitch(),
                             dst->GetAlphaPitch(), src->GetAlphaPitch(),
                             level,                dstSize.cx,
                             dstSize.cy,           srcSize.cx,
                             srcSize.cy,           x,
                             y,                    srcRect,
                             clip};
  const bool result = DispatchTo(kernels, dst->GetFormat(), src->GetFormat(), args);
  // The flag goes no further than this calculation; the kernel arguments do not contain it.
  const RECT written = Graphics2D::CalcBltSurfaceRect(src, dst, flag, x, y, srcRect, clip);
  // The hook is called whatever the kernel returned, after the transfer and while both surfaces
  // are still locked.
  dst->OnBlt(src, x, y, srcRect, clip, 255, DWORD(level), written);
  return result;
}

// Dereferences the surface, so callers test for null first. The right and bottom edges are
// exclusive: a 640x480 surface gives {0, 0, 640, 480}.
RECT WholeOf(ISurface* surface) {
  const SIZE size = surface->GetSize();
  return {0, 0, size.cx, size.cy};
}

}  // namespace

// The surface forms chain from At through Full and Rect to the plain one. At and Full test just
// the surface whose size they are about to read; a null in the other one is caught further down
// the chain. F is pasted into the names, so Bit1 yields TransBit1BltSurface and reads
// kTransBit1Kernels; a family added to the list needs a table named that way.
#define VOST_DEFINE_TRANS_BLT_ENTRIES(F)                                                                          \
  bool Trans##F##BltSurface(ISurface* src, ISurface* dst, bool flag, int32_t level, LONG x, LONG y, RECT srcRect, \
                            RECT clip) {                                                                          \
    return TransferWith(kTrans##F##Kernels, src, dst, flag, level, x, y, srcRect, clip);                          \
  }                                                                                                               \
  bool Trans##F##BltSurfaceRect(ISurface* src, ISurface* dst, bool flag, int32_t level, LONG x, LONG y,           \
                                RECT srcRect, RECT clip) {                                                        \
    return Trans##F##BltSurface(src, dst, flag, level, x, y, srcRect, clip);                                     \
  }                                                                                                               \
  bool Trans##F##BltSurfaceFull(ISurface* src, ISurface* dst, bool flag, int32_t level, LONG x, LONG y,           \
                                RECT srcRect) {                                                                   \
    if (!dst) return false;                                                                                       \
    return Trans##F##BltSurfaceRect(src, dst, flag, level, x, y, srcRect, WholeOf(dst));                         \
  }                                                                                                               \
  bool Trans##F##BltSurfaceAt(ISurface* src, ISurface* dst, bool flag, int32_t level, LONG x, LONG y) {           \
    if (!src) return false;                                                                                       \
    return Trans##F##BltSurfaceFull(src, dst, flag, level, x, y, WholeOf(src));                                  \
  }                                                                                                               \
  bool Trans##F##BltBits(DWORD dstFormat, DWORD srcFormat, bool, VOST_TRANS_KERNEL_PARAMS) {                      \
    return DispatchTo(kTrans##F##Kernels, dstFormat, srcFormat, VOST_TRANS_KERNEL_ARGS);                          \
  }
VOST_TRANS_FAMILIES(VOST_DEFINE_TRANS_BLT_ENTRIES)
#undef VOST_DEFINE_TRANS_BLT_ENTRIES

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
