/*
 * Checks a sound manager with five groups of thirty channels: the levels it derives, its fades and
 * mutes, its saved record and the worker thread that preloads files. Playback and fades move only
 * when Run steps the mixer and the interval timer, and the worker's sleeps end only when RealPause
 * moves the driven clock. GetVolume returns the stored percentage, while Level reads the sound's
 * own scale up to 1000, after master, type and mute have been applied. A channel is loaded, given
 * a volume and then played, and a new load replaces its sound.
 */
#include "sdk/gamelibrary/talk/TalkSoundManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

#include <unistd.h>
#include <memory>

#include "sdk/base/app/AppManager.h"
#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/base/tests/LogCapture.h"
#include "sdk/sound/tests/ManualIntervalTimer.h"
#include "sdk/sound/tests/SoundTestSupport.h"

namespace VostGameSDK4th::GameLibrary {
namespace {

using Base::AppFrame::CAppManager;
using Base::Sound::CSoundEx;
using namespace SoundFixtures;

// These values also serve as array indices: loops run over groups 0 to 4, and the expected levels
// in the mute test are listed in this order, so renumbering the groups would break them.
constexpr int kBgm = kTalkSoundBgm, kSe = kTalkSoundSe, kVoice = kTalkSoundVoice, kSub = kTalkSoundSubVoice,
              kSubSe = kTalkSoundSubSe;

// A manager on a window whose mixer and interval timer run only when the test steps them, with
// short sounds in the current folder: "va_" files are of voice type 3, "vb_" files of type 13.
class TalkSoundManagerTest : public Base::File::FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    ASSERT_TRUE(SetCurrentDirectoryA(Win().c_str()));
    Put("cfg/voice_type.ini", "#type 3\nva_\n##\n#type 13\nvb_\n##\n");
    const std::vector<short> samples = Pattern(8820, 2);  // 200 ms
    for (const char* name : {"bgm.wav", "se.wav", "va_1.wav", "vb_1.wav", "vb_2.wav", "plain.wav"})
      WriteWave(Disk(name).string(), Pcm16(44100, 2), samples.data(), DWORD(samples.size() * 2));
    WriteOgg(Disk("music.ogg").string(), 2, 44100, 1.0);
    // The clock is taken over before the manager exists, so its worker sleeps on driven time from
    // the start.
    VostDriveClock(0);
    CAppManager::GetInstance()->RegisterAppBase(&m_App);
    m_Config = std::make_unique<CConfigData>();
    m_Config->SetDefaultConfig();
    m_Config->ConfigData[CONFIG_BGM_VOLUME] = 60;
    m_Config->ConfigData[CONFIG_SE_VOLUME] = 80;
    m_Config->ConfigData[CONFIG_VOICE_VOLUME] = 70;
    m_Config->ConfigData[CONFIG_SECOND_VOICE_VOLUME] = 60;
    // Only types 3 and 13 are lowered, so a file with a type ends at a different level than one
    // without.
    m_Config->ConfigData[CONFIG_VOICE_TYPE_VOLUME + 3] = 50;
    m_Config->ConfigData[CONFIG_SECOND_VOICE_TYPE_VOLUME + 13] = 40;
    m_Manager = std::make_unique<CTalkSoundManager>(m_Config.get());
  }
  // The manager goes first, while the settings it points to, the registered app and the driven
  // clock are still there.
  void TearDown() override {
    m_Manager.reset();
    m_Config.reset();
    CAppManager::GetInstance()->UnregisterAppBase(&m_App);
    VostReleaseClock();
    SetCurrentDirectoryA(m_SavedFolder);
    FileTreeTest::TearDown();
  }

