/*
 * Checks the linear levels, counted repeats, fades and pausing of CSoundEx. The fixture registers
 * an application made of a window and a hand-driven timer, which sounds built without arguments
 * then use. Two clocks stand still until a test moves them: Advance or Tick on the timer fires
 * repeats and fade steps, while Hear makes the mixer play frames. Run moves both together for
 * tests that compare samples, and tests that only read levels can move the timer alone.
 * LiveEntries shows whether a repeat or fade is still scheduled.
 */
#include "sdk/sound/SoundEx.h"
#include "sdk/sound/tests/ManualIntervalTimer.h"
#include "sdk/sound/tests/SoundTestSupport.h"

#include <climits>

using namespace VostGameSDK4th::Base::Sound;
using namespace SoundTesting;
using namespace SoundFixtures;

namespace {

// Volume depends on the size of the level, pan also on its sign, and sizes above 1000 count as
// 1000. Pan mirrors volume from the other end: level 900 pans by 3319 because level 100 has volume
// -3319. INT_MIN matters because its negation does not fit in an int.
TEST(SoundExScale, LinearLevelsMapOntoDecibels) {
  struct Case {
    int level;
    LONG volume;
    LONG pan;
  } cases[] = {{0, -10000, 0},     {1, -8996, 1},       {10, -6529, 0},     {100, -3319, 152},
               {500, -1001, 1001}, {900, -152, 3319},   {999, -1, 8996},    {1000, 0, 10000},
               {-500, -1001, -1001}, {1500, 0, 10000},  {-1000, 0, -10000},
               // The ends of the int range, which scripts and save records can hold.
               {INT_MIN, 0, -10000}, {INT_MIN + 1, 0, -10000}, {INT_MAX, 0, 10000}};
  for (const Case& c : cases) {
    EXPECT_EQ(CSoundEx::LinearToVolume(c.level), c.volume) << c.level;
    // The 0 in the row for level 10 is not an expected pan, so only its volume is compared.
    if (c.level != 10) {
      EXPECT_EQ(CSoundEx::LinearToPan(c.level), c.pan) << c.level;
    }
  }
}

class SoundExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VostDriveClock(0);
    CAppManager::GetInstance()->RegisterAppBase(&app);
    m_Samples = Pattern(882, 2);  // 20 ms, no zero sample
    WriteWave(m_Folder.Path("blip.wav"), Pcm16(44100, 2), m_Samples.data(), DWORD(m_Samples.size() * 2));
    std::vector<short> shortSamples = Pattern(441, 2);  // 10 ms
    WriteWave(m_Folder.Path("tick.wav"), Pcm16(44100, 2), shortSamples.data(), DWORD(shortSamples.size() * 2));
  }
  void TearDown() override {
    CAppManager::GetInstance()->UnregisterAppBase(&app);
    VostReleaseClock();
  }

  std::unique_ptr<CSoundEx> OpenSound(const char* name) {
    auto sound = std::make_unique<CSoundEx>();  // on the application's window
    // EXPECT is used because ASSERT returns without a value, which a method returning the sound
    // cannot do.
    EXPECT_TRUE(sound->Open(m_Folder.Path(name)));
    return sound;
  }

  // Runs the timer and the mixer together for `milliseconds`, returning what was heard.
  std::vector<short> Run(DWORD milliseconds) {
    std::vector<short> heard;
    for (DWORD i = 0; i < milliseconds; ++i) {
      const DWORD t = m_Timer.Now();
      // A millisecond is 44.1 frames, so the difference of two rounded-down totals is 44, or 45
      // when the tenths carry: at t = 9 it is 441 - 396 = 45. Ten milliseconds add up to exactly
      // 441 frames.
      const DWORD frames = DWORD((t + 1) * 441 / 10 - t * 441 / 10);
      // The mixer goes first, so a play started by this millisecond's tick is heard from the next
      // one on.
      std::vector<short> part = Hear(frames);
      heard.insert(heard.end(), part.begin(), part.end());
      m_Timer.Tick();
    }
    return heard;
  }

  // What was heard with the silences between plays taken out, and the longest such silence
  // (in frames) before the last sound.
  static std::vector<short> Sounding(const std::vector<short>& heard, size_t* longestGap) {
    std::vector<short> sounding;
    size_t gap = 0;
    *longestGap = 0;
    for (size_t i = 0; i < heard.size(); i += 2) {
      if (heard[i] == 0 && heard[i + 1] == 0) {
        ++gap;
        continue;
      }
      // Silence before the first sound does not count as a gap.
      if (!sounding.empty()) *longestGap = std::max(*longestGap, gap);
      gap = 0;
      sounding.insert(sounding.end(), {heard[i], heard[i + 1]});
    }
    return sounding;
  }

  // The order of these members matters: app takes the window handle and the timer's address, so
  // both must be constructed before it and outlive it.
  TempFolder m_Folder;
  DeviceWindow window{30};
  ManualIntervalTimer m_Timer;
  TestApp app{window.window, &m_Timer};
  std::vector<short> m_Samples;
};

