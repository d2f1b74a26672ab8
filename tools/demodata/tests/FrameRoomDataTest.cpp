#include <gtest/gtest.h>

#include <regex>

#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "sdk/sound/AudioFile.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/WrittenDataFixture.h"

namespace DemoData {
namespace {

using VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP;

// The frame's music room and replay gallery data alone, written into a folder and read through
// the framework's readers.
class FrameRoomDataTest : public WrittenDataTest<WriteFrameRoomData> {
 protected:
  static SIZE PictureSize(const std::string& file) {
    CImageFileBMP image;
    return image.Open(file) ? image.GetSize() : SIZE{0, 0};
  }
};

// Eight short tracks, each with its list button of five state rows and its title.
TEST_F(FrameRoomDataTest, TracksDecodeWithTheirPictures) {
  VostGameSDK4th::GameLibrary::CConfigData config;
  const auto& tracks = config.GetSoundViewTable();
  ASSERT_EQ(8u, tracks.size());
  for (const auto& track : tracks) {
    SCOPED_TRACE(track.file);
    VostGameSDK4th::Base::Sound::CAudioFile file;
    ASSERT_TRUE(file.Open(track.file));
    EXPECT_GT(file.GetLength(), 1.5);
    EXPECT_LT(file.GetLength(), 3.0) << "short enough to be read whole";
    const SIZE button = PictureSize(track.button);
    EXPECT_EQ(1, track.columns);
    ASSERT_EQ(5, track.rows);
    EXPECT_EQ(0, button.cy % 5);
    EXPECT_GT(button.cx, 0);
    EXPECT_GT(PictureSize(track.title).cx, 0);
  }
  // The other parts' tracks name pictures of their own numbers.
  for (int pictures = 0; pictures < kFrameMusicPictures; ++pictures) {
    std::string line = MusicListLine("x.ogg", pictures);
    std::smatch names;
    ASSERT_TRUE(std::regex_search(line, names, std::regex(R"(x\.ogg (\S+) (\S+) 1 5)")));
    EXPECT_GT(PictureSize(names[1]).cx, 0) << line;
    EXPECT_GT(PictureSize(names[2]).cx, 0) << line;
  }
}

TEST_F(FrameRoomDataTest, ReplayRoomsNameTheirPictures) {
  VostGameSDK4th::GameLibrary::CConfigData config;
  EXPECT_EQ(8, config.GetPlayViewCount(0));
  EXPECT_EQ(3, config.GetPlayViewCount(1));
  for (const auto& entry : config.GetPlayViewTable()) {
    EXPECT_GT(PictureSize(entry.picture).cx, 0) << entry.picture;
    EXPECT_GT(PictureSize(entry.caption).cx, 0) << entry.caption;
  }
}

// Every picture the two layout files name is written, and the title's buttons that open them.
TEST_F(FrameRoomDataTest, LayoutFilesNameWrittenPictures) {
  for (const char* layout : {"game/cfg/SoundViewScene.ini", "game/cfg/PlayViewScene.ini"}) {
    SCOPED_TRACE(layout);
    const std::vector<uint8_t> bytes = GetBytes(layout);
    const std::string text(bytes.begin(), bytes.end());
    const std::regex picture(R"(pg\\[A-Za-z0-9_\\]+\.bmp)");
    int named = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), picture), end; it != end; ++it, ++named)
      EXPECT_GT(PictureSize(it->str()).cx, 0) << it->str();
    EXPECT_GT(named, 20);
  }
  for (const char* menu : {"pg\\menu_SoundView.bmp", "pg\\menu_PlayView.bmp"}) EXPECT_EQ(5 * 48, PictureSize(menu).cy);
}

}  // namespace
}  // namespace DemoData