  // Loads and plays a channel at a volume; loopCount 0 loops.
  void Start(int group, int channel, const char* file, int volume, int loopCount = 0) {
    // A failed assertion leaves only this helper; the calling test goes on. The volume is set
    // between Load and Play so that the sound starts at its level.
    ASSERT_TRUE(m_Manager->Load(group, channel, file)) << file;
    m_Manager->SetVolume(group, channel, volume);
    ASSERT_TRUE(m_Manager->Play(group, channel, loopCount, 0, 0.0));
  }
  // An empty channel gives -1, which keeps it apart from a silent one at 0.
  int Level(int group, int channel) {
    CSoundEx* sound = m_Manager->GetSound(group, channel);
    return sound ? sound->GetVolumeLinear() : -1;
  }
  // Runs the mixer and the timer together.
  void Run(DWORD milliseconds) {
    // At 44100 Hz a millisecond is 44.1 frames. Taking the difference of two truncated totals
    // spreads the remainder: t = 0 gives 44 - 0 = 44 and t = 9 gives 441 - 396 = 45, so ten steps
    // make exactly 441 frames and no drift builds up.
    for (DWORD i = 0; i < milliseconds; ++i) {
      const DWORD t = m_Timer.Now();
      SoundTesting::Hear(DWORD((t + 1) * 441 / 10 - t * 441 / 10));
      m_Timer.Tick();
    }
  }

  // 10 ms of real time, and of the driven clock on which the worker's short sleeps end.
  static void RealPause() {
    usleep(10000);
    VostAdvanceClock(10);
  }
  // The worker is at the lowest priority: a bounded wait for it to open every queued sound.
  void WaitServed() {
    // The wait gives up after 2000 pauses of 10 ms, about 20 seconds, so a stuck worker fails the
    // test instead of hanging it.
    for (int i = 0; i < 2000 && m_Manager->GetUnservedRequestCount() != 0; ++i) RealPause();
    ASSERT_EQ(m_Manager->GetUnservedRequestCount(), 0u);
  }

  char m_SavedFolder[MAX_PATH] = {};
  SoundTesting::DeviceWindow m_Window{31};
  ManualIntervalTimer m_Timer;
  TestApp m_App{m_Window.window, &m_Timer};
  std::unique_ptr<CConfigData> m_Config;
  std::unique_ptr<CTalkSoundManager> m_Manager;
};

TEST_F(TalkSoundManagerTest, LevelsFollowTheMasterAndVoiceTypeVolumes) {
  // The level is volume times master times type volume in whole percent, then times ten. For
  // va_1.wav, 100 at master 70 and type 50 is 35, so 350; vb_1.wav in the second voice group gives
  // 60 * 40 / 100 = 24, so 240.
  struct Case {
    int group;
    const char* file;
    int volume;
    int linear;
  } cases[] = {
      {kBgm, "bgm.wav", 100, 600},    // master 60
      {kBgm, "bgm.wav", 33, 190},     // 33 * 60 / 100 = 19
      {kSe, "se.wav", 50, 400},       // master 80
      {kSubSe, "se.wav", 50, 400},    // the SE master too
      {kVoice, "va_1.wav", 100, 350}, // master 70, type 3 at 50
      {kVoice, "plain.wav", 50, 350}, // no voice type: 100
      {kSub, "vb_1.wav", 100, 240},   // CONFIG_SECOND_VOICE_VOLUME at 60, its type 13 at 40
      {kSub, "plain.wav", 100, 600},  // no voice type: 100
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(m_Manager->Load(c.group, 4, c.file));
    EXPECT_TRUE(m_Manager->SetVolume(c.group, 4, c.volume));
    EXPECT_EQ(Level(c.group, 4), c.linear) << c.group << " " << c.file << " " << c.volume;
    EXPECT_EQ(m_Manager->GetVolume(c.group, 4), c.volume);
  }
  // A change of the configuration reaches every channel.
  m_Config->ConfigData[CONFIG_BGM_VOLUME] = 30;
  // Writing the array does not reach the sounds until this call. The channel still holds volume 33
  // from the second case, and 33 * 30 / 100 truncates to 9, so the level is 90.
  m_Config->NotifyUpdateConfig();
  EXPECT_EQ(Level(kBgm, 4), 90);
}

