/*
 * Runs copies, blends and scaled blits between two surfaces on top of the kernels that work on raw
 * buffers. Each entry point locks both surfaces, rejects unusable surfaces or empty rectangles,
 * gathers formats, planes, pitches and sizes, and calls the kernel. It then works out the
 * rectangle written and passes it to the destination's hook while the locks are still held. The
 * shorter variants only fill in whole-surface rectangles and forward.
 */
#include "sdk/graphics2d/kernels/BltSurface.h"

#include <optional>

#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/kernels/BlendBltBits.h"
#include "sdk/graphics2d/kernels/BltBits.h"
#include "sdk/graphics2d/kernels/FillRectBits.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

namespace {

// Right and bottom are exclusive, so equal edges mean no pixels, and an inverted rectangle counts
// as empty too.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Locks the destination, then the source (a null surface is not locked), and unlocks in reverse
// order at the end of the scope.
class SurfacePairLock {
 public:
  SurfacePairLock(ISurface* dst, ISurface* src) {
    // The optional stays empty for a null surface, so the lock can be built before the pointers
    // are checked; BothLocked then reports false.
    if (dst) m_Dst.emplace(dst);
    if (src) m_Src.emplace(src);
  }
  // The resets state the unlock order outright, so it does not depend on the order in which the
  // members are declared.
  ~SurfacePairLock() {
    m_Src.reset();
    m_Dst.reset();
  }
  bool BothLocked() const { return m_Dst && m_Dst->IsLocked() && m_Src && m_Src->IsLocked(); }

 private:
  std::optional<CSurfaceLocker> m_Dst, m_Src;
};

// The null tests come first because the later ones dereference the pointers. The lock must have
// been taken on the same two surfaces.
bool Usable(ISurface* dst, ISurface* src, const SurfacePairLock& lock) {
  return dst && src && dst->IsCreated() && src->IsCreated() && lock.BothLocked();
}

// Dereferences its argument, so callers test for null before using it.
RECT WholeOf(ISurface* s) {
  const SIZE size = s->GetSize();
  return {0, 0, size.cx, size.cy};
}

// What both entry points do after gathering: the hook sees the arguments as given and the
// rectangle actually written.
void ReportBlt(ISurface* dst, ISurface* src, LONG x, LONG y, const RECT& srcRect, const RECT& clip, int opacity) {
  // CalcBltSurfaceRect takes the source first, unlike the other functions here, and a swap would
  // still compile. It locks both surfaces again while the caller holds its own lock, so surface
  // locks have to nest; if the inner lock failed, the hook would be given an all-zero rectangle.
  const RECT written = CalcBltSurfaceRect(src, dst, false, x, y, srcRect, clip);
  dst->OnBlt(src, x, y, srcRect, clip, opacity, 0, written);
}

}  // namespace

DWORD BlendKeyOf(ISurface* src) {
  const DWORD key = src->GetColorKey();
  // A key of 0x00FF00FF becomes 0xFFFF00FF for a format other than A8R8G8B8, and stays as it is
  // for A8R8G8B8.
  return src->GetFormat() == PixelFormatCode_A8R8G8B8 ? key : key | 0xFF000000u;
}

bool BlendBltSurface(ISurface* dst, ISurface* src, int opacity, LONG x, LONG y, RECT srcRect, RECT clip) {
  // Held to the end of the function, so the plane pointers fetched below are used only under the
  // lock, and the hook runs under it as well.
  SurfacePairLock lock(dst, src);
  // Leaving here skips the hook; past this point it is called whatever the kernel returns.
  if (!Usable(dst, src, lock) || IsEmpty(srcRect) || IsEmpty(clip)) return false;
  const SIZE dstSize = dst->GetSize(), srcSize = src->GetSize();
  const bool result = BlendBltBits(dst->GetFormat(), src->GetFormat(), dst->GetBits(), src->GetBits(),
                                   dst->GetAlphaBits(), src->GetAlphaBits(), src->IsColorKey(), BlendKeyOf(src),
                                   dst->GetPitch(), src->GetPitch(), dst->GetAlphaPitch(), src->GetAlphaPitch(),
                                   opacity, dstSize.cx, dstSize.cy, srcSize.cx, srcSize.cy, x, y, srcRect, clip);
  ReportBlt(dst, src, x, y, srcRect, clip, opacity);
  return result;
}

bool BlendBltSurfaceRect(ISurface* dst, ISurface* src, int opacity, LONG x, LONG y, RECT srcRect, RECT clip) {
  return BlendBltSurface(dst, src, opacity, x, y, srcRect, clip);
}

