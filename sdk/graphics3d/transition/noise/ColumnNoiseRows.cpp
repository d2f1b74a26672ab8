/*
 * Turns the vertical noise runs of a frame into destination rows, so that pixels can be written
 * across instead of down. Walk takes the draws and stores the runs, or only two offsets at ranges
 * 0 and 1; a Cursor then replays a band of rows from that data. Between run rows it touches just
 * the columns that step there, found through linked lists kept per row, and the others keep the
 * pixel gathered earlier. Walk has to finish before a Cursor is made.
 */
#include "sdk/graphics3d/transition/noise/ColumnNoiseRows.h"

#include <algorithm>
#include <cstring>

#include "sdk/graphics3d/transition/noise/NoiseRuns.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

template <int SourceBytes, int Bytes, bool GathersAlpha>
ColumnNoiseRows<SourceBytes, Bytes, GathersAlpha>::ColumnNoiseRows(const PixelOpContext& context, int width)
    : m_Context(context), m_Width(width) {}

// The runs of every column are walked first, in column order as the draws come. At ranges 0 and 1
// every column shows the same pairs, so each written row is one source row.
template <int SourceBytes, int Bytes, bool GathersAlpha>
void ColumnNoiseRows<SourceBytes, Bytes, GathersAlpha>::Walk(const TransFrame& frame, TransDraws& draws) {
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
    // A column without runs gets the same index as the next one: columns with 2, 0 and 3 runs give
    // 0, 2, 2 and, with the closing entry pushed below, 5.
    m_FirstRun.push_back(m_Runs.size());
    WalkNoiseLine(line, range, draw, [&](int source, int begin, int end) { m_Runs.push_back({source, begin, end}); });
  }
  const int first = int(line.writeBegin), end = int(line.writeEnd);
  // Both row bounds stay 0 here, an empty range for which a Cursor returns before it reads
  // m_FirstRun, so the closing entry is not needed.
  if (m_Runs.empty() || first >= end) return;
  m_FirstRun.push_back(m_Runs.size());
  // These bounds are the writable rows, not the tight extent of the runs; NextRunRow passes over
  // rows where no column is live.
  m_FirstRow = first;
  m_EndRow = end;
}

template <int SourceBytes, int Bytes, bool GathersAlpha>
void ColumnNoiseRows<SourceBytes, Bytes, GathersAlpha>::WalkPairs(int64_t sourceStart, int64_t visibleStart,
                                                                  int64_t begin, int64_t end) {
  m_Pairs = true;
  m_PairSource = sourceStart;
  m_PairOrigin = visibleStart;
  if (begin >= end) return;
  m_FirstRow = int(begin);
  m_EndRow = int(end);
}

// Each column starts on its run that ends past `from`: inside it already, or waiting for its first row.
template <int SourceBytes, int Bytes, bool GathersAlpha>
ColumnNoiseRows<SourceBytes, Bytes, GathersAlpha>::Cursor::Cursor(const ColumnNoiseRows& runs, int from, int to)
    : m_Walked(runs), m_Pixels(size_t(runs.m_Width) * Bytes), m_Masks(GathersAlpha ? size_t(runs.m_Width) : 0),
      m_FirstRow(from), m_Row(from), m_EndRow(to) {
  // Pair rows have no runs to follow, so the lists, and with them Live(), stay empty.
  if (runs.m_Pairs || from >= to) return;
  const int width = runs.m_Width;
  m_Waiting.assign(size_t(to - from), kNone);
  m_Link.assign(size_t(width), kNone);
  m_Cursor.resize(size_t(width));
  m_Live.assign(size_t(width), 0);
  const Run* const all = runs.m_Runs.data();
  for (int column = 0; column < width; ++column) {
    const Run* const last = all + runs.m_FirstRun[size_t(column) + 1];
    // A column's runs are stored in ascending order without overlap, which the binary search
    // relies on. With runs [0, 3), [3, 7), [7, 9) and `from` 6 it stops at [3, 7).
    const Run* const run = std::partition_point(all + runs.m_FirstRun[size_t(column)], last,
                                                [&](const Run& r) { return r.end <= from; });
    m_Cursor[size_t(column)] = size_t(run - all);
    if (run == last) continue;
    if (run->begin > from) {
      Wait(m_Waiting.data(), m_Link.data(), m_Waiting.size(), from, column, run->begin);
      continue;
    }
    Take(column, run->source);
    m_Live[size_t(column)] = 1;
    ++m_LiveCount;
    // An end at or past `to` is dropped by Wait, and the column then stays live through the
    // cursor's last row.
    Wait(m_Waiting.data(), m_Link.data(), m_Waiting.size(), from, column, run->end);
  }
}

