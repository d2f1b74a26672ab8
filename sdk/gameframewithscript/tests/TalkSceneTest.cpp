#include "sdk/gameframewithscript/ExecuteTalkScene.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/gameframewithscript/tests/FrameFixture.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"
#include "sdk/gamelibrary/talk/TalkMsgButtonDecl.h"
#include "sdk/sound/tests/SoundFixtures.h"
#include "tools/talkscript/TalkScriptText.h"
#include "testsupport/OwnProcessTest.h"
#include "platform/win32/tests/HelperProcess.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

namespace GameFrameWithScriptTesting {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;
namespace {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace Talk = VostGameSDK4th::GameLibrary;

// The application the frame asks to close: the test window's, counting the requests.
class ClosingApp : public VostGameSDK4th::Base::AppFrame::IAppBase {
 public:
  explicit ClosingApp(VostGameSDK4th::Base::AppFrame::IAppBase& app) : m_App(app) {}
  void Main() override {}
  bool Run() override { return true; }
  void Close() override {}
  void ForceClose() override { ++closeRequests; }
  bool PumpMessage() override { return true; }
  void RequestQuit() override {}
  VostGameSDK4th::Base::AppFrame::IWindow* GetWindow() override { return m_App.GetWindow(); }
  HWND GetHWnd() override { return m_App.GetHWnd(); }
  VostGameSDK4th::Base::Timer::CIntervalTimer* GetIntervalTimer() override { return nullptr; }

  int closeRequests = 0;

 private:
  VostGameSDK4th::Base::AppFrame::IAppBase& m_App;
};

class TalkSceneTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    m_VirtualKey.Bind(1, &m_Keyboard, kCancelKey);
    // Two messages: the scene waits for a click after each.
    Talk("talk.bin", "ShowMsg s0=\"n\" s1=\"one\"\nShowMsg s0=\"n\" s1=\"two\"\n");
  }
  void Talk(const std::string& file, const std::string& source) {
    std::vector<VostGameSDK4th::GameLibrary::ScriptCommand> records;
    VostGameSDK4th::Tools::TalkScriptError error;
    ASSERT_TRUE(VostGameSDK4th::Tools::AssembleTalkScript(source, records, error)) << error.message;
    const std::vector<uint8_t> bytes = VostGameSDK4th::GameLibrary::WriteCompiledScript(records);
    m_Folder.Write(file, std::vector<BYTE>(bytes.begin(), bytes.end()));
  }
  CGameFrameWithScript& StartOnScript() {
    WriteFile("scene.nut", "function scene() { while (true) Suspend(); }\n");
    CGameFrameWithScript& frame = MakeFrame();
    frame.SetStartScript("scene.nut", "scene");
    frame.Start();
    Frames(2);
    return frame;
  }
  CExecuteTalkScene* TalkScene(int32_t kind) {
    return dynamic_cast<CExecuteTalkScene*>(m_GameFrame->GetSceneControl().GetTaskControl().GetTask(kind));
  }
  // Clicks until the scene stack changes back to the script scene; the clicks it took, or -1.
  int ClickUntilReturned(int limit) {
    for (int i = 1; i <= limit; ++i) {
      m_Mouse.down = i % 2 == 0;
      Frames(1);
      if (m_GameFrame->GetSceneControl().GetCurrentKind() == ExecuteScene_Normal) return i;
    }
    return -1;
  }
};

// Played by the manager of its kind to the end, the talk scene returns to the script scene.
TEST_F(TalkSceneTest, PlaysToTheEndAndReturnsOnItsKindsManager) {
  for (bool playView : {false, true}) {
    SCOPED_TRACE(playView);
    CGameFrameWithScript& frame = StartOnScript();
    const SceneStackEntry start{0, "scene.nut", "scene"};
    frame._CallFastTalkScene("talk.bin", playView, G3D::Trans_None, 0);
    Frames(1);
    const int32_t kind = playView ? ExecuteScene_Talk_PlayView : ExecuteScene_Talk;
    EXPECT_EQ((std::vector<SceneStackEntry>{start, {kind, "", ""}}), Records());
    CExecuteTalkScene* scene = TalkScene(kind);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(playView, scene->IsPlayView());
    auto* played = playView ? frame.GetPlayViewTalkManager() : frame.GetTalkManager();
    auto* other = playView ? frame.GetTalkManager() : frame.GetPlayViewTalkManager();
    EXPECT_EQ("talk.bin", played->GetScriptFileName());
    EXPECT_EQ("", other->GetScriptFileName());
    EXPECT_GT(ClickUntilReturned(400), 2) << "two messages wait for clicks";
    EXPECT_EQ((std::vector<SceneStackEntry>{start}), Records());
  }
}

