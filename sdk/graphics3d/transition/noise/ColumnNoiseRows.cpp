#include "sdk/graphics3d/transition/noise/ColumnNoiseRows.h"

#include <cstring>

#include "sdk/graphics3d/transition/noise/NoiseRuns.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

template <int SourceBytes, int Bytes, bool ReadsSrcAlpha>
ColumnNoiseRows<SourceBytes, Bytes, ReadsSrcAlpha>::ColumnNoiseRows(const PixelOpContext& context, int width)
    : m_Context(context), m_Width(width), m_Pixels(size_t(width) * Bytes),
      m_Masks(ReadsSrcAlpha ? size_t(width) : 0) {}

// The runs of every column are walked first, in column order as the draws come. At ranges 0 and 1
// every column shows the same pairs, so each written row is one source row.
template <int SourceBytes, int Bytes, bool ReadsSrcAlpha>
void ColumnNoiseRows<SourceBytes, Bytes, ReadsSrcAlpha>::Walk(const TransFrame& frame, TransDraws& draws) {
  const TransKernelArgs& a = *frame.args;
  const int32_t range = NoiseRange(frame);
  NoiseDraws draw(draws, range);
  const NoiseLine line = MakeNoiseLine(frame.dst.y, frame.src.top, frame.Height(), a.srcHeight, a.dstHeight,
                                       a.clipRect.top, a.clipRect.bottom);
  if (range <= 1) {
    const PairLine pairs = MakePairLine(line, range);
    for (int column = m_Width; column > 0; --column) TakePairDraws(pairs, draw);
    return WalkPairs(line.sourceStart, line.visibleStart, pairs.begin, pairs.end);
  }
  for (int column = 0; column < m_Width; ++column) {
    m_FirstRun.push_back(m_Runs.size());
    WalkNoiseLine(line, range, draw, [&](int source, int begin, int end) { m_Runs.push_back({source, begin, end}); });
  }
  const int first = int(line.writeBegin), end = int(line.writeEnd);
  if (m_Runs.empty() || first >= end) return;
  m_FirstRun.push_back(m_Runs.size());
  m_FirstRow = m_Row = first;
  m_EndRow = end;
  m_Waiting.assign(size_t(end - first), kNone);
  m_Link.assign(size_t(m_Width), kNone);
  m_Cursor.assign(m_FirstRun.begin(), m_FirstRun.end() - 1);
  m_Live.assign(size_t(m_Width), 0);
  m_LiveCount = 0;
  for (int column = 0; column < m_Width; ++column)
    if (m_Cursor[size_t(column)] != m_FirstRun[size_t(column) + 1]) Wait(column, m_Runs[m_Cursor[size_t(column)]].begin);
}

template <int SourceBytes, int Bytes, bool ReadsSrcAlpha>
void ColumnNoiseRows<SourceBytes, Bytes, ReadsSrcAlpha>::WalkPairs(int64_t sourceStart, int64_t visibleStart, int64_t begin,
                                                      int64_t end) {
  m_Pairs = true;
  m_PairSource = sourceStart;
  m_PairOrigin = visibleStart;
  if (begin >= end) return;
  m_Row = int(begin);
  m_EndRow = int(end);
}

template <int SourceBytes, int Bytes, bool ReadsSrcAlpha>
bool ColumnNoiseRows<SourceBytes, Bytes, ReadsSrcAlpha>::NextRow(PixelOpContext* at) {
  return m_Pairs ? NextPairRow(at) : NextRunRow(at);
}

template <int SourceBytes, int Bytes, bool ReadsSrcAlpha>
bool ColumnNoiseRows<SourceBytes, Bytes, ReadsSrcAlpha>::NextPairRow(PixelOpContext* at) {
  if (m_Row >= m_EndRow) return false;
  const int row = m_Row++;
  const int source = int(m_PairSource + ((row - m_PairOrigin) | 1));
  *at = RowContext(row);
  if constexpr (kDirect) {
    at->SrcCur = m_Context.SrcCur + ptrdiff_t(source) * m_Context.SrcPitch;
    if constexpr (ReadsSrcAlpha) at->SrcAlphaCur = m_Context.SrcAlphaCur + ptrdiff_t(source) * m_Context.SrcAlphaPitch;
  } else {
    for (int column = 0; column < m_Width; ++column) Gather(column, source);
  }
  m_LiveCount = m_Width;
  return true;
}

