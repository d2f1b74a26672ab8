#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <vector>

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
using DemoData::Readable::ColourAt;
using DemoData::Readable::InkedHeight;
using DemoData::Readable::kReadableHeight;
using DemoData::Readable::kReadableDigits;
using DemoData::Readable::kSmallestScale;
using DemoData::Readable::LightPixels;

// The pixels of the sheet's columns from `sheetLeft` that differ from the expected picture's
// columns from `expectedLeft`, `width` columns of the whole height.
int DifferingPixels(Bmp& sheet, const DemoData::CDemoImage& expected, int sheetLeft, int expectedLeft, int width) {
  int differing = 0;
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < width; ++x) {
      const BYTE* bgr =
          sheet.GetBits() + size_t(expected.Height() - 1 - y) * sheet.GetPitch() + size_t(sheetLeft + x) * 3;
      differing += (uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0]) != (expected.At(expectedLeft + x, y) & 0xFFFFFF);
    }
  return differing;
}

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

// The menu bar's caption plate rests at (1170, 649) of every menu screen: whole inside the
// 1280-wide picture, framed on all four sides, and no wider than the caption that covers it once
// it has slid out to x 641.
TEST_F(MenuWidgetDataTest, TheCaptionPlateRestsWholeInsideTheWindow) {
  const SIZE plate = BmpSize("obj/e005_002.bmp");
  ASSERT_GT(plate.cx, 0);
  EXPECT_LE(1170 + plate.cx, 1280);
  EXPECT_LE(649 + plate.cy, 720);
  EXPECT_LE(plate.cx, BmpSize("obj/e005_001.bmp").cx / 8);
  EXPECT_LE(plate.cy, BmpSize("obj/e005_001.bmp").cy);
  Bmp picture;
  ASSERT_TRUE(picture.Open(DataFile("obj/e005_002.bmp").string()));
  const uint32_t edge = ColourAt(picture, 0, plate.cy / 2);
  EXPECT_NE(edge, ColourAt(picture, plate.cx / 2, plate.cy / 2 + 1)) << "an inside apart from the frame";
  EXPECT_EQ(edge, ColourAt(picture, plate.cx - 1, plate.cy / 2)) << "the right side framed as the left";
  EXPECT_EQ(edge, ColourAt(picture, plate.cx / 2, 0));
  EXPECT_EQ(edge, ColourAt(picture, plate.cx / 2, plate.cy - 1));
}

// A story question's plate (at (341, 70)) holds its lower answer (from y 300) and ends above
// the message window (from y 490), whose buttons stay in sight and clickable.
TEST_F(MenuWidgetDataTest, QuestionPlateEndsAboveTheMessageWindow) {
  const int plateBottom = 70 + BmpSize("obj/a003_000.bmp").cy;
  EXPECT_GE(plateBottom, 300 + BmpSize("obj/a003_003.bmp").cy / 5);
  EXPECT_LE(plateBottom, 490);
}