TEST_F(TalkSceneTest, ScriptThatCannotBePlayedReturnsAtOnce) {
  CGameFrameWithScript& frame = StartOnScript();
  frame._CallTalkScene("missing.bin", false, G3D::Trans_None, 0);
  Frames(3);
  EXPECT_EQ(ExecuteScene_Normal, frame.GetSceneControl().GetCurrentKind());
  EXPECT_EQ(1u, Records().size());
}

// The right-click action: 1 settings, 3 save, 4 load, 2 (and others) nothing.
TEST_F(TalkSceneTest, RightClickOpensTheConfiguredMenu) {
  const std::pair<int, int32_t> cases[] = {{1, ExecuteScene_Config}, {3, ExecuteScene_Save}, {4, ExecuteScene_Load}, {2, -1}};
  for (const auto& [action, kind] : cases) {
    SCOPED_TRACE(action);
    CGameFrameWithScript& frame = StartOnScript();
    frame.GetConfigData().ConfigData[CONFIG_RIGHT_CLICK] = action;
    frame._CallFastTalkScene("talk.bin", false, G3D::Trans_None, 0);
    Frames(3);
    m_Keyboard.now.insert(kCancelKey);
    Frames(1);
    m_Keyboard.now.clear();
    const auto records = Records();
    if (kind < 0) {
      EXPECT_EQ(2u, records.size());
    } else {
      ASSERT_EQ(3u, records.size());
      EXPECT_EQ(kind, records.back().kind);
    }
  }
}

TEST_F(TalkSceneTest, ExitFadesOverSixtyFramesAndTitleClearsAndJumps) {
  CGameFrameWithScript& frame = StartOnScript();
  frame._CallFastTalkScene("talk.bin", false, G3D::Trans_None, 0);
  Frames(2);
  CExecuteTalkScene* scene = TalkScene(ExecuteScene_Talk);
  ASSERT_NE(nullptr, scene);
  scene->_BeginExit();
  EXPECT_TRUE(scene->IsExiting());
  Frames(CExecuteTalkScene::kExitFadeFrames);
  EXPECT_EQ(ExecuteScene_Talk, frame.GetSceneControl().GetCurrentKind()) << "no return while exiting";
  scene->_GoToTitle();
  EXPECT_EQ((std::vector<SceneStackEntry>{{0, "scene.nut", "scene"}, {12, "", ""}}), Records());
}

// A message window with a 3 x 3 button for each of the 17 actions in a row at y 40, a question
// box for the title and exit questions, and the program settings that describe them.
class TalkButtonsTest : public TalkSceneTest {
 protected:
  static constexpr int kButtonY = 40;
  // Declared positions are in 1280-wide pixels; the 64-wide screen shows them at a twentieth.
  static constexpr int kScale = 1280 / kScreenWidth;

