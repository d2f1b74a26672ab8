#pragma once

// The random-block walk over any source of draws, so that tests can script the draws.
#include "sdk/graphics3d/transition/dissolve/TransPixelSpan.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// The block writer in mode M (the context's mode).
template <class D, class S, PixelOpMode M>
inline void BlendBlockInMode(PixelOpContext* context, int dstX, int srcX, BYTE opacity, int width, int height) {
  const PixelOpContext saved = *context;
  for (int row = 0; row < height; ++row, MoveDownRows(context, 1)) {
    if (opacity == 255 && dstX == srcX) {
      TransferSpan<D, S, M>(context, dstX, dstX + width);
    } else {
      for (int column = 0; column < width; ++column) {
        Graphics2D::BlendPixelInMode<D, S, M>(context, opacity, srcX + column, dstX + column);
      }
    }
  }
  context->DstCur = saved.DstCur;
  context->SrcCur = saved.SrcCur;
  context->DstAlphaCur = saved.DstAlphaCur;
  context->SrcAlphaCur = saved.SrcAlphaCur;
}

// One draw per block of the visible rectangle (4x4 from its top-left corner; the right column and
// bottom row narrower or lower), row by row, left to right; a block is written when level >= the
// draw's low 10 bits.
template <class D, class S, PixelOpMode M, class Draws>
void WalkRandomBlocks(TransFrame& frame, Draws& draws) {
  PixelOpContext* context = &frame.context;
  const int width = frame.Width(), height = frame.Height();
  const int wholeWidth = width & ~3, wholeHeight = height & ~3;
  const auto block = [&](int left, int blockWidth, int blockHeight) {
    if (frame.level >= int32_t(draws() & 0x3FF)) {
      BlendBlockInMode<D, S, M>(context, left, left, 255, blockWidth, blockHeight);
    }
  };
  const auto blockRow = [&](int blockHeight) {
    for (int left = 0; left < wholeWidth; left += 4) block(left, 4, blockHeight);
    if (width & 3) block(wholeWidth, width & 3, blockHeight);
  };
  for (int top = 0; top < wholeHeight; top += 4, MoveDownRows(context, 4)) blockRow(4);
  if (height & 3) blockRow(height & 3);
}

// The Bit3 kernel of a pair with the draws makeDraws() gives, asked for only once something is visible.
template <class D, class S, class MakeDraws>
bool DrawRandomBlocks(const TransKernelArgs& args, MakeDraws&& makeDraws) {
  return RunTransFrame(args, [&](TransFrame& frame) {
    auto draws = makeDraws();
    Graphics2D::SetPixelOpDstPos<D>(&frame.context, frame.dst.x, frame.dst.y);
    Graphics2D::SetPixelOpSrcPos<S>(&frame.context, frame.src.left, frame.src.top);
    WithPixelOpMode(frame.context.Mode, [&]<PixelOpMode M>() { WalkRandomBlocks<D, S, M>(frame, draws); });
  });
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
