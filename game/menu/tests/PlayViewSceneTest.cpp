#include "game/menu/PlayViewScene.h"
#include "game/core/GameConfigSlot.h"
#include "game/menu/tests/GalleryPictures.h"
#include "sdk/base/file/AppInitializer.h"

#include <sstream>

namespace MenuTesting {

using enum Velmora::GameGlobalSlot;
namespace {

using Velmora::SCENE_JUMP_TO_GAME_MAIN_PLAY_VIEW;
using Velmora::SCENE_PLAY_VIEW_LIST;

// Room 0: three entries, the second unlocked by one finished script among three; room 1: 12
// locked entries; room 2: 13; a line of room 3.
std::string ReplayList() {
  std::ostringstream list;
  list << "0 obj\\thumb.bmp empty 3\n"
          "0 obj\\thumb.bmp one 17 SCENE_A SCENE01_00_00 SCENE_B\n"
          "0 obj\\thumb.bmp none 5 SCENE_A\n"
          "3 obj\\thumb.bmp far 9 SCENE01_00_00\n";
  for (int i = 0; i < 12; ++i) list << "1 obj\\thumb.bmp r1 0 SCENE_A\n";
  for (int i = 0; i < 13; ++i) list << "2 obj\\thumb.bmp r2 0 SCENE_A\n";
  return list.str();
}

// Records whether the scene stack had a change queued when the listeners were told.
class BusyProbe : public VostGameSDK4th::GameLibrary::INotifyUpdateConfig {
 public:
  explicit BusyProbe(Velmora::CApp& app) : m_App(app) {}
  void OnUpdateConfig(VostGameSDK4th::GameLibrary::CConfigData*) override { calls.push_back(m_App.IsSceneBusy()); }
  std::vector<bool> calls;

 private:
  Velmora::CApp& m_App;
};

class PlayViewSceneTest : public SheetSceneTest {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    OpenWindow(640, 360);
    WriteSheetPictures();
    Text("cfg/play_view.ini", ReplayList());
    StartApp();
    m_App->m_ConfigData.GetReadChecker().SetRead("SCENE01_00_00", kScriptEndReadMark);
    m_App->m_ConfigData.GetReadChecker().SetRead("SCENE_A", 4);
    m_App->m_GameData.LocalSenarioData[7] = 77;
    Jump(SCENE_PLAY_VIEW_LIST);
    m_List = m_Factory.Find<CPlayViewScene>(SCENE_PLAY_VIEW_LIST);
    ASSERT_NE(m_List, nullptr);
  }
  void ClickSlot(int slot) { Click(int(SlotX(slot) + 100) / 2, int(SlotY(slot) + 70) / 2); }
  std::string Stash(const char* name) {
    return VostGameSDK4th::Base::AppFrame::GetUserDataDirectory() + "\\save\\" + name;
  }
  bool Exists(const std::string& windowsPath) { return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES; }
  std::vector<int> Kinds() { return m_Factory.kinds; }