TEST_F(TalkSoundManagerTest, IndicesOutsideTheGroupsAndChannelsChangeNothing) {
  // Channel 29 is the last of its group. In a flat table, channel 30 of this group would be
  // channel 0 of the next, so the saved record is checked at both places below.
  ASSERT_TRUE(m_Manager->Load(kSub, 29, "vb_1.wav"));
  m_Manager->MuteSE();
  LogCapture log;
  struct Case {
    int group, channel;
  } cases[] = {{kSub, 30}, {kSe, 30}, {kBgm, -1}, {5, 0}, {-1, 3}};
  for (const Case& c : cases) {
    EXPECT_FALSE(m_Manager->Load(c.group, c.channel, "bgm.wav"));
    EXPECT_FALSE(m_Manager->SetVolume(c.group, c.channel, 100));
    EXPECT_FALSE(m_Manager->ChangeVolume(c.group, c.channel, 100, 10));
    EXPECT_FALSE(m_Manager->SetPan(c.group, c.channel, 10));
    EXPECT_FALSE(m_Manager->ChangePan(c.group, c.channel, 10, 10));
    EXPECT_FALSE(m_Manager->Play(c.group, c.channel, 0, 0, 0.0));
    EXPECT_FALSE(m_Manager->Stop(c.group, c.channel, 0));
    EXPECT_FALSE(m_Manager->IsPlaying(c.group, c.channel));
    EXPECT_EQ(m_Manager->GetVolume(c.group, c.channel), 0);
  }
  EXPECT_FALSE(m_Manager->StopAll(5, 0));
  // Each of the nine calls per case logs one line, and StopAll adds one: 5 * 9 + 1 = 46.
  EXPECT_EQ(log.lines.size(), std::size(cases) * 9 + 1);
  EXPECT_EQ(log.lines[0], "CTalkSoundManager::Load() 範囲外のチャンネル[3][30]");
  // The silence flags next to the channels' stay as they were.
  EXPECT_EQ(m_Config->GlobalData[GLOBAL_SECOND_VOICE_SILENCED + 30], 0);
  EXPECT_EQ(m_Config->GlobalData[GLOBAL_SE_SILENCED + 30], 0);
  TalkSoundManagerData saved;
  m_Manager->GetSaveData(saved);
  EXPECT_EQ(saved.m_Sound[kSub][29].m_File, "vb_1.wav");
  EXPECT_EQ(saved.m_Sound[kSubSe][0].m_File, "");
}

TEST_F(TalkSoundManagerTest, EmptyChannelsAnswerFalse) {
  EXPECT_FALSE(m_Manager->SetVolume(kBgm, 0, 50));
  EXPECT_EQ(m_Manager->GetVolume(kBgm, 0), 50) << "the volume is stored all the same";
  EXPECT_FALSE(m_Manager->Play(kBgm, 0, 1, 0, 0.0));
  EXPECT_FALSE(m_Manager->Stop(kBgm, 0, 0));
  EXPECT_FALSE(m_Manager->SetPan(kBgm, 0, 5));
  EXPECT_FALSE(m_Manager->IsPlaying(kBgm, 0));
  // The group exists, so this succeeds even with nothing to stop.
  EXPECT_TRUE(m_Manager->StopAll(kBgm, 0));
}