  void SetUp() override {
    TalkSceneTest::SetUp();
    m_Closing = std::make_unique<ClosingApp>(*m_App);
    Image("win.bmp", 64, 8);
    Image("lbl.bmp", 3, 3);
    Image("btn.bmp", 3, 15);
    std::string decl;
    for (int action = 0; action < Talk::kMsgActionCount; ++action) {
      decl += std::string("#inner ") + Talk::kMsgButtonActionNames[action].name + "\nlbl.bmp\n1 1\n0 0\n" +
              std::to_string(ButtonKind(action)) + "\n" + std::to_string(ButtonX(action) * kScale) + " " +
              std::to_string(kButtonY * kScale) + "\nbtn.bmp\n1 5\n##\n";
    }
    WriteFile("decl.txt", decl);
    WriteCfg("init.ini",
             "SaveSmallImageSizeW 16\nSaveSmallImageSizeH 12\nMsgWinFilename win.bmp\nMsgWinPosX 0\nMsgWinPosY 0\n"
             "MsgWinShowType 0\nMsgFontSize 200\nMsgMaxCharNum 30\nMsgMaxLineNum 3\nMsgButtonDeclFilename decl.txt\n");
    const std::string plate = Image("plate.bmp", 32, 16), answers = Image("yesno.bmp", 40, 8);
    std::string box;
    for (const char* question : {"#msgbox_exit", "#msgbox_gototitle"})
      box += std::string(question) + "\n" + plate + "\n10,20\n1 1\n0 0\n" + answers + "\n12,24\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n" +
             answers + "\n30,24\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n##\n";
    WriteCfg("MessageBox.ini", box);
    // The talk manager reads its window from the program settings.
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.Path("").c_str()));
    m_Initializer = std::make_unique<VostGameSDK4th::Base::AppFrame::CAppInitializer>(nullptr, nullptr, m_CommandLine, 1);
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.Path("").c_str()));
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += "ShowMsg s0=\"n\" s1=\"line" + std::to_string(i) + "\"\n";
    Talk("long.bin", lines);
  }
  void TearDown() override {
    m_GameFrame.reset();
    m_Initializer.reset();
    TalkSceneTest::TearDown();
  }
  static int ButtonX(int action) { return 3 * action; }
  // Skip, Auto and HideWin toggle; Title and Exit stay checked until the scene unchecks them;
  // the others check and let go after a few frames.
  static int ButtonKind(int action) {
    using namespace Talk;
    if (action == kMsgActionSkip || action == kMsgActionAuto || action == kMsgActionHideWin) return 2;
    return action == kMsgActionTitle || action == kMsgActionExit ? 0 : 1;
  }

  // A frame on a script scene that has called the talk scene, its window shown; asks the test
  // application to close.
  CGameFrameWithScript& StartTalk(int confirmations, const char* script = "long.bin") {
    CGameFrameWithScript& frame = StartOnScript();
    frame.SetAppBase(m_Closing.get());
    frame.GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = confirmations;
    frame.GetConfigData().ConfigData[CONFIG_MESSAGE_SPEED] = 100;  // messages show at once
    frame._CallFastTalkScene(script, false, G3D::Trans_None, 0);
    Frames(4);
    return frame;
  }
  Talk::CTalkManager& Manager() { return *m_GameFrame->GetTalkManager(); }
  CExecuteTalkScene& Scene() { return *TalkScene(ExecuteScene_Talk); }
  CGameScript_MessageBoxTask& Box() { return *Scene().GetMessageBox(); }
  int Page() { return Manager().GetMessageManager().GetWinTask().GetPlateSet(); }
  // A press and release of the left button at the point.
  void ClickAt(int x, int y) {
    m_Mouse.pos = POINT{x, y};
    m_Mouse.down = true;
    Frames(1);
    m_Mouse.down = false;
    Frames(1);
  }
  void Click(int action) { ClickAt(ButtonX(action) + 1, kButtonY + 1); }
  void Cancel() {
    m_Keyboard.now.insert(kCancelKey);
    Frames(1);
    m_Keyboard.now.clear();
  }

  char m_CommandLine[8] = "frame";
  std::unique_ptr<VostGameSDK4th::Base::AppFrame::CAppInitializer> m_Initializer;
  std::unique_ptr<ClosingApp> m_Closing;
};

