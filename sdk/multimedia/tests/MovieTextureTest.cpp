#include "sdk/multimedia/tests/MovieFixture.h"
#include "sdk/multimedia/tests/MovieWriter.h"

#include "platform/dsound/DSoundTesting.h"
#include "platform/win32/kernel/Paths.h"
#include "platform/win32/kernel/TimeApi.h"
#include "sdk/graphics2d/surface/Surface.h"
#include "sdk/graphics3d/D3DTextureLock.h"
#include "sdk/multimedia/MovieTexture.h"
#include "sdk/sound/DirectSound.h"
#include "sdk/sound/SoundEx.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace MultimediaTesting {
namespace {

using VostGameSDK4th::Base::Multimedia::CMovieTexture;
using Texture = VostGameSDK4th::Base::Graphics::Graphics3D::CD3DTexture;
namespace Graphics2D = VostGameSDK4th::Base::Graphics::Graphics2D;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kGrey = 0x808080;

class MovieTextureTest : public Graphics3DTesting::GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    StartFrame();
    m_Folder = m_DataHome + "/movies";
    std::filesystem::create_directories(m_Folder);
    VostDriveClock(1000);
    // Made on the thread of the window, as the movie layer makes it.
    m_Movie = std::make_unique<CMovieTexture>();
  }
  void TearDown() override {
    m_Movie.reset();
    VostReleaseClock();
    GraphicsFixture::TearDown();
  }

  // The Windows name of a file of the test folder.
  std::string Make(const std::string& name, const MovieRecipe& recipe) {
    EXPECT_TRUE(WriteMovie(m_Folder + "/" + name, recipe)) << name;
    return WindowsName(name);
  }
  std::string WindowsName(const std::string& name) { return vost::kernel::WindowsPathOf(m_Folder + "/" + name); }

  void Advance(double seconds) { VostAdvanceClock(DWORD(seconds * 1000 + 0.5)); }

  // The colour at the texture's centre, read under the texture's own lock as a drawing thread
  // holds it: the streaming thread writes the texture only outside it.
  static uint32_t Centre(Texture* texture) {
    VostGameSDK4th::Base::Graphics::Graphics3D::CD3DTextureLock own(texture->GetCriticalSection());
    Graphics2D::CSurfaceLocker lock(texture);
    if (!texture->GetBits()) return 0xDEAD;
    const SIZE size = texture->GetSize();
    return *reinterpret_cast<const DWORD*>(texture->GetBits() + size.cy / 2 * texture->GetPitch() + size.cx / 2 * 4) &
           0xFFFFFF;
  }
  static bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12) return false;
    return true;
  }
  // What a test does while it waits for the streaming thread: nothing, on the platform's clock.
  virtual void Nudge() {}
  // Waits (in real time, bounded) for the streaming thread to show `colour`.
  bool Shows(uint32_t colour) {
    for (int i = 0; i < 2000; ++i) {
      Texture* texture = m_Movie->UpdateTexture();
      if (texture && Near(Centre(texture), colour)) return true;
      Nudge();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "never showed " << std::hex << colour << ", last " << Centre(m_Movie->UpdateTexture());
    return false;
  }
  bool EventuallyEnded() {
    for (int i = 0; i < 2000; ++i) {
      m_Movie->UpdateTexture();
      if (m_Movie->IsEnded()) return true;
      Nudge();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  static MovieRecipe Colours(std::vector<uint32_t> colours, int framesPerColour) {
    MovieRecipe recipe;
    recipe.colours = std::move(colours);
    recipe.framesPerColour = framesPerColour;
    return recipe;
  }

  std::string m_Folder;
  std::unique_ptr<CMovieTexture> m_Movie;
};

TEST_F(MovieTextureTest, EmptyBeforeLoad) {
  EXPECT_EQ(-1.0, m_Movie->GetPosition());
  EXPECT_EQ(0.0, m_Movie->GetDuration());
  EXPECT_EQ(nullptr, m_Movie->UpdateTexture());
  EXPECT_FALSE(m_Movie->Play());
  EXPECT_FALSE(m_Movie->IsPlay());
  EXPECT_FALSE(m_Movie->SetVolume(500));
}

TEST_F(MovieTextureTest, ColoursShowInTurnAtTheirTimes) {
  struct Case {
    const char* name;
    MovieRecipe recipe;
  } cases[] = {
      {"plain.avi", Colours({kRed, kGreen, kBlue, kGrey}, 5)},
      {"sound.avi", [] {
         auto r = Colours({kRed, kGreen, kBlue, kGrey}, 5);
         r.audioCodec = "wmav2";
         return r;
       }()},
      {"movie.wmv", [] {
         auto r = Colours({kRed, kGreen, kBlue, kGrey}, 5);
         r.format = "asf", r.videoCodec = "wmv2", r.audioCodec = "wmav2";
         return r;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Movie = std::make_unique<CMovieTexture>();
    ASSERT_TRUE(m_Movie->Load(Make(c.name, c.recipe)));
    EXPECT_NEAR(2.0, m_Movie->GetDuration(), 0.11);
    EXPECT_EQ(0.0, m_Movie->GetPosition());
    int size[2];
    m_Movie->GetRenderer()->GetVideoSize(size);
    EXPECT_EQ(32, size[0]);
    EXPECT_EQ(24, size[1]);
    ASSERT_TRUE(m_Movie->Play());
    EXPECT_TRUE(m_Movie->IsPlay());
    double at = 0.0;
    for (uint32_t colour : {kRed, kGreen, kBlue, kGrey}) {
      Advance(at == 0.0 ? 0.25 : 0.5);
      at += at == 0.0 ? 0.25 : 0.5;
      EXPECT_TRUE(Shows(colour)) << at;
      EXPECT_NEAR(at, m_Movie->GetPosition(), 0.0011);
      EXPECT_FALSE(m_Movie->IsEnded());
    }
    Advance(0.5);
    EXPECT_TRUE(EventuallyEnded());
  }
}

TEST_F(MovieTextureTest, EndedTurnsTrueWithinATenthOfTheEnd) {
  ASSERT_TRUE(m_Movie->Load(Make("ten.avi", Colours({kRed, kBlue}, 50))));
  ASSERT_NEAR(10.0, m_Movie->GetDuration(), 0.001);
  ASSERT_TRUE(m_Movie->SetPosition(9.85));
  m_Movie->UpdateTexture();
  EXPECT_FALSE(m_Movie->IsEnded());
  ASSERT_TRUE(m_Movie->SetPosition(9.95));
  m_Movie->UpdateTexture();
  EXPECT_TRUE(m_Movie->IsEnded());
}

TEST_F(MovieTextureTest, PauseSeekAndPlayResumeAtTheNewPosition) {
  ASSERT_TRUE(m_Movie->Load(Make("seek.avi", Colours({kRed, kGreen, kBlue, kGrey}, 5))));
  ASSERT_TRUE(m_Movie->Play());
  Advance(0.25);
  EXPECT_TRUE(Shows(kRed));
  ASSERT_TRUE(m_Movie->Pause());
  EXPECT_TRUE(m_Movie->IsPause());
  Advance(1.0);
  EXPECT_NEAR(0.25, m_Movie->GetPosition(), 0.0011);
  ASSERT_TRUE(m_Movie->SetPosition(1.6));
  EXPECT_NEAR(1.6, m_Movie->GetPosition(), 0.0011);
  ASSERT_TRUE(m_Movie->Play());
  Advance(0.2);
  EXPECT_NEAR(1.8, m_Movie->GetPosition(), 0.0011);
  EXPECT_TRUE(Shows(kGrey));
  // To the end, then played again from the start.
  Advance(0.5);
  EXPECT_TRUE(EventuallyEnded());
  ASSERT_TRUE(m_Movie->Play());
  ASSERT_TRUE(m_Movie->SetPosition(0.0));
  Advance(0.3);
  EXPECT_TRUE(Shows(kRed));
  EXPECT_NEAR(0.3, m_Movie->GetPosition(), 0.0011);
  // Back to the start while playing.
  ASSERT_TRUE(m_Movie->SetPosition(0.0));
  Advance(0.3);
  EXPECT_TRUE(Shows(kRed));
  EXPECT_NEAR(0.3, m_Movie->GetPosition(), 0.0011);
}

TEST_F(MovieTextureTest, AShiftJisNameWithABackslashByteAskedInAnotherCasePlays) {
  const std::string onDisk = reinterpret_cast<const char*>(u8"表.avi");
  ASSERT_TRUE(WriteMovie(m_Folder + "/" + onDisk, Colours({kGreen}, 3)));
  const std::string asked = WindowsName("") + "\\\x95\x5C.AVI";
  ASSERT_TRUE(m_Movie->Load(asked)) << asked << " " << (m_Log.lines.empty() ? "" : m_Log.lines.back());
  ASSERT_TRUE(m_Movie->Play());
  Advance(0.25);
  EXPECT_TRUE(Shows(kGreen));
}

TEST_F(MovieTextureTest, MalformedFilesFailOrPlayWhatDecodes) {
  std::ofstream(m_Folder + "/empty.avi").close();
  std::ofstream(m_Folder + "/text.avi") << "this is not a movie";
  {
    // A sound without pictures: a short PCM WAV file.
    std::ofstream wav(m_Folder + "/sound.wav", std::ios::binary);
    const uint32_t rate = 8000, bytes = 1600;
    auto put32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    wav << "RIFF";
    put32(36 + bytes);
    wav << "WAVEfmt ";
    put32(16), put16(1), put16(1), put32(rate), put32(rate * 2), put16(2), put16(16);
    wav << "data";
    put32(bytes);
    wav << std::string(bytes, '\0');
  }
  for (const char* name : {"missing.avi", "empty.avi", "text.avi", "sound.wav"}) {
    SCOPED_TRACE(name);
    m_Log.lines.clear();
    const std::string windowsName = WindowsName(name);
    EXPECT_FALSE(m_Movie->Load(windowsName));
    ASSERT_GE(m_Log.lines.size(), 2u);
    EXPECT_EQ("AddSourceFilterに失敗:" + m_Folder + "/" + name, m_Log.lines[m_Log.lines.size() - 2]);
    EXPECT_EQ("Load()Graph作成に失敗", m_Log.lines.back());
    EXPECT_EQ(-1.0, m_Movie->GetPosition());
    EXPECT_EQ(nullptr, m_Movie->UpdateTexture());
  }
  // A truncated movie plays what decodes and still ends.
  const std::string whole = m_Folder + "/whole.avi";
  ASSERT_TRUE(WriteMovie(whole, Colours({kRed, kBlue}, 10)));
  {
    // Cut half way through the frames' data (the container's header comes first).
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frames = bytes.find("movi");
    ASSERT_NE(std::string::npos, frames);
    std::filesystem::resize_file(whole, frames + (bytes.size() - frames) / 2);
  }
  m_Log.lines.clear();
  ASSERT_TRUE(m_Movie->Load(WindowsName("whole.avi"))) << m_Log.lines.front();
  ASSERT_TRUE(m_Movie->Play());
  Advance(0.45);
  EXPECT_TRUE(Shows(kRed));
  Advance(3.0);
  EXPECT_TRUE(EventuallyEnded());
}

// A raw stream does not tell its length: its packets do, and every frame plays; the last frame of
// a movie stays shown once the stream has ended, and a one-frame movie shows its frame.
TEST_F(MovieTextureTest, MoviesOfUnknownLengthPlayToTheEndAndTheLastFrameStays) {
  MovieRecipe raw = Colours({kRed, kGreen, kBlue}, 5);
  raw.format = "m4v";
  ASSERT_TRUE(m_Movie->Load(Make("raw.m4v", raw)));
  EXPECT_NEAR(1.5, m_Movie->GetDuration(), 0.11);
  ASSERT_TRUE(m_Movie->Play());
  Advance(0.25);
  EXPECT_TRUE(Shows(kRed));
  Advance(0.5);
  EXPECT_TRUE(Shows(kGreen));
  Advance(1.0);
  EXPECT_TRUE(EventuallyEnded());
  EXPECT_TRUE(Shows(kBlue));

  m_Movie = std::make_unique<CMovieTexture>();
  ASSERT_TRUE(m_Movie->Load(Make("one.avi", Colours({kGreen}, 1))));
  ASSERT_TRUE(m_Movie->Play());
  Advance(0.05);
  EXPECT_TRUE(Shows(kGreen));
}

TEST_F(MovieTextureTest, AnAudioRendererJoinsOnlyWithAWorkingSoundDevice) {
  using VostGameSDK4th::Base::Sound::CDirectSoundManager;
  MovieRecipe recipe = Colours({kRed, kGreen}, 5);
  recipe.audioCodec = "wmav2";
  const std::string name = Make("tone.avi", recipe);
  // The test window has no sound device: the movie plays silently, volume has nothing to act on.
  ASSERT_EQ(nullptr, CDirectSoundManager::GetInstance()->Find(Window()));
  ASSERT_TRUE(m_Movie->Load(name));
  EXPECT_FALSE(m_Movie->SetVolume(500));
  EXPECT_FALSE(m_Movie->ResetBalance());
  ASSERT_TRUE(m_Movie->Play());
  Advance(0.25);
  EXPECT_TRUE(Shows(kRed));

  // A device that failed (the card refused every cooperative level) leaves no record: the same.
  vost::dsound::testing::RefuseCooperativeLevel(DSSCL_PRIORITY);
  vost::dsound::testing::RefuseCooperativeLevel(DSSCL_NORMAL);
  EXPECT_FALSE(CDirectSoundManager::GetInstance()->Initialize(Window()));
  vost::dsound::testing::AllowCooperativeLevels();
  ASSERT_EQ(nullptr, CDirectSoundManager::GetInstance()->Find(Window()));
  ASSERT_TRUE(m_Movie->Load(name));
  EXPECT_FALSE(m_Movie->SetVolume(500));
  ASSERT_TRUE(m_Movie->Play());
  Advance(0.25);
  EXPECT_TRUE(Shows(kRed));

  ASSERT_TRUE(CDirectSoundManager::GetInstance()->Initialize(Window()));
  ASSERT_TRUE(CDirectSoundManager::GetInstance()->Find(Window())->initialized);
  ASSERT_TRUE(m_Movie->Load(name));
  EXPECT_TRUE(m_Movie->SetVolume(500));
  EXPECT_TRUE(m_Movie->SetVolume(-3000));  // the magnitude, clamped to the scale
  EXPECT_TRUE(m_Movie->ResetBalance());
  m_Movie->Release();
  CDirectSoundManager::GetInstance()->Finalize(Window());
}

// The movie's sound in the game's mix, on a sound device whose mixer the test steps.
class MovieSoundTest : public MovieTextureTest {
 protected:
  void SetUp() override {
    MovieTextureTest::SetUp();
    vost::dsound::testing::UseVirtualClock(true);
    ASSERT_TRUE(Sound::GetInstance()->Initialize(Window()));
    ASSERT_TRUE(Sound::GetInstance()->Find(Window())->initialized);
  }
  void TearDown() override {
    m_Movie.reset();
    Sound::GetInstance()->Finalize(Window());
    vost::dsound::testing::UseVirtualClock(false);
    MovieTextureTest::TearDown();
  }

  // The streaming thread looks at the sound's clock each time the platform's clock moves a little
  // (as it always does in a running game); moving it does not move a movie with sound. A movie
  // without sound runs on the platform's clock: waiting for its pictures must leave it alone.
  void Nudge() override {
    if (m_SoundIsTheClock) VostAdvanceClock(10);
  }

  // Moves the platform's clock and the sound's together, as real time does; the mix meanwhile.
  static std::vector<short> AdvanceBoth(double seconds) {
    std::vector<short> mix;
    for (int step = 0; step < int(seconds * 100 + 0.5); ++step) {
      const std::vector<short> part = vost::dsound::testing::AdvanceVirtualClock(441);
      mix.insert(mix.end(), part.begin(), part.end());
      VostAdvanceClock(10);
    }
    return mix;
  }
  // The root mean square of the mix's left channel from `skipSeconds` on.
  static double Level(const std::vector<short>& mix, double skipSeconds) {
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = size_t(skipSeconds * 44100) * 2; i < mix.size(); i += 2, ++count) sum += double(mix[i]) * mix[i];
    return count ? std::sqrt(sum / double(count)) : 0.0;
  }

  using Sound = VostGameSDK4th::Base::Sound::CDirectSoundManager;
  bool m_SoundIsTheClock = true;
  // A tone at half the full scale: its level at 0 dB.
  const double m_FullLevel = 0.5 * 32767 / std::sqrt(2.0);
};

TEST_F(MovieSoundTest, TheSoundPlaysInTheMixAtTheVolumeSetAndKeepsTheClock) {
  MovieRecipe recipe = Colours({kRed, kGreen, kBlue, kGrey}, 5);
  recipe.format = "asf", recipe.videoCodec = "wmv2", recipe.audioCodec = "wmav2";
  ASSERT_TRUE(m_Movie->Load(Make("tone.wmv", recipe)));
  ASSERT_TRUE(m_Movie->SetVolume(1000));
  ASSERT_TRUE(m_Movie->Play());
  std::vector<short> mix = AdvanceBoth(0.75);
  EXPECT_NEAR(m_FullLevel, Level(mix, 0.1), m_FullLevel * 0.1);
  EXPECT_NEAR(0.75, m_Movie->GetPosition(), 0.0011);
  EXPECT_TRUE(Shows(kGreen));

  // The sound is the clock: it alone moves the position and the pictures.
  vost::dsound::testing::AdvanceVirtualClock(22050);
  EXPECT_NEAR(1.25, m_Movie->GetPosition(), 0.0011);
  EXPECT_TRUE(Shows(kBlue));
  EXPECT_NEAR(1.25, m_Movie->GetPosition(), 0.0011);

  // Half the linear level, by the volume scale of the sounds.
  ASSERT_TRUE(m_Movie->SetVolume(500));
  const double gain = std::pow(10.0, VostGameSDK4th::Base::Sound::CSoundEx::LinearToVolume(500) / 2000.0);
  mix = AdvanceBoth(0.3);
  EXPECT_NEAR(m_FullLevel * gain, Level(mix, 0.0), m_FullLevel * gain * 0.1);

  // Paused: silence, and the position stays.
  ASSERT_TRUE(m_Movie->Pause());
  const double paused = m_Movie->GetPosition();
  EXPECT_NEAR(1.55, paused, 0.0011);
  mix = AdvanceBoth(0.2);
  EXPECT_EQ(0.0, Level(mix, 0.0));
  EXPECT_EQ(paused, m_Movie->GetPosition());

  // Sought while paused, played again from there.
  ASSERT_TRUE(m_Movie->SetPosition(1.6));
  ASSERT_TRUE(m_Movie->Play());
  mix = AdvanceBoth(0.2);
  EXPECT_NEAR(1.8, m_Movie->GetPosition(), 0.0011);
  EXPECT_NEAR(m_FullLevel * gain, Level(mix, 0.05), m_FullLevel * gain * 0.1);
  EXPECT_TRUE(Shows(kGrey));

  // The sound ends with the pictures; the movie ends, and the mix falls silent.
  AdvanceBoth(0.4);
  EXPECT_TRUE(EventuallyEnded());
  EXPECT_EQ(0.0, Level(AdvanceBoth(0.1), 0.0));
}

// The ring runs dry when its thread falls behind the sound (a busy machine) and plays old sound
// meanwhile; the sound then skips what played meanwhile and goes on in time with the pictures.
TEST_F(MovieSoundTest, SoundThatRanDryGoesOnInTimeWithThePictures) {
  MovieRecipe recipe = Colours({kRed, kGreen, kBlue, kGrey}, 10);  // 4 s: silence, then a tone from 3 s
  recipe.audioCodec = "wmav2";
  recipe.toneFrom = 3.0;
  ASSERT_TRUE(m_Movie->Load(Make("dry.avi", recipe)));
  ASSERT_TRUE(m_Movie->SetVolume(1000));
  ASSERT_TRUE(m_Movie->Play());
  // Three seconds of sound through a ring of two while the ring's thread waits for the platform's
  // clock: what plays from 2 s on is the silence written before.
  for (int step = 1; step <= 2; ++step) {
    vost::dsound::testing::AdvanceVirtualClock(66150);
    EXPECT_NEAR(1.5 * step, m_Movie->GetPosition(), 0.0011);
  }
  VostAdvanceClock(20);  // the ring's thread looks every 20 ms
  // The ring's thread refills from the sound at 3 s: the tone, within moments.
  short loudest = 0;
  for (int look = 0; look < 300 && loudest < 3000; ++look) {
    for (short sample : vost::dsound::testing::AdvanceVirtualClock(44))
      loudest = std::max(loudest, short(std::abs(sample)));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(loudest, 3000) << "the sound went on from where it ran dry";
}

TEST_F(MovieSoundTest, AMovieWithoutSoundLeavesTheMixEmptyAndKeepsThePlatformClock) {
  MovieRecipe recipe = Colours({kRed, kGreen}, 5);
  recipe.audioCodec = "wmav2";
  ASSERT_TRUE(m_Movie->Load(Make("tone.avi", recipe)));
  ASSERT_TRUE(m_Movie->Play());
  const std::vector<short> mix = AdvanceBoth(0.4);
  EXPECT_NEAR(m_FullLevel, Level(mix, 0.1), m_FullLevel * 0.1);
  ASSERT_TRUE(m_Movie->ResetBalance());

  ASSERT_TRUE(m_Movie->Load(Make("plain.avi", Colours({kRed, kGreen}, 5))));
  ASSERT_TRUE(m_Movie->Play());
  EXPECT_EQ(0.0, Level(AdvanceBoth(0.3), 0.0));
  EXPECT_NEAR(0.3, m_Movie->GetPosition(), 0.0011);
  m_SoundIsTheClock = false;
  EXPECT_TRUE(Shows(kRed));
}

TEST_F(MovieTextureTest, ReleaseAndDestructionDuringPlaybackStopTheGraph) {
  const std::string name = Make("stop.avi", Colours({kRed, kGreen}, 5));
  ASSERT_TRUE(m_Movie->Load(name));
  ASSERT_TRUE(m_Movie->Play());
  Advance(0.25);
  EXPECT_TRUE(Shows(kRed));
  m_Movie->Release();
  EXPECT_EQ(nullptr, m_Movie->UpdateTexture());
  EXPECT_EQ(-1.0, m_Movie->GetPosition());
  ASSERT_TRUE(m_Movie->Load(name));
  ASSERT_TRUE(m_Movie->Play());
  Advance(0.1);
  m_Movie.reset();  // destroyed while its streaming thread waits for the next frame
  Advance(1.0);
}

}  // namespace
}  // namespace MultimediaTesting
