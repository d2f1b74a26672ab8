/*
 * Drives the choice scene through its life: opening, choosing, closing and handing the story back
 * to the route. A choice comes either from the route, and is then updated by the story scene, or
 * from a request written by hand into the local data, and is then updated and drawn by the test
 * itself. Updates are counted one by one, because the tests pin the exact update in which the
 * cursor, the answer and the next scene take effect. The tests also check what is kept in the live
 * game data and in the scene start snapshot, across saves, loads and window changes. The derived
 * fixture adds declared message window buttons for both talk managers.
 */
#include "game/scene/GameSelectionScene2.h"

#include "game/app/App.h"
#include "game/scene/tests/StoryFixture.h"
#include "sdk/base/file/AppInitializer.h"

#include <filesystem>

namespace StoryTesting {
namespace {

using namespace Velmora;
using MenuTesting::Picture;

// The thumbnail test finds the plate by this colour, so the other bitmaps must not share it.
constexpr D3DCOLOR kPlate = 0x203040;
constexpr int kChoicePosition = 10;  // the first question of the route

// Ask and Current give a choice the story scene holds, which Frame updates. Make gives one outside
// the sub-scene control, which moves only when the test calls its Update.
class GameSelectionScene2Test : public StoryFixture {
 protected:
  void SetUp() override {
    StoryFixture::SetUp();
    Write({"obj/a003_000.bmp", 600, 400, {kPlate}});
    Write({"obj/k000_000.bmp", 100, 50, {0x405060}});
    // Five colours for the five rows the constructor call in Make names: 250 high gives 50 a row,
    // the size of one label.
    Write({"obj/a003_003.bmp", 200, 250, {0x111111, 0x222222, 0x333333, 0x444444, 0x555555}, true});
    WriteLabels(200);
  }
  // Two option labels of the width side by side, 50 high: the options' size.
  void WriteLabels(int width) { Write({"obj/k001_000.bmp", 2 * width, 50, {0x600000, 0x006000}}); }
  // The story at its first question: the route writes the request and the choice is made in the
  // same update of the story scene that runs it once.
  CGameSelectionScene2& Ask() {
    MakeScene();
    // Set after MakeScene, since a new story begins at its own start position.
    L(L_STORY_POSITION) = kChoicePosition;
    m_Scene->_ExecuteStory();
    m_Scene->Update();
    return Current();
  }
  // Looks the task up on each call, because the story scene can replace its choice. After a window
  // change the earlier reference must not be used for the fresh one.
  CGameSelectionScene2& Current() {
    auto* task = m_Scene->GetSubSceneControl().GetTaskControl().GetTask(SUB_SCENE_SELECTION);
    auto* choice = dynamic_cast<CGameSelectionScene2*>(task);
    EXPECT_NE(choice, nullptr);
    return *choice;
  }
  // A choice the test owns, made from a request written by hand.
  std::unique_ptr<CGameSelectionScene2> Make(int count, bool playView = false) {
    // A scene the test has already made is kept, so what was set up in it survives.
    if (!m_Scene) MakeScene();
    L(L_CHOICE_COUNT) = count;
    // Until a click this slot holds the number of label columns, 2 for the two labels side by
    // side. The click replaces it with the answer.
    L(L_CHOICE_ANSWER) = 2;
    // Four options over two labels alternate 0, 1, 0, 1, so a label outside the picture is never
    // asked for.
    for (int i = 0; i < 4; ++i) L(L_CHOICE_LABEL + i) = i % 2;
    m_App->m_GameData.LocalSystemString[STR_CHOICE_IMAGE] = "obj\\k001_000.bmp";
    auto choice = std::make_unique<CGameSelectionScene2>("obj\\a003_003.bmp", 1, 5, playView);
    choice->SetOwner(m_Scene.get());
    choice->Initialize();
    return choice;
  }
  // Input reaches the keyboard and mouse before the story scene updates, so the choice sees what
  // was injected within the same frame.
  void Frame() {
    Input();
    m_App->m_Keyboard.Update();
    m_App->m_Mouse.Update();
    m_Scene->Update();
  }
  // Updates until the choice takes the cursor; how many it took.
  int OpenChoice(CGameSelectionScene2& choice) {
    // Counting starts at 1 for the update inside Ask, so 15 further frames give 16. The limit of
    // 40 lets a choice that never opens fail the expectation instead of hanging the test.
    int updates = 1;  // the one that made it
    while (choice.GetPhase() != CGameSelectionScene2::PHASE_CHOOSING && updates < 40) {
      Frame();
      ++updates;
    }
    return updates;
  }
  // The midpoint in whole pixels: a hit area from 361 to 561 gives 461. It is meant for an open
  // choice, whose options stand at their final places.
  POINT Centre(CGameSelectionScene2& choice, int option) {
    const RECT r = choice.GetOption(option).GetHitRect();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

// The cursor starts in the corner, away from the options. Ask makes the 1st update and OpenChoice
// ends at the 16th, so the single Frame at the end is the 17th.
TEST_F(GameSelectionScene2Test, OpensInFifteenStepsAndTakesTheCursorFromThe17thUpdate) {
  MoveTo(0, 0);
  CGameSelectionScene2& choice = Ask();
  EXPECT_EQ(choice.GetOptionCount(), 2);
  EXPECT_EQ(choice.GetPhase(), CGameSelectionScene2::PHASE_OPENING);
  EXPECT_EQ(OpenChoice(choice), 16);
  EXPECT_EQ(choice.GetZoom(), 1000);
  EXPECT_EQ(choice.GetAlpha(), 255);
  const POINT at = Centre(choice, 0);
  MoveTo(int(at.x), int(at.y));
  // The cursor is already on the option, but moving it alone changes nothing; the next update has
  // to read it.
  EXPECT_FALSE(choice.GetOption(0).IsOver());
  Frame();
  EXPECT_TRUE(choice.GetOption(0).IsOver()) << "17th update";
}

TEST_F(GameSelectionScene2Test, CtrlOpensItAtOnce) {
  CGameSelectionScene2& choice = Ask();
  VostInjectKey(Window(), VK_CONTROL, true);
  Frame();
  EXPECT_EQ(choice.GetPhase(), CGameSelectionScene2::PHASE_CHOOSING);
  // The release is delivered and read as well, so the keyboard does not end the test with Ctrl
  // held.
  VostInjectKey(Window(), VK_CONTROL, false);
  Frame();
}

// The click's own frame closes the choice, writes the answer, takes the snapshot and sets the
// guards. The 16 updates after it are counted from the next frame.
TEST_F(GameSelectionScene2Test, ClickKeepsTheRequestInTheSnapshotAnswersGuardsAndRunsTheRouteAfter16Updates) {
  CGameSelectionScene2& choice = Ask();
  OpenChoice(choice);
  const POINT at = Centre(choice, 1);
  MoveTo(int(at.x), int(at.y));
  Frame();
  VostInjectMouseButton(Window(), VostButtonLeft, true, int(at.x), int(at.y));
  Frame();
  EXPECT_EQ(choice.GetPhase(), CGameSelectionScene2::PHASE_CLOSING);
  EXPECT_EQ(L(L_CHOICE_ANSWER), 1);
  const auto& snapshot = m_App->m_SceneStartGameData.LocalSystemData;
  // With the 2 still in place, a return to the snapshot finds the question unanswered and can ask
  // it again, while the live data already holds 1.
  EXPECT_EQ(snapshot[L_CHOICE_ANSWER], 2) << "the snapshot is taken before the answer";
  EXPECT_EQ(snapshot[L_SELECTION_SNAPSHOT], 1);
  EXPECT_EQ(snapshot[L_SUB_SCENE_KIND], SUB_SCENE_SELECTION);
  EXPECT_TRUE(m_App->m_Mouse.IsGuard());
  EXPECT_TRUE(m_App->m_Keyboard.IsGuard());
  VostInjectMouseButton(Window(), VostButtonLeft, false, int(at.x), int(at.y));
  // Updates 1 to 15 must still show the choice; the Frame after the loop is the 16th.
  for (int i = 1; i < 16; ++i) {
    Frame();
    ASSERT_EQ(L(L_SUB_SCENE_KIND), SUB_SCENE_SELECTION) << "update " << i << " after the click";
  }
  Frame();
  EXPECT_EQ(L(L_SUB_SCENE_KIND), SUB_SCENE_TALK) << "the route ran in the 16th update: the second answer's scene";
}

// One layout to expect: places holds the top left corner of each option's hit area, so it needs at
// least count entries. The hit size is the same for all options of the case.
struct PlaceCase {
  int sizeClass, count, labelWidth;
  std::vector<POINT> places;
  int hitWidth, hitHeight;
};

TEST_F(GameSelectionScene2Test, OptionsStandByClassAndCountWithHitAreasOfTheDrawnSize) {
  // The hit sizes fit a scale of 0.8 in class 1 and 0.625 in class 2 with fractions dropped: a
  // label of 180 by 50 gives 112.5 by 31.25, so 112 by 31. A width of 200 would give exactly 125
  // and show no rounding. Rows are evenly spaced within a class: 108, 87 and 67 apart.
  const PlaceCase cases[] = {
      {0, 1, 200, {{361, 248}}, 200, 50},
      {0, 2, 200, {{361, 192}, {361, 300}}, 200, 50},
      {1, 2, 200, {{288, 153}, {288, 240}}, 160, 40},
      {2, 2, 180, {{225, 120}, {225, 187}}, 112, 31},
      {1, 4, 200, {{288, 153}, {288, 240}, {288, 327}, {288, 414}}, 160, 40},
      {2, 3, 180, {{225, 120}, {225, 187}, {225, 254}}, 112, 31},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.sizeClass << ", " << c.count << " options");
    // Size class and label picture come before Make, so the choice is built from them.
    Config(CONFIG_SIZE_CLASS) = c.sizeClass;
    WriteLabels(c.labelWidth);
    auto choice = Make(c.count);
    ASSERT_EQ(choice->GetOptionCount(), c.count);
    // Held Ctrl opens the choice at once, so three updates do instead of the full opening. The
    // keyboard is read only once, which keeps the key down through all three.
    VostInjectKey(Window(), VK_CONTROL, true);
    Input();
    m_App->m_Keyboard.Update();
    choice->Update();
    choice->Update();
    choice->Update();
    VostInjectKey(Window(), VK_CONTROL, false);
    for (int i = 0; i < c.count; ++i) {
      const RECT r = choice->GetOption(i).GetHitRect();
      EXPECT_EQ(r.left, c.places[size_t(i)].x);
      EXPECT_EQ(r.top, c.places[size_t(i)].y);
      EXPECT_EQ(r.right - r.left, c.hitWidth);
      EXPECT_EQ(r.bottom - r.top, c.hitHeight);
    }
  }
}

TEST_F(GameSelectionScene2Test, CountsFromHandMadeSavesStayWithinTheFourButtons) {
  // Each pair is the count written and the count built: 7 is cut to 4 and -1 is raised to 0.
  // Twenty updates are more than the opening takes, and even a choice without options has to reach
  // the choosing phase.
  for (auto [written, built] : {std::pair{7, 4}, {-1, 0}, {0, 0}, {1, 1}}) {
    auto choice = Make(written);
    EXPECT_EQ(choice->GetOptionCount(), built) << written;
    for (int i = 0; i < 20; ++i) choice->Update();
    EXPECT_EQ(choice->GetPhase(), CGameSelectionScene2::PHASE_CHOOSING);
  }
}

// Both points lie by the plate's top left corner. In Draw, (315, 80) is left of the plate; in
// DrawCapture the plate has moved over it, and (345, 72) is now above the plate's top edge.
TEST_F(GameSelectionScene2Test, ThumbnailShowsThePlate30LeftAnd5Lower) {
  auto choice = Make(2);
  for (int i = 0; i < 20; ++i) choice->Update();
  DrawFrame(0, [&] { choice->Draw(); });
  EXPECT_EQ(Pixel(345, 72), kPlate);
  EXPECT_EQ(Pixel(315, 80), 0u);
  DrawFrame(0, [&] { choice->DrawCapture(); });
  EXPECT_EQ(Pixel(315, 80), kPlate);
  EXPECT_EQ(Pixel(345, 72), 0u);
}

// Drawing brings the window back, not updating: after the Update the window is still in state 0,
// and only Draw sets the flag and asks for the window at once.
TEST_F(GameSelectionScene2Test, HiddenWindowShowsAgainAtTheNextDraw) {
  auto choice = Make(2);
  auto* talk = m_App->m_pTalkManager;
  for (int i = 0; i < 5; ++i) choice->Update();
  talk->HideMsgWindowImmediately();
  talk->windowVisible = false;
  choice->Update();
  ASSERT_EQ(talk->GetMessageManager().GetWinTask().GetState(), 0) << "fully hidden";
  DrawFrame(0, [&] { choice->Draw(); });
  EXPECT_TRUE(talk->windowVisible);
  EXPECT_EQ(talk->GetMessageManager().windowRequest, VostGameSDK4th::GameLibrary::CTalkMessageManager::kWindowShowAtOnce);
}

TEST_F(GameSelectionScene2Test, YesToTheLastChoiceJumpsOver60Frames) {
  CGameSelectionScene2& choice = Ask();
  ResetControl();
  CConfirmationWindow& question = *choice.GetConfirmation();
  question.Open(kQuestionBackSelection);
  // State and answer are set by hand, which skips the question's own opening and a click; answer 0
  // is yes. The story scene's update then acts on it, and the control's update makes the requested
  // scene, which the factory records.
  question.m_State = CONFIRMATION_OPEN;
  question.m_Answer = 0;
  m_Scene->Update();
  m_Control->Update();
  ASSERT_FALSE(m_Factory.kinds.empty());
  EXPECT_EQ(m_Factory.kinds.back(), SCENE_JUMP_TO_GAME_MAIN_RESTORE_SELECTION);
  EXPECT_EQ(Config(CONFIG_STORY_LEAVE), 0);
}

TEST_F(GameSelectionScene2Test, RightClickActionPushesItsMenuOnlyInTheMainForm) {
  Config(CONFIG_RIGHT_CLICK) = 3;  // save
  // The play view's manager must exist before a choice is made for that form.
  m_App->CreatePlayViewTalkManager();
  for (bool playView : {false, true}) {
    SCOPED_TRACE(playView);
    ResetControl();
    auto choice = Make(2, playView);
    if (playView) m_App->m_pPlayViewTalkManager->ShowMsgWindowImmediately();
    choice->Update();
    Press(VostButtonRight, 10, 10);
    m_App->m_Mouse.Update();
    // This update, with the button down, is the one that pushes the menu. After the release only
    // the mouse is updated, which clears the button for the next pass.
    choice->Update();
    Release(VostButtonRight, 10, 10);
    m_App->m_Mouse.Update();
    EXPECT_EQ(m_Control->IsBusy(), !playView);
  }
}

TEST_F(GameSelectionScene2Test, WindowChangeCarriesTheRequestAndAFreshChoiceAsksAgain) {
  CGameSelectionScene2* choice = &Ask();
  OpenChoice(*choice);
  // A value unrelated to the choice, to show that the whole story data is carried and not just the
  // request.
  S(7) = 42;
  choice->OnPreChangeWindow();
  const std::string live = LocalPath(SaveFolderFile("save00.sav"));
  const std::string sceneStart = LocalPath(SaveFolderFile("save00s.sav"));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(sceneStart));
  // Both values are wiped between the two calls, so finding 42 and 2 again proves they were read
  // back from the files.
  S(7) = 0;
  L(L_CHOICE_COUNT) = 0;
  choice->OnPostChangeWindow();
  EXPECT_EQ(S(7), 42);
  EXPECT_EQ(L(L_CHOICE_COUNT), 2);
  EXPECT_FALSE(std::filesystem::exists(live));
  EXPECT_FALSE(std::filesystem::exists(sceneStart));
  // The choice is made again in this update, so from here on the old pointer is left alone and
  // Current fetches the new one.
  m_Scene->Update();
  CGameSelectionScene2& fresh = Current();
  EXPECT_EQ(fresh.GetOptionCount(), 2);
  EXPECT_EQ(fresh.GetPhase(), CGameSelectionScene2::PHASE_OPENING) << "made again from the request";
}

// Saved as the save scene writes a slot (the talk state into the game data, both files), and
// loaded as the load scene does (both read back, the story made again in its restore mode).
TEST_F(GameSelectionScene2Test, ASaveMadeWhileAskingReentersTheChoiceWithItsRequestWhenLoaded) {
  CGameSelectionScene2* asked = &Ask();
  OpenChoice(*asked);
  const int position = L(L_STORY_POSITION);
  std::vector<RECT> places;
  // The hit areas are copied now, because the MakeScene below replaces the story scene that holds
  // this choice.
  for (int i = 0; i < asked->GetOptionCount(); ++i) places.push_back(asked->GetOption(i).GetHitRect());
  const std::string live = m_Folder.Path("slot.sav"), sceneStart = m_Folder.Path("slots.sav");
  m_Scene->StoreTalkData();
  ASSERT_TRUE(m_App->m_GameData.Save(live, true));
  ASSERT_TRUE(m_App->m_SceneStartGameData.Save(sceneStart, true));

  // Another game in between: a new story at its start.
  MakeScene();
  // The request must be gone here, or the checks after loading could pass on leftovers.
  ASSERT_EQ(L(L_CHOICE_COUNT), 0);
  ASSERT_EQ(m_App->m_GameData.LocalSystemString[STR_CHOICE_IMAGE], "");

  VostGameSDK4th::GameLibrary::CGameData liveSlot, sceneStartSlot;
  ASSERT_TRUE(liveSlot.Load(live));
  ASSERT_TRUE(sceneStartSlot.Load(sceneStart));
  m_App->m_GameData.Assign(liveSlot);
  m_App->m_SceneStartGameData.Assign(sceneStartSlot);
  MakeScene({.restore = true});
  // The first update after a restore makes the choice from the loaded request. It also counts as
  // the 1st of the 16 that OpenChoice reports below.
  m_Scene->Update();
  EXPECT_EQ(L(L_SUB_SCENE_KIND), SUB_SCENE_SELECTION);
  EXPECT_EQ(L(L_STORY_POSITION), position) << "the route did not run";
  EXPECT_EQ(m_App->m_GameData.LocalSystemString[STR_CHOICE_IMAGE], "obj\\k001_000.bmp");
  EXPECT_EQ(L(L_CHOICE_COUNT), 2);
  EXPECT_EQ(L(L_CHOICE_ANSWER), 2) << "the request's label columns, no answer yet";
  EXPECT_EQ(L(L_CHOICE_LABEL), 0);
  EXPECT_EQ(L(L_CHOICE_LABEL + 1), 1);
  CGameSelectionScene2& choice = Current();
  ASSERT_EQ(choice.GetOptionCount(), 2);
  EXPECT_EQ(choice.GetPhase(), CGameSelectionScene2::PHASE_OPENING) << "asked anew";
  EXPECT_EQ(OpenChoice(choice), 16);
  for (int i = 0; i < 2; ++i) {
    const RECT r = choice.GetOption(i).GetHitRect();
    EXPECT_EQ(r.left, places[size_t(i)].left);
    EXPECT_EQ(r.top, places[size_t(i)].top);
    EXPECT_EQ(r.right, places[size_t(i)].right);
  }
  // The loaded question answers as the saved one would have: the second option's scene follows.
  const POINT at = Centre(choice, 1);
  MoveTo(int(at.x), int(at.y));
  Frame();
  VostInjectMouseButton(Window(), VostButtonLeft, true, int(at.x), int(at.y));
  Frame();
  EXPECT_EQ(L(L_CHOICE_ANSWER), 1);
  VostInjectMouseButton(Window(), VostButtonLeft, false, int(at.x), int(at.y));
  for (int i = 0; i < 16; ++i) Frame();
  EXPECT_EQ(L(L_SUB_SCENE_KIND), SUB_SCENE_TALK);
}


// The message window with the buttons a question treats, for both forms.
class GameSelectionScene2ButtonsTest : public GameSelectionScene2Test {
 protected:
  // Order matters: the bitmaps and the declaration are written first, then the initializer is made
  // with the settings that name the declaration, and the talk managers come last so that their
  // buttons are built from it.
  void SetUp() override {
    GameSelectionScene2Test::SetUp();
    for (const char* name : {"obj/lbl.bmp", "obj/item.bmp", "obj/hover.bmp"}) Write({name, 10, 10, {0x808080}});
    Write({"obj/btn.bmp", 20, 100, {0x404040}});
    std::string decl;
    int x = 100;
    for (const char* action : {"Save", "Load", "BackSelection", "Config", "Grass", "Skip"}) {
      const std::string at = std::to_string(x) + " 650\n";
      const char* kind = std::string(action) == "Skip" ? "2" : "1";  // skip is a switch, the others push
      decl += std::string("#inner ") + action + "\nobj\\lbl.bmp\n1 1\n0 0\n" + kind + "\n" + at + "obj\\btn.bmp\n1 5\nobj\\item.bmp\n" +
              at + "1 1\n0 0\n1\nobj\\hover.bmp\n" + at + "1 1\n0 0\n1\n##\n";
      x += 40;
    }
    Text("decl.txt", decl);
    Text("cfg/init.ini", "MsgButtonDeclFilename decl.txt\nMsgButtonPlayViewDeclFilename decl.txt\n");
    m_Initializer =
        std::make_unique<VostGameSDK4th::Base::AppFrame::CAppInitializer>(nullptr, nullptr, m_CommandLine, 1);
    // The declaration and its bitmaps are given by relative names, which resolve against the
    // current directory.
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.Path("").c_str()));
    m_App->CreateTalkManager();
    m_App->CreatePlayViewTalkManager();
  }
  // The initializer goes last, so it is still there while the base fixture takes down what was
  // made under it.
  void TearDown() override {
    GameSelectionScene2Test::TearDown();
    m_Initializer.reset();
  }
  // Makes the parent folders first, so a name such as cfg/init.ini works, and writes the bytes as
  // they are, without a closing zero.
  void Text(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(m_Folder.Path(name)).parent_path());
    m_Folder.Write(name, std::vector<BYTE>(text.begin(), text.end()));
  }
  bool Disabled(bool playView, int action) {
    auto* talk = playView ? m_App->m_pPlayViewTalkManager : m_App->m_pTalkManager;
    return talk->IsMsgWinButtonDisable(action);
  }

  // Seven letters and the closing zero fill the 8 bytes. The buffer is a member declared before
  // the initializer that receives it, so it outlives it.
  char m_CommandLine[8] = "velmora";
  std::unique_ptr<VostGameSDK4th::Base::AppFrame::CAppInitializer> m_Initializer;
};

