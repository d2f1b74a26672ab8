#include <gtest/gtest.h>

#include "sdk/graphics3d/transition/dissolve/ThresholdMaskKernels.h"
#include "sdk/graphics3d/transition/dissolve/tests/TransKernelTestSupport.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D::Testing {
namespace {

using Pixels = std::set<std::pair<int, int>>;

class ThresholdMaskTest : public Graphics2D::Testing::KernelTest {};

// The pixels a mask family writes, by the cell rule: row j, pixel n lies on tile row (y' - y + j) mod 4
// and tile column (x' - x + j x width + n) mod 4.
std::vector<PixelWrite> MaskModel(const int32_t (&table)[16], const RandomDrawing& d) {
  std::vector<PixelWrite> writes;
  RECT s;
  POINT p;
  if (!d.Clip(&s, &p)) return writes;
  const int32_t level = ClampTransLevel(d.args.level);
  const int width = s.right - s.left, height = s.bottom - s.top;
  for (int j = 0; j < height; ++j) {
    for (int n = 0; n < width; ++n) {
      const int64_t row = (int64_t(p.y) - d.args.y + j) & 3, column = (int64_t(p.x) - d.args.x + int64_t(j) * width + n) & 3;
      if (level >= table[row * 4 + column] - 64) writes.push_back({p.x + n, p.y + j, s.left + n, s.top + j});
    }
  }
  return writes;
}

// White over a grey destination: the pixels written by a family at a level, the source drawn at (x, y).
Pixels Written(TransKernel kernel, int32_t level, int width, int height, LONG x = 0, LONG y = 0) {
  TestSurface dst(22, width, height), src(22, width + 8, height + 8);
  dst.Fill(0x808080);
  src.Fill(0xFFFFFF);
  TestSurface before = dst;
  EXPECT_TRUE(Call(kernel, ArgsFor(dst, src, level, x, y)));
  return ChangedPixels(before, dst);
}

// Every pixel of a width x height area whose tile cell (row, column) is among the cells.
Pixels PixelsOfCells(std::set<std::pair<int, int>> cells, int width, int height) {
  Pixels out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (cells.count({y % 4, x % 4})) out.insert({x, y});
  return out;
}

std::set<std::pair<int, int>> AllCellsBut(std::set<std::pair<int, int>> left) {
  std::set<std::pair<int, int>> cells;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!left.count({r, c})) cells.insert({r, c});
  return cells;
}

const TransKernel kBit1 = &TransBit1BltBits_X8R8G8B8_X8R8G8B8;
const TransKernel kBit2 = &TransBit2BltBits_X8R8G8B8_X8R8G8B8;

TEST_F(ThresholdMaskTest, OrderedDitherWritesTheListedPixels) {
  EXPECT_EQ(Written(kBit1, 64, 8, 8), (Pixels{{2, 0}, {6, 0}, {0, 2}, {4, 2}, {2, 4}, {6, 4}, {0, 6}, {4, 6}}));
  EXPECT_EQ(Written(kBit1, 192, 4, 4), (Pixels{{0, 0}, {2, 0}, {0, 2}, {2, 2}}));
  // The third row starts on column phase 2: the phase runs on from the rows above.
  EXPECT_EQ(Written(kBit1, 64, 5, 3), (Pixels{{2, 0}, {2, 2}}));
  EXPECT_EQ(Written(kBit1, 959, 8, 8), PixelsOfCells(AllCellsBut({{1, 2}, {3, 0}}), 8, 8));
  for (int32_t level : {960, 1023, 1024, 5000}) EXPECT_EQ(Written(kBit1, level, 7, 5).size(), 35u) << level;
  for (int32_t level : {-1, -5, 0, 63}) EXPECT_TRUE(Written(kBit1, level, 8, 8).empty()) << level;
}

TEST_F(ThresholdMaskTest, SpiralSwitchesCellsOnAlongItsPath) {
  const struct {
    int32_t level;
    std::set<std::pair<int, int>> cells;
  } cases[] = {
      {-5, {{0, 0}}},
      {0, {{0, 0}}},
      {63, {{0, 0}}},
      {64, {{0, 0}, {0, 1}}},
      {255, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {256, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}}},
      {512, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {3, 1}}},
      {959, AllCellsBut({{2, 1}})},
      {960, AllCellsBut({})},
      {1023, AllCellsBut({})},
      {5000, AllCellsBut({})},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(kBit2, c.level, 8, 8), PixelsOfCells(c.cells, 8, 8)) << c.level;
}

TEST_F(ThresholdMaskTest, EachRowContinuesTheColumnPhaseOfTheRowAbove) {
  // Level 256: the second row draws only cell (1, 3).
  const struct {
    int width;
    Pixels secondRow;
  } cases[] = {{8, {{3, 1}, {7, 1}}}, {6, {{1, 1}, {5, 1}}}, {9, {{2, 1}, {6, 1}}}};
  for (const auto& c : cases) {
    Pixels second;
    for (auto p : Written(kBit2, 256, c.width, 2))
      if (p.second == 1) second.insert(p);
    EXPECT_EQ(second, c.secondRow) << c.width;
  }
}

TEST_F(ThresholdMaskTest, ThePatternStaysAnchoredAtTheRequestedPoint) {
  // Drawn at (-3, -6): destination (0, 0) shows source (3, 6) on column phase 3 and row phase 2.
  TestSurface dst(22, 8, 8), src(22, 12, 12);
  src.FillNumbered(1);
  dst.Fill(0);
  ASSERT_TRUE(Call(kBit2, ArgsFor(dst, src, 0, -3, -6)));
  // Six rows are visible. Level 0 draws cell (0, 0): row 2 is the one on row phase 0, and it starts on
  // column phase (3 + 2 x 8) mod 4 = 3.
  TestSurface empty(22, 8, 8);
  empty.Fill(0);
  EXPECT_EQ(ChangedPixels(empty, dst), (Pixels{{1, 2}, {5, 2}}));
  EXPECT_EQ(dst.Pixel(1, 2), src.Pixel(4, 8));
  // Ordered dither at (-3, 0), level 64: tile row 0 draws column 2, which the first row meets at n = 3.
  EXPECT_EQ(Written(kBit1, 64, 8, 1, -3, 0), (Pixels{{3, 0}, {7, 0}}));
}

TEST_F(ThresholdMaskTest, MatchesTheCellRuleAndPixelModelOnRandomDrawings) {
  std::mt19937 random(18);
  const DWORD features = Auxiliary::CCPUID::GetInstance()->m_Feature;
  const struct {
    const TransKernel* kernels;
    const int32_t (&table)[16];
  } families[] = {{kTransBit1Kernels, kOrderedDitherThresholdTable}, {kTransBit2Kernels, SpiralThresholdTable}};
  for (const auto& family : families) {
    for (auto [d, s] : kModelPairs) {
      for (int i = 0; i < 150; ++i) {
        const int mode = i % 5;
        RandomDrawing drawing(d, s, mode, random, WidthForCase(i));
        ChooseRowsForCase(i, features);
        TestSurface expected = drawing.dst;
        ApplyModel(MaskModel(family.table, drawing), drawing.args, drawing.src, expected);
        ASSERT_TRUE(Call(family.kernels[MemberOf(d, s)], drawing.args));
        SCOPED_TRACE(testing::Message() << "pair " << d << " " << s << " mode " << mode << " case " << i);
        ExpectSameBytes(drawing.dst, expected);
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D::Testing
