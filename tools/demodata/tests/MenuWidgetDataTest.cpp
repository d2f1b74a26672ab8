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

}  // namespace
