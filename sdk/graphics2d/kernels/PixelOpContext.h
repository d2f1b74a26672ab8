#pragma once

#include "platform/win32/WinTypes.h"
#include "sdk/base/math/BlendTables.h"
#include "sdk/graphics2d/PixelFormat.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// The per-pixel mode shared by every software kernel.
enum class PixelOpMode : int32_t {
  Plain = 0,
  ColorKey = 1,
  SrcAlpha = 2,
  DstAlpha = 3,
  SrcDstAlpha = 4,
};

// What a blend kernel walks: the planes, their pitches, the key and the current positions.
// An absent alpha plane has pitch and step 0, so its current position stays null.
struct PixelOpContext {
  int32_t Mode;
  BYTE* DstBits;
  const BYTE* SrcBits;
  BYTE* DstAlphaBits;
  const BYTE* SrcAlphaBits;
  int32_t DstPitch;
  int32_t SrcPitch;
  int32_t DstAlphaPitch;
  int32_t SrcAlphaPitch;
  DWORD ColorKey;  // bytes from the lowest: blue, green, red, alpha
  BYTE* DstCur;
  const BYTE* SrcCur;
  BYTE* DstAlphaCur;
  const BYTE* SrcAlphaCur;
  int32_t DstAlphaStep;
  int32_t SrcAlphaStep;
};

// The mode for the planes present and the colour-key flag.
PixelOpMode ChoosePixelOpMode(bool hasDstAlpha, bool hasSrcAlpha, bool colorKeyFlag);

void SetupPixelOpContext(PixelOpContext* context, BYTE* dstBits, const BYTE* srcBits, BYTE* dstAlphaBits,
                         const BYTE* srcAlphaBits, bool colorKeyFlag, DWORD colorKey, int32_t dstPitch,
                         int32_t srcPitch, int32_t dstAlphaPitch, int32_t srcAlphaPitch);

// Clips an unscaled transfer of srcRect to the point (x, y); on false nothing changes.
bool ClipBltRect(RECT* srcRect, POINT* dstPoint, RECT clip, LONG dstWidth, LONG dstHeight, LONG srcWidth,
                 LONG srcHeight);

// Clips a transfer of srcRect scaled onto dstRect; on false nothing changes.
bool ClipScaledBltRect(RECT* dstRect, RECT* srcRect, RECT clip, LONG dstWidth, LONG dstHeight, LONG srcWidth,
                       LONG srcHeight);

// Composes the A8R8G8B8 pixel src over the A8R8G8B8 pixel dst in place; returns dst.
BYTE* ComposeOverPixel(const BYTE* src, BYTE* dst);

inline PixelBgra ComposeOver(PixelBgra src, PixelBgra dst) {
  BYTE s[4] = {src.b, src.g, src.r, src.a}, d[4] = {dst.b, dst.g, dst.r, dst.a};
  ComposeOverPixel(s, d);
  return {d[0], d[1], d[2], d[3]};
}

// Positions the current destination (or source) pixel and alpha byte at (x, y).
template <class D>
inline void SetPixelOpDstPos(PixelOpContext* context, int x, int y) {
  context->DstCur = context->DstBits + ptrdiff_t(y) * context->DstPitch + ptrdiff_t(x) * D::kBytes;
  context->DstAlphaCur =
      context->DstAlphaBits + ptrdiff_t(x) * context->DstAlphaStep + ptrdiff_t(y) * context->DstAlphaPitch;
}
template <class S>
inline void SetPixelOpSrcPos(PixelOpContext* context, int x, int y) {
  context->SrcCur = context->SrcBits + ptrdiff_t(y) * context->SrcPitch + ptrdiff_t(x) * S::kBytes;
  context->SrcAlphaCur =
      context->SrcAlphaBits + ptrdiff_t(x) * context->SrcAlphaStep + ptrdiff_t(y) * context->SrcAlphaPitch;
}

#define VOST_DECLARE_POSITION_HELPERS(F)                                  \
  void SetPixelOpDstPos_##F(PixelOpContext* context, int x, int y); \
  void SetPixelOpSrcPos_##F(PixelOpContext* context, int x, int y);
VOST_DECLARE_POSITION_HELPERS(R8G8B8)
VOST_DECLARE_POSITION_HELPERS(A8R8G8B8)
VOST_DECLARE_POSITION_HELPERS(X8R8G8B8)
VOST_DECLARE_POSITION_HELPERS(R5G6B5)
VOST_DECLARE_POSITION_HELPERS(X1R5G5B5)
VOST_DECLARE_POSITION_HELPERS(A1R5G5B5)
VOST_DECLARE_POSITION_HELPERS(A4R4G4B4)
VOST_DECLARE_POSITION_HELPERS(R3G3B2)
VOST_DECLARE_POSITION_HELPERS(A8R3G3B2)
VOST_DECLARE_POSITION_HELPERS(X4R4G4B4)
#undef VOST_DECLARE_POSITION_HELPERS

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
