#pragma once

// The row and column noise walks, and the positioned pixel writer of the column family.

#include <vector>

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
  context.DstCur += ptrdiff_t(dstY) * context.DstPitch + ptrdiff_t(dstX) * D::kBytes;
  context.DstAlphaCur += ptrdiff_t(dstX) * context.DstAlphaStep + ptrdiff_t(dstY) * context.DstAlphaPitch;
  context.SrcCur += ptrdiff_t(srcY) * context.SrcPitch + ptrdiff_t(srcX) * S::kBytes;
  context.SrcAlphaCur += ptrdiff_t(srcX) * context.SrcAlphaStep + ptrdiff_t(srcY) * context.SrcAlphaPitch;
  Graphics2D::BlendPixelInMode<D, ColumnSwitchSource<D, S>, M>(&context, opacity, 0, 0);
  context.DstCur = dst;
  context.SrcCur = src;
  context.DstAlphaCur = dstAlpha;
  context.SrcAlphaCur = srcAlpha;
}

template <class D, class S, PixelOpMode M>
void WritePairRow(const NoiseLine& line, int32_t range, NoiseDraws& draw, const PixelOpContext* context,
                  const TransSpanWriter<D, S, M>& spans) {
  const PairLine pairs = MakePairLine(line, range);
  TakePairDraws(pairs, draw);
  if (pairs.begin >= pairs.end) return;
  const int64_t origin = line.visibleStart, source = line.sourceStart;
  spans.TransferMapped(context, int(pairs.begin), int(pairs.end),
                       [&](int column) { return int(source + ((column - origin) | 1)); });
}

// The draws the rows of a row noise frame take, in order: row r's are taken[firstDraw[r]] up to
// taken[firstDraw[r + 1]]. The same for every pair and mode, so compiled once.
inline void RecordRowNoiseDraws(const NoiseLine& line, int32_t range, int height, TransDraws& draws,
                                std::vector<DWORD>& taken, std::vector<size_t>& firstDraw) {
  firstDraw.assign(size_t(height) + 1, 0);
  RecordingDraws recording(draws, taken);
  NoiseDraws draw(recording, range);
  for (int row = 0; row < height; ++row) {
    firstDraw[size_t(row)] = taken.size();
    if (range <= 1) TakePairDraws(MakePairLine(line, range), draw);
    else WalkNoiseLine(line, range, draw, [](int, int, int) {});
  }
  firstDraw[size_t(height)] = taken.size();
}

// Row noise: each row's runs written as they are walked. Rows shared out among threads take their
// draws from a walk of every row on the calling thread first, which records them in order.
template <class D, class S, PixelOpMode M>
void WalkRowNoise(TransFrame& frame, TransDraws& draws) {
  const TransKernelArgs& a = *frame.args;
  const TransSpanWriter<D, S, M> spans;
  const int32_t range = NoiseRange(frame);
  const NoiseLine line = MakeNoiseLine(frame.dst.x, frame.src.left, frame.Width(), a.srcWidth, a.dstWidth,
                                       a.clipRect.left, a.clipRect.right);
  const auto writeRows = [&](TransDraws& rowDraws, int from, int to) {
    NoiseDraws draw(rowDraws, range);
    PixelOpContext context = frame.context;
    MoveDownRows(&context, from);
    for (int row = from; row < to; ++row, MoveDownRows(&context, 1)) {
      if (range <= 1) {
        WritePairRow(line, range, draw, &context, spans);
        continue;
      }
      WalkNoiseLine(line, range, draw,
                    [&](int source, int begin, int end) { spans.Fill(&context, source, begin, end); });
    }
  };
  const int height = frame.Height();
  if (TransRowParts(height, frame.Width()) < 2) return writeRows(draws, 0, height);
  std::vector<DWORD> taken;
  std::vector<size_t> firstDraw;
  RecordRowNoiseDraws(line, range, height, draws, taken, firstDraw);
  ForEachRowPart(0, height, frame.Width(), [&](int from, int to) {
    RecordedDraws replayed(taken.data() + firstDraw[size_t(from)], firstDraw[size_t(to)] - firstDraw[size_t(from)]);
    writeRows(replayed, from, to);
  });
}

// Column noise: the runs and the rows they make are the pair's switch format's (ColumnNoiseRows.h);
// each row is written through the span writer, whole or its columns inside a run. The runs take
// the draws in order; the rows, each written once from them, may be shared out among threads.
template <class D, class S, PixelOpMode M, bool GathersAlpha>
void WriteColumnNoise(TransFrame& frame, TransDraws& draws) {
  using Switch = ColumnSwitchSource<D, S>;
  using Rows = ColumnNoiseRows<S::kBytes, Switch::kBytes, GathersAlpha>;
  const TransSpanWriter<D, Switch, M> spans;
  const int width = frame.Width();
  Rows rows(frame.context, width);
  rows.Walk(frame, draws);
  ForEachRowPart(rows.FirstRow(), rows.EndRow(), width, [&](int from, int to) {
    typename Rows::Cursor cursor(rows, from, to);
    PixelOpContext at;
    while (cursor.NextRow(&at)) {
      if (cursor.LiveCount() == width) spans.Transfer(&at, 0, width);
      else spans.TransferLive(&at, cursor.Live(), 0, width);
    }
  });
}

// The rows gather the source alpha plane for the modes that read it; of the modes a walk takes pixel
// by pixel, only SrcDstAlpha does, and only it has the plane.
template <class D, class S, PixelOpMode M>
void WalkColumnNoise(TransFrame& frame, TransDraws& draws) {
  if constexpr (M == Graphics2D::kModeOfContext) {
    if (frame.context.SrcAlphaBits) return WriteColumnNoise<D, S, M, true>(frame, draws);
    return WriteColumnNoise<D, S, M, false>(frame, draws);
  } else {
    return WriteColumnNoise<D, S, M, kReadsSrcAlpha<M>>(frame, draws);
  }
}

// The row noise walk of a pair with the given draws, started once something is visible. The current
// positions stand on column 0 of the visible rows.
template <class D, class S>
bool DrawRowNoise(const TransKernelArgs& args, TransDraws& draws) {
  return RunTransFrame(args, [&](TransFrame& frame) {
    draws.Start();
    Graphics2D::SetPixelOpDstPos<D>(&frame.context, 0, frame.dst.y);
    Graphics2D::SetPixelOpSrcPos<S>(&frame.context, 0, frame.src.top);
    WithPixelOpMode(frame.context.Mode, [&]<PixelOpMode M>() { WalkRowNoise<D, S, M>(frame, draws); });
  });
}

// The column noise kernel likewise; the current positions stand on row 0 of the visible columns.
template <class D, class S>
bool DrawColumnNoise(const TransKernelArgs& args, TransDraws& draws) {
  return RunTransFrame(args, [&](TransFrame& frame) {
    draws.Start();
    Graphics2D::SetPixelOpDstPos<D>(&frame.context, frame.dst.x, 0);
    Graphics2D::SetPixelOpSrcPos<S>(&frame.context, frame.src.left, 0);
    WithPixelOpMode(frame.context.Mode, [&]<PixelOpMode M>() { WalkColumnNoise<D, S, M>(frame, draws); });
  });
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
