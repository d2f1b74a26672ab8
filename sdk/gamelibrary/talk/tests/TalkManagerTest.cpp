#include "sdk/gamelibrary/talk/tests/TalkManagerFixture.h"

#include "sdk/base/tests/LogCapture.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/transition/Trans3DFade.h"
#include "sdk/sound/tests/SoundTestSupport.h"

#include <algorithm>
#include <climits>
#include <filesystem>

namespace VostGameSDK4th::GameLibrary::TalkTesting {
namespace {

class TalkManagerTest : public TalkManagerFixture {
 protected:
  // Frames until the message of that text is on the line.
  int FramesUntilMessage(const std::string& text) {
    return FramesUntil([&] { return Current().m_Text == text && Messages().IsMessageVisible(); });
  }
  // The whole text on screen.
  bool Complete() { return Text().IsVisible() && !Text().IsIn() && !Text().IsOut(); }
  // Frames until the message of that text is on screen whole; false when it never is.
  bool ShownWhole(const std::string& text) {
    return FramesUntilMessage(text) > 0 && (Complete() || FramesUntil([&] { return Complete(); }) > 0);
  }
  ScriptCommand* Record(int id) { return Manager().GetCommandControl()._Find(id); }
};

// A draw frame whose device is lost while the test says so.
class LosableFrame : public Base::Graphics::Graphics3D::CDirect3DDrawFrame {
 public:
  bool IsDeviceLost() override { return lost; }
  bool lost = false;
};

// --- messages ---

TEST_F(TalkManagerTest, ShowMsgFindsTheVoiceFile) {
  Put("voice/a001.ogg", "x");
  Put("voice/com/c001.ogg", "x");
  Put("voice/sis/c001.ogg", "x");
  Put("voice/miy/c002.ogg", "x");
  Put("d001.ogg", "x");
  struct Case {
    const char* given;
    const char* taken;
  } cases[] = {
      {"a001", "voice\\a001.ogg"},
      {"voice\\a001.ogg", "voice\\a001.ogg"},
      {"voice\\.ogg", ""},
      {"", ""},
      {"c001", "voice/com/c001.ogg"},  // kok and miy lack it, com comes before sis
      {"other\\c002.ogg", "voice/miy/c002.ogg"},
      {"d001", "d001.ogg"},  // the built path without its prefix
      {"z999", "voice\\z999.ogg"},  // found nowhere: the built path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    Script("s.bin", std::string("ShowMsg s0=\"n\" s1=\"text\" s2=\"") + [&] {
      std::string escaped;
      for (char ch : std::string(c.given)) escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
      return escaped;
    }() + "\" i0=80 i1=-20");
    Manager().Reset();
    ASSERT_TRUE(Manager().PlayScript("s.bin"));
    Frame();
    EXPECT_EQ(c.taken, Current().m_VoiceFile);
    EXPECT_EQ(c.taken, Record(2)->strArgs[2]);  // the record keeps the path
    EXPECT_EQ(80, Current().m_VoiceVolume);
    EXPECT_EQ(-20, Current().m_VoicePan);
    EXPECT_EQ(std::string(c.taken).empty() ? -1 : Config().GetVoiceType(c.taken), Current().m_VoiceType);
  }
}