bool BlendBltSurfaceFull(ISurface* dst, ISurface* src, int opacity, LONG x, LONG y, RECT srcRect) {
  // Needed because WholeOf reads the destination before BlendBltSurface makes its own checks. A
  // null source is left to those checks.
  if (!dst) return false;
  return BlendBltSurface(dst, src, opacity, x, y, srcRect, WholeOf(dst));
}

bool BlendBltSurfaceAt(ISurface* dst, ISurface* src, int opacity, LONG x, LONG y) {
  // Both sizes are read while the arguments are built, so both pointers are tested here.
  if (!src || !dst) return false;
  return BlendBltSurface(dst, src, opacity, x, y, WholeOf(src), WholeOf(dst));
}

bool BltSurface(ISurface* dst, ISurface* src, LONG x, LONG y, RECT srcRect, RECT clip) {
  SurfacePairLock lock(dst, src);
  if (!Usable(dst, src, lock) || IsEmpty(srcRect) || IsEmpty(clip)) return false;
  const SIZE dstSize = dst->GetSize(), srcSize = src->GetSize();
  // BltBits takes the two pixel planes before the formats, whereas BlendBltBits takes the formats
  // first.
  const bool result = BltBits(dst->GetBits(), src->GetBits(), dst->GetFormat(), src->GetFormat(), dst->GetAlphaBits(),
                              src->GetAlphaBits(), src->IsColorKey(), dst->GetPitch(), src->GetPitch(),
                              dst->GetAlphaPitch(), src->GetAlphaPitch(), dstSize.cx, dstSize.cy, srcSize.cx,
                              srcSize.cy, x, y, srcRect, clip);
  // A plain copy reports itself to the hook as fully opaque.
  ReportBlt(dst, src, x, y, srcRect, clip, 255);
  return result;
}

bool BltSurfaceRect(ISurface* dst, ISurface* src, LONG x, LONG y, RECT srcRect, RECT clip) {
  return BltSurface(dst, src, x, y, srcRect, clip);
}

bool BltSurfaceFull(ISurface* dst, ISurface* src, LONG x, LONG y, RECT srcRect) {
  if (!dst) return false;
  return BltSurface(dst, src, x, y, srcRect, WholeOf(dst));
}

RECT CalcBltSurfaceRect(ISurface* src, ISurface* dst, bool flag, LONG x, LONG y, RECT srcRect, RECT clip) {
  // No pixel is read for this answer; the lock serves only as a condition, so surfaces that cannot
  // be locked give all zeros.
  SurfacePairLock lock(dst, src);
  if (!Usable(dst, src, lock) || IsEmpty(srcRect) || IsEmpty(clip)) return {0, 0, 0, 0};
  const SIZE dstSize = dst->GetSize(), srcSize = src->GetSize();
  return CalcBltBitsRect(dst->GetFormat(), src->GetFormat(), flag, dstSize.cx, dstSize.cy, srcSize.cx, srcSize.cy,
                         x, y, srcRect, clip);
}

namespace {

bool StretchUsable(ISurface* dst, ISurface* src, const SurfacePairLock& lock, const RECT& dstRect,
                   const RECT& srcRect, const RECT& clip) {
  return Usable(dst, src, lock) && !IsEmpty(dstRect) && !IsEmpty(srcRect) && !IsEmpty(clip);
}

}  // namespace

bool StretchBltSurface(ISurface* dst, ISurface* src, RECT dstRect, RECT srcRect, RECT clip) {
  if (!dst) return false;
  SurfacePairLock lock(dst, src);
  if (!StretchUsable(dst, src, lock, dstRect, srcRect, clip)) return false;
  // The result and the rectangle reported below come from the same clipping: when the result is
  // true nothing was left, and the rectangle is all zeros.
  const bool result = StretchBltBits(dst->GetBits(), dst->GetFormat(), src->GetBits(), src->GetFormat(),
                                     dst->GetSize(), src->GetSize(), dstRect, srcRect, clip);
  const RECT written = CalcStretchBltSurfaceRect(dst, src, dstRect, srcRect, clip);
  dst->OnStretchBlt(src, dstRect, srcRect, clip, 255, 0, written);
  return result;
}

// Here the destination comes first, the reverse of CalcBltSurfaceRect.
RECT CalcStretchBltSurfaceRect(ISurface* dst, ISurface* src, RECT dstRect, RECT srcRect, RECT clip) {
  SurfacePairLock lock(dst, src);
  if (!StretchUsable(dst, src, lock, dstRect, srcRect, clip)) return {0, 0, 0, 0};
  return CalcStretchBltRect(dst->GetFormat(), src->GetFormat(), dst->GetBits(), src->GetBits(), dst->GetSize(),
                            src->GetSize(), dstRect, srcRect, clip);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
