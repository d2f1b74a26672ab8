/*
 * Runs the story scene through its ways of starting (new game, trial, replay, restored save,
 * return to the last choice) and reads the outcome from the application's live data, its start
 * snapshot and the global table. Most tests fill the local ints first, then make the scene, then
 * update it: making the scene settles the data, and the first update runs the route or re-enters
 * the saved sub-scene. The thumbnail test hangs a painted sub-scene under the story's control, and
 * a second fixture enters real sub-scenes by kind to see when they hand back to the route.
 */
#include "game/scene/tests/StoryFixture.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/battle/GameRPGSelectionScene.h"
#include "game/staffroll/StaffRollScene.h"
#include "platform/win32/Owner.h"
#include "sdk/base/tests/LogCapture.h"
#include "sdk/graphics3d/D3DTexture.h"

namespace StoryTesting {
namespace {

using namespace Velmora;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

class GameMainSceneTest : public StoryFixture {};

TEST_F(GameMainSceneTest, NewGamesStartWhereTheirKindSays) {
  struct Case {
    const char* name;
    StartMode mode;
    int position, skipTitleMark;
    bool talk;
  };
  const Case cases[] = {
      {"from the start", {}, 0, 0, true},
      {"skip title", {.skipTitle = true}, 5, 1, true},
      {"trial", {.trial = true}, 10, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 7 and 999 stand for leftovers of an earlier game: every kind of start must overwrite both,
    // the mark with 0 or 1 and the position with its own first value.
    S(5000) = 7;
    L(L_STORY_POSITION) = 999;
    CGameMainScene& scene = MakeScene(c.mode);
    EXPECT_EQ(L(L_STORY_POSITION), c.position);
    EXPECT_EQ(S(5000), c.skipTitleMark);
    EXPECT_FALSE(HasSubScene()) << "no sub-scene before the first update";
    EXPECT_EQ(m_App->m_pStoryScene, &scene);
    EXPECT_EQ(m_App->m_GameMainSceneCount, 1);
    scene.Update();
    if (c.talk) {
      // The first update already moves the route one step, from 0 to 1 or from 5 to 10, and
      // records the sub-scene's kind before the sub-scene itself exists.
      EXPECT_EQ(L(L_STORY_POSITION), c.position == 0 ? 1 : 10);
      EXPECT_EQ(L(L_SUB_SCENE_KIND), SUB_SCENE_TALK);
      scene.Update();
      EXPECT_TRUE(HasSubScene()) << "the talk scene comes at the control's next update";
    } else {
      // The trial begins at 10, the position the skip-title start only reaches after its talk, so
      // its first update leads straight to a choice and names the choice's picture.
      EXPECT_EQ(L(L_SUB_SCENE_KIND), SUB_SCENE_SELECTION);
      EXPECT_EQ(m_App->m_GameData.LocalSystemString[STR_CHOICE_IMAGE], "obj\\k001_000.bmp");
    }
  }
}

TEST_F(GameMainSceneTest, RegisteredSceneIsForgottenWhenItGoes) {
  MakeScene();
  EXPECT_NE(m_App->m_pStoryScene, nullptr);
  // The application holds a plain pointer to the scene, which would dangle if the destructor did
  // not clear it.
  m_Scene.reset();
  EXPECT_EQ(m_App->m_pStoryScene, nullptr);
  EXPECT_EQ(m_App->m_GameMainSceneCount, 0);
}

TEST_F(GameMainSceneTest, ReplayStartsAtItsPositionUnregisteredAndClearsItsFlagWhenItGoes) {
  CGameMainScene& story = MakeScene();
  // The replay is held apart from m_Scene so that the story stays alive beside it. Both share one
  // application, and the registered story pointer must not move to the replay.
  auto replay = std::make_unique<CGameMainScene>(false, false, false, true, false);
  replay->SetOwner(m_App.get());
  G(GLOBAL_REPLAY_START) = 5002;
  G(GLOBAL_REPLAY_RUNNING) = 1;
  S(400) = 2;
  replay->Initialize();
  EXPECT_EQ(m_App->m_pStoryScene, &story);
  EXPECT_EQ(m_App->m_PlayViewSceneCount, 1);
  EXPECT_EQ(L(L_STORY_POSITION), 5002);
  EXPECT_EQ(S(400), 0) << "the live data starts empty";
  replay->Update();
  EXPECT_EQ(L(L_SUB_SCENE_KIND), SUB_SCENE_TALK_PLAY_VIEW);
  // Destroying the replay is what clears the running flag and its count; the story underneath
  // stays registered.
  replay.reset();
  EXPECT_EQ(G(GLOBAL_REPLAY_RUNNING), 0);
  EXPECT_EQ(m_App->m_PlayViewSceneCount, 0);
  EXPECT_EQ(m_App->m_pStoryScene, &story);
}

TEST_F(GameMainSceneTest, RestoreMarksOnlyEntriesInsideTheGlobalTable) {
  struct Case {
    int mark, marked;  // -1: nothing
  };
  // The entry marked is the saved mark plus 100: 9899 gives 9999, the last one accepted, and 9900
  // would give 10000. A mark of -1 would land on 99, inside the table, yet negative marks are
  // refused as well.
  for (const Case& c : {Case{9899, 9999}, Case{0, 100}, Case{9900, -1}, Case{-1, -1}, Case{-101, -1}}) {
    SCOPED_TRACE(c.mark);
    std::fill(m_App->m_ConfigData.GlobalData.begin(), m_App->m_ConfigData.GlobalData.end(), 0);
    L(6) = c.mark;
    L(L_SUB_SCENE_KIND) = SUB_SCENE_TALK;
    MakeScene({.restore = true});
    // The table was zeroed for this case, so a sum of 1 together with the expected entry being 1
    // shows that no other entry was touched.
    int count = 0;
    for (int v : m_App->m_ConfigData.GlobalData) count += v;
    EXPECT_EQ(count, c.marked < 0 ? 0 : 1);
    if (c.marked >= 0) {
      EXPECT_EQ(G(c.marked), 1);
    }
  }
}

// A hand-made slot whose ints all sit at one end of their range restores what it can and says in
// the log what was out of range, where it used to leave a black screen without a word.
TEST_F(GameMainSceneTest, RestoreLogsTheSavedValuesOutOfRange) {
  // Both ends matter: INT_MIN is a negative mark, while INT_MAX would overflow an int if the
  // offset of 100 were added to it before the range check.
  for (int extreme : {INT_MIN, INT_MAX}) {
    SCOPED_TRACE(extreme);
    auto& data = m_App->m_GameData;
    std::fill(data.LocalSystemData.begin(), data.LocalSystemData.end(), extreme);
    std::fill(data.LocalSenarioData.begin(), data.LocalSenarioData.end(), extreme);
    // The capture is opened before the scene is made, because the restore mark is handled while
    // the scene is being made, ahead of the first update.
    LogCapture log;
    MakeScene({.restore = true}).Update();
    const std::string value = std::to_string(extreme);
    const std::vector<std::string> expected = {
        "CGameMainScene::_MarkRestored() セーブデータの復元マーク" + value + "が範囲外",
        "CGameMainScene::_EnterSubScene() セーブデータのサブシーンの種類" + value + "が範囲外"};
    for (const std::string& line : expected)
      EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), line), log.lines.end()) << line;
  }
}