TEST_F(TalkSoundManagerTest, ALoopingChannelComesBackFromItsPositionWithAFadeIn) {
  Start(kBgm, 0, "music.ogg", 100);
  Start(kSe, 2, "se.wav", 50, 1);
  m_Manager->SetPan(kBgm, 0, -40);
  Run(100);
  TalkSoundManagerData saved;
  m_Manager->GetSaveData(saved);
  EXPECT_TRUE(saved.m_Sound[kBgm][0].m_Loop);
  EXPECT_FALSE(saved.m_Sound[kSe][2].m_Loop);
  EXPECT_GT(saved.m_Sound[kBgm][0].m_Position, 0.05);
  EXPECT_EQ(saved.m_Sound[kBgm][0].m_Pan, -40);

  // The record goes back into the same manager. A looping channel is played again from its saved
  // position, while one that was played once is only loaded, so an old effect does not sound again
  // after a restore.
  m_Manager->SetSaveData(saved);
  EXPECT_TRUE(m_Manager->IsPlaying(kBgm, 0));
  EXPECT_NEAR(m_Manager->GetSound(kBgm, 0)->GetPosition(), saved.m_Sound[kBgm][0].m_Position, 0.03);
  EXPECT_EQ(m_Manager->GetSound(kBgm, 0)->GetPanLinear(), -400);
  EXPECT_LT(Level(kBgm, 0), 600) << "fading in";
  Run(520);
  EXPECT_EQ(Level(kBgm, 0), 600);
  // The once-played channel is loaded at its volume, silent.
  ASSERT_NE(m_Manager->GetSound(kSe, 2), nullptr);
  EXPECT_FALSE(m_Manager->IsPlaying(kSe, 2));
  EXPECT_EQ(m_Manager->GetVolume(kSe, 2), 50);
  TalkSoundManagerData again;
  m_Manager->GetSaveData(again);
  EXPECT_TRUE(again.m_Sound[kBgm][0].m_Loop);
  EXPECT_EQ(again.m_Sound[kSe][2].m_File, "se.wav");
}

TEST_F(TalkSoundManagerTest, StopClearsTheLoopAndKeepsTheSound) {
  Start(kBgm, 1, "bgm.wav", 100);
  EXPECT_TRUE(m_Manager->Stop(kBgm, 1, 0));
  EXPECT_FALSE(m_Manager->IsPlaying(kBgm, 1));
  EXPECT_NE(m_Manager->GetSound(kBgm, 1), nullptr);
  TalkSoundManagerData saved;
  m_Manager->GetSaveData(saved);
  // The loop flag is what makes a restored channel play, so a stopped one comes back loaded but
  // silent.
  EXPECT_FALSE(saved.m_Sound[kBgm][1].m_Loop);
  EXPECT_EQ(saved.m_Sound[kBgm][1].m_File, "bgm.wav");
  // A fading stop plays on until its fade ends.
  Start(kBgm, 1, "bgm.wav", 100);
  EXPECT_TRUE(m_Manager->Stop(kBgm, 1, 100));
  EXPECT_TRUE(m_Manager->IsPlaying(kBgm, 1));
  Run(150);
  EXPECT_FALSE(m_Manager->IsPlaying(kBgm, 1));
}

TEST_F(TalkSoundManagerTest, UnmuteAllRestoresTheSoundEffectsOnlyWhenAsked) {
  for (bool includeSe : {false, true}) {
    // The voice groups use a file without a type, so their levels equal the masters. Starting the
    // channels anew in each round also removes what the previous mute left behind.
    for (int group = 0; group < 5; ++group) Start(group, 0, group >= kVoice && group <= kSub ? "plain.wav" : "se.wav", 100);
    m_Manager->MuteAll(500);
    EXPECT_TRUE(m_Manager->IsMute());
    Run(520);
    for (int group = 0; group < 5; ++group) EXPECT_EQ(Level(group, 0), 0) << group;
    EXPECT_TRUE(m_Manager->SetVolume(kBgm, 0, 50));
    EXPECT_EQ(Level(kBgm, 0), 0) << "stored, at level 0";
    EXPECT_EQ(m_Manager->GetVolume(kBgm, 0), 50);
    m_Manager->UnmuteAll(100, includeSe);
    EXPECT_FALSE(m_Manager->IsMute());
    Run(120);
    // The first entry is 300 because the volume was changed to 50 during the mute: 50 at master
    // 60. The flag decides only over the first SE group; the second one comes back to 800 in both
    // rounds.
    const int expected[] = {300, includeSe ? 800 : 0, 700, 600, 800};
    for (int group = 0; group < 5; ++group) EXPECT_EQ(Level(group, 0), expected[group]) << group << includeSe;
  }
}