// The strip scrolls at y 0 and y 641 of every menu screen: its visible rows stay below the page
// buttons (40 high from y 28) in the upper copy and, in the lower one, below the save list's last
// row (frames 105 high from y 585) and the CG gallery's (frames 140 high from y 553).
TEST_F(MenuWidgetDataTest, StripBandStaysClearOfThePageButtonsAndTheLists) {
  const SIZE strip = BmpSize("obj/d000_205.bmp");
  const std::string alpha = Read("obj/d000_205.alp");
  ASSERT_EQ(size_t(strip.cx) * size_t(strip.cy), alpha.size());
  int firstVisible = -1;
  for (int y = 0; y < strip.cy && firstVisible < 0; ++y)
    for (int x = 0; x < strip.cx; ++x)
      if (alpha[size_t(y) * size_t(strip.cx) + size_t(x)] != 0) {
        firstVisible = y;
        break;
      }
  ASSERT_GE(firstVisible, 0) << "the band shows";
  EXPECT_GE(firstVisible, 28 + 40) << "clear of the page buttons";
  EXPECT_GE(641 + firstVisible, 109 + 4 * 119 + 105) << "clear of the save slots";
  EXPECT_GE(641 + firstVisible, 103 + 3 * 150 + 140) << "clear of the CG frames";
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

// The save time's digits leave the tens of a number under 10 blank ("5 7" for 05:07): a mark after
// each number of the date and the time, in the gap before the next number (or the frame's end),
// clear of the comment button (to x 399, from y 160), says what it is.
TEST_F(DataSceneDataTest, SaveTimeMarksStandReadableInTheGapsAfterTheirNumbers) {
  Bmp frame;
  ASSERT_TRUE(frame.Open(DataFile("obj/e003_000.bmp").string()));
  const int digitWidth = BmpSize("obj/e003_001.bmp").cx / 10;
  const int frameRight = 59 + frame.GetSize().cx;
  struct Gap {
    int from, to;  // design x: the end of a number's last digit, the start of what follows
  };
  const Gap gaps[] = {{313 + 3 * 18 + digitWidth, 409}, {409 + 18 + digitWidth, 468}, {468 + 18 + digitWidth, frameRight}};
  ASSERT_EQ(5u, std::size(DemoData::kSaveTimeMarks));
  for (const DemoData::SAVE_TIME_MARK& mark : DemoData::kSaveTimeMarks) {
    SCOPED_TRACE(mark.word);
    const auto gap = std::find_if(std::begin(gaps), std::end(gaps), [&](const Gap& g) { return mark.x >= g.from && mark.x < g.to; });
    ASSERT_NE(std::end(gaps), gap) << "after a number";
    EXPECT_LE(mark.x + DemoData::kSaveTimeMarkSize, gap->to) << "before the next";
    EXPECT_TRUE(mark.x >= 399 || mark.y + DemoData::kSaveTimeMarkSize <= 160) << "clear of the comment button";
    // The slot number's three digits stand from (344, 118), 18 apart: "001" once ran into 年.
    EXPECT_TRUE(mark.y >= 118 + BmpSize("obj/e003_001.bmp").cy || mark.x >= 344 + 2 * 18 + digitWidth) << "clear of the slot number";
    const RECT box{mark.x - 59, mark.y - 109, mark.x - 59 + DemoData::kSaveTimeMarkSize, mark.y - 109 + DemoData::kSaveTimeMarkSize};
    EXPECT_GE(InkedHeight(frame, box) * kSmallestScale, kReadableDigits) << "as the digits it follows";
  }
}

// The boxes around the patches of bright pixels (one channel at 0xA0 or more; touching ones,
// diagonals too, make one patch) inside an area of a picture.
std::vector<RECT> BrightPatches(Bmp& picture, RECT area) {
  const auto bright = [&](LONG x, LONG y) {
    const uint32_t colour = ColourAt(picture, x, y);
    return std::max({colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF}) >= 0xA0;
  };
  const LONG width = area.right - area.left;
  std::vector<bool> seen(size_t(width * (area.bottom - area.top)));
  const auto claim = [&](LONG x, LONG y) {
    const size_t index = size_t((y - area.top) * width + x - area.left);
    if (seen[index] || !bright(x, y)) return false;
    seen[index] = true;
    return true;
  };
  std::vector<RECT> patches;
  for (LONG y = area.top; y < area.bottom; ++y)
    for (LONG x = area.left; x < area.right; ++x) {
      if (!claim(x, y)) continue;
      RECT box{x, y, x + 1, y + 1};
      for (std::vector<POINT> open{POINT{x, y}}; !open.empty();) {
        const POINT at = open.back();
        open.pop_back();
        box = RECT{std::min(box.left, at.x), std::min(box.top, at.y), std::max(box.right, at.x + 1), std::max(box.bottom, at.y + 1)};
        for (LONG ny = std::max(area.top, at.y - 1); ny <= std::min(area.bottom - 1, at.y + 1); ++ny)
          for (LONG nx = std::max(area.left, at.x - 1); nx <= std::min(area.right - 1, at.x + 1); ++nx)
            if (claim(nx, ny)) open.push_back(POINT{nx, ny});
      }
      patches.push_back(box);
    }
  return patches;
}

// A 4:3 window shows 240 design rows under the 16:9 picture, where every menu, the title and the
// front screens draw one band: it is part of the picture (a scene, the frame's sides and bottom),
// not a flat colour, and it competes with nothing above it: its bright detail comes only in specks
// (stars, a lit window), never in strokes a word or a second title would make. The game's name
// once stood there under the title's own and behind the CG viewer's controls.
TEST_F(DataSceneDataTest, TheBandUnderTheWidePictureIsAQuietSceneFramedAsTheMenus) {
  Bmp band, frame;
  ASSERT_TRUE(band.Open(DataFile("obj/n000_000.bmp").string()));
  ASSERT_TRUE(frame.Open(DataFile("obj/d000_002.bmp").string()));
  ASSERT_EQ(1280, band.GetSize().cx);
  ASSERT_EQ(240, band.GetSize().cy);
  std::map<uint32_t, int> colours;
  for (LONG y = 0; y < 240; ++y)
    for (LONG x = 0; x < 1280; ++x) ++colours[ColourAt(band, x, y)];
  const int commonest = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->second;
  EXPECT_LT(commonest, 1280 * 240 / 5) << "no colour covers a fifth of the band";
  // Every strip of 24 rows holds several colours: no flat strip anywhere in it.
  for (LONG top = 0; top < 240; top += 24) {
    std::set<uint32_t> strip;
    for (LONG y = top; y < top + 24; ++y)
      for (LONG x = 6; x < 1274; ++x) strip.insert(ColourAt(band, x, y));
    EXPECT_GT(strip.size(), 4u) << "rows " << top << " to " << top + 23;
  }
  // Inside the frame, each patch of bright pixels fits in a box of 8 design pixels, 5 on the
  // smallest screen: a speck.
  for (const RECT& patch : BrightPatches(band, RECT{6, 0, 1274, 234})) {
    EXPECT_LE(patch.right - patch.left, 8) << "bright detail from " << patch.left << ", " << patch.top;
    EXPECT_LE(patch.bottom - patch.top, 8) << "bright detail from " << patch.left << ", " << patch.top;
  }
  const uint32_t edge = ColourAt(frame, 0, 0);
  for (const POINT at : {POINT{2, 120}, POINT{1277, 120}, POINT{640, 237}, POINT{2, 237}})
    EXPECT_EQ(edge, ColourAt(band, at.x, at.y)) << at.x << ", " << at.y << ": the menus' frame goes on round the band";
}

// The title's hints, one a cell drawn at design x 314, stand centred on the screen's middle and
// alike (ホームページ's long hint once looked centred and 音楽鑑賞's short one did not); the
// start prompt, fixed at x 597, ends inside the window with its words centred in it.
using FrontSceneDataTest = WrittenDataTest<DemoData::WriteFrontSceneData>;
TEST_F(FrontSceneDataTest, TitleHintsStandCentredOnTheScreenAndThePromptInsideIt) {
  struct Sheet {
    const char* file;
    int cells;
  };
  for (const Sheet sheet : {Sheet{"obj/d003_000.bmp", 6}, Sheet{"obj/d003_002.bmp", 3}}) {
    Bmp hints;
    ASSERT_TRUE(hints.Open(DataFile(sheet.file).string())) << sheet.file;
    const LONG cell = hints.GetSize().cx / sheet.cells, height = hints.GetSize().cy;
    for (LONG index = 0; index < sheet.cells; ++index) {
      LONG first = cell, last = -1;
      for (LONG x = 0; x < cell; ++x)
        if (LightPixels(hints, RECT{index * cell + x, 0, index * cell + x + 1, height}) > 0) {
          first = std::min(first, x);
          last = x;
        }
      ASSERT_GE(last, first) << sheet.file << " " << index;
      EXPECT_NEAR(314 + double(first + last + 1) / 2, 640.0, 3.0) << sheet.file << " hint " << index;
    }
  }
  Bmp prompt;
  ASSERT_TRUE(prompt.Open(DataFile("obj/d001_000.bmp").string()));
  EXPECT_LE(597 + prompt.GetSize().cx, 1280 - 8);
}

// The hint plate, drawn from design x 12 under both menus with or without their notes, is no
// empty bar: it tells how a menu is left (the extras have no button for it), in words that read
// in the smallest window, and ends before the notes' words (centred, 620 wide).
TEST_F(FrontSceneDataTest, TheHintPlateSaysHowAMenuIsLeftBesideTheNotes) {
  Bmp plate;
  ASSERT_TRUE(plate.Open(DataFile("obj/d003_003.bmp").string()));
  const SIZE size = plate.GetSize();
  EXPECT_LE(12 + size.cx, 640 - 620 / 2);
  EXPECT_GT(LightPixels(plate, RECT{4, 4, size.cx - 4, size.cy - 4}), 100) << "the way back in words";
  EXPECT_GE(InkedHeight(plate, RECT{4, 4, size.cx - 4, size.cy - 4}) * kSmallestScale, kReadableHeight);
}

// The menu bar's column and the settings' three command buttons share one frame picture: the
// column at x 1126 ends inside the window with a margin, and the command buttons, 150 apart from
// x 620, stand apart with their words centred on them, all three in one size.
TEST_F(MenuWidgetDataTest, CommandButtonsEndInsideTheWindowAndStandApart) {
  const SIZE frame = BmpSize("obj/a001_003.bmp"), labels = BmpSize("obj/e004_001.bmp");
  EXPECT_LE(1126 + frame.cx, 1280 - 8) << "the menu bar's column";
  EXPECT_LT(620 + frame.cx, 770) << "the settings' command buttons";
  EXPECT_EQ(labels.cx / 8 + DemoData::kCommandFrameMargin, frame.cx);
}

TEST_F(ConfigSceneDataTest, CommandLabelsAreCentredOnTheirButtonsInOneSize) {
  Bmp labels;
  ASSERT_TRUE(labels.Open(DataFile("obj/h006_000.bmp").string()));
  const LONG cell = labels.GetSize().cx / 3, height = labels.GetSize().cy;
  EXPECT_EQ(DemoData::kCommandLabelWidth, cell) << "as wide as the frame's label";
  // Each label's inked width for each of its characters: a squeezed label's characters are narrower.
  const int characters[3] = {4, 5, 2};  // 初期設定, キャンセル, 決定
  std::vector<double> widths;
  for (LONG column = 0; column < 3; ++column) {
    LONG first = cell, last = -1;
    for (LONG x = 0; x < cell; ++x)
      if (LightPixels(labels, RECT{column * cell + x, 0, column * cell + x + 1, height}) > 0) {
        first = std::min(first, x);
        last = x;
      }
    ASSERT_GE(last, first) << column;
    EXPECT_NEAR(double(first + last + 1) / 2, double(cell) / 2, 2.0) << "label " << column << " centred";
    widths.push_back(double(last - first + 1) / characters[column]);
  }
  const auto [narrowest, widest] = std::minmax_element(widths.begin(), widths.end());
  EXPECT_LT(*widest, *narrowest * 1.2) << "one size of words: " << widths[0] << ", " << widths[1] << ", " << widths[2];
}

// Every button and box of the settings stands on its panel: the voice row's last button (その他)
// and the option toggle (the first-start screen's 次回も表示する box) once stuck out of theirs.
void WriteSettingsWithTheirCheckBox(DemoData::CDemoDataWriter& writer) {
  DemoData::WriteConfigSceneData(writer);
  DemoData::WriteFrontSceneData(writer);
}
using SettingsPanelsTest = WrittenDataTest<WriteSettingsWithTheirCheckBox>;

TEST_F(SettingsPanelsTest, EveryButtonStandsOnItsPanel) {
  struct Placed {
    const char* picture;
    int columns, x, y;  // the button's picture, its columns and the button's design place
    const char* panel;
    int panelX, panelY;
  };
  const Placed buttons[] = {
      {"obj/h001_001.bmp", 12, 423, 211, "obj/h001_000.bmp", 22, 94},  // 800×600, the display rows' rightmost
      {"obj/a001_004.bmp", 1, 112, 407, "obj/h001_000.bmp", 22, 94},   // the option toggle
      {"obj/h004_001.bmp", 9, 959, 155, "obj/h004_000.bmp", 557, 94},  // the right click's settings button
      {"obj/h004_001.bmp", 9, 912, 211, "obj/h004_000.bmp", 557, 94},  // swapped keys
      {"obj/h005_002.bmp", 6, 986, 575, "obj/h005_000.bmp", 558, 266}, // その他
      {"obj/h005_001.bmp", 1, 893, 466, "obj/h005_000.bmp", 558, 266}, // the last test sound
      {"obj/o000_101.bmp", 2, 912, 623, "obj/o000_100.bmp", 558, 612}, // CG variants off
      {"obj/a001_004.bmp", 1, 174, 453, "obj/a001_000.bmp", 99, 82},   // the first start's box
  };
  for (const Placed& b : buttons) {
    SCOPED_TRACE(std::string(b.picture) + " at " + std::to_string(b.x) + ", " + std::to_string(b.y));
    const SIZE cells = BmpSize(b.picture), panel = BmpSize(b.panel);
    ASSERT_GT(cells.cx, 0);
    ASSERT_GT(panel.cx, 0);
    EXPECT_GE(b.x, b.panelX);
    EXPECT_GE(b.y, b.panelY);
    EXPECT_LE(b.x + cells.cx / b.columns, b.panelX + panel.cx);
    EXPECT_LE(b.y + cells.cy / 5, b.panelY + panel.cy);
  }
  EXPECT_LT(557 + BmpSize("obj/h004_000.bmp").cx, 1095) << "the right panels end before the menu bar";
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

// Each play button's label names what the button sets (the settings screen's order): the right
// click's five buttons once read メニュー, 窓を消す, ログ, オート, スキップ while they set the
// message window, skip, settings, save and load.
TEST_F(ConfigSceneDataTest, PlayButtonLabelsNameWhatEachButtonSets) {
  struct Meaning {
    const char* sets;
    const char* label;
  };
  const Meaning columns[] = {{"skip read text only", "既読のみ"}, {"skip all text", "すべて"},
                             {"right click hides the message window", "窓を消す"}, {"right click skips", "スキップ"},
                             {"right click opens the settings", "設定"}, {"right click opens the save screen", "セーブ"},
                             {"right click opens the load screen", "ロード"}, {"standard keys", "標準"},
                             {"swapped keys", "入れ替え"}};
  constexpr int kCellWidth = 104;
  Bmp sheet;
  ASSERT_TRUE(sheet.Open(DataFile("obj/h004_001.bmp").string()));
  ASSERT_EQ(LONG(std::size(columns)) * kCellWidth, sheet.GetSize().cx);
  for (size_t column = 0; column < std::size(columns); ++column) {
    const DemoData::CDemoImage expected = DemoData::SettingsButtonCells({columns[column].label}, kCellWidth);
    ASSERT_EQ(expected.Height(), sheet.GetSize().cy);
    EXPECT_EQ(0, DifferingPixels(sheet, expected, int(column) * kCellWidth, 0, kCellWidth)) << "button " << column << " sets: " << columns[column].sets << ", so reads "
                            << columns[column].label;
  }
}

// Each command's hover caption says what the command does: cancel puts back the settings the
// screen opened with and the screen stays (it once read 変更を取り消して戻ります, "and goes
// back"); 決定 is the one that goes back.
TEST_F(ConfigSceneDataTest, CommandCaptionsSayWhatEachCommandDoes) {
  const std::vector<std::string> captions = {"設定をはじめの値に戻します", "開いたときの設定に戻します",
                                             "設定を保存して戻ります"};
  const DemoData::CDemoImage expected = DemoData::SettingsCommandCaptions(captions);
  Bmp sheet;
  ASSERT_TRUE(sheet.Open(DataFile("obj/h007_004.bmp").string()));
  ASSERT_EQ(expected.Width(), sheet.GetSize().cx);
  ASSERT_EQ(expected.Height(), sheet.GetSize().cy);
  const int cell = expected.Width() / 3;
  for (int command = 0; command < 3; ++command)
    EXPECT_EQ(0, DifferingPixels(sheet, expected, command * cell, command * cell, cell))
        << "command " << command << " reads " << captions[size_t(command)];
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

void WriteDigitPictures(DemoData::CDemoDataWriter& writer) {
  DemoData::WriteMenuWidgetData(writer);
  DemoData::WriteDataSceneData(writer);
  DemoData::WriteConfigSceneData(writer);
  DemoData::WriteMenuViewData(writer);
}
using DigitPictureTest = WrittenDataTest<WriteDigitPictures>;

// A number's places are drawn each in its digit's cell. A "1" lit on the cell's right, as a
// segment display shows it, left most of its cell empty: "100" read as a blank place before "100".
TEST_F(DigitPictureTest, TheOneStandsInTheMiddleOfItsCell) {
  struct Strip {
    const char* file;
    int cells;
  };
  const Strip strips[] = {{"obj/h002_004.bmp", 10}, {"obj/e003_001.bmp", 10}, {"obj/a004_001.bmp", 11},
                          {"obj/f003_002.bmp", 10}};
  for (const Strip& strip : strips) {
    Bmp picture;
    ASSERT_TRUE(picture.Open(DataFile(strip.file).string())) << strip.file;
    const LONG width = picture.GetSize().cx / strip.cells, height = picture.GetSize().cy;
    LONG first = width, last = -1;  // the lit columns of cell 1
    for (LONG x = 0; x < width; ++x)
      if (LightPixels(picture, RECT{width + x, 0, width + x + 1, height}) > 0) {
        first = std::min(first, x);
        last = x;
      }
    ASSERT_GE(last, first) << strip.file;
    EXPECT_NEAR(double(first + last + 1) / 2, double(width) / 2, 0.5) << strip.file;
  }
}

// The numbers of the save slots, the settings and the gallery stand on the ground the screen shows
// under them, never on dark boxes of their own: each digit strip is clear around its strokes. The
// time marks are written on the slot frame's own ground: nothing in a mark's box is darker than it.
TEST_F(DigitPictureTest, DigitsAndTimeMarksStandOnTheScreensOwnGround) {
  for (const char* file : {"obj/e003_001.bmp", "obj/h002_004.bmp", "obj/f003_002.bmp"}) {
    Bmp digits;
    ASSERT_TRUE(digits.Open(DataFile(file).string())) << file;
    ASSERT_NE(nullptr, digits.GetAlphaBits()) << file << ": no see-through parts";
    const size_t pixels = size_t(digits.GetSize().cx) * size_t(digits.GetSize().cy);
    const size_t opaque = size_t(std::count_if(digits.GetAlphaBits(), digits.GetAlphaBits() + pixels, [](BYTE a) { return a != 0; }));
    EXPECT_LT(opaque * 2, pixels) << file << ": the strokes cover less than half of each cell";
  }
  Bmp frame;
  ASSERT_TRUE(frame.Open(DataFile("obj/e003_000.bmp").string()));
  const uint32_t ground = ColourAt(frame, 4, 4);  // the normal cell's ground beside its border
  const auto lightness = [](uint32_t rgb) { return int(rgb >> 16 & 0xFF) + int(rgb >> 8 & 0xFF) + int(rgb & 0xFF); };
  for (const DemoData::SAVE_TIME_MARK& mark : DemoData::kSaveTimeMarks) {
    SCOPED_TRACE(mark.word);
    int darker = 0;
    for (int y = mark.y - 109; y < mark.y - 109 + DemoData::kSaveTimeMarkSize; ++y)
      for (int x = mark.x - 59; x < mark.x - 59 + DemoData::kSaveTimeMarkSize; ++x) darker += lightness(ColourAt(frame, x, y)) < lightness(ground);
    EXPECT_EQ(0, darker) << "pixels darker than the slot's ground";
  }
}

}  // namespace
