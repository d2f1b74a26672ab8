// What later (or earlier) opaque commands cover of a command queue's target, and what of a command
// is left to draw once they are taken away.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/d3d8/DrawState.h"

namespace vost::d3d8 {

// The pixels a command is drawn in: the rows and columns it may touch (its box) and, where covers
// leave holes inside the box, the rectangles drawn apart (its pieces, in a list the commands of a
// flush share); none when the box is drawn whole. A box of no rows draws nothing.
struct DrawnArea {
  PixelRect box;
  size_t firstPiece = 0;
  int pieceCount = 0;
};

// The runs of columns known covered, apart and left to right, in bands of rows that hold the same
// runs: a rectangle joins the runs it meets or touches into one (tiles side by side, in any order),
// in the bands of its rows, split at its top and bottom. A band keeps at most kRunsPerRow runs,
// forgetting its narrowest past that, so that a frame of many small covers costs a bounded time
// and memory a row; a frame's covers share a few bands.
class CoveredRuns {
 public:
  // The runs of columns apart that a row remembers as covered; past them it forgets the narrowest.
  static constexpr int kRunsPerRow = 8;
  // The pieces a command's box is drawn in at most where covers leave holes inside it.
  static constexpr int kMaxPieces = 8;

  // Nothing covered in a target of `rows` rows.
  void Reset(int rows);
  void Add(const PixelRect& rect);
  // Takes from either end of the area's rows those whose columns are covered, then from either
  // side of its columns those covered in every row left, and the holes inside when they leave at
  // most kMaxPieces pieces, added to `pieces`; returns the pixels taken. The area's box is whole.
  size_t Trim(DrawnArea& area, std::vector<PixelRect>& pieces) const;

 private:
  using Run = std::pair<int, int>;  // [first, second)
  struct RowBand {
    int top = 0;  // to the next band's top, the last to the target's bottom
    int count = 0;
    std::array<Run, kRunsPerRow> runs;
    // The runs of [left, right) that no run covers, left to right; returns how many.
    int Uncovered(int left, int right, Run* uncovered) const;
    void Add(Run run);
    bool SameRuns(const RowBand& other) const;
  };
  // The band holding row y.
  size_t BandAt(int y) const;
  int BandBottom(size_t band) const { return band + 1 < m_Bands.size() ? m_Bands[band + 1].top : m_Rows; }
  // Makes a band start at row y (inside the target) and returns it; m_Bands.size() for the bottom.
  size_t SplitAt(int y);
  // Joins each band from `first` to `last` to the one above it where they hold the same runs.
  void JoinSame(size_t first, size_t last);

  std::vector<RowBand> m_Bands;
  int m_Rows = 0;
};

}  // namespace vost::d3d8