// Used only while a cursor is set up; NextRunRow has the same copy written out with locals, so the
// two must change together. For 4-byte pixels read as 3, column 5 goes from byte 20 of the source
// row to byte 15 of the gathered one.
template <int SourceBytes, int Bytes, bool GathersAlpha>
void ColumnNoiseRows<SourceBytes, Bytes, GathersAlpha>::Cursor::Take(int column, int source) {
  const PixelOpContext& c = m_Walked.m_Context;
  std::memcpy(m_Pixels.data() + ptrdiff_t(column) * Bytes,
              c.SrcCur + ptrdiff_t(source) * c.SrcPitch + ptrdiff_t(column) * SourceBytes, Bytes);
  if constexpr (GathersAlpha)
    m_Masks[size_t(column)] = c.SrcAlphaCur[ptrdiff_t(column) * c.SrcAlphaStep + ptrdiff_t(source) * c.SrcAlphaPitch];
}

template <int SourceBytes, int Bytes, bool GathersAlpha>
bool ColumnNoiseRows<SourceBytes, Bytes, GathersAlpha>::Cursor::NextRow(PixelOpContext* at) {
  return m_Walked.m_Pairs ? NextPairRow(at) : NextRunRow(at);
}

template <int SourceBytes, int Bytes, bool GathersAlpha>
bool ColumnNoiseRows<SourceBytes, Bytes, GathersAlpha>::Cursor::NextPairRow(PixelOpContext* at) {
  if (m_Row >= m_EndRow) return false;
  const int row = m_Row++;
  // Pair rows start at or after the origin, so the difference is not negative, and | 1 picks the
  // second position of each pair. With source 10 and origin 4, rows 6 and 7 both give 10 + 3 = 13.
  const int source = int(m_Walked.m_PairSource + ((row - m_Walked.m_PairOrigin) | 1));
  *at = RowContext(row);
  const PixelOpContext& c = m_Walked.m_Context;
  if constexpr (kDirect) {
    at->SrcCur = c.SrcCur + ptrdiff_t(source) * c.SrcPitch;
    if constexpr (GathersAlpha) at->SrcAlphaCur = c.SrcAlphaCur + ptrdiff_t(source) * c.SrcAlphaPitch;
  } else {
    GatherRow(source);
  }
  // A full count sends WriteColumnNoise down its whole-row path, which does not use the empty
  // Live().
  m_LiveCount = m_Walked.m_Width;
  return true;
}

// The columns waiting for a row step there: a run ends, or the next begins, or both. What the steps
// use is held in locals: the gathered pixels are stored as bytes, which may alias any member, so
// members would be read again after every store.
template <int SourceBytes, int Bytes, bool GathersAlpha>
bool ColumnNoiseRows<SourceBytes, Bytes, GathersAlpha>::Cursor::NextRunRow(PixelOpContext* at) {
  const Run* const runs = m_Walked.m_Runs.data();
  const size_t* const firstRun = m_Walked.m_FirstRun.data();
  size_t* const cursor = m_Cursor.data();
  int* const waiting = m_Waiting.data();
  int* const link = m_Link.data();
  uint8_t* const live = m_Live.data();
  BYTE* const pixels = m_Pixels.data();
  BYTE* const masks = m_Masks.data();
  const PixelOpContext& c = m_Walked.m_Context;
  const BYTE* const source = c.SrcCur;
  const BYTE* const sourceAlpha = c.SrcAlphaCur;
  const ptrdiff_t pitch = c.SrcPitch, alphaPitch = c.SrcAlphaPitch, alphaStep = c.SrcAlphaStep;
  const int firstRow = m_FirstRow, endRow = m_EndRow;
  const size_t slots = m_Waiting.size();
  int liveCount = m_LiveCount;
  int row = m_Row;
  while (row < endRow) {
    const int current = row++;
    for (int column = waiting[current - firstRow]; column != kNone;) {
      // Read before Wait, which overwrites link[column] when it puts the column into a later row's
      // list.
      const int following = link[column];
      // A live column waits only for its run's end, which is exclusive, so it is switched off
      // before the next run is looked at. With [2, 5) followed by [5, 9), row 5 drops the first
      // and takes the second, and liveCount ends unchanged.
      if (live[column]) {
        live[column] = 0;
        --liveCount;
        ++cursor[column];
      }
      const bool more = cursor[column] != firstRun[column + 1];
      if (more && runs[cursor[column]].begin == current) {
        const Run& run = runs[cursor[column]];
        std::memcpy(pixels + ptrdiff_t(column) * Bytes,
                    source + ptrdiff_t(run.source) * pitch + ptrdiff_t(column) * SourceBytes, Bytes);
        if constexpr (GathersAlpha)
          masks[column] = sourceAlpha[ptrdiff_t(column) * alphaStep + ptrdiff_t(run.source) * alphaPitch];
        live[column] = 1;
        ++liveCount;
        // Stored runs are never empty, so the end lies past the current row and the list being
        // walked does not grow.
        Wait(waiting, link, slots, firstRow, column, run.end);
      } else if (more) {
        Wait(waiting, link, slots, firstRow, column, runs[cursor[column]].begin);
      }
      column = following;
    }
    // Columns that are not live may still hold pixels of an earlier run, so the caller must go by
    // Live() on a partial row.
    if (liveCount) {
      m_Row = row;
      m_LiveCount = liveCount;
      *at = RowContext(current);
      return true;
    }
  }
  m_Row = row;
  m_LiveCount = liveCount;
  return false;
}

