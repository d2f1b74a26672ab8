#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "sdk/base/app/AppManager.h"
#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "sdk/gamelibrary/talk/TalkManager.h"
#include "tools/talkscript/TalkScriptText.h"
#include "sdk/sound/tests/ManualIntervalTimer.h"
#include "sdk/sound/tests/SoundFixtures.h"
#include "sdk/sound/tests/SoundTestSupport.h"

namespace VostGameSDK4th::GameLibrary {
namespace {


// A talk manager whose sounds play on a mixer that runs only when the test steps it; "va_"
// files are of voice type 3, "vb_" files of type 13. Nothing is drawn.
class TalkManagerVoiceTest : public Base::File::FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    ASSERT_TRUE(SetCurrentDirectoryA(Win().c_str()));
    Put("cfg/voice_type.ini", "#type 3\nva_\n##\n#type 13\nvb_\n##\n");
    const std::vector<short> samples = SoundFixtures::Pattern(4410, 2);  // 100 ms
    for (const char* name : {"va_1.wav", "vb_1.wav", "se.wav"})
      SoundFixtures::WriteWave(Disk(name).string(), SoundFixtures::Pcm16(44100, 2), samples.data(),
                               DWORD(samples.size() * 2));
    Base::AppFrame::CAppManager::GetInstance()->RegisterAppBase(&m_App);
    m_Config = std::make_unique<CConfigData>();
    m_Config->SetDefaultConfig();
    m_Config->m_FPS = 60;
    m_Config->ConfigData[CONFIG_VOICE_VOLUME] = 80;
    m_Config->ConfigData[CONFIG_VOICE_TYPE_VOLUME + 3] = 50;
    m_Config->ConfigData[CONFIG_SECOND_VOICE_VOLUME] = 60;
    m_Config->ConfigData[CONFIG_SECOND_VOICE_TYPE_VOLUME + 13] = 100;
    m_Talk = std::make_unique<CTalkManager>(m_Config.get(), &m_Pool, nullptr, nullptr, false);
  }
  void TearDown() override {
    m_Talk.reset();
    m_Config.reset();
    Base::AppFrame::CAppManager::GetInstance()->UnregisterAppBase(&m_App);
    SetCurrentDirectoryA(m_SavedFolder);
    FileTreeTest::TearDown();
  }
  void Run(DWORD milliseconds) {
    for (DWORD i = 0; i < milliseconds; ++i) {
      const DWORD t = m_Timer.Now();
      SoundTesting::Hear(DWORD((t + 1) * 441 / 10 - t * 441 / 10));
      m_Timer.Tick();
    }
  }
  // Runs the source's commands up to the closing wait.
  void RunScript(const std::string& source) {
    std::vector<ScriptCommand> records;
    Tools::TalkScriptError error;
    ASSERT_TRUE(Tools::AssembleTalkScript(source + "\nWait i0=100000\n", records, error)) << error.message;
    const std::vector<uint8_t> bytes = WriteCompiledScript(records);
    PutBytes("s.bin", bytes);
    m_Talk->SetPlainWait(0);
    ASSERT_TRUE(m_Talk->PlayScript("s.bin"));
    m_Talk->Update();
  }
  static MSG_INFO Voiced(const char* file, int type) {
    MSG_INFO message;
    message.m_Name = "n";
    message.m_Text = "t";
    message.m_VoiceFile = file;
    message.m_VoiceType = type;
    message.m_VoiceVolume = 100;
    return message;
  }

  char m_SavedFolder[MAX_PATH] = {};
  SoundTesting::DeviceWindow m_Window{34};
  ManualIntervalTimer m_Timer;
  TestApp m_App{m_Window.window, &m_Timer};
  GameBase::CTexturePool m_Pool;
  std::unique_ptr<CConfigData> m_Config;
  std::unique_ptr<CTalkManager> m_Talk;
};

TEST_F(TalkManagerVoiceTest, MultiVoicesPlayOneAfterAnother) {
  const std::string names[] = {"va_1.wav", "vb_1.wav"};
  m_Talk->SetMultiVoice(2, names);
  m_Talk->PlayMultiVoice(100, 0);
  ASSERT_TRUE(m_Talk->IsMultiVoicePlaying());
  EXPECT_EQ(0, m_Talk->GetMultiVoiceIndex());
  m_Talk->Update();
  EXPECT_EQ(0, m_Talk->GetMultiVoiceIndex());  // still playing
  Run(150);
  m_Talk->Update();
  EXPECT_EQ(1, m_Talk->GetMultiVoiceIndex());
  EXPECT_TRUE(m_Talk->IsMultiVoicePlaying());
  Run(150);
  m_Talk->Update();
  EXPECT_FALSE(m_Talk->IsMultiVoicePlaying());
  m_Talk->SetMultiVoice(0, names);
  m_Talk->PlayMultiVoice(100, 0);
  EXPECT_FALSE(m_Talk->IsMultiVoicePlaying());  // an empty list starts nothing
}