  CPlayViewScene* m_List = nullptr;
};

TEST_F(PlayViewSceneTest, RoomsUnlockByAFinishedScriptAndShowTheirSubPages) {
  CThumbnailSheet& sheet = m_List->m_Sheet;
  EXPECT_EQ(m_List->m_Rooms[0].size(), 3u);  // the room-3 line is skipped
  EXPECT_EQ(sheet.GetSlotState(0), SlotState::Locked);
  EXPECT_EQ(sheet.GetSlotState(1), SlotState::Unlocked);
  EXPECT_EQ(sheet.GetSlotState(2), SlotState::Locked);
  EXPECT_EQ(sheet.GetSlotState(3), SlotState::Parked);
  EXPECT_NE(m_App->m_pPlayViewTalkManager, nullptr);
  EXPECT_EQ(DesignPixel(364 + 240, 117, 100, 60), kThumbColor);
  ExpectDigit(394 + 240, 213, 2, "entry number units");
  for (int room : {1, 2}) {
    Click(10, (181 + 55 * room) / 2 + 5);
    EXPECT_EQ(sheet.m_Category, room);
    EXPECT_FALSE(IsParked(sheet.m_PageButtons[1])) << room;
    EXPECT_TRUE(IsParked(sheet.m_PageButtons[2])) << room;
  }
  // The second sheet of 13 entries: one slot; a room of 12 has an empty second sheet.
  Click((407 + 64) / 2 + 10, 28 / 2 + 5);
  EXPECT_EQ(sheet.m_SubPage, 1);
  EXPECT_EQ(sheet.GetSlotState(0), SlotState::Locked);
  EXPECT_EQ(sheet.GetSlotState(1), SlotState::Parked);
}

TEST_F(PlayViewSceneTest, AClickStashesTheGameMarksTheReplayAndPushesItsStart) {
  ClickSlot(0);  // locked: nothing
  EXPECT_EQ(Kinds().back(), SCENE_PLAY_VIEW_LIST);
  m_App->m_GameData.LocalSystemData[0] = 1999;
  ClickSlot(1);
  EXPECT_EQ(m_App->m_ConfigData.GlobalData[GLOBAL_REPLAY_RUNNING], 1);
  EXPECT_EQ(m_App->m_ConfigData.GlobalData[GLOBAL_REPLAY_START], 17);
  EXPECT_EQ(m_App->m_ViewReturnState, 1);
  VostGameSDK4th::GameLibrary::CGameData stashed;
  ASSERT_TRUE(stashed.Load(Stash("play_view.sav")));
  EXPECT_EQ(stashed.LocalSenarioData[7], 77);
  EXPECT_GE(stashed.LocalSystemData[0], 2026) << "the stash is stamped";
  EXPECT_EQ(m_App->m_GameData.LocalSystemData[0], 1999) << "the running game is not";
  EXPECT_FALSE(m_App->m_GameData.m_Saved);
  EXPECT_TRUE(Exists(Stash("play_view2.sav")));
  Settle();
  EXPECT_EQ(Kinds().back(), SCENE_JUMP_TO_GAME_MAIN_PLAY_VIEW);
  // The replay ends: its scene pops itself and says so.
  m_App->m_ViewReturnState = 2;
  m_App->PopScene();
  Settle();
  EXPECT_EQ(m_App->m_ViewReturnState, 0);
  EXPECT_EQ(m_App->m_BgmVolumeScale, 0);  // no menu music at the start: none started
  // With menu music at the start, a silent music channel is started again (the headless
  // machine has no sound device, so the restart shows in the volume factor it sets).
  m_List->m_MenuMusic = true;
  Frame();
  EXPECT_EQ(m_App->m_BgmVolumeScale, 500);
  // The list's end clears the mark and the replay talk manager.
  Jump(Velmora::SCENE_LOGO);
  EXPECT_EQ(m_Factory.Find<CPlayViewScene>(SCENE_PLAY_VIEW_LIST), nullptr);
  EXPECT_EQ(m_App->m_ConfigData.GlobalData[GLOBAL_REPLAY_RUNNING], 0);
  EXPECT_EQ(m_App->m_pPlayViewTalkManager, nullptr);
}

TEST_F(PlayViewSceneTest, AStashThatCannotBeWrittenRefusesTheReplay) {
  // A file where the save folder should be: nothing can be written below it.
  const std::string folder = VostGameSDK4th::Base::AppFrame::GetUserDataDirectory();
  CreateDirectoryA(folder.c_str(), nullptr);
  HANDLE blocker = CreateFileA((folder + "\\save").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
  CloseHandle(blocker);
  ClickSlot(1);
  Settle();
  EXPECT_EQ(Kinds().back(), SCENE_PLAY_VIEW_LIST);
  EXPECT_EQ(m_App->m_ConfigData.GlobalData[GLOBAL_REPLAY_RUNNING], 0);
  EXPECT_EQ(m_App->m_ConfigData.GlobalData[GLOBAL_REPLAY_START], 0);
  EXPECT_EQ(m_App->m_ViewReturnState, 0);
}

TEST_F(PlayViewSceneTest, BackTellsTheListenersBeforeThePop) {
  BusyProbe probe(*m_App);
  m_App->m_ConfigData.AddNotifyUpdateConfig(&probe);
  Cancel();
  m_App->m_ConfigData.RemoveNotifyUpdateConfig(&probe);
  EXPECT_EQ(probe.calls, std::vector<bool>{false});
  EXPECT_TRUE(m_App->IsSceneBusy());  // the pop queued after them
}

}  // namespace
}  // namespace MenuTesting