TEST_F(GameMainSceneTest, RestoreReentersTheSavedSubSceneWithoutTheRoute) {
  L(L_SUB_SCENE_KIND) = SUB_SCENE_TALK;
  L(L_STORY_POSITION) = 31;
  CGameMainScene& scene = MakeScene({.restore = true});
  // One update is enough here, where a new game needs two before its talk scene exists.
  scene.Update();
  EXPECT_TRUE(HasSubScene());
  EXPECT_EQ(L(L_STORY_POSITION), 31) << "the route did not run";
}

TEST_F(GameMainSceneTest, RestoreSelectionInvalidatesTheSnapshotButNotTheLiveCopy) {
  MakeScene();
  L(L_STORY_POSITION) = 11;
  L(L_SUB_SCENE_KIND) = SUB_SCENE_SELECTION;
  L(L_CHOICE_ANSWER) = 2;
  m_Scene->StoreSceneStartData();
  EXPECT_TRUE(m_App->m_SceneStartGameData.m_Saved);
  // The live values move on after the snapshot, so the 11 and 2 expected below can only have come
  // out of it.
  L(L_STORY_POSITION) = 30;
  L(L_CHOICE_ANSWER) = 0;
  MakeScene({.restoreSelection = true});
  const auto& snapshot = m_App->m_SceneStartGameData;
  // The snapshot is used up by the restore, but the live data copied from it keeps its saved flag
  // and its selection mark. Clearing the snapshot must therefore not reach the live copy.
  EXPECT_FALSE(snapshot.m_Saved);
  EXPECT_EQ(snapshot.LocalSystemData[L_SELECTION_SNAPSHOT], 0);
  EXPECT_TRUE(m_App->m_GameData.m_Saved);
  EXPECT_EQ(L(L_SELECTION_SNAPSHOT), 1);
  EXPECT_EQ(L(L_STORY_POSITION), 11);
  EXPECT_EQ(L(L_CHOICE_ANSWER), 2) << "the same choice is asked again";
  EXPECT_EQ(L(L_SUB_SCENE_KIND), SUB_SCENE_SELECTION);
}