// A script's volume and pan at the ends of the int range (a compiled script holds any int),
// under configuration volumes at the end too, play the voices at the ends of the sound's scale.
TEST_F(TalkManagerVoiceTest, MultiVoicesAtTheEndsOfTheIntRangePlay) {
  m_Config->ConfigData[CONFIG_VOICE_VOLUME] = INT_MAX;
  m_Config->ConfigData[CONFIG_VOICE_TYPE_VOLUME + 3] = INT_MAX;
  const std::string names[] = {"va_1.wav"};
  for (int value : {INT_MIN, INT_MAX}) {
    m_Talk->SetMultiVoice(1, names);
    m_Talk->PlayMultiVoice(value, value);
    EXPECT_TRUE(m_Talk->IsMultiVoicePlaying()) << value;
  }
}

TEST_F(TalkManagerVoiceTest, NoMessageVoiceStartsWhileSkipping) {
  CTalkMsgTask& line = m_Talk->GetMessageManager().GetMsgTask();
  line.SetMessage(Voiced("va_1.wav", 3));
  m_Talk->SetSkipMode(true);
  line.PlayVoice();
  EXPECT_FALSE(line.GetVoice().IsPlay());
  m_Talk->SetSkipMode(false);
  line.PlayVoice();
  EXPECT_TRUE(line.GetVoice().IsPlay());
  EXPECT_EQ(800 * 50 / 100, line.GetVoice().GetVolumeLinear());
}

TEST_F(TalkManagerVoiceTest, AFirstGroupMessageVoiceKeepsTheSecondVoicesFromASettingsChange) {
  CTalkSoundManager& sound = m_Talk->GetSoundManager();
  ASSERT_TRUE(sound.Load(kTalkSoundSubVoice, 1, "vb_1.wav"));
  sound.SetVolume(kTalkSoundSubVoice, 1, 100);
  ASSERT_TRUE(sound.Load(kTalkSoundSe, 1, "se.wav"));
  sound.SetVolume(kTalkSoundSe, 1, 100);
  const int subBefore = sound.GetSound(kTalkSoundSubVoice, 1)->GetVolumeLinear();
  const int seBefore = sound.GetSound(kTalkSoundSe, 1)->GetVolumeLinear();
  CTalkMsgTask& line = m_Talk->GetMessageManager().GetMsgTask();
  struct Case {
    const char* voice;
    int type;
    bool held;
  } cases[] = {{"va_1.wav", 3, true}, {"vb_1.wav", 13, false}, {"", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voice);
    line.SetMessage(Voiced(c.voice, c.type));
    m_Config->ConfigData[CONFIG_SECOND_VOICE_VOLUME] = 20;
    m_Config->ConfigData[CONFIG_SE_VOLUME] = 30;  // the SE volume follows: no movie plays
    m_Config->NotifyUpdateConfig();
    EXPECT_EQ(c.held, sound.GetSound(kTalkSoundSubVoice, 1)->GetVolumeLinear() == subBefore);
    EXPECT_NE(seBefore, sound.GetSound(kTalkSoundSe, 1)->GetVolumeLinear());
    m_Config->ConfigData[CONFIG_SECOND_VOICE_VOLUME] = 60;
    m_Config->ConfigData[CONFIG_SE_VOLUME] = 60;
    sound.SetVolume(kTalkSoundSubVoice, 1, 100);
    sound.SetVolume(kTalkSoundSe, 1, 100);
  }
}

TEST_F(TalkManagerVoiceTest, PlaySEPlaysItsCountOrLoops) {
  CTalkSoundManager& sound = m_Talk->GetSoundManager();
  RunScript("PlaySE i0=1 i1=100 i4=3 s0=\"se.wav\"\nPlaySE i0=2 i1=100 i4=0 s0=\"se.wav\"");
  Run(250);
  EXPECT_TRUE(sound.IsPlaying(kTalkSoundSe, 1));  // the third time
  Run(100);
  EXPECT_FALSE(sound.IsPlaying(kTalkSoundSe, 1));
  EXPECT_TRUE(sound.IsPlaying(kTalkSoundSe, 2));  // loops
}

TEST_F(TalkManagerVoiceTest, StopAllVoiceOfNoFadeStillFadesOverAMillisecond) {
  CTalkSoundManager& sound = m_Talk->GetSoundManager();
  RunScript("PlayVoice i0=0 i1=100 i4=0 s0=\"va_1.wav\"\nPlayVoice i0=1 i1=100 i4=0 i5=1 s0=\"vb_1.wav\"");
  EXPECT_TRUE(sound.IsPlaying(kTalkSoundVoice, 1));
  EXPECT_TRUE(sound.IsPlaying(kTalkSoundSubVoice, 2));
  RunScript("StopAllVoice i1=0");
  EXPECT_TRUE(sound.IsPlaying(kTalkSoundVoice, 1));  // fading
  Run(30);  // a tick of the fade timer
  EXPECT_FALSE(sound.IsPlaying(kTalkSoundVoice, 1));
  EXPECT_FALSE(sound.IsPlaying(kTalkSoundSubVoice, 2));
}

}  // namespace
}  // namespace VostGameSDK4th::GameLibrary