TEST_F(TalkSoundManagerTest, MuteSeSilencesTheFirstSeGroupUntilUnmuted) {
  Start(kSe, 3, "se.wav", 100);
  Start(kSubSe, 3, "se.wav", 100);
  m_Manager->MuteSE();
  Run(30);  // a fade of 0 ms ends at its first step
  EXPECT_EQ(Level(kSe, 3), 0);
  EXPECT_EQ(m_Config->GlobalData[GLOBAL_SE_SILENCED + 3], 1);
  EXPECT_EQ(Level(kSubSe, 3), 800) << "the second SE group is not touched";
  // The new volume is kept but stays inaudible while the channel's flag is set. It becomes the
  // target of the fade after UnmuteSE: 50 at master 80 is 400.
  m_Manager->SetVolume(kSe, 3, 50);
  EXPECT_EQ(Level(kSe, 3), 0);
  m_Manager->UnmuteSE();
  EXPECT_EQ(m_Config->GlobalData[GLOBAL_SE_SILENCED + 3], 0);
  Run(150);
  const int halfway = Level(kSe, 3);
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 400);
  Run(170);
  EXPECT_EQ(Level(kSe, 3), 400);
}

TEST_F(TalkSoundManagerTest, SecondVoicesOfTheSpeakingTypeFadeOutAndBack) {
  Start(kSub, 5, "vb_1.wav", 100);   // type 13
  Start(kSub, 6, "plain.wav", 100);  // no type
  Start(kVoice, 5, "vb_2.wav", 100); // the first voice group is not touched
  // Speaking type 3 silences second voices of type 13, ten higher. Channel 5 holds such a file and
  // gets its flag; channel 6 has no type and keeps playing.
  m_Manager->MuteSubVoice(3);
  EXPECT_EQ(m_Config->GlobalData[GLOBAL_SECOND_VOICE_SILENCED + 5], 1);
  EXPECT_EQ(m_Config->GlobalData[GLOBAL_SECOND_VOICE_SILENCED + 6], 0);
  Run(150);
  EXPECT_GT(Level(kSub, 5), 0);
  Run(170);
  EXPECT_EQ(Level(kSub, 5), 0);
  EXPECT_EQ(Level(kSub, 6), 600);
  // Type 13 was lowered only in the second group's table, so in the first group this file plays at
  // the full master of 70.
  EXPECT_EQ(Level(kVoice, 5), 700);
  m_Manager->SetVolume(kSub, 5, 100);
  EXPECT_EQ(Level(kSub, 5), 0) << "silenced while its flag is set";
  m_Manager->UnmuteSubVoice();
  EXPECT_EQ(m_Config->GlobalData[GLOBAL_SECOND_VOICE_SILENCED + 5], 0);
  Run(320);
  EXPECT_EQ(Level(kSub, 5), 240);
}

TEST_F(TalkSoundManagerTest, ResetEmptiesEveryChannelAndKeepsTheMute) {
  for (int group = 0; group < 5; ++group)
    for (int channel = 0; channel < 30; ++channel) ASSERT_TRUE(m_Manager->Load(group, channel, "se.wav"));
  // The request is left pending so that Reset has a queue to empty as well as channels.
  m_Manager->AddRequest(kBgm, 0, "bgm.wav");
  m_Manager->MuteAll(0);
  m_Manager->Reset();
  EXPECT_TRUE(m_Manager->IsMute());
  EXPECT_EQ(m_Manager->GetUnservedRequestCount(), 0u);
  TalkSoundManagerData saved;
  m_Manager->GetSaveData(saved);
  EXPECT_EQ(saved, TalkSoundManagerData());
  for (int group = 0; group < 5; ++group)
    for (int channel = 0; channel < 30; ++channel) EXPECT_EQ(m_Manager->GetSound(group, channel), nullptr);
}

