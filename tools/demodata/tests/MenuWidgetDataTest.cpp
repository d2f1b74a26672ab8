#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/ReadableText.h"
#include "tools/demodata/tests/WrittenDataFixture.h"

namespace {

using DemoData::WrittenDataTest;
using MenuWidgetDataTest = WrittenDataTest<DemoData::WriteMenuWidgetData>;
using DataSceneDataTest = WrittenDataTest<DemoData::WriteDataSceneData>;
using ConfigSceneDataTest = WrittenDataTest<DemoData::WriteConfigSceneData>;
using DemoData::Readable::Bmp;
using DemoData::Readable::InkedHeight;
using DemoData::Readable::kReadableHeight;
using DemoData::Readable::kReadableDigits;
using DemoData::Readable::kSmallestScale;
using DemoData::Readable::LightPixels;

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
  // The desktop miniature, at most 100 high and centred in the panel, starts below the digits'
  // row at y 34.
  EXPECT_GE((BmpSize("obj/a004_000.bmp").cy - 100) / 2, 34 + BmpSize("obj/a004_001.bmp").cy)
      << "the miniature's frames clear of the desktop-size digits";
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
  EXPECT_LE(160 + comment.cy / 5, 189) << "the comment button above the comment text";
  Bmp commentButton;
  ASSERT_TRUE(commentButton.Open(DataFile("obj/e003_003.bmp").string()));
  EXPECT_GE(InkedHeight(commentButton, RECT{0, 0, comment.cx, comment.cy / 5}) * kSmallestScale, 10.0)
      << "its katakana word reads in the smallest window";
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
  // The labels read at the smallest window size: a kanji label about 12 pixels high there.
  struct Label {
    const char* file;
    RECT cell;
  };
  const Label labels[] = {{"obj/h001_001.bmp", {104, 0, 208, 26}},  // 全画面
                          {"obj/h004_001.bmp", {0, 0, 104, 26}},    // 既読のみ
                          {"obj/h005_001.bmp", {0, 0, 56, 26}}};    // 試聴
  for (const Label& label : labels) {
    Bmp picture;
    ASSERT_TRUE(picture.Open(DataFile(label.file).string())) << label.file;
    EXPECT_GE(InkedHeight(picture, label.cell) * kSmallestScale, kReadableHeight) << label.file;
  }
  // The six window sizes: digits, shorter than kanji of one height, narrowed rather than shrunk
  // to fit their cells.
  Bmp sizes;
  ASSERT_TRUE(sizes.Open(DataFile("obj/h001_001.bmp").string()));
  for (LONG cell = 4; cell < 10; ++cell) {
    EXPECT_GE(InkedHeight(sizes, RECT{cell * 104, 0, (cell + 1) * 104, 26}) * kSmallestScale, kReadableDigits) << cell;
    EXPECT_EQ(0, LightPixels(sizes, RECT{cell * 104, 0, cell * 104 + 4, 26})) << "whole, clear of the left edge: " << cell;
    EXPECT_EQ(0, LightPixels(sizes, RECT{(cell + 1) * 104 - 4, 0, (cell + 1) * 104, 26})) << "and of the right: " << cell;
  }
  // The music test plays the title's music, written with the front scenes.
  for (const char* sound : {"se/se_114b.ogg", "voice/qul0_0253.ogg", "voice/qul9_0000.ogg"})
    EXPECT_GT(std::filesystem::file_size(DataFile(sound)), 1000u) << sound;
}

// Every row says what it sets while nothing is hovered: its title stands on its panel, left of
// the row's buttons; hovering a button lights the same title through its caption cell, which the
// game draws 120 (the voice rows 146) design pixels above the row.
TEST_F(ConfigSceneDataTest, EveryRowCarriesItsTitleOnItsPanelAndItsCaptionLightsIt) {
  struct Title {
    const char* panel;
    int panelX, panelY;
    int rowX, rowY, right;  // design position of the title and where the row's buttons start
  };
  const Title titles[] = {
      {"obj/h001_000.bmp", 22, 94, 30, 127, 250},  {"obj/h001_000.bmp", 22, 94, 30, 155, 250},
      {"obj/h001_000.bmp", 22, 94, 30, 183, 205},  {"obj/h001_000.bmp", 22, 94, 30, 239, 250},
      {"obj/h001_000.bmp", 22, 94, 30, 267, 250},  {"obj/h001_000.bmp", 22, 94, 30, 296, 420},
      {"obj/h001_000.bmp", 22, 94, 30, 351, 250},  {"obj/h001_000.bmp", 22, 94, 30, 379, 250},
      {"obj/h003_000.bmp", 22, 459, 30, 494, 420}, {"obj/h003_000.bmp", 22, 459, 30, 550, 420},
      {"obj/h003_000.bmp", 22, 459, 30, 606, 420}, {"obj/h004_000.bmp", 557, 94, 566, 127, 785},
      {"obj/h004_000.bmp", 557, 94, 566, 155, 735}, {"obj/h004_000.bmp", 557, 94, 566, 211, 785},
      {"obj/h005_000.bmp", 558, 266, 566, 296, 885}, {"obj/h005_000.bmp", 558, 266, 566, 352, 885},
      {"obj/h005_000.bmp", 558, 266, 566, 408, 885}, {"obj/h005_000.bmp", 558, 266, 566, 464, 885},
      {"obj/h005_000.bmp", 558, 266, 566, 519, 785}, {"obj/h005_000.bmp", 558, 266, 566, 547, 785},
      {"obj/h005_000.bmp", 558, 266, 566, 575, 660}, {"obj/o000_100.bmp", 558, 612, 566, 623, 785},
  };
  for (const Title& title : titles) {
    Bmp panel;
    ASSERT_TRUE(panel.Open(DataFile(title.panel).string())) << title.panel;
    const RECT box{title.rowX - title.panelX, title.rowY - title.panelY, title.right - title.panelX, title.rowY - title.panelY + 26};
    EXPECT_GT(LightPixels(panel, box), 60) << title.panel << " row at " << title.rowY;
    EXPECT_GE(InkedHeight(panel, box) * kSmallestScale, kReadableHeight) << title.panel << " row at " << title.rowY;
  }
  // Caption sheets: cell k of sheet i, at its caption position, over the title of its row.
  struct Caption {
    const char* sheet;
    int cell, offset;  // the row's distance below the cell's top
  };
  const Caption captions[] = {{"obj/h007_000.bmp", 0, 119}, {"obj/h007_000.bmp", 7, 120}, {"obj/h007_001.bmp", 2, 121},
                              {"obj/h007_002.bmp", 1, 120}, {"obj/h007_003.bmp", 0, 119}, {"obj/h007_003.bmp", 6, 146}};
  for (const Caption& caption : captions) {
    Bmp sheet;
    ASSERT_TRUE(sheet.Open(DataFile(caption.sheet).string())) << caption.sheet;
    const LONG left = caption.cell * 220;
    EXPECT_GT(LightPixels(sheet, RECT{left, caption.offset, left + 220, caption.offset + 26}), 60) << caption.sheet << caption.cell;
    EXPECT_EQ(0, LightPixels(sheet, RECT{left, 0, left + 220, caption.offset - 1})) << "clear above: " << caption.sheet;
  }
}

}  // namespace
