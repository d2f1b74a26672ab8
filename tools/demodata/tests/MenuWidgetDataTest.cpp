#include <gtest/gtest.h>

#include <filesystem>

#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/WrittenDataFixture.h"

namespace {

using DemoData::WrittenDataTest;
using MenuWidgetDataTest = WrittenDataTest<DemoData::WriteMenuWidgetData>;
using DataSceneDataTest = WrittenDataTest<DemoData::WriteDataSceneData>;
using ConfigSceneDataTest = WrittenDataTest<DemoData::WriteConfigSceneData>;

TEST_F(MenuWidgetDataTest, PicturesFitTheGridsTheWidgetsCutThemInto) {
  const SIZE labels = BmpSize("obj/e004_001.bmp"), frames = BmpSize("obj/a001_003.bmp");
  ASSERT_GT(labels.cx, 0);
  EXPECT_EQ(0, labels.cx % 8) << "eight bar labels";
  EXPECT_EQ(0, BmpSize("obj/e005_001.bmp").cx % 8) << "eight captions";
  EXPECT_EQ(0, frames.cy % 5) << "five state rows";
  EXPECT_GE(frames.cx, labels.cx / 8) << "a frame shows around its label";
  EXPECT_LE(frames.cy / 5, 56) << "bar buttons stand 56 apart";
  EXPECT_EQ(0, BmpSize("obj/i000_000.bmp").cy % 6) << "six questions";
  EXPECT_EQ(0, BmpSize("obj/a003_002.bmp").cx % 2) << "yes and no";
  EXPECT_EQ(0, BmpSize("obj/a004_001.bmp").cx % 11) << "ten digits and the x";
  // The centred "x" of the preview stays between the width (to 72) and the height (from 115).
  const int timesX = BmpSize("obj/a004_000.bmp").cx / 2 - BmpSize("obj/a004_001.bmp").cx / 11 / 2;
  EXPECT_GT(timesX, 72);
  EXPECT_LT(timesX + BmpSize("obj/a004_001.bmp").cx / 11, 115);
  // Both preview frames of one size: their scales compare as the miniatures do.
  EXPECT_EQ(BmpSize("obj/a004_002.bmp").cx, BmpSize("obj/a004_003.bmp").cx);
  EXPECT_EQ(BmpSize("obj/a004_002.bmp").cy, BmpSize("obj/a004_003.bmp").cy);
  for (const char* file : {"obj/e000_102.bmp", "obj/e004_000.bmp", "obj/e005_000.bmp", "obj/e005_002.bmp",
                           "obj/a003_000.bmp", "obj/a003_001.bmp", "obj/a003_003.bmp", "obj/d000_205.bmp",
                           "effect/_fireL.bmp", "effect/_fireS.bmp"})
    EXPECT_GT(BmpSize(file).cx, 0) << file;
}

TEST_F(DataSceneDataTest, PicturesFitTheSlotLayout) {
  const SIZE pages = BmpSize("obj/e002_000.bmp"), slot = BmpSize("obj/e003_000.bmp"), comment = BmpSize("obj/e003_003.bmp");
  EXPECT_EQ(0, pages.cx % 10);
  EXPECT_EQ(0, pages.cy % 5);
  EXPECT_LE(pages.cx / 10, 64) << "page buttons stand 64 apart";
  EXPECT_EQ(0, slot.cy % 5);
  EXPECT_LE(slot.cx, 510) << "two columns 510 apart";
  EXPECT_LE(slot.cy / 5, 119) << "rows 119 apart";
  EXPECT_LE(279 - 59 + comment.cx, slot.cx) << "the comment button inside its slot";
  EXPECT_LE(279 + comment.cx, 409) << "the comment button clear of the hour and minute digits";
  EXPECT_EQ(0, BmpSize("obj/e003_001.bmp").cx % 10) << "ten digits";
  EXPECT_LE(BmpSize("obj/e003_001.bmp").cx / 10, 18) << "digits stand 18 apart";
  for (const char* file : {"obj/e000_100.bmp", "obj/e000_101.bmp", "obj/e001_000.bmp", "obj/e001_001.bmp", "obj/d000_002.bmp"})
    EXPECT_EQ(1280, BmpSize(file).cx) << file;
}

TEST_F(ConfigSceneDataTest, ButtonGridsFitTheirSpacingAndTheTestSoundsExist) {
  struct Grid {
    const char* file;
    int columns, maxWidth, maxHeight;  // the nearest neighbours' spacing
  };
  const Grid grids[] = {{"obj/h001_001.bmp", 12, 106, 28}, {"obj/h004_001.bmp", 9, 106, 28},
                        {"obj/h005_002.bmp", 6, 106, 28},  {"obj/h005_001.bmp", 1, 200, 56},
                        {"obj/h002_003.bmp", 2, 440, 56},  {"obj/o000_101.bmp", 2, 119, 60}};
  for (const Grid& grid : grids) {
    const SIZE size = BmpSize(grid.file);
    EXPECT_EQ(0, size.cx % grid.columns) << grid.file;
    EXPECT_EQ(0, size.cy % 5) << grid.file;
    EXPECT_LE(size.cx / grid.columns, grid.maxWidth) << grid.file;
    EXPECT_LE(size.cy / 5, grid.maxHeight) << grid.file;
  }
  EXPECT_EQ(0, BmpSize("obj/h002_004.bmp").cx % 10) << "ten digits";
  EXPECT_LE(BmpSize("obj/h002_004.bmp").cx / 10, 18) << "digit places 18 apart";
  EXPECT_LE(298 + BmpSize("obj/h005_001.bmp").cy / 5, 325) << "the test-sound buttons clear of the slider tracks";
  // The music test plays the title's music, written with the front scenes.
  for (const char* sound : {"se/se_114b.ogg", "voice/qul0_0253.ogg", "voice/qul9_0000.ogg"})
    EXPECT_GT(std::filesystem::file_size(DataFile(sound)), 1000u) << sound;
}

}  // namespace
