#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "sdk/base/file/ScriptReader.h"
#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "sdk/sound/AudioFile.h"
#include "sdk/sound/SoundEx.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoSound.h"
#include "tools/demodata/tests/DemoDataCopy.h"

namespace DemoData {
namespace {

using VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP;

// The RGB of the pixel (x, y) of an open 24-bit BMP image, whose rows are bottom-up.
uint32_t Rgb(CImageFileBMP& image, int x, int y) {
  const BYTE* p = image.GetBits() + size_t(image.GetSize().cy - 1 - y) * image.GetPitch() + size_t(x) * 3;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

TEST(DemoImage, ShrinkingTakesTheMeanOfEachBlockCutAtTheEdges) {
  // 10 x 9 in blocks of 8: one full block, two cut ones and a corner of 2 x 1.
  CDemoImage image(10, 9, 0xFF000000);
  image.FillRect(0, 0, 4, 8, 0xFFFF0000);   // the left half of the full block red
  image.FillRect(8, 0, 10, 8, 0x8000FF00);  // the right block half-transparent green
  image.FillRect(0, 8, 8, 9, 0xFF0000FF);   // the bottom row blue
  image.FillRect(8, 8, 10, 9, 0x00000000);  // the corner transparent
  const CDemoImage small = image.Shrunk(8);
  ASSERT_EQ(small.Width(), 2);
  ASSERT_EQ(small.Height(), 2);
  EXPECT_EQ(small.At(0, 0), 0xFF800000u);  // 255 / 2 rounded
  EXPECT_EQ(small.At(1, 0), 0x8000FF00u);
  EXPECT_EQ(small.At(0, 1), 0xFF0000FFu);
  EXPECT_EQ(small.At(1, 1), 0x00000000u);
  EXPECT_TRUE(CDemoImage(3, 2).IsOpaque());
  EXPECT_FALSE(image.IsOpaque());
  EXPECT_EQ(image.AlphaBytes()[8], 0x80);
}

// The demo data written into a folder and opened through the framework's own readers.
class ChoiceSoundDataTest : public VostGameSDK4th::Base::File::FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    ASSERT_TRUE(CopyOfDemoData(Disk("game").string(), ""));
    ASSERT_TRUE(SetCurrentDirectoryA(Win("game").c_str()));
  }
  void TearDown() override {
    SetCurrentDirectoryA(m_SavedFolder);
    FileTreeTest::TearDown();
  }
  static std::map<std::string, std::string> Settings() {
    std::map<std::string, std::string> settings;
    VostGameSDK4th::Base::File::CScriptReader reader;
    EXPECT_TRUE(reader.Load("cfg\\init.ini"));
    std::string t[2];
    while (reader.ReadLine(t, 2)) settings[t[0]] = t[1];
    return settings;
  }

