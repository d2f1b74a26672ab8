#pragma once

// Column noise written a row at a time. The runs of the columns are kept as the walk gives them;
// each destination row then gathers, per column, the source pixel its current run shows into a row
// of the switch format and hands the row's written columns to the span writer (vector rows where
// the pair has them; a row with columns outside any run keeps those columns' bytes). Every pixel gets
// the same operation on the same inputs as when it is written down its column, and none is blended
// twice, so the order does not change the result, nor does sharing the rows out among threads.
//
// Only the span writing depends on the pair and the mode: the runs and the gathering depend only on
// the sizes of a source pixel and of what its switch reads, and on whether the mode reads source
// alpha, so they are compiled once for each of those (ColumnNoiseRows.cpp) and shared by every pair
// and mode.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "sdk/graphics3d/transition/dissolve/TransKernelFrame.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// The source format whose pixel switch a column writer runs: X8R8G8B8 pixels go through the R8G8B8
// switch except on R8G8B8 and X8R8G8B8 destinations (the same bytes are read either way).
template <class D, class S>
using ColumnSwitchSource =
    std::conditional_t<std::is_same_v<S, Format::X8R8G8B8> && !std::is_same_v<D, Format::R8G8B8> &&
                           !std::is_same_v<D, Format::X8R8G8B8>,
                       Format::R8G8B8, S>;

template <PixelOpMode M>
constexpr bool kReadsSrcAlpha = M == PixelOpMode::SrcAlpha || M == PixelOpMode::SrcDstAlpha;

// The runs of every column of a frame and the rows they make, for a source of SourceBytes a pixel
// whose switch reads the first Bytes of each. Once walked, the runs are only read: threads may each
// take some rows through a cursor of their own.
template <int SourceBytes, int Bytes, bool GathersAlpha>
class ColumnNoiseRows {
  struct Run {
    int source, begin, end;
  };

 public:
  // `context` stands on row 0 of the first visible column in both surfaces.
  ColumnNoiseRows(const PixelOpContext& context, int width);

  // Walks the runs of every column with the frame's range, taking the draws in column order.
  void Walk(const TransFrame& frame, TransDraws& draws);
  // The destination rows the runs reach: [FirstRow(), EndRow()).
  int FirstRow() const { return m_FirstRow; }
  int EndRow() const { return m_EndRow; }

  // The rows [from, to) of the walked runs, one after another.
  class Cursor {
   public:
    Cursor(const ColumnNoiseRows& runs, int from, int to);
    // The next destination row with columns inside a run, or false when none is left: `at` is its
    // context with the row's source pixels as the source; LiveCount() columns are inside a run,
    // those whose byte in Live() is set.
    bool NextRow(PixelOpContext* at);
    int LiveCount() const { return m_LiveCount; }
    const uint8_t* Live() const { return m_Live.data(); }

   private:
    bool NextPairRow(PixelOpContext* at);
    bool NextRunRow(PixelOpContext* at);
    PixelOpContext RowContext(int row);
    void GatherRow(int source);
    // The column's pixel of source row `source` taken into the row.
    void Take(int column, int source);
    static void Wait(int* waiting, int* link, size_t slots, int firstRow, int column, int row);

    const ColumnNoiseRows& m_Walked;
    std::vector<BYTE> m_Pixels;  // the row's source pixels in the switch format
    std::vector<BYTE> m_Masks;   // and their source alpha
    std::vector<size_t> m_Cursor;  // per column, its run at the current row or the next one
    std::vector<int> m_Waiting;  // per row, the first column that steps there, linked through m_Link
    std::vector<int> m_Link;
    std::vector<uint8_t> m_Live;  // the column is inside a run
    int m_LiveCount = 0;
    int m_FirstRow = 0, m_Row = 0, m_EndRow = 0;
  };

 private:
  static constexpr int kNone = -1;
  // The switch reads the source's own pixels, so a row showing one source row reads that row.
  static constexpr bool kDirect = SourceBytes == Bytes;

  // Ranges 0 and 1: every written row shows one source row.
  void WalkPairs(int64_t sourceStart, int64_t visibleStart, int64_t begin, int64_t end);

  const PixelOpContext m_Context;
  const int m_Width;
  std::vector<Run> m_Runs;     // every column's runs, column after column
  std::vector<size_t> m_FirstRun;
  int m_FirstRow = 0, m_EndRow = 0;
  // Pair rows (ranges 0 and 1): destination row y shows source row m_PairSource + ((y - m_PairOrigin) | 1).
  bool m_Pairs = false;
  int64_t m_PairSource = 0, m_PairOrigin = 0;
};

// Source and switch sizes: a pixel's own bytes, or the first three of an X8R8G8B8 pixel.
#define VOST_COLUMN_NOISE_ROWS(X)                                                                   \
  X(1, 1, false) X(1, 1, true) X(2, 2, false) X(2, 2, true) X(3, 3, false) X(3, 3, true) X(4, 4, false) \
      X(4, 4, true) X(4, 3, false) X(4, 3, true)
#define VOST_DECLARE_COLUMN_NOISE_ROWS(S, B, A) extern template class ColumnNoiseRows<S, B, A>;
VOST_COLUMN_NOISE_ROWS(VOST_DECLARE_COLUMN_NOISE_ROWS)
#undef VOST_DECLARE_COLUMN_NOISE_ROWS

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
