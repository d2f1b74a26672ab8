#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d8/CoveredRuns.h"

namespace vost::d3d8 {
namespace {

// Covers added to a target of 100 rows, then one area trimmed by them: the box left, the pieces it
// is drawn in (none: the box whole) and the pixels taken.
TEST(CoveredRuns, TrimTakesWhatCoversHoldAtTheEndsSidesAndHolesOfAnArea) {
  constexpr int kRows = 100;
  struct Case {
    const char* name;
    std::vector<PixelRect> covers;
    PixelRect area;
    PixelRect box;  // a box of no rows: nothing drawn
    std::vector<PixelRect> pieces;
    size_t taken;
  };
  // Nine covers apart in rows 0..10, each wider than the one before: the row forgets the narrowest.
  std::vector<PixelRect> nineApart;
  for (int i = 0; i <= CoveredRuns::kRunsPerRow; ++i) nineApart.push_back({i * 20, 0, i * 20 + 5 + i, 10});
  static_assert(CoveredRuns::kRunsPerRow == 8);
  // Nine tiles side by side, in rows 0..10: one run, of which nothing is forgotten.
  std::vector<PixelRect> nineSideBySide;
  for (int i = 0; i <= CoveredRuns::kRunsPerRow; ++i) nineSideBySide.push_back({i * 10, 0, i * 10 + 10, 10});
  // Three holes in each of three bands of rows leave 4 + 4 + 4 pieces, more than are kept.
  std::vector<PixelRect> nineHoles;
  for (int band = 0; band < 3; ++band)
    for (int hole = 0; hole < 3; ++hole) nineHoles.push_back({10 + 30 * hole + band, 10 * band, 20 + 30 * hole + band, 10 * band + 10});
  static_assert(CoveredRuns::kMaxPieces < 12);
  const Case cases[] = {
      {"nothing covered", {}, {10, 0, 50, 30}, {10, 0, 50, 30}, {}, 0},
      {"covered whole", {{0, 0, 100, 40}}, {10, 0, 50, 30}, {10, 0, 50, 0}, {}, 40 * 30},
      {"its top rows covered", {{0, 0, 100, 10}}, {10, 0, 50, 30}, {10, 10, 50, 30}, {}, 40 * 10},
      {"its bottom rows covered", {{0, 20, 100, 50}}, {10, 0, 50, 30}, {10, 0, 50, 20}, {}, 40 * 10},
      {"its left columns covered in every row", {{0, 0, 20, 100}}, {10, 0, 60, 50}, {20, 0, 60, 50}, {}, 10 * 50},
      {"its right columns covered in some rows only", {{40, 0, 80, 20}}, {10, 0, 60, 50}, {10, 0, 60, 50},
       {{10, 0, 40, 20}, {10, 20, 60, 50}}, 20 * 20},
      {"a hole in its middle",
       {{20, 10, 30, 20}},
       {0, 0, 50, 30},
       {0, 0, 50, 30},
       {{0, 0, 50, 10}, {0, 10, 20, 20}, {30, 10, 50, 20}, {0, 20, 50, 30}},
       10 * 10},
      {"covers that touch join into one run", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {0, 0, 20, 10}, {0, 0, 20, 0}, {}, 200},
      {"tiles side by side make one run", nineSideBySide, {0, 0, 10, 10}, {0, 0, 10, 0}, {}, 100},
      {"covers in rows one above the other", {{0, 0, 50, 10}, {0, 10, 50, 20}}, {0, 0, 50, 20}, {0, 0, 50, 0}, {}, 1000},
      {"more holes than pieces kept: the box only", nineHoles, {0, 0, 100, 30}, {0, 0, 100, 30}, {}, 0},
      {"a row forgets its narrowest run", nineApart, {0, 0, 5, 10}, {0, 0, 5, 10}, {}, 0},
      {"and keeps the wider ones", nineApart, {20, 0, 26, 10}, {20, 0, 26, 0}, {}, 60},
      {"covers past the target's rows count inside it", {{0, -20, 100, 200}}, {0, 90, 10, 100}, {0, 90, 10, 90}, {}, 100},
      {"an area of no pixels", {{0, 0, 100, 100}}, {10, 10, 10, 20}, {10, 10, 10, 20}, {}, 0},
  };
  CoveredRuns runs;
  for (const Case& c : cases) {
    runs.Reset(kRows);  // what the case before covered is forgotten
    for (const PixelRect& cover : c.covers) runs.Add(cover);
    DrawnArea area{c.area};
    std::vector<PixelRect> pieces{{1, 2, 3, 4}};  // another area's piece stays first
    EXPECT_EQ(c.taken, runs.Trim(area, pieces)) << c.name;
    if (c.box.bottom == c.box.top) {
      EXPECT_EQ(area.box.top, area.box.bottom) << c.name;
    } else {
      EXPECT_TRUE(c.box == area.box) << c.name << ": " << area.box.left << "," << area.box.top << " "
                                              << area.box.right << "," << area.box.bottom;
    }
    ASSERT_EQ(c.pieces.size(), size_t(area.pieceCount)) << c.name;
    ASSERT_EQ(1 + c.pieces.size(), pieces.size()) << c.name;
    if (!c.pieces.empty()) {
      EXPECT_EQ(1u, area.firstPiece) << c.name;
    }
    for (size_t i = 0; i < c.pieces.size(); ++i) EXPECT_TRUE(c.pieces[i] == pieces[1 + i]) << c.name << ", piece " << i;
  }
}

}  // namespace
}  // namespace vost::d3d8