// Going back to the last choice brings back the talk state of the moment the option was
// clicked, its auto mode included: switched off since, it is on again; off then, it is off.
TEST_F(GameMainSceneTest, BackToTheLastChoiceBringsBackTheAutoModeOfThatMoment) {
  for (const bool autoThen : {true, false}) {
    SCOPED_TRACE(autoThen);
    MakeScene();
    m_App->m_pTalkManager->SetAutoMode(autoThen);
    L(L_SUB_SCENE_KIND) = SUB_SCENE_SELECTION;
    m_Scene->StoreSceneStartData();
    // The mode is flipped after the snapshot in both directions, so neither leaving the current
    // mode alone nor forcing one fixed mode would pass.
    m_App->m_pTalkManager->SetAutoMode(!autoThen);
    MakeScene({.restoreSelection = true});
    EXPECT_EQ(autoThen, m_App->m_pTalkManager->IsAutoMode());
  }
}

TEST_F(GameMainSceneTest, RouteCountersAddTheirPendingIncrements) {
  MakeScene();
  // Counters sit at 200 to 299 and the pending increment of each lies 100 higher: 5 + 3 gives 8,
  // and the increment is then reset to 0. The pair 299 and 399 covers the last slot and a negative
  // sum, 1 - 2 = -1, which is not clamped. Counter 250 has nothing pending and stays 4.
  L(200) = 5;
  L(300) = 3;
  L(299) = 1;
  L(399) = -2;
  L(250) = 4;
  m_Scene->_UpdateRouteCounters();
  EXPECT_EQ(L(200), 8);
  EXPECT_EQ(L(300), 0);
  EXPECT_EQ(L(299), -1);
  EXPECT_EQ(L(399), 0);
  EXPECT_EQ(L(250), 4);
}

TEST_F(GameMainSceneTest, ReplayEndLoadsTheStashedStoryAndPops) {
  std::filesystem::create_directories(m_Folder.Path("xdg"));
  MakeScene();
  VostGameSDK4th::GameLibrary::CGameData stashed;
  stashed.LocalSystemData[L_STORY_POSITION] = 1234;
  ASSERT_TRUE(stashed.Save(SaveFolderFile("play_view.sav"), false));
  // The scene is an ordinary story, so position 9999 by itself makes the next update end the
  // replay. That update replaces the live data with the stashed file, which is why 1234 is read
  // back.
  L(L_STORY_POSITION) = 9999;
  m_Scene->Update();
  EXPECT_EQ(Config(CONFIG_STORY_LEAVE), 1);
  EXPECT_EQ(m_App->m_ViewReturnState, 2);
  EXPECT_EQ(L(L_STORY_POSITION), 1234);
  EXPECT_TRUE(m_Control->IsBusy()) << "the pop is queued";
}

// A sub-scene that paints four quadrants of known colours.
class QuadrantScene : public IGameMainTask {
 public:
  void Initialize() override {}
  void Update() override {}
  void Draw() override {}
  // Draw is empty and only this method paints, so colours in the thumbnail show that it was taken
  // through DrawCapture.
  void DrawCapture() override {
    auto* device = G3D::CD3DDeviceReference::GetDevice();
    const D3DCOLOR colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (int i = 0; i < 4; ++i) {
      // i % 2 picks the column and i / 2 the row: i = 2 gives x = 0, y = 360, the blue lower left
      // quarter.
      const float x = float(i % 2) * 640, y = float(i / 2) * 360;
      G3D::DrawFillRect(device, colours[i], G3D::RECTF{x, y, x + 640, y + 360});
    }
  }
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
};

