#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/WrittenDataFixture.h"

namespace DemoData {
namespace {

using VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP;

class BattleDataTest : public WrittenDataTest<WriteBattleData> {
 protected:
  static std::string Name(int set, int group, int index) {
    char name[40];
    std::snprintf(name, sizeof name, "obj\\rpg\\rpg%d%02d_%03d.bmp", set, group, index);
    return name;
  }
  // The alpha bytes of a cell of a picture with an alpha companion.
  // The cell's alpha bytes, as a string: sets of byte vectors make GCC 12 misread their comparison.
  static std::string CellAlpha(CImageFileBMP& image, int left, int width) {
    std::string cell;
    const int pitch = image.GetSize().cx;
    for (int y = 0; y < image.GetSize().cy; ++y)
      for (int x = left; x < left + width; ++x) cell.push_back(char(image.GetAlphaBits()[size_t(y) * pitch + x]));
    return cell;
  }
};

TEST_F(BattleDataTest, EachSetHoldsThePicturesOfBothBattleScenesInTheirLayoutSizes) {
  struct Expected {
    int group, index, width, height;
    bool alpha;
  };
  const Expected pictures[] = {
      {0, 0, 170, 150, true},  // panel: holds the digits at x 92..148, y 52..140 of its own
      {0, 1, 160, 24, true},   {1, 0, 300, 196, false}, {1, 1, 960, 32, true},
      {1, 2, 24, 24, true},    {2, 0, 200, 180, true},  {3, 0, 1232, 190, false},
  };
  for (int set = 0; set < 3; ++set)
    for (const Expected& e : pictures) {
      SCOPED_TRACE(Name(set, e.group, e.index));
      CImageFileBMP image;
      ASSERT_TRUE(image.Open(Name(set, e.group, e.index)));
      EXPECT_EQ(e.width, image.GetSize().cx);
      EXPECT_EQ(e.height, image.GetSize().cy);
      EXPECT_EQ(e.alpha, image.GetAlphaBits() != nullptr);
    }
}

// The command window stands at (80, 504) and its commands from y 558, 32 apart: all four, the
// last too, end inside its 3-pixel border.
TEST_F(BattleDataTest, EveryCommandEndsInsideTheWindowsBorder) {
  for (int set = 0; set < 3; ++set) {
    CImageFileBMP window, labels;
    ASSERT_TRUE(window.Open(Name(set, 1, 0)));
    ASSERT_TRUE(labels.Open(Name(set, 1, 1)));
    EXPECT_LE(558 + 3 * 32 + labels.GetSize().cy, 504 + window.GetSize().cy - 3) << "set " << set;
  }
}

TEST_F(BattleDataTest, DigitsAndLabelsAreDistinctCells) {
  for (int set = 0; set < 3; ++set) {
    CImageFileBMP digits, labels;
    ASSERT_TRUE(digits.Open(Name(set, 0, 1)));
    ASSERT_TRUE(labels.Open(Name(set, 1, 1)));
    std::set<std::string> digitCells, labelCells;
    for (int d = 0; d < 10; ++d) digitCells.insert(CellAlpha(digits, d * 16, 16));
    for (int c = 0; c < 4; ++c) labelCells.insert(CellAlpha(labels, c * 240, 240));
    EXPECT_EQ(10u, digitCells.size()) << "set " << set;
    EXPECT_EQ(4u, labelCells.size()) << "set " << set;
  }
}

// Relative luminance of a 24-bit BMP pixel (blue, green, red bytes).
double Luminance(const BYTE* bgr) {
  const auto linear = [](BYTE c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(bgr[2]) + 0.7152 * linear(bgr[1]) + 0.0722 * linear(bgr[0]);
}

// The digits' ink, which is each set's text colour, reads on the set's message window: a
// contrast of at least 4.5 to 1.
TEST_F(BattleDataTest, EachSetsTextReadsOnItsWindow) {
  for (int set = 0; set < 3; ++set) {
    SCOPED_TRACE(set);
    CImageFileBMP digits, window;
    ASSERT_TRUE(digits.Open(Name(set, 0, 1)));
    ASSERT_TRUE(window.Open(Name(set, 3, 0)));
    const BYTE* ink = nullptr;
    for (int i = 0; i < digits.GetSize().cx * digits.GetSize().cy && !ink; ++i)
      if (digits.GetAlphaBits()[i] == 0xFF)
        ink = digits.GetBits() + size_t(i / digits.GetSize().cx) * digits.GetPitch() + size_t(i % digits.GetSize().cx) * 3;
    ASSERT_NE(ink, nullptr);
    const BYTE* ground = window.GetBits() + size_t(window.GetSize().cy / 2) * window.GetPitch() + 3 * size_t(window.GetSize().cx / 2);
    const double a = Luminance(ink), b = Luminance(ground);
    EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 4.5);
  }
}

}  // namespace
}  // namespace DemoData
