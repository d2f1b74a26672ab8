/*
 * Checks how a CSound keeps its own volume apart from the level DirectSound plays, and what
 * happens to sounds when their device closes. The tests start a looping sound, change volumes
 * through the sound, the global mute or a window message, and compare the next frame heard with
 * the sample scaled by AtLevel. Each listen uses up one stereo frame, so the expected index into
 * m_Samples grows by two per call, muted frames included.
 */
#include "sdk/sound/Sound.h"
#include "sdk/sound/WaveSound.h"
#include "sdk/sound/WaveSoundDS.h"
#include "sdk/sound/WaveSoundDSManager.h"
#include "sdk/sound/tests/SoundTestSupport.h"

using namespace VostGameSDK4th::Base::Sound;
using namespace SoundTesting;
using namespace SoundFixtures;

namespace {

class WaveSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VostDriveClock(0);
    m_Samples = Pattern(4410, 2, 9);
    WriteWave(m_Folder.Path("a.wav"), Pcm16(44100, 2), m_Samples.data(), DWORD(m_Samples.size() * 2));
  }
  void TearDown() override {
    // The mute is global and would carry over into the next test. Without a mute this call changes
    // nothing, so it can run after each test.
    ResumeAllSoundVolume();
    VostReleaseClock();
  }

  // The sound loops so that it cannot end in the middle of a test. The window is set before Open
  // because it decides which device the sound is opened on.
  void OpenPlaying(CSound& sound) {
    sound.SetWindow(window.window);
    ASSERT_TRUE(sound.Open(m_Folder.Path("a.wav")));
    ASSERT_TRUE(sound.Play(true, 0.0));
  }
  // The level of the first frame heard next (left channel).
  short LevelHeard() { return Hear(1)[0]; }

  TempFolder m_Folder;
  DeviceWindow window{20};
  std::vector<short> m_Samples;
};

TEST_F(WaveSoundTest, MutingSilencesOnceAndGivesEachSoundItsOwnVolumeBack) {
  CSound sound;
  OpenPlaying(sound);
  ASSERT_TRUE(sound.SetVolume(-3000));
  EXPECT_EQ(LevelHeard(), AtLevel(m_Samples[0], -3000, 0, true));

  SilenceAllSoundVolume();
  SilenceAllSoundVolume();  // the second call changes nothing
  EXPECT_EQ(LevelHeard(), 0);
  EXPECT_EQ(sound.GetVolume(), -3000);  // the owner's volume, not DirectSound's
  ASSERT_TRUE(sound.SetVolume(-2000));  // stored while muted, still silent
  EXPECT_EQ(LevelHeard(), 0);

  ResumeAllSoundVolume();
  // Frames 1 and 2 went by in silence while playback moved on, so this is frame 3, left sample 6.
  EXPECT_EQ(LevelHeard(), AtLevel(m_Samples[6], -2000, 0, true));
  ResumeAllSoundVolume();  // without a mute: nothing changes
  EXPECT_EQ(LevelHeard(), AtLevel(m_Samples[8], -2000, 0, true));
}

TEST_F(WaveSoundTest, SoundOpenedWhileMutedPlaysAtFullVolumeUntilItsFirstSetVolume) {
  SilenceAllSoundVolume();
  CSound sound;
  OpenPlaying(sound);
  EXPECT_EQ(LevelHeard(), m_Samples[0]);
  // Setting a volume brings the sound under the mute: -500 alone would still be audible.
  ASSERT_TRUE(sound.SetVolume(-500));
  EXPECT_EQ(LevelHeard(), 0);
}

// A sound whose wave can be turned down behind its back.
class ProbeSound : public CSound {
 public:
  // Setting the volume on the wave bypasses the CSound, which goes on remembering its own value.
  // The cast is unchecked and relies on the target being a CWaveSound; m_pTarget keeps ownership.
  CWaveSound* Wave() { return static_cast<CWaveSound*>(m_pTarget.get()); }
};

