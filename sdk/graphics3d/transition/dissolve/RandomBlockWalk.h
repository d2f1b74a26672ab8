#pragma once

// The random-block walk and block writer.
#include "sdk/graphics3d/transition/dissolve/TransPixelSpan.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// The block writer in mode M (the context's mode).
template <class D, class S, PixelOpMode M>
inline void BlendBlockInMode(PixelOpContext* context, int dstX, int srcX, BYTE opacity, int width, int height) {
  PixelOpContext row = *context;
  const TransSpanWriter<D, S, M> spans;
  for (int r = 0; r < height; ++r, MoveDownRows(&row, 1)) {
    if (opacity == 255 && dstX == srcX) {
      spans.Transfer(&row, dstX, dstX + width);
    } else {
      for (int c = 0; c < width; ++c) Graphics2D::BlendPixelInMode<D, S, M>(&row, opacity, srcX + c, dstX + c);
    }
  }
}

// One draw per block of the visible rectangle (4x4 from its top-left corner; the right column and
// bottom row narrower or lower), row by row, left to right; a block is written when level >= the
// draw's low 10 bits. The draws of a block row are taken a stretch at a time, and each run of
// neighbouring chosen blocks is then written as one span per pixel row (every pixel is written at
// most once, so the result is that of writing the blocks one by one).
template <class D, class S, PixelOpMode M>
void WalkRandomBlocks(TransFrame& frame, TransDraws& draws) {
  constexpr int kStretch = 64;  // blocks
  PixelOpContext* context = &frame.context;
  const TransSpanWriter<D, S, M> spans;
  const int width = frame.Width(), height = frame.Height();
  for (int top = 0; top < height; top += 4) {
    const int blockHeight = std::min(4, height - top);
    for (int first = 0; first < width; first += 4 * kStretch) {
      const int blocks = std::min(kStretch, (width - first + 3) / 4);
      bool chosen[kStretch];
      for (int b = 0; b < blocks; ++b) chosen[b] = frame.level >= int32_t(draws() & 0x3FF);
      for (int b = 0; b < blocks;) {
        if (!chosen[b]) {
          ++b;
          continue;
        }
        const int begin = first + 4 * b;
        while (b < blocks && chosen[b]) ++b;
        const int end = std::min(width, first + 4 * b);
        PixelOpContext row = *context;
        for (int r = 0; r < blockHeight; ++r, MoveDownRows(&row, 1)) spans.Transfer(&row, begin, end);
      }
    }
    if (top + 4 < height) MoveDownRows(context, 4);
  }
}

// The Bit3 walk of a pair with the given draws, started once something is visible.
template <class D, class S>
bool DrawRandomBlocks(const TransKernelArgs& args, TransDraws& draws) {
  return RunTransFrame(args, [&](TransFrame& frame) {
    draws.Start();
    Graphics2D::SetPixelOpDstPos<D>(&frame.context, frame.dst.x, frame.dst.y);
    Graphics2D::SetPixelOpSrcPos<S>(&frame.context, frame.src.left, frame.src.top);
    WithPixelOpMode(frame.context.Mode, [&]<PixelOpMode M>() { WalkRandomBlocks<D, S, M>(frame, draws); });
  });
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
