/*
 * Prepares the software transfers: picks the per-pixel mode, fills the context a kernel walks,
 * clips unscaled and scaled rectangles, and blends one pixel over another. A context has to be set
 * up before the position helpers run, because they work out the current pointers from its stored
 * bases, pitches and steps. The two clippers work on local copies and write through their pointers
 * only on success, so a caller may keep using its rectangles after a false result.
 */
#include "sdk/graphics2d/kernels/PixelOpContext.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// An alpha plane outranks the colour key: the flag counts only when neither plane is present.
PixelOpMode ChoosePixelOpMode(bool hasDstAlpha, bool hasSrcAlpha, bool colorKeyFlag) {
  if (hasDstAlpha) return hasSrcAlpha ? PixelOpMode::SrcDstAlpha : PixelOpMode::DstAlpha;
  if (hasSrcAlpha) return PixelOpMode::SrcAlpha;
  return colorKeyFlag ? PixelOpMode::ColorKey : PixelOpMode::Plain;
}

void SetupPixelOpContext(PixelOpContext* context, BYTE* dstBits, const BYTE* srcBits, BYTE* dstAlphaBits,
                         const BYTE* srcAlphaBits, bool colorKeyFlag, DWORD colorKey, int32_t dstPitch,
                         int32_t srcPitch, int32_t dstAlphaPitch, int32_t srcAlphaPitch) {
  const bool hasDstAlpha = dstAlphaBits != nullptr, hasSrcAlpha = srcAlphaBits != nullptr;
  context->Mode = static_cast<int32_t>(ChoosePixelOpMode(hasDstAlpha, hasSrcAlpha, colorKeyFlag));
  // The current positions start at pixel (0, 0) and stay there until a position helper moves them.
  context->DstBits = context->DstCur = dstBits;
  context->SrcBits = context->SrcCur = srcBits;
  context->DstAlphaBits = context->DstAlphaCur = dstAlphaBits;
  context->SrcAlphaBits = context->SrcAlphaCur = srcAlphaBits;
  context->DstPitch = dstPitch;
  context->SrcPitch = srcPitch;
  context->DstAlphaPitch = hasDstAlpha ? dstAlphaPitch : 0;
  context->SrcAlphaPitch = hasSrcAlpha ? srcAlphaPitch : 0;
  // Stored whatever the mode, so a set key alone does not mean that keying is on; Mode tells.
  context->ColorKey = colorKey;
  context->DstAlphaStep = hasDstAlpha ? 1 : 0;
  context->SrcAlphaStep = hasSrcAlpha ? 1 : 0;
}

bool ClipBltRect(RECT* srcRect, POINT* dstPoint, RECT clip, LONG dstWidth, LONG dstHeight, LONG srcWidth,
                 LONG srcHeight) {
  if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return false;
  if (clip.right <= 0 || clip.bottom <= 0 || clip.right <= clip.left || clip.bottom <= clip.top) return false;
  // 64-bit arithmetic: extreme rectangles must not overflow the edge sums.
  int64_t l = srcRect->left, t = srcRect->top, r = srcRect->right, b = srcRect->bottom;
  int64_t x = dstPoint->x, y = dstPoint->y;
  // The far destination edges come from the source size. Each step below then shifts a source edge
  // and its destination edge by the same amount, which keeps both rectangles equal in size.
  int64_t dr = x + (r - l), db = y + (b - t);
  // The shift is added to the source edge before x is overwritten, since it is measured from the
  // old x. A source of 0 to 10 placed at x = -4 with clip.left = 0 becomes 4 to 10 at x = 0.
  if (x < clip.left) l += clip.left - x, x = clip.left;
  if (y < clip.top) t += clip.top - y, y = clip.top;
  if (dr > clip.right) r += clip.right - dr, dr = clip.right;
  if (db > clip.bottom) b += clip.bottom - db, db = clip.bottom;
  // Near edges only grow and far edges only shrink, so a later bound cannot undo an earlier one.
  if (l < 0) x -= l, l = 0;
  if (t < 0) y -= t, t = 0;
  if (r > srcWidth) dr += srcWidth - r, r = srcWidth;
  if (b > srcHeight) db += srcHeight - b, b = srcHeight;
  if (x < 0) l -= x, x = 0;
  if (y < 0) t -= y, y = 0;
  if (dr > dstWidth) r += dstWidth - dr, dr = dstWidth;
  if (db > dstHeight) b += dstHeight - db, db = dstHeight;
  // Edges that have crossed or met, as when the clip misses the destination, are caught only here.
  const bool sourceOk = r > 0 && b > 0 && l < srcWidth && t < srcHeight && r > l && b > t;
  const bool destinationOk = dr > 0 && db > 0 && x < dstWidth && y < dstHeight && dr > x && db > y;
  if (!sourceOk || !destinationOk) return false;
  *srcRect = {LONG(l), LONG(t), LONG(r), LONG(b)};
  *dstPoint = {LONG(x), LONG(y)};
  return true;
}

