/*
 * Runs talk scenes inside a test application and checks what they do to the story slots, the save
 * files, the message window and the scene control. StartTalk makes the scene, WaitForMessage goes
 * on to its first waiting message, and Frame and ClickButton then feed it mouse input. Some tests
 * update the talk scene directly, to watch one step alone; the others go through Frame, which
 * brings the mouse and the owning scene up to date as well. Jumps and pushes are read from
 * Calls(), which is cleared just before the click being judged.
 */
#include "game/scene/GameTalkScene.h"

#include "game/app/GameTask.h"
#include "game/scene/tests/StoryFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace StoryTesting {
namespace {

using namespace Velmora;

using VostGameSDK4th::GameLibrary::CTalkManager;
using namespace VostGameSDK4th::GameLibrary;

// The message stays until it is clicked, so outside auto mode this script does not end by itself.
constexpr char kWaitingMessage[] = "ShowMsgWindow\nShowMsg s0=\"a\" s1=\"waiting\" s2=\"\" i0=100\n";

// The demo's message window with every button declared, read by the talk managers the
// application makes; the first opening script shows a message and waits.
class GameTalkSceneTest : public DemoWindowStoryFixture {
 protected:
  void SetUp() override {
    DemoWindowStoryFixture::SetUp();
    Script("scr/se_00_00_00.txt", kWaitingMessage);
    // Scripts 1 to 4 are empty and end at once, so the route can run on through them.
    for (int i = 1; i < 5; ++i) Script("scr/se_00_00_0" + std::to_string(i) + ".txt", "");
  }
  // The story started and its first talk scene made.
  CGameTalkScene& StartTalk(StartMode mode = {}) {
    MakeScene(mode);
    // The route starts the talk scene in the first update and the scene is made in the second;
    // after a single update GetTask would be asked too early.
    m_Scene->Update();
    m_Scene->Update();
    // A replay's talk scene is kept under a kind of its own, so the mode decides which task to
    // look for.
    const int kind = mode.playView ? SUB_SCENE_TALK_PLAY_VIEW : SUB_SCENE_TALK;
    auto* talk = dynamic_cast<CGameTalkScene*>(m_Scene->GetSubSceneControl().GetTaskControl().GetTask(kind));
    EXPECT_NE(talk, nullptr);
    return *talk;
  }
  void Frame() {
    // Input comes first, then the mouse, then the scene, so that the scene's update sees the
    // cursor and buttons of this same frame.
    Input();
    m_App->m_Mouse.Update();
    m_Scene->Update();
  }
  // Frames until the first message waits for a click in the shown window.
  CGameTalkScene& WaitForMessage(StartMode mode = {}) {
    CGameTalkScene& talk = StartTalk(mode);
    // Story and replay have separate talk managers, and the message appears in the one of the
    // mode. For a replay, CreatePlayViewTalkManager must have been called before.
    CTalkManager* manager = mode.playView ? m_App->m_pPlayViewTalkManager : m_App->m_pTalkManager;
    auto shown = [&] { return manager->GetMessageManager().GetWinTask().GetState() == CTalkMsgWinTask::kShown; };
    // The limit makes a window that never shows a failed check instead of an endless loop.
    for (int i = 0; i < 200 && !shown(); ++i) Frame();
    EXPECT_TRUE(shown());
    return talk;
  }
  // A click on the button of `action`: the cursor on it, pressed, released, a frame each.
  void ClickButton(int action, CTalkManager* manager = nullptr) {
    VostGameSDK4th::GameBase::IButton* button = (manager ? manager : m_App->m_pTalkManager)->GetMsgWinButton(action);
    ASSERT_NE(button, nullptr);
    int x = 0, y = 0, width = 0, height = 0;
    // The button's place is read anew before each frame, so the cursor follows a button that is
    // still moving. The aim is its centre: at x 100 with width 40 the cursor goes to 120.
    for (int i = 0; i < 60 && !button->IsOver(); ++i) {
      button->GetPosition(&x, &y);
      button->GetSize(&width, &height);
      x += width / 2;
      y += height / 2;
      MoveTo(x, y);
      Frame();
    }
    // Press and release each get their own frame; within a single frame the scene could miss the
    // change between them.
    Press(VostButtonLeft, x, y);
    Frame();
    Release(VostButtonLeft, x, y);
    Frame();
  }

};

TEST_F(GameTalkSceneTest, EndOfScriptAddsTheCountersAndRunsTheRouteOnce) {
  Script("scr/se_00_00_00.txt", "");
  CGameTalkScene& talk = StartTalk();
  EXPECT_EQ(L(L_STORY_POSITION), 1);
  // The 2 put in slot 300 must turn up in slot 200 when the script ends, with slot 300 back at 0.
  L(300) = 2;
  for (int i = 0; i < 5 && !talk.IsEnded(); ++i) talk.Update();
  ASSERT_TRUE(talk.IsEnded());
  EXPECT_EQ(L(L_STORY_POSITION), 2);
  EXPECT_EQ(L(200), 2);
  EXPECT_EQ(L(300), 0);
  talk.Update();
  talk.Update();
  EXPECT_EQ(L(L_STORY_POSITION), 2) << "once per scene";
  // Here the owning scene is updated, not the talk scene, since the route has to replace each
  // ended scene by the next. Three more scripts take the position from 2 to 5.
  for (int i = 0; i < 40 && L(L_STORY_POSITION) < 5; ++i) m_Scene->Update();
  EXPECT_EQ(L(L_STORY_POSITION), 5) << "each opening script in its own talk scene";
}

TEST_F(GameTalkSceneTest, StoryLeaveFlagHoldsTheRouteBack) {
  CGameTalkScene& talk = StartTalk();
  Config(CONFIG_STORY_LEAVE) = 1;
  for (int i = 0; i < 5; ++i) talk.Update();
  EXPECT_FALSE(talk.IsEnded());
  EXPECT_EQ(L(L_STORY_POSITION), 1);
}

// The square is 108 design pixels on the 1280-wide screen, scaled with the window.
TEST_F(GameTalkSceneTest, GlassesDarkenAllButTheSquareEndingAtTheCursor) {
  // The rectangles are those left of the square, above it, right of it and below it. The scale
  // comes from the width alone: 800 / 1280 = 0.625 gives a side of 67.5, so with the cursor at
  // 500, 300 the square begins at 432.5, 232.5.
  struct Case {
    int width, height;
    RECTF expected[4];
  };
  const Case cases[] = {
      {1280, 720, {{0, 0, 392, 720}, {392, 0, 500, 192}, {500, 0, 1280, 720}, {392, 300, 500, 720}}},
      {800, 600, {{0, 0, 432.5f, 600}, {432.5f, 0, 500, 232.5f}, {500, 0, 800, 600}, {432.5f, 300, 500, 600}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // The old scene goes before its application closes; the new application, talk manager and
    // scene are then made in that order for this window size.
    m_Scene.reset();
    CloseApp();
    OpenApp<RecordingStoryApp>(c.width, c.height);
    MakeTalkManager(c.width, c.height);
    G(GLOBAL_CONTENT_FLAGS) = CONTENT_GLASSES;
    CGameTalkScene& talk = StartTalk();
    L(L_GLASSES_ON) = 1;
    // Glasses on goes together with a hidden message window, the state that a right click ends in
    // the cancel test.
    m_App->m_pTalkManager->windowVisible = false;
    MoveTo(500, 300);
    m_App->m_Mouse.Update();
    talk.Update();
    const RECTF* r = talk.GetGlassesRects();
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_FLOAT_EQ(r[i].left, c.expected[i].left);
      EXPECT_FLOAT_EQ(r[i].top, c.expected[i].top);
      EXPECT_FLOAT_EQ(r[i].right, c.expected[i].right);
      EXPECT_FLOAT_EQ(r[i].bottom, c.expected[i].bottom);
    }
    EXPECT_EQ(Config(CONFIG_GLASSES_FRAME), 1) << "the window draws its glasses frames";
    EXPECT_EQ(L(L_GLASSES_ON), 1);
  }
}

TEST_F(GameTalkSceneTest, CancelWithTheGlassesOnOnlyTakesThemOff) {
  G(GLOBAL_CONTENT_FLAGS) = CONTENT_GLASSES;
  CGameTalkScene& talk = StartTalk();
  L(L_GLASSES_ON) = 1;
  Config(CONFIG_RIGHT_CLICK) = 3;  // a right click would open the save screen
  m_App->m_pTalkManager->windowVisible = false;
  m_Factory.kinds.clear();
  // One press and one update of the talk scene are enough: the glasses take the click, so the menu
  // chosen by the setting must not open.
  Press(VostButtonRight, 500, 300);
  m_App->m_Mouse.Update();
  talk.Update();
  EXPECT_EQ(L(L_GLASSES_ON), 0);
  EXPECT_TRUE(m_App->m_pTalkManager->windowVisible);
  EXPECT_FALSE(m_Control->IsBusy()) << "no menu pushed";
}

TEST_F(GameTalkSceneTest, WindowChangeCarriesTheStoryThroughTwoFilesAndDeletesThem) {
  CGameTalkScene& talk = StartTalk();
  S(7) = 42;
  talk.OnPreChangeWindow();
  const std::string live = LocalPath(SaveFolderFile("save00.sav"));
  const std::string sceneStart = LocalPath(SaveFolderFile("save00s.sav"));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(sceneStart));
  // Overwriting the slot between the two calls proves that the 42 is read back and was not simply
  // left in memory.
  S(7) = 0;  // what the files hold comes back
  talk.OnPostChangeWindow();
  EXPECT_EQ(S(7), 42);
  EXPECT_EQ(L(L_STORY_POSITION), 1);
  EXPECT_FALSE(std::filesystem::exists(live));
  EXPECT_FALSE(std::filesystem::exists(sceneStart));
  m_Scene->Update();
  EXPECT_NE(m_Scene->GetSubSceneControl().GetTaskControl().GetTask(SUB_SCENE_TALK), nullptr);
}

TEST_F(GameTalkSceneTest, WindowChangeWithoutAWritableSaveFolderKeepsTheStoryInMemory) {
  CGameTalkScene& talk = StartTalk();
  const std::string folder = LocalPath(SaveFolderFile(""));
  // The folder is removed and a plain file put in the way on its path, so the save folder cannot
  // just be created again when the scene tries to write.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(std::filesystem::path(folder).parent_path().parent_path());
  { std::ofstream(std::filesystem::path(folder).parent_path()) << "not a folder"; }
  S(7) = 42;
  talk.OnPreChangeWindow();
  EXPECT_FALSE(std::filesystem::exists(LocalPath(SaveFolderFile("save00.sav"))));
  // A different value from the 42 present at the first call shows that no older copy is put back.
  S(7) = 43;  // the state in memory is all there is
  talk.OnPostChangeWindow();
  EXPECT_EQ(S(7), 43);
  EXPECT_EQ(L(L_STORY_POSITION), 1);
  EXPECT_EQ(L(L_SUB_SCENE_KIND), SUB_SCENE_TALK);
}

TEST_F(GameTalkSceneTest, YesToAQuestionJumpsAndTheTitleLeavesTheStory) {
  struct Case {
    int action;
    const char* jump;
    int storyLeave;
  };
  const Case cases[] = {{kMsgActionTitle, "jump 21 1 60", 1},
                        {kMsgActionExit, "jump 20 1 60", 0},
                        {kMsgActionBackSelection, "jump 26 1 30", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jump);
    ResetControl();
    MakeTalkManager(1280, 720);
    Config(CONFIG_CONFIRMATIONS) = 0;  // every question answers yes at once
    CGameTalkScene& talk = WaitForMessage();
    m_App->m_SceneStartGameData.LocalSystemData[L_SELECTION_SNAPSHOT] = 1;  // a choice to go back to
    // This frame lets the scene take in the snapshot flag before the button is clicked.
    Frame();
    Calls().clear();
    ClickButton(c.action);
    // The extra frames give a repeated jump time to appear; the count below must stay at exactly
    // one.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), c.jump), 1);
    EXPECT_EQ(Config(CONFIG_STORY_LEAVE), c.storyLeave);
    EXPECT_FALSE(talk.IsEnded()) << "a yes never runs the end-of-script step";
  }
}

TEST_F(GameTalkSceneTest, TheScriptWaitsWhileAskingAndANoClosesTheQuestion) {
  Config(CONFIG_CONFIRMATIONS) = 1;
  CGameTalkScene& talk = WaitForMessage();
  Calls().clear();
  ClickButton(kMsgActionExit);
  CConfirmationWindow& question = *talk.GetConfirmation();
  EXPECT_NE(question.m_State, CONFIRMATION_CLOSED);
  for (int i = 0; i < 60 && question.m_State != CONFIRMATION_OPEN; ++i) Frame();
  ASSERT_EQ(question.m_State, CONFIRMATION_OPEN);
  // Clicks outside the question's buttons reach neither the question nor the script.
  for (int i = 0; i < 5; ++i) {
    // Each round runs 11 frames, 55 in all. The script has a single message, so a click that got
    // through to it would show in IsFinished.
    Press(VostButtonLeft, 640, 560);
    Frame();
    Release(VostButtonLeft, 640, 560);
    for (int j = 0; j < 10; ++j) Frame();
  }
  EXPECT_EQ(question.m_State, CONFIRMATION_OPEN);
  EXPECT_FALSE(m_App->m_pTalkManager->IsFinished());
  // A right click answers no wherever the cursor is, here far from the buttons.
  Press(VostButtonRight, 10, 10);
  Frame();
  Release(VostButtonRight, 10, 10);
  for (int i = 0; i < 60 && question.m_State != CONFIRMATION_CLOSED; ++i) Frame();
  EXPECT_EQ(question.m_State, CONFIRMATION_CLOSED);
  // rfind with position 0 matches only at the start of the string, so this rejects calls that
  // begin with "jump" and lets others pass.
  EXPECT_TRUE(std::none_of(Calls().begin(), Calls().end(), [](const std::string& c) { return c.rfind("jump", 0) == 0; }));
  // Clicks on the message end the script: the end-of-script step runs once.
  for (int i = 0; i < 20 && !talk.IsEnded(); ++i) {
    Press(VostButtonLeft, 640, 300);
    Frame();
    Release(VostButtonLeft, 640, 300);
    for (int j = 0; j < 10 && !talk.IsEnded(); ++j) Frame();
  }
  EXPECT_TRUE(talk.IsEnded());
  EXPECT_EQ(L(L_STORY_POSITION), 2);
}

TEST_F(GameTalkSceneTest, RightClickOpensTheMenuOfItsSettingInTheMainFormOnly) {
  struct Case {
    int setting;
    const char* push;  // nullptr: nothing
  };
  const Case cases[] = {{1, "push 13 30"}, {3, "push 8 30"}, {4, "push 7 30"}, {0, nullptr}, {2, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ResetControl();
    MakeTalkManager(1280, 720);
    Config(CONFIG_RIGHT_CLICK) = c.setting;
    WaitForMessage();
    Calls().clear();
    Press(VostButtonRight, 640, 300);
    Frame();
    Release(VostButtonRight, 640, 300);
    Frame();
    if (c.push) {
      // Comparing the whole list also fails on a second push or a stray jump.
      EXPECT_EQ(Calls(), std::vector<std::string>{c.push});
    } else {
      EXPECT_TRUE(Calls().empty());
    }
  }
}

TEST_F(GameTalkSceneTest, TheReplayFormDisablesTheStoryButtonsAndItsExitEndsTheReplay) {
  // The replay's manager and script must exist before WaitForMessage, which takes the manager's
  // pointer and runs the scene at once.
  m_App->CreatePlayViewTalkManager();
  CTalkManager* replay = m_App->m_pPlayViewTalkManager;
  Script("scr/VELM_SCENE03_00_00.txt", kWaitingMessage);
  G(GLOBAL_REPLAY_START) = 5002;
  G(GLOBAL_REPLAY_RUNNING) = 1;
  Config(CONFIG_RIGHT_CLICK) = 3;  // a right click would open the save screen in the main form
  WaitForMessage({.playView = true});
  Frame();
  for (int action : {kMsgActionSave, kMsgActionLoad, kMsgActionBackSelection, kMsgActionConfig, kMsgActionTitle}) {
    SCOPED_TRACE(kMsgButtonActionNames[action].name);
    ASSERT_NE(replay->GetMsgWinButton(action), nullptr);
    EXPECT_TRUE(replay->IsMsgWinButtonDisable(action));
  }
  EXPECT_FALSE(replay->IsMsgWinButtonDisable(kMsgActionExit));
  Calls().clear();
  Press(VostButtonRight, 640, 300);
  Frame();
  Release(VostButtonRight, 640, 300);
  Frame();
  EXPECT_TRUE(Calls().empty()) << "no menu from a replay";
  // The replay's manager is passed because ClickButton otherwise looks for the button in the
  // story's window.
  ClickButton(kMsgActionExit, replay);
  EXPECT_EQ(m_App->m_ViewReturnState, 2);
  EXPECT_EQ(Config(CONFIG_STORY_LEAVE), 0);
  EXPECT_TRUE(m_Control->IsBusy()) << "the replay's scene pops";
}

// The demo's Auto button is a switch: auto mode stays on after the click.
TEST_F(GameTalkSceneTest, TheAutoButtonSwitchesAutoModeOn) {
  std::string lines = kWaitingMessage;
  // Eight further messages give auto mode something to go on with after the click.
  for (int i = 0; i < 8; ++i) lines += "ShowMsg s0=\"a\" s1=\"auto\" s2=\"\" i0=100\n";
  Script("scr/se_00_00_00.txt", lines);
  WaitForMessage();
  ClickButton(kMsgActionAuto);
  // The button has long been released after these frames, so a mode that lasted only while it was
  // held would be off again.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_TRUE(m_App->m_pTalkManager->IsAutoMode());
}

}  // namespace
}  // namespace StoryTesting