TEST_F(WaveSoundTest, ActivationMessagePutsTheOwnersVolumeBack) {
  ProbeSound sound;
  OpenPlaying(sound);
  ASSERT_TRUE(sound.SetVolume(-1200));
  ASSERT_TRUE(sound.Wave()->SetVolume(-5000));
  EXPECT_EQ(LevelHeard(), AtLevel(m_Samples[0], -5000, 0, true));
  // Declared after the sound, the list is destroyed first and does not outlive the hook it was
  // given.
  VostGameSDK4th::Base::AppFrame::CWinMsgHookList hooks;
  hooks.Add(&sound);
  EXPECT_EQ(hooks.Dispatch(window.window, WM_ACTIVATEAPP, 1, 0, nullptr, false), 0);  // never ends the dispatch
  EXPECT_EQ(LevelHeard(), AtLevel(m_Samples[2], -1200, 0, true));
  // The first message restored the volume, so it is turned down again to test the second message
  // by itself.
  ASSERT_TRUE(sound.Wave()->SetVolume(-5000));
  EXPECT_EQ(hooks.Dispatch(window.window, WM_ACTIVATE, 1, 0, nullptr, false), 0);
  EXPECT_EQ(LevelHeard(), AtLevel(m_Samples[4], -1200, 0, true));
  EXPECT_EQ(hooks.Dispatch(window.window, WM_SIZE, 0, 0, nullptr, false), 0);
}

TEST_F(WaveSoundTest, ClosedSoundAnswersNothingButKeepsASetVolume) {
  CSound sound;
  sound.SetWindow(window.window);
  EXPECT_EQ(sound.GetVolume(), 0);
  // The call fails because nothing is open, but the value is kept and applied by the next
  // successful Open. The failed Open below does not lose it.
  EXPECT_FALSE(sound.SetVolume(-700));
  EXPECT_EQ(sound.GetVolume(), 0);  // nothing open: DirectSound is not asked
  EXPECT_FALSE(sound.Play(false, 0.0));
  EXPECT_EQ(sound.GetFileName(), "");
  EXPECT_FALSE(sound.Open(m_Folder.Path("missing.wav")));
  ASSERT_TRUE(sound.Open(m_Folder.Path("a.wav")));
  EXPECT_EQ(sound.GetFileName(), m_Folder.Path("a.wav"));
  EXPECT_EQ(sound.GetVolume(), -700);
  sound.Close();
  ASSERT_TRUE(sound.Open(m_Folder.Path("a.wav")));
  EXPECT_EQ(sound.GetVolume(), 0);  // Close forgot it

  CSound elsewhere;
  elsewhere.SetWindow(Window(77));  // a window without a device
  EXPECT_FALSE(elsewhere.Open(m_Folder.Path("a.wav")));
}

// A sound that opens another one while it is being closed with its device.
class ReopeningSound : public CWaveSoundDS {
 public:
  using CWaveSoundDS::CWaveSoundDS;
  void Close() override {
    CWaveSoundDS::Close();
    // Constructing a CWaveSoundDS registers it, so the manager's list grows while CloseAll is
    // working on it. The check limits this to one new sound however often Close runs.
    if (!spawned) spawned = std::make_unique<CWaveSoundDS>(GetDevice());
  }
  std::unique_ptr<CWaveSoundDS> spawned;
};

TEST_F(WaveSoundTest, ClosingADeviceClosesItsSoundsAndKeepsThoseRegisteredMeanwhile) {
  CDirectSound* device = CDirectSoundManager::GetInstance()->Find(window.window);
  CWaveSoundDSManager* manager = CWaveSoundDSManager::GetInstance();
  ReopeningSound sound(device);
  ASSERT_TRUE(sound.Open(m_Folder.Path("a.wav")));
  CSound held;
  OpenPlaying(held);
  manager->CloseAll(device);
  EXPECT_EQ(sound.GetImpl(), nullptr);
  ASSERT_NE(sound.spawned, nullptr);
  EXPECT_TRUE(manager->IsRegistered(sound.spawned.get()));
  // Closing a sound does not unregister it.
  EXPECT_TRUE(manager->IsRegistered(&sound));
  EXPECT_FALSE(held.IsPlay());
  EXPECT_EQ(held.GetLength(), 0.0);

  // The window's device goes: its sounds are closed first.
  CSound again;
  // Opening works again here, so CloseAll closed the sounds but left the device usable.
  OpenPlaying(again);
  window.frame.reset();
  EXPECT_FALSE(again.IsPlay());
  EXPECT_FALSE(again.Open(m_Folder.Path("a.wav")));
}

}  // namespace