// Each action's button, clicked in a talk scene of its own (after the clicks its case needs
// first), does what the scene does for it and nothing more.
TEST_F(TalkButtonsTest, EachActionOfTheMessageWindow) {
  using namespace Talk;
  struct Case {
    int action;
    int confirmations;
    std::vector<int> clicksBefore;
    std::function<void(CGameFrameWithScript&)> check;
    bool clickedTwice = false;  // toggles: the second click unchecks
  };
  auto calls = [this](int32_t kind) {
    return [this, kind](CGameFrameWithScript& frame) {
      ASSERT_EQ(3u, Records().size());
      EXPECT_EQ(kind, Records().back().kind);
      EXPECT_TRUE(frame.GetSaveSmallImage().IsCreated()) << "the talk picture before the menu";
    };
  };
  auto nothing = [this](CGameFrameWithScript&) {
    EXPECT_EQ(2u, Records().size());
    EXPECT_FALSE(Scene().IsExiting());
    EXPECT_FALSE(Box().IsOpen());
    EXPECT_EQ(0, Page());
    EXPECT_FALSE(Manager().IsSkipMode());
    EXPECT_FALSE(Manager().IsAutoMode());
    EXPECT_TRUE(Manager().windowVisible);
    EXPECT_FALSE(Manager().GetMessageManager().GetLogTask().IsOpen());
  };
  auto asks = [this](int question) {
    return [this, question](CGameFrameWithScript&) {
      EXPECT_TRUE(Box().IsOpen());
      EXPECT_EQ(question, Box().GetQuestion());
      EXPECT_EQ(2u, Records().size());
      EXPECT_FALSE(Scene().IsExiting());
    };
  };
  const Case cases[] = {
      {kMsgActionSave, 1, {}, calls(ExecuteScene_Save)},
      {kMsgActionLoad, 1, {}, calls(ExecuteScene_Load)},
      {kMsgActionConfig, 1, {}, calls(ExecuteScene_Config)},
      {kMsgActionSkip, 1, {}, [this](CGameFrameWithScript&) { EXPECT_TRUE(Manager().IsSkipMode()); }},
      {kMsgActionSkip, 1, {}, nothing, true},
      {kMsgActionAuto, 1, {}, [this](CGameFrameWithScript&) { EXPECT_TRUE(Manager().IsAutoMode()); }},
      {kMsgActionAuto, 1, {}, nothing, true},
      {kMsgActionHideWin, 1, {}, [this](CGameFrameWithScript&) {
         EXPECT_FALSE(Manager().windowVisible) << "the release hides the window until a click";
         ClickAt(-50, -50);
         EXPECT_TRUE(Manager().windowVisible);
         EXPECT_EQ(2u, Records().size());
       }, true},
      {kMsgActionBackText, 1, {}, [this](CGameFrameWithScript&) {
         EXPECT_TRUE(Manager().GetMessageManager().GetLogTask().IsOpen());
         EXPECT_EQ(0, Manager().GetMessageManager().GetLogTask().GetShownIndex()) << "the newest entry";
       }},
      {kMsgActionNextText, 1, {kMsgActionBackText}, nothing},
      {kMsgActionGotoSystem, 1, {}, [this](CGameFrameWithScript&) { EXPECT_EQ(1, Page()); }},
      {kMsgActionReturnSystem, 1, {kMsgActionGotoSystem}, nothing},
      {kMsgActionTitle, 1, {}, asks(1)},
      {kMsgActionExit, 1, {}, asks(0)},
      {kMsgActionTitle, 0, {}, [this](CGameFrameWithScript&) {
         EXPECT_EQ((std::vector<SceneStackEntry>{{0, "scene.nut", "scene"}, {ExecuteScene_Clear_JumpTitleScene, "", ""}}), Records());
       }},
      {kMsgActionExit, 0, {}, [this](CGameFrameWithScript&) {
         EXPECT_TRUE(Scene().IsExiting());
         EXPECT_FALSE(Box().IsOpen());
       }},
      {kMsgActionBackSelection, 1, {}, nothing},
      {kMsgActionQuickSave, 1, {}, nothing},
      {kMsgActionQuickLoad, 1, {}, nothing},
      {kMsgActionGrass, 1, {}, nothing},
      {kMsgActionVoice, 1, {}, nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kMsgButtonActionNames[c.action].name) + (c.clickedTwice ? " twice" : "") +
                 " confirmations " + std::to_string(c.confirmations));
    CGameFrameWithScript& frame = StartTalk(c.confirmations);
    ASSERT_NE(nullptr, TalkScene(ExecuteScene_Talk));
    // The first message in the backlog: the next one is shown.
    ClickAt(-50, -50);
    Frames(2);
    ASSERT_NE(nullptr, Manager().GetMessageManager().GetLogTask().GetEntry(0));
    for (int before : c.clicksBefore) Click(before);
    Click(c.action);
    if (c.clickedTwice) Click(c.action);
    c.check(frame);
  }
}

