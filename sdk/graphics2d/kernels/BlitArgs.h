#pragma once

#include "platform/win32/WinTypes.h"
#include "sdk/graphics2d/kernels/PixelOpContext.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// The arguments every copy and blend kernel takes, gathered once by its dispatcher.
struct BlitArgs {
  BYTE* dstBits;
  const BYTE* srcBits;
  BYTE* dstAlpha;
  const BYTE* srcAlpha;
  bool colorKeyFlag;
  DWORD colorKey;
  int32_t dstPitch, srcPitch, dstAlphaPitch, srcAlphaPitch;
  int32_t opacity;
  LONG dstWidth, dstHeight, srcWidth, srcHeight;
  LONG x, y;
  RECT srcRect;
  RECT clip;
};

// The transfer left after clipping: the first pixel of each plane and the size in pixels.
struct ClippedBlit {
  POINT dst;
  RECT src;
  int Width() const { return src.right - src.left; }
  int Height() const { return src.bottom - src.top; }
};

inline bool ClipBlit(const BlitArgs& a, ClippedBlit* out) {
  out->src = a.srcRect;
  out->dst = {a.x, a.y};
  return ClipBltRect(&out->src, &out->dst, a.clip, a.dstWidth, a.dstHeight, a.srcWidth, a.srcHeight);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