  char m_SavedFolder[MAX_PATH] = {};
};

TEST_F(ChoiceSoundDataTest, LayerPicturesHaveEighthSizeThumbnailCopies) {
  struct Case {
    const char* picture;
    int width, height;
    bool alpha;
  } cases[] = {{"bg\\bg_010_000.bmp", 1280, 720, false}, {"chr\\c001_000.bmp", 360, 640, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    CImageFileBMP full, small;
    ASSERT_TRUE(full.Open(c.picture));
    EXPECT_EQ(full.GetSize().cx, c.width);
    EXPECT_EQ(full.GetSize().cy, c.height);
    EXPECT_EQ(full.GetAlphaBits() != nullptr, c.alpha);
    const std::string smallName = VostGameSDK4th::GameLibrary::CTalkCgImage::SmallFileName(c.picture);
    EXPECT_EQ(smallName.rfind("obj\\small\\", 0), 0u);
    ASSERT_TRUE(small.Open(smallName));
    EXPECT_EQ(small.GetSize().cx, c.width / 8);
    EXPECT_EQ(small.GetSize().cy, c.height / 8);
    EXPECT_EQ(small.GetAlphaBits() != nullptr, c.alpha);
    // A block of one colour keeps it: in the house and in the face.
    const int x = c.alpha ? 176 : 528, y = c.alpha ? 216 : 384;
    EXPECT_EQ(Rgb(small, x / 8, y / 8), Rgb(full, x, y));
  }
  CImageFileBMP plate;
  EXPECT_FALSE(plate.Open("obj\\small\\obj\\sel_plate.bmp")) << "the choice pictures are not layers";
}

TEST_F(ChoiceSoundDataTest, TheChoiceSettingsPlaceStripsOfTheirRowCountInsideThePlate) {
  std::map<std::string, std::string> settings = Settings();
  CImageFileBMP plate;
  ASSERT_TRUE(plate.Open(settings["SelectPlateFilename"]));
  const int rows = std::stoi(settings["SelectPlateDivideNum"]);
  ASSERT_EQ(rows, 3);
  const int plateX = std::stoi(settings["SelectPlatePosX"]), plateY = std::stoi(settings["SelectPlatePosY"]);
  EXPECT_LE(plateX + plate.GetSize().cx, 1280);
  EXPECT_LE(plateY + plate.GetSize().cy, 720);
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    CImageFileBMP strip;
    ASSERT_TRUE(strip.Open("obj\\sel_00" + std::to_string(n) + ".bmp"));
    EXPECT_EQ(strip.GetSize().cy % rows, 0);
    const int x = std::stoi(settings["SelectButton" + std::to_string(n) + "PosX"]);
    const int y = std::stoi(settings["SelectButton" + std::to_string(n) + "PosY"]);
    EXPECT_GE(x, plateX);
    EXPECT_GE(y, plateY);
    EXPECT_LE(x + strip.GetSize().cx, plateX + plate.GetSize().cx);
    EXPECT_LE(y + strip.GetSize().cy / rows, plateY + plate.GetSize().cy);
  }
}

// Each row of a choice shows words: its ink (what stands out from the row's ground, seen at its
// left end) falls into several glyph-wide runs across the row, neither one bar nor a few marks.
TEST_F(ChoiceSoundDataTest, EachChoiceRowReadsAsWords) {
  for (int n = 1; n <= 2; ++n) {
    CImageFileBMP strip;
    ASSERT_TRUE(strip.Open("obj\\sel_00" + std::to_string(n) + ".bmp"));
    const int rowHeight = strip.GetSize().cy / 3;
    for (int row = 0; row < 3; ++row) {
      SCOPED_TRACE("choice " + std::to_string(n) + " row " + std::to_string(row));
      std::vector<int> runs;  // widths of the runs of columns holding ink
      int run = 0;
      for (int x = 4; x < strip.GetSize().cx - 4; ++x) {
        bool ink = false;
        for (int y = row * rowHeight + 6; y < (row + 1) * rowHeight - 6 && !ink; ++y) {
          const uint32_t rgb = Rgb(strip, x, y), ground = Rgb(strip, 4, y);
          int difference = 0;
          for (int shift : {0, 8, 16}) difference += std::abs(int(rgb >> shift & 0xFF) - int(ground >> shift & 0xFF));
          ink = difference > 96;
        }
        if (ink) {
          ++run;
        } else if (run > 0) {
          runs.push_back(run);
          run = 0;
        }
      }
      EXPECT_GE(runs.size(), 5u) << "a word of several characters";
      EXPECT_LE(*std::max_element(runs.begin(), runs.end()), 48) << "no run wider than a character";
    }
  }
}

TEST_F(ChoiceSoundDataTest, SoundsDecodeAndTheTwoVoicesAreOfTypesTenApart) {
  for (const char* name : {"bgm\\m10.ogg", "se\\se_001.wav", "voice\\kok\\kok_0001.ogg", "voice\\miy\\miy_0001.ogg"}) {
    SCOPED_TRACE(name);
    VostGameSDK4th::Base::Sound::CAudioFile file;
    ASSERT_TRUE(file.Open(name));
    EXPECT_EQ(file.GetFormat()->nChannels, 2);
    EXPECT_EQ(file.GetFormat()->nSamplesPerSec, DWORD(kDemoSoundRate));
    EXPECT_GT(file.GetLength(), 0.4);
    std::vector<short> samples(4410 * 2);
    EXPECT_EQ(file.Read(samples.data(), DWORD(samples.size() * 2), false, nullptr), samples.size() * 2);
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](short s) { return std::abs(s) > 1000; })) << "audible";
  }
  // The voice of type t + 10 is the one a second-voice mute of type t silences.
  VostGameSDK4th::GameLibrary::CConfigData config;
  const int first = config.GetVoiceType("voice\\kok\\kok_0001.ogg");
  EXPECT_GE(first, 0);
  EXPECT_EQ(config.GetVoiceType("voice\\miy\\miy_0001.ogg"), first + 10);
}

// The mean power of a whole recording, in dB below full scale.
double RecordingLevel(const char* name) {
  VostGameSDK4th::Base::Sound::CAudioFile file;
  EXPECT_TRUE(file.Open(name)) << name;
  std::vector<short> samples(size_t(file.GetLength() * kDemoSoundRate) * 2);
  const DWORD bytes = file.Read(samples.data(), DWORD(samples.size() * 2), false, nullptr);
  double power = 0;
  for (size_t i = 0; i < bytes / 2; ++i) power += double(samples[i]) * samples[i];
  return 10 * std::log10(power / std::max<double>(bytes / 2, 1) / (32768.0 * 32768.0));
}

// The title plays its music at volume 500 of 1000 and the opening the story's at 70 and 90 of
// 100: as heard, the title's is no quieter or louder than the story's by more than 3 dB.
TEST_F(ChoiceSoundDataTest, TheTitleMusicSoundsAsLoudAsTheStorys) {
  using VostGameSDK4th::Base::Sound::CSoundEx;
  const double title = RecordingLevel("bgm\\m01.ogg") + CSoundEx::LinearToVolume(500) / 100.0;
  const double story = RecordingLevel("bgm\\m10.ogg");
  for (int volume : {700, 900}) {
    SCOPED_TRACE(volume);
    EXPECT_NEAR(title, story + CSoundEx::LinearToVolume(volume) / 100.0, 3.0);
  }
}

}  // namespace
}  // namespace DemoData