// Volumes and pans far outside the percentages, from scripts and save slots, stop at the ends of
// the sound's scale: nothing crashes, and a fade towards them still takes its time.
TEST_F(TalkSoundManagerTest, ExtremeVolumesAndPansStopAtTheEndsOfTheScale) {
  TalkSoundManagerData saved;
  saved.m_Sound[kBgm][0].m_Loop = true;
  saved.m_Sound[kBgm][0].m_File = "bgm.wav";
  saved.m_Sound[kBgm][0].m_Volume = INT_MIN;
  // Times ten this pan is -3,000,000,000, below the smallest int, so a plain int product would
  // overflow instead of ending at -1000.
  saved.m_Sound[kBgm][0].m_Pan = -300000000;
  m_Manager->SetSaveData(saved);
  ASSERT_NE(m_Manager->GetSound(kBgm, 0), nullptr);
  EXPECT_EQ(m_Manager->GetSound(kBgm, 0)->GetPanLinear(), -1000);
  struct Case {
    int value, linear;
  } pans[] = {{INT_MIN, -1000}, {INT_MAX, 1000}, {-101, -1000}, {-100, -1000}, {55, 550}};
  for (const Case& c : pans) {
    EXPECT_TRUE(m_Manager->SetPan(kBgm, 0, c.value));
    EXPECT_EQ(m_Manager->GetSound(kBgm, 0)->GetPanLinear(), c.linear) << c.value;
  }
  // Master, type and channel volumes all at the int range's end: the product saturates.
  m_Config->ConfigData[CONFIG_VOICE_VOLUME] = INT_MAX;
  m_Config->ConfigData[CONFIG_VOICE_TYPE_VOLUME + 3] = INT_MAX;
  ASSERT_TRUE(m_Manager->Load(kVoice, 1, "va_1.wav"));
  for (int volume : {INT_MAX, INT_MIN}) {
    EXPECT_TRUE(m_Manager->SetVolume(kVoice, 1, volume));
    EXPECT_EQ(Level(kVoice, 1), 1000) << volume;
  }
  m_Manager->SetPan(kBgm, 0, 0);
  m_Manager->Play(kBgm, 0, 0, 0, 0.0);
  // The target is held to -1000 before the fade, so halfway through the 300 ms the pan is near
  // -500. With the raw value as target the pan would hit the end almost at once.
  ASSERT_TRUE(m_Manager->ChangePan(kBgm, 0, INT_MIN, 300));
  Run(150);
  const int halfway = m_Manager->GetSound(kBgm, 0)->GetPanLinear();
  EXPECT_LT(halfway, -300);
  EXPECT_GT(halfway, -700);
  Run(200);
  EXPECT_EQ(m_Manager->GetSound(kBgm, 0)->GetPanLinear(), -1000);
}

TEST_F(TalkSoundManagerTest, PauseAndResumeGoOnWhereTheSoundsWere) {
  Start(kBgm, 0, "music.ogg", 100);
  Start(kSe, 0, "se.wav", 100);
  Run(50);
  m_Manager->PauseAll();
  // Positions are read after the pause, so the run that follows must not move them.
  const double music = m_Manager->GetSound(kBgm, 0)->GetPosition();
  const double se = m_Manager->GetSound(kSe, 0)->GetPosition();
  EXPECT_FALSE(m_Manager->IsPlaying(kBgm, 0));
  Run(100);
  EXPECT_DOUBLE_EQ(m_Manager->GetSound(kBgm, 0)->GetPosition(), music);
  m_Manager->ResumeAll();
  EXPECT_TRUE(m_Manager->IsPlaying(kBgm, 0));
  EXPECT_TRUE(m_Manager->IsPlaying(kSe, 0));
  EXPECT_NEAR(m_Manager->GetSound(kSe, 0)->GetPosition(), se, 0.002);
  Run(20);
  EXPECT_GT(m_Manager->GetSound(kBgm, 0)->GetPosition(), music);
}

TEST_F(TalkSoundManagerTest, LoadReplacesTheChannelsSoundEvenUnderTheSameName) {
  Start(kBgm, 0, "bgm.wav", 100);
  // The same name does not keep the old sound: playback ends and the loop flag is cleared with it.
  ASSERT_TRUE(m_Manager->Load(kBgm, 0, "bgm.wav"));
  EXPECT_FALSE(m_Manager->IsPlaying(kBgm, 0)) << "a new, unplayed sound";
  TalkSoundManagerData saved;
  m_Manager->GetSaveData(saved);
  EXPECT_FALSE(saved.m_Sound[kBgm][0].m_Loop);
  // A file that cannot be opened still leaves a sound object in the channel.
  EXPECT_FALSE(m_Manager->Load(kBgm, 0, "missing.wav"));
  EXPECT_NE(m_Manager->GetSound(kBgm, 0), nullptr);
  EXPECT_FALSE(m_Manager->Play(kBgm, 0, 0, 0, 0.0));
  m_Manager->GetSaveData(saved);
  EXPECT_EQ(saved.m_Sound[kBgm][0].m_File, "missing.wav");
}

