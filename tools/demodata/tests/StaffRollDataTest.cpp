/*
 * Opens the staff roll's pictures, credit sheets and theme by relative names, which works because
 * the fixture makes the data folder the current one for each test. The picture tests build
 * numbered names and measure the decoded pixels, while the sound test follows one path through the
 * audio reader and the config's music list.
 */
#include <gtest/gtest.h>

#include <set>

#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "sdk/sound/AudioFile.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/WrittenDataFixture.h"

namespace DemoData {
namespace {

using VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP;

// The staff roll's data alone, written into a folder and opened through the framework's readers.
using StaffRollDataTest = WrittenDataTest<WriteStaffRollData>;

TEST_F(StaffRollDataTest, EachEndingHasEightDifferentPicturesFillingTheRightOfTheScreen) {
  for (int ending = 2; ending <= 4; ++ending) {
    std::set<std::string> distinct;  // the pictures' bytes
    for (int i = 0; i < 8; ++i) {
      char name[40];
      std::snprintf(name, sizeof name, "obj\\n%03d_%03d.bmp", ending, i);
      SCOPED_TRACE(name);
      CImageFileBMP picture;
      ASSERT_TRUE(picture.Open(name));
      EXPECT_EQ(1280 - 627, picture.GetSize().cx);
      EXPECT_EQ(720, picture.GetSize().cy);
      const BYTE* bits = picture.GetBits();
      distinct.emplace(reinterpret_cast<const char*>(bits), size_t(picture.GetPitch()) * 720);
    }
    // The set keeps equal pictures once, so 8 entries mean that no two within this ending match;
    // endings are not compared with each other.
    EXPECT_EQ(8u, distinct.size()) << "ending " << ending;
  }
}

TEST_F(StaffRollDataTest, CreditSheetsHoldOneCellOfInkPerRow) {
  const int rows[] = {1, 8, 5, 4, 5, 6, 7, 5, 4, 3, 2};
  for (int sheet = 0; sheet < 11; ++sheet) {
    char name[40];
    std::snprintf(name, sizeof name, "obj\\n001_%03d.bmp", 41 + sheet);
    SCOPED_TRACE(name);
    CImageFileBMP image;
    ASSERT_TRUE(image.Open(name));
    // Fatal, because the scan below trusts the row count: sheet 1 with 8 rows must be 360 high, or
    // the alpha index would leave the image.
    ASSERT_EQ(45 * rows[sheet], image.GetSize().cy);
    const BYTE* alpha = image.GetAlphaBits();
    ASSERT_NE(alpha, nullptr) << "drawn over the pictures with alpha";
    const int width = image.GetSize().cx;
    for (int row = 0; row < rows[sheet]; ++row) {
      int inked = 0;
      for (int y = row * 45; y < (row + 1) * 45; ++y)
        for (int x = 0; x < width; ++x) inked += alpha[size_t(y) * width + x] != 0;
      EXPECT_GT(inked, 200) << "row " << row;
    }
  }
}

TEST_F(StaffRollDataTest, TheThemeDecodesAndIsInTheMusicList) {
  VostGameSDK4th::Base::Sound::CAudioFile file;
  ASSERT_TRUE(file.Open("bgm\\bgm29.ogg"));
  EXPECT_GT(file.GetLength(), 5.0);
  VostGameSDK4th::GameLibrary::CConfigData config;
  // Fatal, since the lines below use index 0.
  ASSERT_EQ(1u, config.GetSoundViewTable().size());
  EXPECT_EQ("bgm\\bgm29.ogg", config.GetSoundViewFile(0));
  config.SetSoundViewed("bgm\\bgm29.ogg");
  EXPECT_EQ(1, config.SoundViewFlag[0]);
}

}  // namespace
}  // namespace DemoData
