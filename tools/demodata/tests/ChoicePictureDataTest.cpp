/*
 * Writes the choice pictures into a scratch folder and opens them again by their relative names.
 * The fixture makes that folder the current directory for each test, so names such as
 * obj\k000_000.bmp resolve inside it. The tests then compare sizes and raw pixel bytes with the
 * layout's numbers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "tools/demodata/DemoData.h"

namespace DemoData {
namespace {

using VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP;

class ChoicePictureDataTest : public VostGameSDK4th::Base::File::FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    CDemoDataWriter writer(Disk("game").string());
    WriteChoicePictureData(writer);
    ASSERT_TRUE(writer.Ok());
    ASSERT_TRUE(SetCurrentDirectoryA(Win("game").c_str()));
  }
  void TearDown() override {
    // Leaves the scratch folder before the base class tears down its tree.
    SetCurrentDirectoryA(m_SavedFolder);
    FileTreeTest::TearDown();
  }
  // The colour bytes of the columns [left, left + width) of every row.
  static std::string Cell(CImageFileBMP& image, int left, int width) {
    // Offsets are in bytes: at 24 bits, column 552 starts at byte 1656 of its row. Copying only
    // the asked columns keeps row padding out of the comparison.
    const int bytes = int(image.GetBitCount()) / 8;
    std::string cell;
    for (int y = 0; y < image.GetSize().cy; ++y) {
      const BYTE* row = image.GetBits() + size_t(y) * image.GetPitch();
      cell.append(reinterpret_cast<const char*>(row) + left * bytes, size_t(width) * bytes);
    }
    return cell;
  }
  char m_SavedFolder[MAX_PATH] = {};
};

TEST_F(ChoicePictureDataTest, EveryQuestionHasTwoDistinctOptionLabelsOfTheFramesSize) {
  std::set<std::string> cells;  // the options' bytes
  for (int question = 0; question < kChoicePictureCount; ++question) {
    char name[32];
    std::snprintf(name, sizeof name, "obj\\k001_%03d.bmp", question);
    SCOPED_TRACE(name);
    CImageFileBMP labels;
    ASSERT_TRUE(labels.Open(name));
    EXPECT_EQ(labels.GetSize().cx, 2 * 552);
    EXPECT_EQ(labels.GetSize().cy, 100);
    cells.insert(Cell(labels, 0, 552));
    cells.insert(Cell(labels, 552, 552));
  }
  // One set spans all questions, so a label repeated under another question also fails.
  EXPECT_EQ(cells.size(), size_t(2 * kChoicePictureCount)) << "no two options look alike";
}

TEST_F(ChoicePictureDataTest, TheBannerFitsThePlatesInside) {
  CImageFileBMP banner;
  ASSERT_TRUE(banner.Open("obj\\k000_000.bmp"));
  // 598 - 46 = 552 and 192 - 92 = 100, the size of one option label.
  EXPECT_LE(banner.GetSize().cx, 598 - 2 * 23);
  EXPECT_LE(banner.GetSize().cy, 192 - 92);
}

}  // namespace
}  // namespace DemoData