// The title question opens over 15 updates; a cancel while it opens does nothing, once it is
// open it closes it and the window's title button is free again.
TEST_F(TalkButtonsTest, CancelClosesTheQuestionOnlyOnceItIsOpen) {
  StartTalk(1);
  Click(Talk::kMsgActionTitle);
  ASSERT_TRUE(Box().IsMoving());
  Cancel();
  EXPECT_TRUE(Box().IsOpen());
  Frames(15);
  ASSERT_TRUE(Box().IsOpen());
  ASSERT_FALSE(Box().IsMoving());
  EXPECT_TRUE(Manager().GetMsgWinButton(Talk::kMsgActionTitle)->IsCheck());
  Cancel();
  EXPECT_FALSE(Box().IsOpen());
  EXPECT_FALSE(Manager().GetMsgWinButton(Talk::kMsgActionTitle)->IsCheck());
  Frames(15);
  EXPECT_EQ(2u, Records().size()) << "the scene runs on";
}

// Yes to the exit question: the screen fades to black over 60 frames while both talk
// managers' sounds fade out, then the application is asked to close, once.
TEST_F(TalkButtonsTest, YesToExitFadesOutThenClosesTheProgram) {
  CGameFrameWithScript& frame = StartTalk(1);
  Click(Talk::kMsgActionExit);
  Frames(15);
  ASSERT_NE(nullptr, Box().GetButton(0));
  int x = 0, y = 0;
  Box().GetButton(0)->GetPosition(&x, &y);
  ClickAt(x + 1, y + 1);
  ASSERT_TRUE(Scene().IsExiting());
  EXPECT_TRUE(frame.GetTalkManager()->GetSoundManager().IsMute());
  EXPECT_TRUE(frame.GetPlayViewTalkManager()->GetSoundManager().IsMute());
  // The answer's frame started the fade, its release frame made the first step.
  Frames(CExecuteTalkScene::kExitFadeFrames - 2);
  EXPECT_EQ(0, m_Closing->closeRequests);
  Frames(1);
  EXPECT_EQ(1, m_Closing->closeRequests);
}

// "Voice" plays the shown message's voice again; with the backlog open, the voice of the entry
// it shows.
constexpr const char* kFirstVoice = "voice\\first.ogg";
constexpr const char* kSecondVoice = "voice\\second.ogg";
TEST_F(TalkButtonsTest, VoicePlaysTheMessagesVoiceAgainOrTheBacklogEntrys) {
  DriveTheSound();  // the voices stay where they are until the test runs the mixer
  std::filesystem::create_directories(m_Folder.Path("voice"));
  for (const char* name : {"voice/first.ogg", "voice/second.ogg"}) SoundFixtures::WriteOgg(m_Folder.Path(name), 1, 22050, 0.2);
  Talk("voiced.bin", "ShowMsg s0=\"n\" s1=\"one\" s2=\"first\" i0=100\nShowMsg s0=\"n\" s1=\"two\" s2=\"second\" i0=100\n");
  StartTalk(1, "voiced.bin");
  auto& messages = Manager().GetMessageManager();
  VostGameSDK4th::Base::Sound::CSoundEx& voice = messages.GetMsgTask().GetVoice();
  ASSERT_TRUE(voice.IsPlay()) << "the message's voice plays as it shows";
  EXPECT_EQ(kFirstVoice, voice.GetFileName());
  voice.Stop();
  Click(Talk::kMsgActionVoice);
  EXPECT_TRUE(voice.IsPlay());
  EXPECT_EQ(kFirstVoice, voice.GetFileName());

  ClickAt(-50, -50);
  Frames(2);
  ASSERT_EQ(kSecondVoice, voice.GetFileName()) << "the next message shows";
  auto& backlog = messages.GetLogTask();
  Click(Talk::kMsgActionBackText);
  // Older entries, a click each once the button has let go.
  for (int i = 0; i < 3 && backlog.IsOpen() && backlog.GetEntry(backlog.GetShownIndex())->m_VoiceFile != kFirstVoice; ++i) {
    Frames(5);
    Click(Talk::kMsgActionBackText);
  }
  ASSERT_TRUE(backlog.IsOpen());
  ASSERT_EQ(kFirstVoice, backlog.GetEntry(backlog.GetShownIndex())->m_VoiceFile);
  voice.Stop();
  backlog.GetVoice().Stop();
  Click(Talk::kMsgActionVoice);
  EXPECT_TRUE(backlog.GetVoice().IsPlay());
  EXPECT_EQ(kFirstVoice, backlog.GetVoice().GetFileName()) << "the entry's voice";
  EXPECT_FALSE(voice.IsPlay()) << "not the shown message's";
}

