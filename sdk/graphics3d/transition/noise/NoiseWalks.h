#pragma once

// The row and column noise walks over any source of draws, so that tests can script the draws, and
// the positioned pixel writer of the column family.

#include "sdk/graphics3d/transition/dissolve/TransPixelSpan.h"
#include "sdk/graphics3d/transition/noise/ColumnNoiseRows.h"
#include "sdk/graphics3d/transition/noise/NoiseRuns.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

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

// Ranges 0 and 1 (levels 1023 and up): every run is a pair from the visible edge on, so the line's
// position visibleStart + i shows source position sourceStart + (i | 1); the runs' draws are taken all
// the same (they give 0). The positions written are those of the run walk: pairs whose source lies in
// the source surface, within the destination and the clip edges.
struct PairLine {
  int64_t runs;        // the runs of one line, one draw each after the first start's
  int64_t begin, end;  // the positions written
};

inline PairLine MakePairLine(const NoiseLine& line, int32_t range) {
  const int64_t runs = (line.visibleLength + range + 1) / 2;
  const int64_t pairsInSource = (line.sourceLimit - line.sourceStart) / 2;
  return {runs, std::max(line.visibleStart, line.writeBegin),
          std::min(line.visibleStart + 2 * std::min(runs, pairsInSource), line.writeEnd)};
}

// The draws the run walk of one pair line takes.
template <class Draws>
void TakePairDraws(const PairLine& pairs, NoiseDraws<Draws>& draw) {
  draw();
  for (int64_t run = 0; run < pairs.runs; ++run) draw();
}

template <class D, class S, PixelOpMode M, class Draws>
void WritePairRow(const NoiseLine& line, int32_t range, NoiseDraws<Draws>& draw, const PixelOpContext* context,
                  const TransSpanWriter<D, S, M>& spans) {
  const PairLine pairs = MakePairLine(line, range);
  TakePairDraws(pairs, draw);
  if (pairs.begin >= pairs.end) return;
  const int64_t origin = line.visibleStart, source = line.sourceStart;
  spans.TransferMapped(context, int(pairs.begin), int(pairs.end),
                       [&](int column) { return int(source + ((column - origin) | 1)); });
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

// Column noise: the runs of every column are walked first, in column order as the draws come; then
// the rows are written through the span writer (ColumnNoiseRows.h). At ranges 0 and 1 every column
// shows the same pairs, so each written row is one source row.
template <class D, class S, PixelOpMode M, class Draws>
void WalkColumnNoise(TransFrame& frame, Draws& draws) {
  const TransKernelArgs& a = *frame.args;
  const int32_t range = NoiseRange(frame);
  NoiseDraws<Draws> draw(draws, range);
  const NoiseLine line = MakeNoiseLine(frame.dst.y, frame.src.top, frame.Height(), a.srcHeight, a.dstHeight,
                                       a.clipRect.top, a.clipRect.bottom);
  ColumnNoiseRows<D, S, M> rows(frame.context, frame.Width());
  if (range <= 1) {
    const PairLine pairs = MakePairLine(line, range);
    for (int column = frame.Width(); column > 0; --column) TakePairDraws(pairs, draw);
    for (int64_t row = pairs.begin; row < pairs.end; ++row)
      rows.WriteSourceRow(int(row), int(line.sourceStart + ((row - line.visibleStart) | 1)));
    return;
  }
  for (int column = 0; column < frame.Width(); ++column) {
    rows.StartColumn();
    WalkNoiseLine(line, range, draw, [&](int source, int begin, int end) { rows.AddRun(source, begin, end); });
  }
  rows.WriteRuns(int(line.writeBegin), int(line.writeEnd));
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