// The BMP's pixel (x, y) from the top, as 0xRRGGBB; the file is 24-bit bottom-up.
uint32_t BmpPixel(const std::string& bytes, int width, int height, int x, int y) {
  // BMP rows are padded to a multiple of four bytes: 154 pixels take 462 bytes, stored as 464.
  // Pixel data starts after the 14 + 40 header bytes, and row 80 of 86 is the sixth row in the
  // file.
  const size_t stride = size_t(width * 3 + 3) & ~size_t(3);
  const size_t at = 54 + size_t(height - 1 - y) * stride + size_t(x) * 3;
  // Bytes are stored blue, green, red. The cast to uint8_t keeps a char above 127 from being
  // sign-extended into the higher colour bits.
  return uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint8_t(bytes[at]);
}

TEST_F(GameMainSceneTest, ThumbnailIsTheScreenPointSampledTo154By86) {
  MakeScene();
  const gsl::owner<QuadrantScene*> quadrants = new QuadrantScene;
  m_Scene->GetSubSceneControl().GetTaskControl().AddTask(quadrants, 1, true);
  struct Case {
    int aspect;
    bool written;
    uint32_t lowerLeft;  // the pixel at (10, 80)
  };
  // Class 0 samples all 720 rows and class 1 the upper 540, while class 2 writes no file.
  // Thumbnail row 50 thus comes from about row 418 (blue) or row 314 (red), and row 80 is blue in
  // both.
  for (const Case& c : {Case{0, true, 0x0000FF}, Case{1, true, 0x0000FF}, Case{2, false, 0}}) {
    SCOPED_TRACE(c.aspect);
    const std::string path = m_Folder.Path("thumb" + std::to_string(c.aspect) + ".bmp");
    Config(CONFIG_ASPECT_CLASS) = c.aspect;
    EXPECT_EQ(m_Scene->SaveSmallImage(path), c.written);
    EXPECT_FALSE(Device()->IsBeginScene()) << "the scene state is as before";
    if (!c.written) {
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // 54 + 86 * 464 = 39958 bytes. This is an ASSERT because BmpPixel indexes the bytes without
    // checking their length.
    ASSERT_EQ(bytes.size(), 54u + 86u * 464u);
    EXPECT_EQ(bytes[28], 24) << "bits per pixel";
    EXPECT_EQ(BmpPixel(bytes, 154, 86, 10, 10), 0xFF0000u);
    EXPECT_EQ(BmpPixel(bytes, 154, 86, 150, 10), 0x00FF00u);
    EXPECT_EQ(BmpPixel(bytes, 154, 86, 150, 80), 0xFFFFFFu);
    // The lower half starts at row 43 of the whole screen, at row 57 of the upper three quarters.
    EXPECT_EQ(BmpPixel(bytes, 154, 86, 10, 50), c.aspect == 0 ? 0x0000FFu : 0xFF0000u);
    EXPECT_EQ(BmpPixel(bytes, 154, 86, 10, 80), c.lowerLeft);
  }
}

// The event picture saved under one CG variant setting comes back as the other variant's picture,
// at its place; other names stay.
TEST_F(GameMainSceneTest, RestoreSwapsTheEventPictureToTheVariantSetting) {
  std::filesystem::create_directories(m_Folder.Path("obj/ev"));
  for (const char* file : {"obj/ev/xyz019_004.bmp", "obj/ev/xyz019_104.bmp", "obj/ev/xyz019_005.bmp"})
    Write({file, 32, 18, {0x804020}});
  struct Case {
    const char* saved;
    int variant;
    const char* restored;
  };
  // Setting 0 asks for the 104 picture and setting 1 for 004. The third case already matches its
  // setting, and 005 has no 105 written beside it.
  const Case cases[] = {
      {"obj\\ev\\xyz019_004.bmp", 0, "obj\\ev\\xyz019_104.bmp"},
      {"obj\\ev\\xyz019_104.bmp", 1, "obj\\ev\\xyz019_004.bmp"},
      {"obj\\ev\\xyz019_004.bmp", 1, "obj\\ev\\xyz019_004.bmp"},
      {"obj\\ev\\xyz019_005.bmp", 0, "obj\\ev\\xyz019_005.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    MakeScene();
    VostGameSDK4th::GameLibrary::CTalkManager& talk = *m_App->m_pTalkManager;
    ASSERT_TRUE(talk.GetCgManager().LoadImage(99, true, c.saved));
    talk.GetCgManager().SetPosition(99, 40, 20);
    // The talk state is stored before the setting changes, so the save still names the old variant
    // and the swap has to happen during the restore.
    m_Scene->StoreTalkData();
    Config(VostGameSDK4th::GameLibrary::CONFIG_CG_VARIANT) = c.variant;
    L(L_SUB_SCENE_KIND) = SUB_SCENE_TALK;
    MakeScene({.restore = true});
    VostGameSDK4th::GameLibrary::TalkManagerData now;
    talk.GetSaveData(now);
    const auto* layer = now.m_Cg.Find(99);
    ASSERT_NE(layer, nullptr);
    std::string restored = c.restored;
    EXPECT_EQ(layer->m_FileName, restored);
    EXPECT_EQ(layer->m_DesignPosX, 40);
    EXPECT_EQ(layer->m_DesignPosY, 20);
  }
}

}  // namespace
}  // namespace StoryTesting