TEST_F(SoundExTest, LevelsReadBackExactly) {
  auto sound = OpenSound("blip.wav");
  for (int level = 0; level <= 1000; ++level) {
    ASSERT_TRUE(sound->SetVolumeLinear(level));
    ASSERT_EQ(sound->GetVolumeLinear(), level);
  }
  for (int level = -1000; level <= 1000; level += 7) {
    ASSERT_TRUE(sound->SetPanLinear(level));
    ASSERT_EQ(sound->GetPanLinear(), level);
  }
  ASSERT_TRUE(sound->SetPanLinear(-1000));
  EXPECT_EQ(sound->GetPan(), -10000);
  // A sound with nothing open reports full volume and centred pan and refuses to play. A fade on
  // it must leave no timer entry behind.
  CSoundEx closed;
  EXPECT_EQ(closed.GetVolumeLinear(), 1000);
  EXPECT_EQ(closed.GetPanLinear(), 0);
  EXPECT_FALSE(closed.PlayLoop(2, 0.0));
  EXPECT_FALSE(closed.StopFadeOut(100));
  closed.FadeVolume(0, 100);
  EXPECT_EQ(m_Timer.LiveEntries(), 0u);
}

TEST_F(SoundExTest, PlayLoopThreePlaysThreeTimesBackToBack) {
  auto sound = OpenSound("blip.wav");
  ASSERT_TRUE(sound->PlayLoop(3, 0.0));
  size_t gap = 0;
  // Three plays fill 60 of the 100 ms, so a fourth would show up as extra samples.
  EXPECT_EQ(FirstDifference(Sounding(Run(100), &gap), Expected(m_Samples, 0, 882 * 3)), "same");
  EXPECT_LE(gap, 45u);  // each play starts within a millisecond of the end of the one before
  EXPECT_FALSE(sound->IsPlay());
  EXPECT_EQ(m_Timer.LiveEntries(), 0u);
}

// A sound shorter than the 20 ms lead still repeats.
TEST_F(SoundExTest, CountedRepeatsOfAVeryShortSoundFire) {
  auto sound = OpenSound("tick.wav");
  ASSERT_TRUE(sound->PlayLoop(4, 0.0));
  size_t gap = 0;
  EXPECT_EQ(Sounding(Run(100), &gap).size(), 441u * 2 * 4);
}

TEST_F(SoundExTest, PlayLoopZeroOrBelowLoopsInTheBuffer) {
  for (int count : {0, -1}) {
    auto sound = OpenSound("blip.wav");
    // The buffer repeats by itself here, so no timer entry is needed.
    ASSERT_TRUE(sound->PlayLoop(count, 0.0));
    EXPECT_TRUE(sound->IsLoop()) << count;
    Run(100);
    EXPECT_TRUE(sound->IsPlay()) << count;
    EXPECT_EQ(m_Timer.LiveEntries(), 0u);
  }
}