// Exit with confirmations off: while the screen fades to black, the sounds of both talk
// managers fade out over one second.
TEST_F(TalkButtonsTest, ExitFadesTheTalkSoundsOutOverOneSecond) {
  DriveTheSound();
  Sound("music.wav");
  CGameFrameWithScript& frame = StartTalk(0);
  const auto music = [&frame](bool replay) {
    return (replay ? frame.GetPlayViewTalkManager() : frame.GetTalkManager())->GetSoundManager().GetSound(
        VostGameSDK4th::GameLibrary::kTalkSoundBgm, 0);
  };
  int levels[2] = {};
  for (bool replay : {false, true}) {
    auto& sounds = (replay ? frame.GetPlayViewTalkManager() : frame.GetTalkManager())->GetSoundManager();
    ASSERT_TRUE(sounds.Load(VostGameSDK4th::GameLibrary::kTalkSoundBgm, 0, m_Folder.Path("music.wav")));
    sounds.SetVolume(VostGameSDK4th::GameLibrary::kTalkSoundBgm, 0, 100);
    ASSERT_TRUE(sounds.Play(VostGameSDK4th::GameLibrary::kTalkSoundBgm, 0, 0, 0, 0.0));
    levels[replay] = music(replay)->GetVolumeLinear();
    ASSERT_GT(levels[replay], 0);
  }
  Click(Talk::kMsgActionExit);
  ASSERT_TRUE(Scene().IsExiting());
  Run(500);
  for (bool replay : {false, true}) {
    SCOPED_TRACE(replay ? "replay manager" : "main manager");
    EXPECT_GT(music(replay)->GetVolumeLinear(), 0) << "half way";
    EXPECT_LT(music(replay)->GetVolumeLinear(), levels[replay]);
  }
  Run(520);
  for (bool replay : {false, true}) EXPECT_EQ(0, music(replay)->GetVolumeLinear()) << replay;
}

// The exit question stands open when the device is lost; the host restores the device and the
// frame, and the question draws as before: its plate, its answers and the dim layer under them.
TEST_F(TalkButtonsTest, TheQuestionDrawsAgainAfterTheDeviceIsLostAndReset) {
  StartTalk(1);
  Click(Talk::kMsgActionExit);
  Frames(15);
  ASSERT_TRUE(Box().IsOpen());
  ASSERT_FALSE(Box().IsMoving());
  const std::vector<uint32_t> before = ReadTarget();
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->IsDeviceLost());
  ASSERT_TRUE(m_Frame->RestoreDevice());
  m_GameFrame->Restore();
  Frames(1);
  EXPECT_TRUE(Box().HasDimLayer());
  ASSERT_NE(nullptr, Box().GetButton(0));
  EXPECT_TRUE(Box().GetButton(0)->IsCreate());
  const std::vector<uint32_t> after = ReadTarget();
  // The window under the dim layer, the plate, the yes and no answers.
  for (const POINT at : {POINT{5, 4}, POINT{26, 34}, POINT{14, 26}, POINT{32, 26}}) {
    SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
    EXPECT_EQ(before[size_t(at.y * kClientWidth + at.x)], after[size_t(at.y * kClientWidth + at.x)]);
  }
  EXPECT_EQ(before, after);
}