TEST_F(TalkManagerTest, AClickAdvancesTheMessage) {
  Script("s.bin", "ShowMsg s0=\"n\" s1=\"one\"\nShowMsg s0=\"n\" s1=\"two\"\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  ASSERT_GT(FramesUntilMessage("one"), 0);
  ASSERT_GT(FramesUntil([&] { return Complete(); }), 0);
  Frames(30);
  EXPECT_EQ("one", Current().m_Text);  // waits for the player
  EXPECT_TRUE(Frame(true));
  EXPECT_GT(FramesUntilMessage("two"), 0);
  EXPECT_EQ(2u, Messages().GetData().m_Backlog.size());
}

TEST_F(TalkManagerTest, AClickWhileTypingShowsTheWholeText) {
  Config().ConfigData[CONFIG_MESSAGE_SPEED] = 20;
  Config().NotifyUpdateConfig();
  Script("s.bin", "ShowMsg s0=\"n\" s1=\"a long line of text\"\nShowMsg s0=\"n\" s1=\"two\"\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  ASSERT_GT(FramesUntil([&] { return Text().IsIn(); }), 0);
  EXPECT_TRUE(Frame(true));
  Frame();
  EXPECT_FALSE(Text().IsIn());
  EXPECT_TRUE(Complete());
  EXPECT_EQ("a long line of text", Current().m_Text);
}

TEST_F(TalkManagerTest, SkippingAdvancesWithoutInput) {
  Script("s.bin", "ShowMsg s0=\"n\" s1=\"one\"\nShowMsg s0=\"n\" s1=\"two\"\nShowMsg s0=\"n\" s1=\"three\"\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  ASSERT_GT(FramesUntilMessage("one"), 0);
  m_KeyDevice.down.insert(CTalkManager::kKeySkip);
  EXPECT_GT(FramesUntilMessage("three"), 0);
  m_KeyDevice.down.clear();
  Manager().SetSkipMode(true);
  EXPECT_GT(FramesUntil([&] { return Manager().IsFinished(); }), 0);
}

TEST_F(TalkManagerTest, AutoModeWaitsByTheTextLength) {
  // The count starts as the whole text is asked for, a frame before it is drawn.
  struct Case {
    int speed;
    int wait;
    int frames;
  } cases[] = {{100, 0, 1}, {50, 125, 124}};  // 32 bytes: (100 - 50) x 32 / 16 + 25
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Config().ConfigData[CONFIG_AUTO_SPEED] = c.speed;
    Script("s.bin", "ShowMsg s0=\"n\" s1=\"0123456789abcdef0123456789abcdef\"\nShowMsg s0=\"n\" s1=\"two\"\n");
    Manager().Reset();
    ASSERT_TRUE(Manager().PlayScript("s.bin"));
    Manager().SetAutoMode(true);
    ASSERT_GT(FramesUntilMessage("0123456789abcdef0123456789abcdef"), 0);
    EXPECT_EQ(c.wait, Manager().GetAutoWait());
    int complete = 0;
    while (complete < 1000) {
      const bool wasComplete = Complete();
      Frame();
      complete += wasComplete;
      if (Messages().IsMessageHiding() || Current().m_Text == "two") break;
    }
    EXPECT_EQ(c.frames, complete);
    Manager().SetAutoMode(false);
  }
}

// Auto mode waits for a line's voice to end, but not for a voice the player can no longer hear:
// muting the voice's type while it plays lets the line go on. The window's sound device mixes
// only when a test advances its clock, so the voice plays on for as long as the test likes.
TEST_F(TalkManagerTest, AutoModeWaitsForTheVoiceOnlyWhileItsTypeIsHeard) {
  vost::dsound::testing::UseVirtualClock(true);
  Base::Sound::CDirectSoundFrame sound(Window());
  vost::dsound::testing::UseVirtualClock(false);
  std::filesystem::create_directories(m_Folder.Path("voice"));
  SoundFixtures::WriteOgg(m_Folder.Path("voice/a001.ogg"), 2, 44100, 1.0);  // of type 3
  Script("s.bin", "ShowMsg s0=\"n\" s1=\"one\" s2=\"a001\"\nShowMsg s0=\"n\" s1=\"two\"\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  Manager().SetAutoMode(true);
  ASSERT_GT(FramesUntil([&] { return Complete() && Current().m_Text == "one"; }), 0);
  ASSERT_TRUE(Messages().GetMsgTask().GetVoice().IsPlay());
  EXPECT_EQ(-1, FramesUntil([&] { return Current().m_Text == "two"; }, 200)) << "waits for the voice";
  ASSERT_TRUE(Messages().GetMsgTask().GetVoice().IsPlay());
  Config().ConfigData[CONFIG_VOICE_TYPE_VOLUME + 3] = 0;
  Config().NotifyUpdateConfig();
  EXPECT_GT(FramesUntil([&] { return Current().m_Text == "two"; }, 200), 0) << "a voice of a muted type holds nothing";
  Manager().SetAutoMode(false);
}

TEST_F(TalkManagerTest, MessageSpeedSetsTheTyping) {
  struct Case {
    int speed, inWait, kind, frames;
  } cases[] = {{100, 0, 0, 0}, {75, 1, 1, 12}, {55, 1, 1, 2}, {50, 1, 1, 10}, {20, 7, 1, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Config().ConfigData[CONFIG_MESSAGE_SPEED] = c.speed;
    Config().NotifyUpdateConfig();
    const TalkMessageManagerData& data = Messages().GetData();
    EXPECT_EQ(c.inWait, data.m_GlyphInWait);
    EXPECT_EQ(c.kind, data.m_InMotionKind);
    EXPECT_EQ(c.frames, data.m_InMotionFrames);
  }
}

TEST_F(TalkManagerTest, FasterTextGetsExtraUpdates) {
  // The same text types in fewer frames at 75 (five extra line updates) than at 51 (none).
  auto typingFrames = [&](int speed) {
    Config().ConfigData[CONFIG_MESSAGE_SPEED] = speed;
    Config().NotifyUpdateConfig();
    Script("s.bin", "ShowMsg s0=\"n\" s1=\"twenty characters ab\"\n");
    Manager().Reset();
    EXPECT_TRUE(Manager().PlayScript("s.bin"));
    EXPECT_GT(FramesUntil([&] { return Text().IsIn(); }), 0);
    return FramesUntil([&] { return !Text().IsIn(); });
  };
  const int slow = typingFrames(51), fast = typingFrames(75);
  EXPECT_GT(slow, 0);
  EXPECT_GT(fast, 0);
  EXPECT_LT(fast * 3, slow);
}

TEST_F(TalkManagerTest, SpeedHundredShowsTheWholeTextAtOnce) {
  Script("s.bin", "ShowMsg s0=\"n\" s1=\"whole\"\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  for (int i = 0; i < 4; ++i) {
    Frame();
    EXPECT_FALSE(Text().IsIn());
  }
  EXPECT_TRUE(Complete());
}

TEST_F(TalkManagerTest, AMessageThatCannotBeLaidOutLeavesTheLineAsItWas) {
  Script("s.bin", "ShowMsg s0=\"n\" s1=\"one\"\nShowMsg s0=\"n\" s1=\"broken\"\nShowMsg s0=\"n\" s1=\"three\"\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  ASSERT_TRUE(ShownWhole("one"));
  m_Glyphs.m_FailOn = "k";
  Frame(true);
  ASSERT_GT(FramesUntilMessage("three"), 0);
  EXPECT_EQ(2u, Messages().GetData().m_Backlog.size());
  EXPECT_EQ("one", Messages().GetData().m_Backlog[1].m_Text);
}

TEST_F(TalkManagerTest, PushMessageLogAddsToTheBacklogOnly) {
  Script("s.bin", "PushMessageLog s0=\"n\" s1=\"logged\" s2=\"voice\\\\.ogg\"\nShowMsg s0=\"n\" s1=\"shown\"\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  Frame();
  ASSERT_EQ(2u, Messages().GetData().m_Backlog.size());
  EXPECT_EQ("logged", Messages().GetData().m_Backlog[1].m_Text);
  EXPECT_EQ("", Messages().GetData().m_Backlog[1].m_VoiceFile);
  EXPECT_EQ("logged", Messages().GetLogTask().GetEntry(1)->m_Text);
  EXPECT_EQ("shown", Current().m_Text);
}

// --- waits ---

TEST_F(TalkManagerTest, WaitCountsFramesScaledByTheEffectSpeed) {
  struct Case {
    const char* wait;
    int effectSpeed;
    int frames;
    int until;  // frames until the next command runs
  } cases[] = {
      {"Wait i0=0", 100, 2, 2},      {"Wait i0=1000", 100, 62, 62}, {"Wait i0=1000", 50, 31, 31},
      {"Wait i0=1000 i1=1", 50, 62, 62},  // unscaled
      // Negative times end at once, the next command running in the next frame as after any
      // wait; an effect speed at the end of the int range saturates.
      {"Wait i0=-100000", 100, 0, 1}, {"Wait i0=-1000 i1=1", 100, 0, 1}, {"Wait i0=-40", 100, 0, 1},
      {"Wait i0=100000", INT_MIN, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wait) + " at " + std::to_string(c.effectSpeed));
    Config().ConfigData[CONFIG_EFFECT_SPEED] = c.effectSpeed;
    Script("s.bin", std::string(c.wait) + "\nWait i0=100000\nComment\n");
    Manager().Reset();
    ASSERT_TRUE(Manager().PlayScript("s.bin"));
    Frame();
    EXPECT_EQ(c.frames, Manager().GetData().m_WaitFrames);
    EXPECT_EQ(c.until, FramesUntil([&] { return Position() == 4; }));
  }
}

TEST_F(TalkManagerTest, TimedWaitsOffEndScaledWaitsOnly) {
  Config().ConfigData[CONFIG_TIMED_WAITS] = 0;
  Script("s.bin", "Wait i0=1000\nWait i0=1000 i1=1\nWait i0=100000\nComment\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  Frame();
  EXPECT_EQ(3u, Position());
  EXPECT_EQ(1, FramesUntil([&] { return Position() == 4; }));
  EXPECT_EQ(62, FramesUntil([&] { return Position() == 5; }));
}

TEST_F(TalkManagerTest, AHeldWaitEndsOnTheInputItAllows) {
  Script("s.bin", "Wait i0=0 i2=1 i3=1\nWait i0=0 i2=1 i4=1\nWait i0=100000\nComment\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  Frames(20);
  EXPECT_EQ(3u, Position());
  EXPECT_FALSE(Frame(false, true));  // cancel does not end it
  EXPECT_EQ(3u, Position());
  EXPECT_TRUE(Frame(true));
  EXPECT_EQ(4u, Position());
  Frames(5);
  EXPECT_TRUE(Frame(false, true));
  EXPECT_EQ(5u, Position());
}

TEST_F(TalkManagerTest, SkippingEndsAHeldWait) {
  Script("s.bin", "Wait i0=0 i2=1 i3=1\nWait i0=100000\nComment\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  Frames(10);
  EXPECT_EQ(3u, Position());
  Manager().SetSkipMode(true);
  EXPECT_EQ(1, FramesUntil([&] { return Position() == 4; }));
  EXPECT_EQ(2, FramesUntil([&] { return Manager().IsFinished(); }));  // the timed wait too
}

TEST_F(TalkManagerTest, FlushCmdHoldsTheFlashAndWaits) {
  namespace G3D = Base::Graphics::Graphics3D;
  Script("s.bin", "FlushCmd i0=500 i1=255 i2=128 i3=1\nWait i0=100000\nComment\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  Frame();
  EXPECT_EQ(0xFFFF8001u, G3D::FlushColorData.Color);
  EXPECT_EQ(37, Manager().GetData().m_WaitFrames);
  EXPECT_TRUE(Cg().IsTrans());
  EXPECT_EQ(30, FramesUntil([&] { return !Cg().IsTrans(); }));
  EXPECT_EQ(7, FramesUntil([&] { return Position() == 4; }));
}

TEST_F(TalkManagerTest, FlushCmdWithFadesWaitsTheirSum) {
  namespace G3D = Base::Graphics::Graphics3D;
  Config().ConfigData[CONFIG_EFFECT_SPEED] = 50;
  Script("s.bin", "FlushCmd i0=500 i1=10 i2=20 i3=30 i4=1 i5=200 i6=1 i7=100\nWait i0=100000\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  Frame();
  EXPECT_EQ(10, G3D::FlushColorData.Red);
  EXPECT_EQ(20, G3D::FlushColorData.Green);
  EXPECT_EQ(30, G3D::FlushColorData.Blue);
  EXPECT_EQ((30 + 12 + 6) / 2, Manager().GetData().m_WaitFrames);
  EXPECT_TRUE(Cg().IsTrans());
}

// --- flow ---

TEST_F(TalkManagerTest, IsPlayViewJumpsOnlyInTheReplayManager) {
  const std::string source =
      "IsPlayView b0=replay\nWait i0=100000\nreplay: Wait i0=200000\nComment\n";
  for (bool playView : {false, true}) {
    SCOPED_TRACE(playView);
    Make(playView);
    Script("s.bin", source);
    ASSERT_TRUE(Manager().PlayScript("s.bin"));
    Frame();
    EXPECT_EQ(playView ? 5u : 4u, Position());
    EXPECT_EQ(playView ? 200000 * 60 / 1000 + 2 : 100000 * 60 / 1000 + 2, Manager().GetData().m_WaitFrames);
  }
}

TEST_F(TalkManagerTest, NothingRunsWhileTheDeviceIsLost) {
  LosableFrame frame;
  Manager().SetDrawFrame(&frame);
  Script("s.bin", "Comment\nWait i0=0\nWait i0=100000\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  frame.lost = true;
  Frames(5);
  EXPECT_EQ(1u, Position());
  frame.lost = false;
  Frame();
  EXPECT_EQ(4u, Position());  // the first wait ran and yielded on the second
  Manager().SetDrawFrame(m_Frame.get());
}

TEST_F(TalkManagerTest, TheScriptsEndIsMarkedRead) {
  Script("end.bin", "Comment\n");
  ASSERT_TRUE(Manager().PlayScript("end.bin"));
  Frame();
  EXPECT_FALSE(Manager().IsFinished());
  Frame();
  EXPECT_TRUE(Manager().IsFinished());
  CScriptReadChecker& read = Config().GetReadChecker();
  EXPECT_TRUE(read.IsRead("end.bin", uint32_t(-2)));
  EXPECT_TRUE(read.IsRead("end.bin", 0));
  EXPECT_TRUE(read.IsRead("end.bin", 2));
  EXPECT_EQ(0u, Manager().GetData().m_CommandId);
}

TEST_F(TalkManagerTest, AMissingScriptOrIdIsReported) {
  LogCapture log;
  EXPECT_FALSE(Manager().PlayScript("none.bin"));
  EXPECT_EQ("", Manager().GetScriptFileName());
  m_Folder.Write("cut.bin", std::vector<BYTE>(10, 'V'));
  EXPECT_FALSE(Manager().PlayScript("cut.bin"));
  // Logged (not only traced to the debug window): the file and why.
  for (const char* line : {"スクリプト再生失敗 : none.bin[開けない]", "スクリプト再生失敗 : cut.bin[0バイト目: ヘッダーの途中で終わる]"})
    EXPECT_EQ(1, std::count(log.lines.begin(), log.lines.end(), line)) << line;
  Script("s.bin", "Wait i0=100000\n");
  ASSERT_TRUE(Manager().PlayScriptFrom("s.bin", 77));
  Frame();
  EXPECT_TRUE(Manager().IsFinished());
}

// --- input ---

TEST_F(TalkManagerTest, SkippingReadTextStopsBeforeAnUnreadLine) {
  Config().ConfigData[CONFIG_SKIP_READ_ONLY] = 1;
  // Skipping asks whether the command after the one to run next was read.
  Script("s.bin", "ShowMsg s0=\"n\" s1=\"one\"\nShowMsg s0=\"n\" s1=\"two\"\nShowMsg s0=\"n\" s1=\"three\"\n"
                  "ShowMsg s0=\"n\" s1=\"four\"\n");
  CScriptReadChecker& read = Config().GetReadChecker();
  for (uint32_t id : {2, 3, 4}) read.SetRead("s.bin", id);
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  m_KeyDevice.down.insert(CTalkManager::kKeySkip);
  ASSERT_GT(FramesUntilMessage("two"), 0);
  EXPECT_FALSE(Manager().IsSkip());  // id 5 has not been read
  Frames(60);
  EXPECT_EQ("two", Current().m_Text);
  EXPECT_TRUE(Messages().IsMessageVisible());
}

TEST_F(TalkManagerTest, CancelWhileSkippingOnlyStopsSkipping) {
  Script("s.bin", "ShowMsg s0=\"n\" s1=\"one\"\nShowMsg s0=\"n\" s1=\"two\"\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  ASSERT_GT(FramesUntilMessage("one"), 0);
  Manager().SetSkipMode(true);
  Manager().inputLock = true;  // the scene keeps this frame's skip from advancing
  EXPECT_TRUE(Frame(false, true));
  EXPECT_FALSE(Manager().IsSkipMode());
  Frames(10);
  EXPECT_EQ("one", Current().m_Text);
  EXPECT_TRUE(Complete());
}

TEST_F(TalkManagerTest, PageKeysAndTheWheelOpenAndCloseTheBacklog) {
  Script("s.bin", "ShowMsg s0=\"n\" s1=\"one\"\nShowMsg s0=\"n\" s1=\"two\"\nWait i0=100000\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  ASSERT_TRUE(ShownWhole("one"));
  Frame(true);
  ASSERT_GT(FramesUntilMessage("two"), 0);
  ASSERT_GT(FramesUntil([&] { return Messages().GetWinTask().GetState() == CTalkMsgWinTask::kShown && Complete(); }), 0);
  CTalkMsgLogTask& log = Messages().GetLogTask();
  m_KeyDevice.pushed.insert(CTalkManager::kKeyPageUp);
  EXPECT_FALSE(Frame(false, false, false));  // advance not allowed: stays closed
  EXPECT_FALSE(log.IsOpen());
  m_KeyDevice.pushed.insert(CTalkManager::kKeyPageUp);
  EXPECT_TRUE(Frame());
  ASSERT_TRUE(log.IsOpen());
  EXPECT_EQ(0, log.GetShownIndex());
  m_Mouse.wheel = -1;
  Frame();
  EXPECT_EQ(1, log.GetShownIndex());
  Frames(20);
  EXPECT_EQ("two", Current().m_Text);  // nothing runs while it is open
  m_KeyDevice.pushed.insert(CTalkManager::kKeyPageDown);
  Frame();
  EXPECT_EQ(0, log.GetShownIndex());
  m_KeyDevice.pushed.insert(CTalkManager::kKeyPageDown);
  Frame();
  EXPECT_FALSE(log.IsOpen());
  EXPECT_TRUE(Complete());
  m_Mouse.wheel = -1;
  Frame();
  ASSERT_TRUE(log.IsOpen());
  EXPECT_TRUE(Frame(true));  // a click closes it
  EXPECT_FALSE(log.IsOpen());
}

TEST_F(TalkManagerTest, TheRightButtonHidesTheWindowUntilAnyPress) {
  Config().ConfigData[CONFIG_RIGHT_CLICK] = 0;
  Script("s.bin", "ShowMsg s0=\"n\" s1=\"one\"\nShowMsg s0=\"n\" s1=\"two\"\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  ASSERT_GT(FramesUntil([&] { return Messages().GetWinTask().GetState() == CTalkMsgWinTask::kShown && Complete(); }), 0);
  Frame(false, true);
  EXPECT_FALSE(Manager().windowVisible);
  Manager().SetAutoMode(true);  // would advance at once were anything running
  Frames(30);
  EXPECT_EQ("one", Current().m_Text);
  EXPECT_TRUE(Frame(true));  // the press only brings it back
  EXPECT_TRUE(Manager().windowVisible);
  EXPECT_GT(FramesUntilMessage("two"), 0);
}

// --- window buttons ---

TEST_F(TalkManagerTest, WindowButtonsFollowTheState) {
  for (const char* name : {"lbl.bmp", "item.bmp", "hover.bmp"}) Picture(name, 10, 10);
  Picture("btn.bmp", 20, 100);
  std::string decl;
  int x = 100;
  for (const char* action : {"Skip", "Auto", "BackText", "NextText", "Voice"}) {
    const std::string at = std::to_string(x) + " 650\n";
    decl += std::string("#inner ") + action + "\nlbl.bmp\n1 1\n0 0\n1\n" + at + "btn.bmp\n1 5\nitem.bmp\n" + at +
            "1 1\n0 0\n1\nhover.bmp\n" + at + "1 1\n0 0\n1\n##\n";
    x += 40;
  }
  Put("decl.txt", decl);
  Make();
  auto button = [&](int action) -> GameBase::CButton3& {
    return Messages().GetWinTask().GetButton(Messages().GetActionButton(action));
  };
  Put("voice/a001.ogg", "x");
  Script("s.bin", "ShowMsg s0=\"n\" s1=\"one\"\nShowMsg s0=\"n\" s1=\"two\" s2=\"a001\"\nWait i0=100000\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  Frame();
  Manager().UpdateMsgWinButtons();
  EXPECT_FALSE(button(kMsgActionSkip).IsCheck());
  EXPECT_FALSE(button(kMsgActionBackText).IsDisable());  // entry 0 is there
  EXPECT_TRUE(button(kMsgActionNextText).IsDisable());   // the backlog is closed
  EXPECT_TRUE(button(kMsgActionVoice).IsDisable());      // no voice
  EXPECT_TRUE(Manager().IsMsgWinButtonDisable(kMsgActionNextText));
  EXPECT_FALSE(Manager().IsMsgWinButtonDisable(kMsgActionSave));  // no such button
  Manager().SetSkipMode(true);
  Manager().SetAutoMode(true);
  Manager().UpdateMsgWinButtons();
  EXPECT_TRUE(button(kMsgActionSkip).IsCheck());
  EXPECT_TRUE(button(kMsgActionAuto).IsCheck());
  Manager().SetSkipMode(false);
  Manager().SetAutoMode(false);
  ASSERT_TRUE(ShownWhole("one"));
  Frame(true);
  ASSERT_GT(FramesUntilMessage("two"), 0);
  Manager().UpdateMsgWinButtons();
  EXPECT_FALSE(button(kMsgActionSkip).IsCheck());
  EXPECT_FALSE(button(kMsgActionVoice).IsDisable());
  Messages().GetLogTask().Show(1);  // the oldest entry: nothing older
  Manager().UpdateMsgWinButtons();
  EXPECT_TRUE(button(kMsgActionBackText).IsDisable());
  EXPECT_FALSE(button(kMsgActionNextText).IsDisable());
  Manager().DisableMsgWinButton(kMsgActionAuto);
  EXPECT_TRUE(Manager().IsMsgWinButtonDisable(kMsgActionAuto));
  Manager().UncheckMsgWinButton(kMsgActionAuto);
  EXPECT_FALSE(Manager().IsMsgWinButtonDisable(kMsgActionAuto));
}

// --- saving ---

TEST_F(TalkManagerTest, ASaveRecordRestoresTheState) {
  Put("voice/a001.ogg", "x");
  const std::string bg = Picture("bg.bmp", 32, 16);
  Script("s.bin", "ShowMsg s0=\"n\" s1=\"one\"\nShowMsg s0=\"n\" s1=\"two\" s2=\"a001\"\nWait i0=100000\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  ASSERT_TRUE(Cg().LoadImage(100, true, bg));
  Manager().GetSoundManager().Load(kTalkSoundBgm, 3, "missing.ogg");
  ASSERT_TRUE(ShownWhole("one"));
  Frame(true);
  ASSERT_GT(FramesUntilMessage("two"), 0);
  ASSERT_GT(FramesUntil([&] { return Complete(); }), 0);
  m_Mouse.wheel = -1;
  Frame();
  m_Mouse.wheel = -1;
  Frame();
  ASSERT_EQ(1, Messages().GetLogTask().GetShownIndex());
  Manager().SetSkipMode(true);
  Manager().SetAutoMode(true);
  TalkManagerData saved;
  Manager().GetSaveData(saved);
  EXPECT_EQ(1, saved.m_Values[TalkManagerData::kBacklogOpen]);
  EXPECT_EQ(1, saved.m_Values[TalkManagerData::kBacklogEntry]);
  EXPECT_EQ(4u, saved.m_CommandId);
  saved.m_Selection.m_Active = true;
  saved.m_Selection.m_Count = 0;

  Make();
  Manager().SetSaveData(saved);
  EXPECT_EQ("s.bin", Manager().GetScriptFileName());
  EXPECT_EQ(4u, Position());
  EXPECT_NE(nullptr, Cg().GetImage(100));
  EXPECT_EQ("two", Current().m_Text);
  EXPECT_TRUE(Messages().voiceStarted);  // no voice replayed
  EXPECT_EQ("missing.ogg", [&] {
    TalkSoundManagerData sound;
    Manager().GetSoundManager().GetSaveData(sound);
    return sound.m_Sound[kTalkSoundBgm][3].m_File;
  }());
  EXPECT_EQ(CTalkSelectionManager::kStateShown, Manager().GetSelectionManager().GetState());
  EXPECT_TRUE(Manager().GetSelectionManager().IsActive());
  EXPECT_TRUE(Messages().GetLogTask().IsOpen());
  EXPECT_EQ(1, Messages().GetLogTask().GetShownIndex());
  EXPECT_TRUE(Manager().IsSkipMode());
  EXPECT_TRUE(Manager().IsAutoMode());
  EXPECT_EQ(0, Manager().GetData().m_WaitFrames);  // the wait is not restored
}

TEST_F(TalkManagerTest, ARecordWithoutAScriptRunsNothing) {
  const std::string bg = Picture("bg.bmp", 32, 16);
  ASSERT_TRUE(Cg().LoadImage(100, true, bg));
  TalkManagerData saved;
  Manager().GetSaveData(saved);
  EXPECT_EQ("", saved.m_ScriptName);
  Make();
  Manager().SetSaveData(saved);
  EXPECT_NE(nullptr, Cg().GetImage(100));
  EXPECT_EQ("", Manager().GetScriptFileName());
  Frame();
  EXPECT_TRUE(Manager().IsFinished());
  EXPECT_TRUE(Config().GetReadChecker().GetScripts().empty());
}

TEST_F(TalkManagerTest, ResetKeepsSkipAndAuto) {
  Script("s.bin", "Wait i0=100000\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  Frame();
  for (bool on : {false, true}) {
    Manager().SetSkipMode(on);
    Manager().SetAutoMode(on);
    Manager().Reset();
    EXPECT_EQ(on, Manager().IsSkipMode());
    EXPECT_EQ(on, Manager().IsAutoMode());
    EXPECT_EQ("", Manager().GetScriptFileName());
    EXPECT_EQ(0, Manager().GetData().m_WaitFrames);
    EXPECT_NE(nullptr, Cg().GetImage(CTalkCgImageManager::kBaseLayerId));
  }
}

}  // namespace
}  // namespace VostGameSDK4th::GameLibrary::TalkTesting