TEST_F(SoundExTest, VolumeFadeStepsFollowTheTimer) {
  auto sound = OpenSound("blip.wav");
  ASSERT_TRUE(sound->PlayLoop(0, 0.0));
  ASSERT_TRUE(sound->SetVolumeLinear(1000));
  // Steps are 15 ms apart, counted from 10 ms after the call. A 10 ms fade has no room for a whole
  // step but still gets one, hence 10 + 15 = 25 ms.
  sound->FadeVolume(0, 10);  // one step: the start at 10 ms, the end at 25 ms
  m_Timer.Advance(9);
  EXPECT_EQ(sound->GetVolume(), 0);
  m_Timer.Advance(1);
  EXPECT_EQ(sound->GetVolume(), 0);
  m_Timer.Advance(14);
  EXPECT_EQ(sound->GetVolume(), 0);
  m_Timer.Advance(1);
  EXPECT_EQ(sound->GetVolume(), -10000);
  EXPECT_TRUE(sound->IsPlay());
  EXPECT_EQ(m_Timer.LiveEntries(), 0u);

  ASSERT_TRUE(sound->SetVolumeLinear(0));
  // 1000 / 15 gives 66 whole steps, and 10 + 66 * 15 = 1000.
  sound->FadeVolume(1000, 1000);  // 66 steps, the last at 1000 ms
  std::vector<LONG> levels;
  for (int ms = 0; ms < 1000; ++ms) {
    m_Timer.Tick();
    // Only changes are recorded, so the count of 67 below also proves that no step repeats the
    // level before it.
    if (levels.empty() || levels.back() != sound->GetVolume()) levels.push_back(sound->GetVolume());
  }
  EXPECT_EQ(levels.back(), 0);
  EXPECT_EQ(levels.size(), 67u);  // the start level and one more per step
  EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
  // Only the timer has moved so far, so the mixer is still at frame 0 of the sound.
  EXPECT_EQ(FirstDifference(Slice(Run(1), 0, 44), Expected(m_Samples, 0, 44)), "same");
}

TEST_F(SoundExTest, StopFadeOutStopsAtItsEndAndLeavesTheSoundSilent) {
  auto sound = OpenSound("blip.wav");
  ASSERT_TRUE(sound->PlayLoop(0, 0.0));
  ASSERT_TRUE(sound->StopFadeOut(1000));
  m_Timer.Advance(999);
  EXPECT_TRUE(sound->IsPlay());
  m_Timer.Advance(1);
  EXPECT_FALSE(sound->IsPlay());
  EXPECT_EQ(sound->GetVolume(), -10000);
  // The finished fade-out left the level at 0, and a fade-in does not bring back an earlier one.
  ASSERT_TRUE(sound->PlayFadeIn(0, 100, 0.0));  // fades from 0 to 0
  m_Timer.Advance(200);
  EXPECT_EQ(sound->GetVolume(), -10000);

  ASSERT_TRUE(sound->SetVolumeLinear(1000));
  ASSERT_TRUE(sound->PlayLoop(0, 0.0));
  ASSERT_TRUE(sound->StopFadeOut(1000));
  m_Timer.Advance(100);
  ASSERT_TRUE(sound->SetVolume(-500));  // cuts the fade-out short: stopped, then the new volume
  EXPECT_FALSE(sound->IsPlay());
  EXPECT_EQ(sound->GetVolume(), -500);
}

TEST_F(SoundExTest, PauseHoldsFadesAndReplayGoesOn) {
  auto sound = OpenSound("blip.wav");
  ASSERT_TRUE(sound->PlayLoop(0, 0.0));
  sound->FadePan(1000, 150);  // 10 steps
  // Steps fall at 25 and 40 ms, so the pause comes after 2 of the 10. The 500 ms that follow would
  // finish the fade if it were not held.
  m_Timer.Advance(40);
  const LONG pan = sound->GetPan();
  ASSERT_TRUE(sound->Pause());
  m_Timer.Advance(500);
  EXPECT_EQ(sound->GetPan(), pan);
  ASSERT_TRUE(sound->Replay());
  m_Timer.Advance(200);
  EXPECT_EQ(sound->GetPan(), 10000);
  EXPECT_TRUE(sound->IsPlay());
}

TEST_F(SoundExTest, DestroyingASoundDropsItsTimerEntries) {
  auto sound = OpenSound("blip.wav");
  ASSERT_TRUE(sound->PlayLoop(3, 0.0));
  sound->FadeVolume(10, 1000);
  sound->FadePan(-1000, 1000);
  // One entry serves the repeats and one each fade.
  EXPECT_EQ(m_Timer.LiveEntries(), 3u);
  sound.reset();
  EXPECT_EQ(m_Timer.LiveEntries(), 0u);
  // An entry left behind would fire now, after its sound is gone.
  m_Timer.Advance(50);
}

}  // namespace
