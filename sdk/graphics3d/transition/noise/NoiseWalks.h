#pragma once

// The row and column noise walks over any source of draws, so that tests can script the draws, and
// the positioned pixel writer of the column family.
#include <type_traits>

#include "sdk/graphics3d/transition/dissolve/TransPixelSpan.h"
#include "sdk/graphics3d/transition/noise/NoiseRuns.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// The source format whose pixel switch a column writer runs: X8R8G8B8 pixels go through the R8G8B8
// switch except on R8G8B8 and X8R8G8B8 destinations (the same bytes are read either way).
template <class D, class S>
using ColumnSwitchSource =
    std::conditional_t<std::is_same_v<S, Format::X8R8G8B8> && !std::is_same_v<D, Format::R8G8B8> &&
                           !std::is_same_v<D, Format::X8R8G8B8>,
                       Format::R8G8B8, S>;

// The positioned writer in mode M: the pixel (dstX, dstY) from the current destination positions
// takes the source pixel (srcX, srcY) from the current source positions; the positions are put back.
template <class D, class S, PixelOpMode M>
inline void BlendPixelAtInMode(PixelOpContext& context, BYTE opacity, int dstX, int dstY, int srcX, int srcY) {
  BYTE* const dst = context.DstCur;
  const BYTE* const src = context.SrcCur;
  BYTE* const dstAlpha = context.DstAlphaCur;
  const BYTE* const srcAlpha = context.SrcAlphaCur;
  context.DstCur += ptrdiff_t(dstY) * context.DstPitch + ptrdiff_t(dstX) * D::Bytes;
  context.DstAlphaCur += ptrdiff_t(dstX) * context.DstAlphaStep + ptrdiff_t(dstY) * context.DstAlphaPitch;
  context.SrcCur += ptrdiff_t(srcY) * context.SrcPitch + ptrdiff_t(srcX) * S::Bytes;
  context.SrcAlphaCur += ptrdiff_t(srcX) * context.SrcAlphaStep + ptrdiff_t(srcY) * context.SrcAlphaPitch;
  Graphics2D::BlendPixelInMode<D, ColumnSwitchSource<D, S>, M>(&context, opacity, 0, 0);
  context.DstCur = dst;
  context.SrcCur = src;
  context.DstAlphaCur = dstAlpha;
  context.SrcAlphaCur = srcAlpha;
}

inline int32_t NoiseRange(const TransFrame& frame) { return 1024 - frame.level; }

// Ranges 0 and 1 (levels 1023 and up): every run is a pair from the visible edge on, so the row's
// pixel x' + i shows source pixel left' + (i | 1); the runs' draws are taken all the same (they give
// 0). The pixels written are those of the run walk: pairs whose source lies in the source surface,
// within the destination and the clip edges.
template <class D, class S, PixelOpMode M, class Draws>
void WritePairRow(const NoiseLine& line, int32_t range, NoiseDraws<Draws>& draw, const PixelOpContext* context,
                  const TransSpanWriter<D, S, M>& spans) {
  const int64_t runs = (line.visibleLength + range + 1) / 2;
  draw();
  for (int64_t run = 0; run < runs; ++run) draw();
  const int64_t pairsInSource = (line.sourceLimit - line.sourceStart) / 2;
  const int64_t begin = std::max(line.visibleStart, line.writeBegin);
  const int64_t end = std::min(line.visibleStart + 2 * std::min(runs, pairsInSource), line.writeEnd);
  if (begin >= end) return;
  const int64_t origin = line.visibleStart, source = line.sourceStart;
  spans.TransferMapped(context, int(begin), int(end), [&](int column) { return int(source + ((column - origin) | 1)); });
}

template <class D, class S, PixelOpMode M, class Draws>
void WalkRowNoise(TransFrame& frame, Draws& draws) {
  const TransKernelArgs& a = *frame.args;
  PixelOpContext* context = &frame.context;
  const TransSpanWriter<D, S, M> spans;
  const int32_t range = NoiseRange(frame);
  NoiseDraws<Draws> draw(draws, range);
  const NoiseLine line = MakeNoiseLine(frame.dst.x, frame.src.left, frame.Width(), a.srcWidth, a.dstWidth,
                                       a.clipRect.left, a.clipRect.right);
  for (int row = frame.Height(); row > 0; --row, MoveDownRows(context, 1)) {
    if (range <= 1) {
      WritePairRow(line, range, draw, context, spans);
      continue;
    }
    WalkNoiseLine(line, range, draw,
                  [&](int source, int begin, int end) { spans.Fill(context, source, begin, end); });
  }
}

template <class D, class S, PixelOpMode M, class Draws>
void WalkColumnNoise(TransFrame& frame, Draws& draws) {
  const TransKernelArgs& a = *frame.args;
  PixelOpContext& context = frame.context;
  const int32_t range = NoiseRange(frame);
  NoiseDraws<Draws> draw(draws, range);
  const NoiseLine line = MakeNoiseLine(frame.dst.y, frame.src.top, frame.Height(), a.srcHeight, a.dstHeight,
                                       a.clipRect.top, a.clipRect.bottom);
  for (int column = frame.Width(); column > 0; --column) {
    WalkNoiseLine(line, range, draw, [&](int source, int begin, int end) {
      // The positioned writer's pixels (0, row) from (0, source), the pointers stepped down the run.
      PixelOpContext at = context;
      at.DstCur += ptrdiff_t(begin) * at.DstPitch;
      at.DstAlphaCur += ptrdiff_t(begin) * at.DstAlphaPitch;
      at.SrcCur += ptrdiff_t(source) * at.SrcPitch;
      at.SrcAlphaCur += ptrdiff_t(source) * at.SrcAlphaPitch;
      for (int row = begin; row < end; ++row) {
        Graphics2D::BlendPixelInMode<D, ColumnSwitchSource<D, S>, M>(&at, 255, 0, 0);
        at.DstCur += at.DstPitch;
        at.DstAlphaCur += at.DstAlphaPitch;
      }
    });
    context.DstCur += D::Bytes;
    context.DstAlphaCur += context.DstAlphaStep;
    context.SrcCur += S::Bytes;
    context.SrcAlphaCur += context.SrcAlphaStep;
  }
}

// The row noise kernel of a pair with the draws makeDraws() gives, asked for only once something is
// visible. The current positions stand on column 0 of the visible rows.
template <class D, class S, class MakeDraws>
bool DrawRowNoise(const TransKernelArgs& args, MakeDraws&& makeDraws) {
  return RunTransFrame(args, [&](TransFrame& frame) {
    auto draws = makeDraws();
    Graphics2D::SetPixelOpDstPos<D>(&frame.context, 0, frame.dst.y);
    Graphics2D::SetPixelOpSrcPos<S>(&frame.context, 0, frame.src.top);
    WithPixelOpMode(frame.context.Mode, [&]<PixelOpMode M>() { WalkRowNoise<D, S, M>(frame, draws); });
  });
}

// The column noise kernel likewise; the current positions stand on row 0 of the visible columns.
template <class D, class S, class MakeDraws>
bool DrawColumnNoise(const TransKernelArgs& args, MakeDraws&& makeDraws) {
  return RunTransFrame(args, [&](TransFrame& frame) {
    auto draws = makeDraws();
    Graphics2D::SetPixelOpDstPos<D>(&frame.context, frame.dst.x, 0);
    Graphics2D::SetPixelOpSrcPos<S>(&frame.context, frame.src.left, 0);
    WithPixelOpMode(frame.context.Mode, [&]<PixelOpMode M>() { WalkColumnNoise<D, S, M>(frame, draws); });
  });
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