// The script-tool scene with the tool attached. The bridge reads the program's own command line,
// so each case runs in a process of its own started with the switch and the scripts (the parent
// tests below); the block has a name of the parent's own, passed in the environment.
constexpr char kChildBlockVariable[] = "VOST_FRAME_SCRIPT_TOOL_BLOCK";
using Block = VostGameSDK4th::GameLibrary::CScriptToolInterface;

std::string ReportedIn(Block& block) {
  std::string name;
  block.Access([&name](uint8_t* bytes) {
    const char* field = reinterpret_cast<const char*>(bytes + Block::kScriptName);
    name.assign(field, strnlen(field, Block::kScriptNameSize));
  });
  return name;
}

class ScriptToolSceneChild : public TalkSceneTest {
 protected:
  void SetUp() override {
    TalkSceneTest::SetUp();
    m_Closing = std::make_unique<ClosingApp>(*m_App);
    Talk("a.bin", "ShowMsg s0=\"n\" s1=\"first\"\n");
    Talk("b.bin", "ShowMsg s0=\"n\" s1=\"second\"\n");
  }
  void TearDown() override {
    m_GameFrame.reset();
    m_Tool.reset();
    m_Initializer.reset();
    TalkSceneTest::TearDown();
  }
  // The frame of this program, started with the tool attached; false when the parent did not
  // start this process.
  bool StartWithTheTool() {
    const char* name = std::getenv(kChildBlockVariable);
    if (!name) return false;
    EXPECT_TRUE(m_Editor.Create(name));
    m_Initializer = std::make_unique<VostGameSDK4th::Base::AppFrame::CAppInitializer>(nullptr, nullptr, m_CommandLine, 1);
    SetCurrentDirectoryA(m_Folder.Path("").c_str());
    m_Tool = std::make_unique<VostGameSDK4th::GameLibrary::CScriptToolHelper>(name);
    m_Tool->Initialize();
    EXPECT_TRUE(m_Tool->IsConnected());
    CGameFrameWithScript& frame = MakeFrame();
    frame.SetAppBase(m_Closing.get());
    frame.SetScriptTool(m_Tool.get());
    frame.Start();
    Frames(2);
    return true;
  }
  // Clicks (a press every other frame) until the condition holds; false after `limit` frames.
  bool ClickUntil(const std::function<bool()>& done, int limit = 400) {
    for (int i = 1; i <= limit; ++i) {
      m_Mouse.down = i % 2 == 0;
      Frames(1);
      if (done()) return true;
    }
    return false;
  }
  std::string Playing() { return m_GameFrame->GetTalkManager()->GetScriptFileName(); }
  std::string Reported() { return ReportedIn(m_Editor); }

  char m_CommandLine[8] = "";  // the initializer reads the process's own
  Block m_Editor;
  std::unique_ptr<VostGameSDK4th::Base::AppFrame::CAppInitializer> m_Initializer;
  std::unique_ptr<VostGameSDK4th::GameLibrary::CScriptToolHelper> m_Tool;
  std::unique_ptr<ClosingApp> m_Closing;
};

// Started with "SCRIPT_TOOL_EXECUTE a.bin b.bin": a.bin plays in a talk scene over the
// script-tool scene, then b.bin, each reported to the editor, then the program is asked to close.
TEST_F_IN_OWN_PROCESS(ScriptToolSceneChild, ArgumentMode) {
  ASSERT_TRUE(StartWithTheTool()) << "started only by its parent test";
  CGameFrameWithScript& frame = *m_GameFrame;
  EXPECT_EQ((std::vector<SceneStackEntry>{{ExecuteScene_ScriptTool, "", ""}, {ExecuteScene_Talk, "", ""}}), Records());
  EXPECT_EQ("a.bin", Playing());
  EXPECT_EQ("a.bin", Reported());
  ASSERT_TRUE(ClickUntil([this] { return Playing() == "b.bin"; }));
  EXPECT_EQ("b.bin", Reported());
  m_Mouse.down = false;
  Frames(1);  // the talk scene of the second is made
  EXPECT_EQ(0, m_Closing->closeRequests) << "the second script still plays";
  EXPECT_EQ(ExecuteScene_Talk, frame.GetSceneControl().GetCurrentKind());
  ASSERT_TRUE(ClickUntil([this] { return m_Closing->closeRequests > 0; }));
  EXPECT_TRUE(frame.GetTalkManager()->IsFinished());
  EXPECT_EQ((std::vector<SceneStackEntry>{{ExecuteScene_ScriptTool, "", ""}}), Records());
}

