#include "sdk/sound/AudioFile.h"
#include "sdk/sound/Sound.h"
#include "sdk/sound/tests/SoundTestSupport.h"
#include "tools/packcore/Packer.h"

using namespace VostGameSDK4th::Base::Sound;
using namespace SoundTesting;
using namespace SoundFixtures;

namespace {

// The whole PCM of a sound file, as the reader decodes it.
std::vector<short> Decoded(const std::string& path) {
  CAudioFile file;
  EXPECT_TRUE(file.Open(path));
  std::vector<short> pcm(size_t(file.GetLength() * file.GetFormat()->nAvgBytesPerSec / 2) + 1024);
  pcm.resize(file.Read(pcm.data(), DWORD(pcm.size() * 2), false, nullptr) / 2);
  return pcm;
}

// A WAVE and an Ogg Vorbis file play the same from loose files and from an archive.
TEST(ArchivePlayback, SoundsPlayFromLooseFilesAndFromArchives) {
  VostDriveClock(0);
  TempFolder folder;
  DeviceWindow window(40);
  std::filesystem::create_directories(folder.Path("snd"));
  std::vector<short> wave = Pattern(4410, 2, 11);
  WriteWave(folder.Path("snd/effect.wav"), Pcm16(44100, 2), wave.data(), DWORD(wave.size() * 2));
  WriteOgg(folder.Path("snd/voice.ogg"), 2, 44100, 0.5);
  const std::vector<short> voice = Decoded(folder.Path("snd/voice.ogg"));
  ASSERT_GT(voice.size(), 40000u);

  auto playsAsExpected = [&](const char* name, const std::vector<short>& pcm) {
    CSound sound;
    sound.SetWindow(window.window);
    if (!sound.Open(folder.Path(std::string("snd/") + name))) return std::string("does not open");
    sound.Play(false, 0.0);
    return FirstDifference(Hear(DWORD(pcm.size() / 2)), Expected(pcm, 0, pcm.size() / 2));
  };
  EXPECT_EQ(playsAsExpected("effect.wav", wave), "same");
  EXPECT_EQ(playsAsExpected("voice.ogg", voice), "same");

  ASSERT_TRUE(VostGameSDK4th::Tools::PackFolder(folder.Path("snd"), folder.Path("snd.pak")).ok);
  std::filesystem::remove_all(folder.Path("snd"));
  EXPECT_EQ(playsAsExpected("effect.wav", wave), "same");
  EXPECT_EQ(playsAsExpected("voice.ogg", voice), "same");
  EXPECT_EQ(playsAsExpected("missing.ogg", voice), "does not open");
  VostReleaseClock();
}

}  // namespace
