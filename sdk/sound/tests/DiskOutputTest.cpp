/*
 * Plays a short WAVE file through SDL's disk driver in real time, then reads the driver's raw
 * output back and looks for the same samples in it. The sound is destroyed before the frame, and
 * the frame before the file is read.
 */
#include "sdk/sound/Sound.h"
#include "sdk/sound/tests/SoundTestSupport.h"

#include <fstream>
#include <thread>

#include <unistd.h>

using namespace VostGameSDK4th::Base::Sound;
using namespace SoundFixtures;

namespace {

// The real path: SDL's disk driver pulls the mix at real time and writes it to a file.
TEST(DiskOutput, APlayedFileEndsUpInTheDriversOutput) {
  TempFolder folder;
  std::vector<short> samples = Pattern(4410, 2, 13);
  WriteWave(folder.Path("a.wav"), Pcm16(44100, 2), samples.data(), DWORD(samples.size() * 2));
  const std::string output = folder.Path("out.raw");
  // The driver and its file must be chosen before the frame opens the output. Afterwards the
  // variable goes back to dummy, so that devices opened later do not write to disk.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  const HWND window = SoundTesting::Window(50);
  auto frame = std::make_unique<CDirectSoundFrame>(window);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    CSound sound;
    sound.SetWindow(window);
    ASSERT_TRUE(sound.Open(folder.Path("a.wav")));
    ASSERT_TRUE(sound.Play(false, 0.0));
    // Waits at most 300 times 10 ms, three seconds for a sound of a tenth of a second, so a stuck
    // sound fails the test instead of hanging it.
    for (int i = 0; i < 300 && sound.IsPlay(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(sound.IsPlay());
  }
  frame.reset();  // closes the output and its file

  std::vector<short> recorded;
  std::ifstream in(output, std::ios::binary);
  for (short s; in.read(reinterpret_cast<char*>(&s), 2);) recorded.push_back(s);
  // The driver may write silence before the sound starts, so the comparison begins at the first
  // non-zero sample. The size check must come before std::equal, which would otherwise read past
  // the end of a short recording.
  auto start = std::find_if(recorded.begin(), recorded.end(), [](short s) { return s != 0; });
  ASSERT_GE(recorded.end() - start, std::ptrdiff_t(samples.size()));
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), start));
}

}  // namespace