// Started with the switch alone: the editor's request plays and its name is logged.
TEST_F_IN_OWN_PROCESS(ScriptToolSceneChild, ToolMode) {
  ASSERT_TRUE(StartWithTheTool()) << "started only by its parent test";
  EXPECT_EQ("b.bin", Playing());
  EXPECT_EQ("b.bin", Reported());
  EXPECT_NE(std::find_if(m_Log.lines.begin(), m_Log.lines.end(),
                         [](const std::string& line) { return line.rfind("b.bin", 0) == 0; }),
            m_Log.lines.end());
  ASSERT_TRUE(ClickUntil([this] { return m_Closing->closeRequests > 0; }));
  EXPECT_EQ("b.bin", Playing()) << "nothing else played";
}

// An empty request cannot be played: the log says that no script was named, the talk scene
// returns at once and the program closes.
TEST_F_IN_OWN_PROCESS(ScriptToolSceneChild, EmptyRequest) {
  ASSERT_TRUE(StartWithTheTool()) << "started only by its parent test";
  EXPECT_EQ(1, std::count(m_Log.lines.begin(), m_Log.lines.end(),
                          "no script to preview: no SCRIPT follows SCRIPT_TOOL_EXECUTE on the command line, and the "
                          "script editor asked for none"));
  Frames(2);
  EXPECT_GE(m_Closing->closeRequests, 1);
  EXPECT_EQ(ExecuteScene_ScriptTool, m_GameFrame->GetSceneControl().GetCurrentKind());
}

// The parent side: a block of this process's own name with the editor's request, the child
// case run as a program started by the editor; its exit code and what it left in the block.
class ScriptToolScene : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Name = "VostFrameScriptTool" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(m_Editor.Create(m_Name));
  }
  DWORD Run(const char* child, const std::string& request, const std::string& arguments) {
    m_Editor.Access([&request](uint8_t* bytes) {
      std::memset(bytes + Block::kScriptName, 0, Block::kScriptNameSize);
      std::memcpy(bytes + Block::kScriptName, request.data(), request.size());
      bytes[Block::kStarted] = bytes[Block::kEnded] = 0;
    });
    return vost::test::RunChildTest({.test = std::string("ScriptToolSceneChild.") + child,
                                     .arguments = arguments,
                                     .environment = {{kChildBlockVariable, m_Name}},
                                     .filterInEnvironment = true});
  }
  bool Marked(uint32_t mark) {
    bool set = false;
    m_Editor.Access([&](uint8_t* bytes) { set = bytes[mark] == 1; });
    return set;
  }

  std::string m_Name;
  Block m_Editor;
};

TEST_F(ScriptToolScene, ArgumentMode) {
  EXPECT_EQ(0u, Run("ArgumentMode", "", "SCRIPT_TOOL_EXECUTE a.bin b.bin"));
  EXPECT_EQ("b.bin", ReportedIn(m_Editor)) << "the last one played";
  EXPECT_TRUE(Marked(Block::kStarted));
  EXPECT_TRUE(Marked(Block::kEnded));
}

TEST_F(ScriptToolScene, ToolMode) {
  EXPECT_EQ(0u, Run("ToolMode", "b.bin", "SCRIPT_TOOL_EXECUTE"));
  EXPECT_TRUE(Marked(Block::kEnded));
}

TEST_F(ScriptToolScene, EmptyRequest) { EXPECT_EQ(0u, Run("EmptyRequest", "", "SCRIPT_TOOL_EXECUTE")); }

}  // namespace
}  // namespace GameFrameWithScriptTesting