TEST_F(TalkSoundManagerTest, TheWorkerOpensQueuedSoundsThatLoadTakes) {
  m_Manager->AddRequest(kVoice, 1, "va_1.wav");
  // The missing file shows where a sound came from. Opening it in Load gives false, so a true
  // result can only mean that the preloaded object was taken. The second Load below gives false
  // because the request is gone by then.
  m_Manager->AddRequest(kVoice, 2, "missing.wav");
  WaitServed();
  EXPECT_TRUE(m_Manager->Load(kVoice, 2, "missing.wav")) << "a preloaded sound is taken whatever its Open gave";
  EXPECT_FALSE(m_Manager->Load(kVoice, 2, "missing.wav")) << "the request was used up";
  EXPECT_TRUE(m_Manager->Load(kVoice, 1, "va_1.wav"));
  EXPECT_TRUE(m_Manager->Play(kVoice, 1, 1, 0, 0.0));
  EXPECT_TRUE(m_Manager->IsPlaying(kVoice, 1));
  // A request is taken only by its own channel; ClearRequest drops the rest.
  m_Manager->AddRequest(kVoice, 3, "missing.wav");
  m_Manager->AddRequest(kVoice, 5, "missing.wav");
  WaitServed();
  // Channel 4 has no request of its own, so the file is opened here and fails, although channels 3
  // and 5 have the same name queued.
  EXPECT_FALSE(m_Manager->Load(kVoice, 4, "missing.wav"));
  EXPECT_TRUE(m_Manager->Load(kVoice, 3, "missing.wav"));
  m_Manager->ClearRequest();
  EXPECT_FALSE(m_Manager->Load(kVoice, 5, "missing.wav"));
}

TEST_F(TalkSoundManagerTest, ARequestTheWorkerHasNotReachedIsDroppedAndLoadOpensTheFile) {
  // This request is served first, so the test can show at the end that dropping the second one
  // leaves an opened sound alone.
  m_Manager->AddRequest(kVoice, 1, "va_1.wav");
  WaitServed();
  // Woken again, the worker first sleeps 5 ms, which the driven clock, no longer moved, holds.
  m_Manager->AddRequest(kVoice, 2, "missing.wav");
  EXPECT_EQ(m_Manager->GetUnservedRequestCount(), 1u);
  EXPECT_FALSE(m_Manager->Load(kVoice, 2, "missing.wav")) << "opened here, not taken";
  EXPECT_EQ(m_Manager->GetUnservedRequestCount(), 0u) << "the request was dropped";
  EXPECT_FALSE(m_Manager->Load(kVoice, 2, "missing.wav")) << "and does not come back";
  EXPECT_TRUE(m_Manager->Load(kVoice, 1, "va_1.wav")) << "the served one is still there";
}

TEST_F(TalkSoundManagerTest, AManagerWithRequestsPendingEndsItsWorker) {
  for (int channel = 0; channel < 30; ++channel) m_Manager->AddRequest(kSe, channel, "se.wav");
  std::atomic<bool> ended = false;
  // The manager is destroyed on a second thread because the worker's sleeps end only when this
  // thread moves the clock. Destroying it here would leave nobody to do so. The flag is atomic as
  // both threads use it.
  std::thread destroying([&] {
    m_Manager.reset();
    ended = true;
  });
  for (int i = 0; i < 2000 && !ended; ++i) RealPause();
  ASSERT_TRUE(ended) << "the worker did not end";
  destroying.join();
}

}  // namespace
}  // namespace VostGameSDK4th::GameLibrary
