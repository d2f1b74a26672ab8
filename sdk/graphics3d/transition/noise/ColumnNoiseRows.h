#pragma once

// Column noise written a row at a time. The runs of the columns are kept as the walk gives them;
// each destination row then gathers, per column, the source pixel its current run shows into a row
// of the switch format and hands the row's written columns to the span writer (vector rows where
// the pair has them; a row with columns outside any run keeps those columns' bytes). Every pixel gets
// the same operation on the same inputs as when it is written down its column, and none is blended
// twice, so the order does not change the result.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "sdk/graphics3d/transition/dissolve/TransPixelSpan.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// The source format whose pixel switch a column writer runs: X8R8G8B8 pixels go through the R8G8B8
// switch except on R8G8B8 and X8R8G8B8 destinations (the same bytes are read either way).
template <class D, class S>
using ColumnSwitchSource =
    std::conditional_t<std::is_same_v<S, Format::X8R8G8B8> && !std::is_same_v<D, Format::R8G8B8> &&
                           !std::is_same_v<D, Format::X8R8G8B8>,
                       Format::R8G8B8, S>;

template <class D, class S, PixelOpMode M>
class ColumnNoiseRows {
 public:
  // `context` stands on row 0 of the first visible column in both surfaces.
  ColumnNoiseRows(const PixelOpContext& context, int width)
      : m_Context(context), m_Width(width), m_Pixels(size_t(width) * Switch::Bytes), m_Masks(size_t(width)) {}

  // The runs of the next column, top to bottom, in destination rows begin .. end - 1.
  void StartColumn() { m_FirstRun.push_back(m_Runs.size()); }
  void AddRun(int source, int begin, int end) { m_Runs.push_back({source, begin, end}); }

  // Destination row `row` of every column from source row `source`.
  void WriteSourceRow(int row, int source) {
    PixelOpContext at = RowContext(row);
    if constexpr (std::is_same_v<Switch, S>) {
      at.SrcCur = m_Context.SrcCur + ptrdiff_t(source) * m_Context.SrcPitch;
      if constexpr (kReadsSrcAlpha) at.SrcAlphaCur = m_Context.SrcAlphaCur + ptrdiff_t(source) * m_Context.SrcAlphaPitch;
    } else {
      for (int column = 0; column < m_Width; ++column) Gather(column, source);
    }
    m_Spans.Transfer(&at, 0, m_Width);
  }

  // Writes the runs added, rows first .. end - 1 (every run lies within them).
  void WriteRuns(int first, int end) {
    if (m_Runs.empty() || first >= end) return;
    m_FirstRun.push_back(m_Runs.size());
    m_FirstRow = first;
    m_Waiting.assign(size_t(end - first), kNone);
    m_Link.assign(size_t(m_Width), kNone);
    m_Cursor.assign(m_FirstRun.begin(), m_FirstRun.end() - 1);
    m_Live.assign(size_t(m_Width), 0);
    m_LiveCount = 0;
    for (int column = 0; column < m_Width; ++column)
      if (m_Cursor[column] != m_FirstRun[column + 1]) Wait(column, m_Runs[m_Cursor[column]].begin);
    for (int row = first; row < end; ++row) {
      for (int column = m_Waiting[size_t(row - first)]; column != kNone;) {
        const int following = m_Link[size_t(column)];
        Step(column, row);
        column = following;
      }
      if (m_LiveCount) WriteLiveColumns(row);
    }
  }

 private:
  using Switch = ColumnSwitchSource<D, S>;
  static constexpr bool kReadsSrcAlpha = M == PixelOpMode::SrcAlpha || M == PixelOpMode::SrcDstAlpha;
  static constexpr int kNone = -1;

  struct Run {
    int source, begin, end;
  };

  // The destination's row `row`, the gathered row as the source.
  PixelOpContext RowContext(int row) {
    PixelOpContext at = m_Context;
    at.DstCur += ptrdiff_t(row) * at.DstPitch;
    at.DstAlphaCur += ptrdiff_t(row) * at.DstAlphaPitch;
    at.SrcCur = m_Pixels.data();
    if constexpr (kReadsSrcAlpha) at.SrcAlphaCur = m_Masks.data();
    return at;
  }

  // The bytes the switch reads of the column's pixel in source row `source`.
  void Gather(int column, int source) {
    const BYTE* from = m_Context.SrcCur + ptrdiff_t(source) * m_Context.SrcPitch + ptrdiff_t(column) * S::Bytes;
    std::memcpy(&m_Pixels[size_t(column) * Switch::Bytes], from, Switch::Bytes);
    if constexpr (kReadsSrcAlpha)
      m_Masks[size_t(column)] = m_Context.SrcAlphaCur[ptrdiff_t(column) * m_Context.SrcAlphaStep +
                                                       ptrdiff_t(source) * m_Context.SrcAlphaPitch];
  }

  // The column steps again at `row` (rows past the last are never reached).
  void Wait(int column, int row) {
    const size_t slot = size_t(row - m_FirstRow);
    if (slot >= m_Waiting.size()) return;
    m_Link[size_t(column)] = m_Waiting[slot];
    m_Waiting[slot] = column;
  }

  // At `row` the column's run ends, or its next run begins, or both.
  void Step(int column, int row) {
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

  // The row's columns that are inside a run: all of them as one stretch, else the live ones of the row.
  void WriteLiveColumns(int row) {
    const PixelOpContext at = RowContext(row);
    if (m_LiveCount == m_Width) return m_Spans.Transfer(&at, 0, m_Width);
    m_Spans.TransferLive(&at, m_Live.data(), 0, m_Width);
  }

  const PixelOpContext m_Context;
  const int m_Width;
  const TransSpanWriter<D, Switch, M> m_Spans;
  std::vector<BYTE> m_Pixels;  // the row's source pixels in the switch format
  std::vector<BYTE> m_Masks;   // and their source alpha
  std::vector<Run> m_Runs;     // every column's runs, column after column
  std::vector<size_t> m_FirstRun, m_Cursor;
  std::vector<int> m_Waiting;  // per row, the first column that steps there, linked through m_Link
  std::vector<int> m_Link;
  std::vector<uint8_t> m_Live;  // the column is inside a run
  int m_LiveCount = 0;
  int m_FirstRow = 0;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
