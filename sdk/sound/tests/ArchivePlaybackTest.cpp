/*
 * Plays a WAVE file and two Ogg Vorbis files through CSound and compares what is heard with the
 * expected samples, first from loose files and then from an archive packed from them. The expected
 * music is decoded while the loose files still exist, because the folder is deleted before the
 * second round. The test drives the clock itself from start to finish.
 */
#include <fstream>

#include "sdk/sound/AudioFile.h"
#include "sdk/sound/Sound.h"
#include "sdk/sound/tests/SoundTestSupport.h"
#include "sdk/base/file/PakWriter.h"

using namespace VostGameSDK4th::Base::Sound;
using namespace SoundTesting;
using namespace SoundFixtures;

namespace {

// The whole PCM of a sound file, as the reader decodes it.
std::vector<short> Decoded(const std::string& path) {
  CAudioFile file;
  EXPECT_TRUE(file.Open(path));
  // Seconds times bytes per second, halved, gives the count of shorts: half a second of 44100 Hz
  // stereo is 88200 bytes, so 44100 shorts. The extra 1024 leave room for a length that rounds
  // down; the resize below then cuts the vector to what Read delivered.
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
  WriteOgg(folder.Path("snd/music.ogg"), 1, 22050, 3.2);  // long enough to be streamed
  std::vector<short> music;  // as heard: mono resampled to the output's rate
  {
    const std::vector<short> mono = Decoded(folder.Path("snd/music.ogg"));
    // Each mono sample becomes two stereo frames, the sample itself and the midpoint to its
    // neighbour, which turns 22050 Hz into 44100 Hz. The loop stops at 88200 shorts, so only the
    // first second of the music is compared.
    for (size_t i = 0; i + 1 < mono.size() && music.size() < 44100 * 2; ++i) {
      const short between = short(std::nearbyint(mono[i] + (float(mono[i + 1]) - mono[i]) * 0.5f));
      music.insert(music.end(), {mono[i], mono[i], between, between});
    }
  }

  auto playsAsExpected = [&](const char* name, const std::vector<short>& pcm) {
    CSound sound;
    sound.SetWindow(window.window);
    if (!sound.Open(folder.Path(std::string("snd/") + name))) return std::string("does not open");
    sound.Play(false, 0.0);
    // The 3.2 second music waits for one sleeper on the clock before it is heard; the two short
    // sounds wait for none.
    VostWaitForClockSleepers(sound.GetLength() >= 3.0 ? 1 : 0, 2000);
    return FirstDifference(Hear(DWORD(pcm.size() / 2)), Expected(pcm, 0, pcm.size() / 2));
  };
  EXPECT_EQ(playsAsExpected("effect.wav", wave), "same");
  EXPECT_EQ(playsAsExpected("voice.ogg", voice), "same");
  EXPECT_EQ(playsAsExpected("music.ogg", music), "same");

  std::vector<VostGameSDK4th::Base::File::PakFile> packed;
  for (const char* name : {"effect.wav", "music.ogg", "voice.ogg"}) {
    std::ifstream in(folder.Path(std::string("snd/") + name), std::ios::binary);
    packed.push_back({name, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  ASSERT_EQ(VostGameSDK4th::Base::File::WriteDirectoryArchive(folder.Path("snd.pak"), packed),
            VostGameSDK4th::Base::File::PakWrite::kWritten);
  // With the folder gone, the same paths can only be served by snd.pak beside it.
  std::filesystem::remove_all(folder.Path("snd"));
  EXPECT_EQ(playsAsExpected("effect.wav", wave), "same");
  EXPECT_EQ(playsAsExpected("voice.ogg", voice), "same");
  EXPECT_EQ(playsAsExpected("music.ogg", music), "same");
  EXPECT_EQ(playsAsExpected("missing.ogg", voice), "does not open");
  VostReleaseClock();
}

}  // namespace
