/*
 * Drives the script's sound functions by evaluating script text: a test loads a tone under numeric
 * ids, then reads volume, pan and play state back as text with a type letter, such as "i:100". The
 * sound frame needs the fixture's window, so it is made after the fixture's own set-up.
 */
#include "sdk/gameframewithscript/tests/GameScriptFixture.h"

#include "sdk/sound/DirectSound.h"

namespace GameFrameWithScriptTesting {
namespace {

class GameScriptSoundTest : public GameScriptFixture {
 protected:
  void SetUp() override {
    GameScriptFixture::SetUp();
    m_Sound = std::make_unique<VostGameSDK4th::Base::Sound::CDirectSoundFrame>(Window());
  }
  void TearDown() override {
    // The script that loaded the sounds goes before the sound frame, and both go before the base
    // fixture is torn down.
    m_Script.reset();
    m_Sound.reset();
    GameScriptFixture::TearDown();
  }
  std::unique_ptr<VostGameSDK4th::Base::Sound::CDirectSoundFrame> m_Sound;
};

TEST_F(GameScriptSoundTest, TheConfiguredVolumeOfItsKindScalesASound) {
  const std::string file = Sound("tone.wav");
  // The last argument is the kind: 0 follows the BGM volume, 1 the SE volume, 2 the voice volume,
  // 9 none of them.
  ASSERT_EQ("b:true", Eval("LoadSound(5, " + file + ", 0) && LoadSound(6, " + file + ", 1) && LoadSound(7, " + file +
                           ", 2) && LoadSound(8, " + file + ", 9)"));
  EXPECT_EQ("i:100", Eval("GetVolumeSound(5)"));
  // The scene passes the configured 0..100 volumes times ten.
  m_Script->SetBgmVolume(600);
  m_Script->SetSeVolume(400);
  m_Script->SetVoiceVolume(200);
  EXPECT_EQ("b:true", Eval("SetVolumeSound(5, 50)"));
  // Own volume 50 of 100 times 600 of 1000 gives 30.
  EXPECT_EQ("i:30", Eval("GetVolumeSound(5)"));
  EXPECT_EQ("i:40", Eval("GetVolumeSound(6)"));
  EXPECT_EQ("i:20", Eval("GetVolumeSound(7)"));
  EXPECT_EQ("i:100", Eval("GetVolumeSound(8)")) << "another kind follows no configured volume";
  m_Script->SetBgmVolume(1000);
  EXPECT_EQ("i:50", Eval("GetVolumeSound(5)")) << "the script's own volume stays";
  // An id without a sound reads as 0.
  EXPECT_EQ("i:0", Eval("GetVolumeSound(9)"));
}

TEST_F(GameScriptSoundTest, SoundsPlayPauseAndStopById) {
  const std::string file = Sound("tone.wav");
  ASSERT_EQ("b:true", Eval("LoadSound(1, " + file + ", 1)"));
  EXPECT_EQ("b:true", Eval("PlaySound(1, 0, 0.0)"));
  EXPECT_EQ("b:true", Eval("IsPlaySound(1) && IsLoopSound(1)"));
  EXPECT_EQ("b:true", Eval("PauseSound(1) && IsPauseSound(1)"));
  EXPECT_EQ("b:true", Eval("ReplaySound(1) && !IsPauseSound(1)"));
  EXPECT_EQ("b:true", Eval("SetPanSound(1, -50)"));
  EXPECT_EQ("i:-50", Eval("GetPanSound(1)"));
  EXPECT_EQ("b:true", Eval("StopSound(1)"));
  EXPECT_EQ("b:false", Eval("IsPlaySound(1)"));
  EXPECT_EQ("b:false", Eval("PlaySound(2, 1, 0.0)")) << "no sound of that id";
  ASSERT_TRUE(Run("ReleaseSound(1);"));
  EXPECT_EQ("b:false", Eval("IsPlaySound(1) || PlaySound(1, 1, 0.0)"));
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
