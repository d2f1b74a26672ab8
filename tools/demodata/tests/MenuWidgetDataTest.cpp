#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/win32/Windows.h"
#include "tools/demodata/DemoData.h"

namespace {

// The size in a BMP file's header; (0, 0) when it cannot be read.
SIZE BmpSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char header[26] = {};
  if (!in.read(header, sizeof header)) return SIZE{0, 0};
  int32_t width, height;
  std::memcpy(&width, header + 18, 4);
  std::memcpy(&height, header + 22, 4);
  return SIZE{width, height < 0 ? -height : height};
}

class MenuWidgetDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = std::filesystem::temp_directory_path() / ("vost-menudata-" + std::to_string(GetCurrentProcessId()));
    DemoData::CDemoDataWriter writer(m_Folder.string());
    DemoData::WriteMenuWidgetData(writer);
    ASSERT_TRUE(writer.Ok());
  }
  void TearDown() override { std::filesystem::remove_all(m_Folder); }
  SIZE Size(const char* file) { return BmpSize(m_Folder / file); }

  std::filesystem::path m_Folder;
};

TEST_F(MenuWidgetDataTest, PicturesFitTheGridsTheWidgetsCutThemInto) {
  const SIZE labels = Size("obj/e004_001.bmp"), frames = Size("obj/a001_003.bmp");
  ASSERT_GT(labels.cx, 0);
  EXPECT_EQ(0, labels.cx % 8) << "eight bar labels";
  EXPECT_EQ(0, Size("obj/e005_001.bmp").cx % 8) << "eight captions";
  EXPECT_EQ(0, frames.cy % 5) << "five state rows";
  EXPECT_GE(frames.cx, labels.cx / 8) << "a frame shows around its label";
  EXPECT_LE(frames.cy / 5, 56) << "bar buttons stand 56 apart";
  EXPECT_EQ(0, Size("obj/i000_000.bmp").cy % 6) << "six questions";
  EXPECT_EQ(0, Size("obj/a003_002.bmp").cx % 2) << "yes and no";
  EXPECT_EQ(0, Size("obj/a004_001.bmp").cx % 11) << "ten digits and the x";
  // The centred "x" of the preview stays between the width (to 72) and the height (from 115).
  const int timesX = Size("obj/a004_000.bmp").cx / 2 - Size("obj/a004_001.bmp").cx / 11 / 2;
  EXPECT_GT(timesX, 72);
  EXPECT_LT(timesX + Size("obj/a004_001.bmp").cx / 11, 115);
  // Both preview frames of one size: their scales compare as the miniatures do.
  EXPECT_EQ(Size("obj/a004_002.bmp").cx, Size("obj/a004_003.bmp").cx);
  EXPECT_EQ(Size("obj/a004_002.bmp").cy, Size("obj/a004_003.bmp").cy);
  for (const char* file : {"obj/e000_102.bmp", "obj/e004_000.bmp", "obj/e005_000.bmp", "obj/e005_002.bmp",
                           "obj/a003_000.bmp", "obj/a003_001.bmp", "obj/a003_003.bmp", "obj/d000_205.bmp",
                           "effect/_fireL.bmp", "effect/_fireS.bmp"})
    EXPECT_GT(Size(file).cx, 0) << file;
}

TEST(DataSceneDataTest, PicturesFitTheSlotLayout) {
  const auto folder = std::filesystem::temp_directory_path() / ("vost-datascene-" + std::to_string(GetCurrentProcessId()));
  DemoData::CDemoDataWriter writer(folder.string());
  DemoData::WriteDataSceneData(writer);
  ASSERT_TRUE(writer.Ok());
  const auto size = [&](const char* file) { return BmpSize(folder / file); };
  const SIZE pages = size("obj/e002_000.bmp"), slot = size("obj/e003_000.bmp"), comment = size("obj/e003_003.bmp");
  EXPECT_EQ(0, pages.cx % 10);
  EXPECT_EQ(0, pages.cy % 5);
  EXPECT_LE(pages.cx / 10, 64) << "page buttons stand 64 apart";
  EXPECT_EQ(0, slot.cy % 5);
  EXPECT_LE(slot.cx, 510) << "two columns 510 apart";
  EXPECT_LE(slot.cy / 5, 119) << "rows 119 apart";
  EXPECT_LE(279 - 59 + comment.cx, slot.cx) << "the comment button inside its slot";
  EXPECT_EQ(0, size("obj/e003_001.bmp").cx % 10) << "ten digits";
  EXPECT_LE(size("obj/e003_001.bmp").cx / 10, 18) << "digits stand 18 apart";
  for (const char* file : {"obj/e000_100.bmp", "obj/e000_101.bmp", "obj/e001_000.bmp", "obj/e001_001.bmp", "obj/d000_002.bmp"})
    EXPECT_EQ(1280, size(file).cx) << file;
  std::filesystem::remove_all(folder);
}

TEST(ConfigSceneDataTest, ButtonGridsFitTheirSpacingAndTheTestSoundsExist) {
  const auto folder = std::filesystem::temp_directory_path() / ("vost-configscene-" + std::to_string(GetCurrentProcessId()));
  DemoData::CDemoDataWriter writer(folder.string());
  DemoData::WriteConfigSceneData(writer);
  ASSERT_TRUE(writer.Ok());
  struct Grid {
    const char* file;
    int columns, maxWidth, maxHeight;  // the nearest neighbours' spacing
  };
  const Grid grids[] = {{"obj/h001_001.bmp", 12, 106, 28}, {"obj/h004_001.bmp", 9, 106, 28},
                        {"obj/h005_002.bmp", 6, 106, 28},  {"obj/h005_001.bmp", 1, 200, 56},
                        {"obj/h002_003.bmp", 2, 440, 56},  {"obj/o000_101.bmp", 2, 119, 60}};
  for (const Grid& grid : grids) {
    const SIZE size = BmpSize(folder / grid.file);
    EXPECT_EQ(0, size.cx % grid.columns) << grid.file;
    EXPECT_EQ(0, size.cy % 5) << grid.file;
    EXPECT_LE(size.cx / grid.columns, grid.maxWidth) << grid.file;
    EXPECT_LE(size.cy / 5, grid.maxHeight) << grid.file;
  }
  EXPECT_EQ(0, BmpSize(folder / "obj/h002_004.bmp").cx % 10) << "ten digits";
  EXPECT_LE(BmpSize(folder / "obj/h002_004.bmp").cx / 10, 18) << "digit places 18 apart";
  for (const char* sound : {"bgm/m01.ogg", "se/se_114b.ogg", "voice/qul0_0253.ogg", "voice/qul9_0000.ogg"})
    EXPECT_GT(std::filesystem::file_size(folder / sound), 1000u) << sound;
  std::filesystem::remove_all(folder);
}

}  // namespace