namespace {

// The cast drops the fraction towards zero, so 2.9 gives 2 and -0.5 gives 0.
LONG Truncate(double v) { return static_cast<LONG>(v); }

}  // namespace

bool ClipScaledBltRect(RECT* dstRect, RECT* srcRect, RECT clip, LONG dstWidth, LONG dstHeight, LONG srcWidth,
                       LONG srcHeight) {
  if (clip.right <= 0 || clip.bottom <= 0 || clip.right <= clip.left || clip.bottom <= clip.top) return false;
  const RECT dstIn = *dstRect, srcIn = *srcRect;
  // A side of one pixel would make a divisor below zero, so such rectangles are refused, as are
  // empty and reversed ones.
  if (dstIn.right - dstIn.left <= 1 || dstIn.bottom - dstIn.top <= 1 || srcIn.right - srcIn.left <= 1 ||
      srcIn.bottom - srcIn.top <= 1)
    return false;
  // The scales map first pixel to first and last to last, hence the sizes less one. A source 21
  // wide on a destination 11 wide gives sx = 20 / 10 = 2 and ix = 0.5.
  const double sx = double(srcIn.right - srcIn.left - 1) / (dstIn.right - dstIn.left - 1);
  const double sy = double(srcIn.bottom - srcIn.top - 1) / (dstIn.bottom - dstIn.top - 1);
  const double ix = double(dstIn.right - dstIn.left - 1) / (srcIn.right - srcIn.left - 1);
  const double iy = double(dstIn.bottom - dstIn.top - 1) / (srcIn.bottom - srcIn.top - 1);
  RECT d = dstIn, s = srcIn;
  // Each destination edge is clipped to the clip rectangle and the surface; the matching source edge
  // follows by the scale whenever the destination edge moved.
  bool moved = false;
  if (d.left < clip.left) d.left = clip.left, moved = true;
  if (d.left < 0) d.left = 0, moved = true;
  // Measured from the left edges: with sx = 2 and both rectangles starting at 0, clipping the
  // destination to 3 moves the source to 6.
  if (moved) s.left = Truncate((d.left - dstIn.left) * sx + srcIn.left);
  moved = false;
  if (d.top < clip.top) d.top = clip.top, moved = true;
  if (d.top < 0) d.top = 0, moved = true;
  if (moved) s.top = Truncate((d.top - dstIn.top) * sy + srcIn.top);
  moved = false;
  if (d.right > clip.right) d.right = clip.right, moved = true;
  if (d.right > dstWidth) d.right = dstWidth, moved = true;
  // Measured from the right edges instead, so the last pixels stay paired: with right edges 11 and
  // 21 and sx = 2, clipping to 8 gives (8 - 11) * 2 + 21 = 15.
  if (moved) s.right = Truncate((d.right - dstIn.right) * sx + srcIn.right);
  moved = false;
  if (d.bottom > clip.bottom) d.bottom = clip.bottom, moved = true;
  if (d.bottom > dstHeight) d.bottom = dstHeight, moved = true;
  if (moved) s.bottom = Truncate((d.bottom - dstIn.bottom) * sy + srcIn.bottom);
  // Source bounds, measured from the source edges passed in.
  if (s.left < 0) d.left = Truncate(d.left - srcIn.left * ix), s.left = 0;
  if (s.top < 0) d.top = Truncate(d.top - srcIn.top * iy), s.top = 0;
  if (s.right > srcWidth) d.right = Truncate((srcWidth - srcIn.right) * ix + d.right), s.right = srcWidth;
  if (s.bottom > srcHeight) d.bottom = Truncate((srcHeight - srcIn.bottom) * iy + d.bottom), s.bottom = srcHeight;
  // A clip beside the destination leaves crossed edges: a destination of 0 to 10 under a clip of
  // 20 to 30 ends with left 20 and right 10, and is refused.
  const bool sourceOk = s.right > 0 && s.bottom > 0 && s.left < srcWidth && s.top < srcHeight &&
                        s.right > s.left && s.bottom > s.top;
  const bool destinationOk = d.right > 0 && d.bottom > 0 && d.left < dstWidth && d.top < dstHeight &&
                             d.right > d.left && d.bottom > d.top;
  if (!sourceOk || !destinationOk) return false;
  *dstRect = d;
  *srcRect = s;
  return true;
}