template <int SourceBytes, int Bytes, bool ReadsSrcAlpha>
bool ColumnNoiseRows<SourceBytes, Bytes, ReadsSrcAlpha>::NextRunRow(PixelOpContext* at) {
  while (m_Row < m_EndRow) {
    const int row = m_Row++;
    for (int column = m_Waiting[size_t(row - m_FirstRow)]; column != kNone;) {
      const int following = m_Link[size_t(column)];
      Step(column, row);
      column = following;
    }
    if (m_LiveCount) {
      *at = RowContext(row);
      return true;
    }
  }
  return false;
}

// The destination's row `row`, the gathered row as the source.
template <int SourceBytes, int Bytes, bool ReadsSrcAlpha>
PixelOpContext ColumnNoiseRows<SourceBytes, Bytes, ReadsSrcAlpha>::RowContext(int row) {
  PixelOpContext at = m_Context;
  at.DstCur += ptrdiff_t(row) * at.DstPitch;
  at.DstAlphaCur += ptrdiff_t(row) * at.DstAlphaPitch;
  at.SrcCur = m_Pixels.data();
  if constexpr (ReadsSrcAlpha) at.SrcAlphaCur = m_Masks.data();
  return at;
}

// The bytes the switch reads of the column's pixel in source row `source`.
template <int SourceBytes, int Bytes, bool ReadsSrcAlpha>
void ColumnNoiseRows<SourceBytes, Bytes, ReadsSrcAlpha>::Gather(int column, int source) {
  const BYTE* from = m_Context.SrcCur + ptrdiff_t(source) * m_Context.SrcPitch + ptrdiff_t(column) * SourceBytes;
  std::memcpy(&m_Pixels[size_t(column) * Bytes], from, Bytes);
  if constexpr (ReadsSrcAlpha)
    m_Masks[size_t(column)] = m_Context.SrcAlphaCur[ptrdiff_t(column) * m_Context.SrcAlphaStep +
                                                     ptrdiff_t(source) * m_Context.SrcAlphaPitch];
}

// The column steps again at `row` (rows past the last are never reached).
template <int SourceBytes, int Bytes, bool ReadsSrcAlpha>
void ColumnNoiseRows<SourceBytes, Bytes, ReadsSrcAlpha>::Wait(int column, int row) {
  const size_t slot = size_t(row - m_FirstRow);
  if (slot >= m_Waiting.size()) return;
  m_Link[size_t(column)] = m_Waiting[slot];
  m_Waiting[slot] = column;
}

// At `row` the column's run ends, or its next run begins, or both.
template <int SourceBytes, int Bytes, bool ReadsSrcAlpha>
void ColumnNoiseRows<SourceBytes, Bytes, ReadsSrcAlpha>::Step(int column, int row) {
  if (m_Live[size_t(column)]) {
    m_Live[size_t(column)] = 0;
    --m_LiveCount;
    ++m_Cursor[size_t(column)];
  }
  const bool more = m_Cursor[size_t(column)] != m_FirstRun[size_t(column) + 1];
  if (more && m_Runs[m_Cursor[size_t(column)]].begin == row) {
    const Run& run = m_Runs[m_Cursor[size_t(column)]];
    Gather(column, run.source);
    m_Live[size_t(column)] = 1;
    ++m_LiveCount;
    Wait(column, run.end);
  } else if (more) {
    Wait(column, m_Runs[m_Cursor[size_t(column)]].begin);
  }
}

#define VOST_DEFINE_COLUMN_NOISE_ROWS(S, B, A) template class ColumnNoiseRows<S, B, A>;
VOST_COLUMN_NOISE_ROWS(VOST_DEFINE_COLUMN_NOISE_ROWS)
#undef VOST_DEFINE_COLUMN_NOISE_ROWS

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