TEST_F(GameSelectionScene2ButtonsTest, GrassStaysOffAndBackSelectionFollowsTheSnapshotFlag) {
  using namespace VostGameSDK4th::GameLibrary;
  ASSERT_NE(m_App->m_pTalkManager->GetMsgWinButton(kMsgActionGrass), nullptr);
  auto choice = Make(2);
  // Going 0, 1, 0 shows that the button follows the flag both ways on each update and is not
  // settled once when the choice is made. The flag is read from the snapshot, not from the live
  // data.
  for (int flag : {0, 1, 0}) {
    m_App->m_SceneStartGameData.LocalSystemData[L_SELECTION_SNAPSHOT] = flag;
    choice->Update();
    EXPECT_TRUE(Disabled(false, kMsgActionGrass));
    EXPECT_EQ(Disabled(false, kMsgActionBackSelection), flag == 0) << flag;
    EXPECT_FALSE(Disabled(false, kMsgActionSave));
  }
}

// Skipping stops at a question and stays off after it: the skip button unlit, so it does not
// claim a skip the reading after the answer no longer does.
TEST_F(GameSelectionScene2ButtonsTest, AQuestionEndsSkippingAndUnlightsTheSkipButton) {
  using namespace VostGameSDK4th::GameLibrary;
  // Left to Make, the scene would be created after skipping is turned on and would itself turn it
  // off, so the test would prove nothing about the question.
  MakeScene();  // the story scene, which starts with skipping off
  CTalkManager* talk = m_App->m_pTalkManager;
  talk->SetSkipMode(true);
  // Brings the button in line with the skip mode, so it is lit before the question and its going
  // out is a real change.
  talk->UpdateMsgWinButtons();
  ASSERT_NE(talk->GetMsgWinButton(kMsgActionSkip), nullptr);
  ASSERT_TRUE(talk->GetMsgWinButton(kMsgActionSkip)->IsCheck());
  auto choice = Make(2);
  // Checked before any update: making the choice is enough to end the skipping. The button is
  // checked only after an update.
  EXPECT_FALSE(talk->IsSkipMode()) << "off as the question comes";
  for (int frame = 0; frame < 3; ++frame) {
    choice->Update();
    EXPECT_FALSE(talk->IsSkipMode()) << frame;
    EXPECT_FALSE(talk->GetMsgWinButton(kMsgActionSkip)->IsCheck()) << frame;
  }
}

TEST_F(GameSelectionScene2ButtonsTest, AReplayCannotReachTheSettingsThroughSaveLoadOrConfig) {
  using namespace VostGameSDK4th::GameLibrary;
  auto choice = Make(2, true);
  choice->Update();
  // The choice was made for the play view, so the buttons asked about are those of the play view's
  // manager, not the main one's.
  for (int action : {kMsgActionSave, kMsgActionLoad, kMsgActionConfig}) EXPECT_TRUE(Disabled(true, action)) << action;
  EXPECT_FALSE(Disabled(true, kMsgActionBackSelection));
}

}  // namespace
}  // namespace StoryTesting