BYTE* ComposeOverPixel(const BYTE* src, BYTE* dst) {
  const unsigned sA = src[3], dA = dst[3];
  if (sA == 0) return dst;
  // An opaque source or an empty destination needs no mixing, so the source is copied with its
  // alpha.
  if (dA == 0 || sA == 255) {
    for (int i = 0; i < 4; ++i) dst[i] = src[i];
    return dst;
  }
  // The destination keeps only the share of its alpha that the source leaves uncovered. sA is at
  // least 1 here, so out is never a zero divisor.
  const unsigned remain = AlphaProductTable[dA][255 - sA];
  const unsigned out = sA + remain;
  // The weights are shares of the combined alpha, scaled to 255: sA = 128 with remain = 64 gives
  // out = 192, wS = 170 and wD = 85.
  const unsigned wS = sA * 255 / out, wD = remain * 255 / out;
  for (int i = 0; i < 3; ++i) dst[i] = BYTE(AlphaProductTable[wS][src[i]] + AlphaProductTable[wD][dst[i]]);
  dst[3] = BYTE(out);
  return dst;
}

// The formats differ only in the pixel size their x offset uses. A new format needs a line here
// and one in the header's list, or its declared helpers have no definition to link to.
#define VOST_DEFINE_POSITION_HELPERS(F)                                                                 \
  void SetPixelOpDstPos_##F(PixelOpContext* context, int x, int y) { SetPixelOpDstPos<Format::F>(context, x, y); } \
  void SetPixelOpSrcPos_##F(PixelOpContext* context, int x, int y) { SetPixelOpSrcPos<Format::F>(context, x, y); }
VOST_DEFINE_POSITION_HELPERS(R8G8B8)
VOST_DEFINE_POSITION_HELPERS(A8R8G8B8)
VOST_DEFINE_POSITION_HELPERS(X8R8G8B8)
VOST_DEFINE_POSITION_HELPERS(R5G6B5)
VOST_DEFINE_POSITION_HELPERS(X1R5G5B5)
VOST_DEFINE_POSITION_HELPERS(A1R5G5B5)
VOST_DEFINE_POSITION_HELPERS(A4R4G4B4)
VOST_DEFINE_POSITION_HELPERS(R3G3B2)
VOST_DEFINE_POSITION_HELPERS(A8R3G3B2)
VOST_DEFINE_POSITION_HELPERS(X4R4G4B4)
#undef VOST_DEFINE_POSITION_HELPERS

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