// The destination's row `row`, the gathered row as the source.
template <int SourceBytes, int Bytes, bool GathersAlpha>
PixelOpContext ColumnNoiseRows<SourceBytes, Bytes, GathersAlpha>::Cursor::RowContext(int row) {
  PixelOpContext at = m_Walked.m_Context;
  at.DstCur += ptrdiff_t(row) * at.DstPitch;
  at.DstAlphaCur += ptrdiff_t(row) * at.DstAlphaPitch;
  // The cursor's own buffer is the source, and the next NextRow call may change it in place, so a
  // row must be written before the next is asked for.
  at.SrcCur = m_Pixels.data();
  if constexpr (GathersAlpha) at.SrcAlphaCur = m_Masks.data();
  return at;
}

// The bytes the switch reads of every column's pixel in source row `source` (locals: see NextRunRow).
template <int SourceBytes, int Bytes, bool GathersAlpha>
void ColumnNoiseRows<SourceBytes, Bytes, GathersAlpha>::Cursor::GatherRow(int source) {
  BYTE* const pixels = m_Pixels.data();
  BYTE* const masks = m_Masks.data();
  const PixelOpContext& c = m_Walked.m_Context;
  const BYTE* const from = c.SrcCur + ptrdiff_t(source) * c.SrcPitch;
  const BYTE* const alpha = c.SrcAlphaCur + ptrdiff_t(source) * c.SrcAlphaPitch;
  const ptrdiff_t alphaStep = c.SrcAlphaStep;
  for (int column = 0, width = m_Walked.m_Width; column < width; ++column) {
    std::memcpy(pixels + ptrdiff_t(column) * Bytes, from + ptrdiff_t(column) * SourceBytes, Bytes);
    if constexpr (GathersAlpha) masks[column] = alpha[ptrdiff_t(column) * alphaStep];
  }
}

// The column steps again at `row`: linked in front of the columns waiting for that row (rows past the
// last of the `slots` are never reached).
template <int SourceBytes, int Bytes, bool GathersAlpha>
void ColumnNoiseRows<SourceBytes, Bytes, GathersAlpha>::Cursor::Wait(int* waiting, int* link, size_t slots, int firstRow,
                                                              int column, int row) {
  // From row 10 with 4 slots, row 13 gets slot 3 and row 14 is dropped.
  const size_t slot = size_t(row - firstRow);
  if (slot >= slots) return;
  link[column] = waiting[slot];
  waiting[slot] = column;
}

#define VOST_DEFINE_COLUMN_NOISE_ROWS(S, B, A) template class ColumnNoiseRows<S, B, A>;
// The member bodies are visible only here, so a new size combination must join the header's list
// or its users will not link.
VOST_COLUMN_NOISE_ROWS(VOST_DEFINE_COLUMN_NOISE_ROWS)
#undef VOST_DEFINE_COLUMN_NOISE_ROWS

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