namespace StoryTesting {
namespace {

// Hosts real sub-scenes under the story. Enter asks for a kind, lets one story update create it
// and finds the task by that same kind; it returns null when the task is not of the class asked
// for, so callers assert the pointer before using it.
class HostedSubSceneTest : public StoryFixture {
 protected:
  // The sub-scene of the kind, made at the story's next update.
  template <class Scene>
  Scene* Enter(int kind) {
    m_Scene->ChangeSubScene(kind);
    m_Scene->Update();
    return dynamic_cast<Scene*>(m_Scene->GetSubSceneControl().GetTaskControl().GetTask(kind));
  }
};

TEST_F(HostedSubSceneTest, StaffRollsRunOnTheStoryAndHandBackToTheRouteWhenCut) {
  for (int kind : {SUB_SCENE_STAFF_ROLL0, SUB_SCENE_STAFF_ROLL1, SUB_SCENE_STAFF_ROLL2}) {
    SCOPED_TRACE(kind);
    MakeScene();
    G(GLOBAL_SECOND_ROUND) = 1;
    auto* roll = Enter<CGameStaffRollScene>(kind);
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(L(L_SUB_SCENE_KIND), kind);
    EXPECT_EQ(roll->GetState(), STAFF_ROLL_FADING_IN);
    EXPECT_EQ(L(L_STORY_POSITION), 0) << "the route waits for the roll";
    const int frames = roll->GetFrameCount();
    // A pending jump makes the application busy: the story's update must then leave the roll's
    // frame count alone. ResetControl below drops the jump so that the roll can go on.
    m_App->JumpScene(SCENE_JUMP_TO_TITLE, 0, 0);
    m_Scene->Update();
    EXPECT_EQ(roll->GetFrameCount(), frames) << "the roll holds while the application changes scene";
    ResetControl();
    Click(*m_Scene, POINT{10, 10});  // a second playthrough may cut the roll short
    EXPECT_EQ(roll->GetState(), STAFF_ROLL_FADING_OUT);
    // The bound turns a roll that does not hand back into a failed check instead of an endless
    // loop.
    for (int i = 0; i < 1000 && L(L_SUB_SCENE_KIND) == kind; ++i) m_Scene->Update();
    EXPECT_EQ(L(L_SUB_SCENE_KIND), SUB_SCENE_TALK) << "the route ran from the story's position";
    EXPECT_EQ(L(L_STORY_POSITION), 1);
  }
}

TEST_F(HostedSubSceneTest, BattleCommandChoiceReadsTheLiveRequestAndWaitsForAClick) {
  MakeScene();
  // The count is set before the scene is entered, since the buttons are already made from it when
  // Enter returns.
  L(BATTLE_COMMAND_COUNT) = 3;
  auto* choice = Enter<CGameRPGSelectionScene>(SUB_SCENE_RPG_SELECTION);
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->GetButtonCount(), 3);
  // Fifty updates without a click must change neither the sub-scene nor the position, because the
  // route waits for an answer.
  for (int i = 0; i < 50; ++i) m_Scene->Update();
  EXPECT_EQ(L(L_SUB_SCENE_KIND), SUB_SCENE_RPG_SELECTION) << "no command chosen, no route";
  EXPECT_EQ(L(L_STORY_POSITION), 0);
}

}  // namespace
}  // namespace StoryTesting
