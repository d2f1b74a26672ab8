/*
 * Drives the save and load scene through simulated mouse and key input on a frame that rests on a
 * waiting script scene. The fixture writes a layout whose pictures each have a telling size, so
 * the tests can read from the recorded quads which background, glyph or button was drawn. Slot
 * files, the layout and init.ini have to be on disk before the frame is started and the scene
 * opened. Places on a page count from 0 and slots from 1, so place i of page p is slot 12p + i +
 * 1.
 */
#include "sdk/gameframewithscript/ExecuteDataScene.h"
#include "sdk/gameframewithscript/tests/FrameMenuFixture.h"

#include <algorithm>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace GameFrameWithScriptTesting {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;
namespace {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
using VostGameSDK4th::GameLibrary::CGameData;

// A path of the file layer ("C:\\..." with backslashes) as the host's file system names it.
std::string LocalPath(std::string path) {
  // Drops the drive, which the host's file system does not have: "C:\a\b" becomes "/a/b".
  if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A 4 x 3 grid of slots 5 x 4 apart (buttons 4 x 2, thumbnails 3 x 2 one pixel in), page buttons
// 3 x 2 at y 14 from x 22, the details' glyphs drawn from one picture per entry 2 + entry pixels
// wide: the slot number 3 high at y 20, the date 4 high at y 25, the time 5 high at y 31, the
// phase 6 high at y 38, position k at x 6k.
class DataSceneTest : public FrameMenuFixture {
 protected:
  static constexpr int kPageY = 14;
  static constexpr int kRows[4] = {20, 25, 31, 38};

  // The thumbnail size has to be in init.ini before a test calls StartFrame, because the frame
  // reads the file when it is made. Without a size no thumbnail is captured, and the checks for
  // one after a save would fail.
  void SetUp() override {
    FrameMenuFixture::SetUp();
    WriteCfg("init.ini", "SaveSmallImageSizeW 3\nSaveSmallImageSizeH 2\n");
    WriteQuestions();
  }
  // Each question gets the same plate and two answers. The 10 x 4 picture is cut into 5 x 2 cells,
  // so an answer is 2 x 2 pixels: yes at (22,16) and no at (30,16). The clicks at (23,17) and
  // (31,17) rely on these places.
  void WriteQuestions() {
    const std::string plate = Image("plate.bmp", 20, 10), answer = Image("answer.bmp", 10, 4);
    std::string text;
    for (const char* key : {"#msgbox_exit", "#msgbox_gototitle", "#msgbox_moresave"}) {
      text += std::string(key) + "\n" + plate + "\n20,10\n1,1\n0,0\n";
      for (int row = 0; row < 2; ++row)
        text += answer + "\n" + std::to_string(22 + 8 * row) + ",16\n5,2\n0," + std::to_string(row) + "\n1," +
                std::to_string(row) + "\n2," + std::to_string(row) + "\n3," + std::to_string(row) + "\n4," +
                std::to_string(row) + "\n";
      text += "##\n";
    }
    WriteCfg("MessageBox.ini", text);
  }
  // The width carries the entry's index, which lets Details turn a drawn quad back into an entry.
  // Entry 10 is 12 pixels wide, for example.
  std::string Entries(char display, int count, int height) {
    std::string text;
    for (int entry = 0; entry < count; ++entry)
      text += Image(std::string(1, display) + std::to_string(entry) + ".bmp", 2 + entry, height) + ",1,1,0,0\n";
    return text;
  }
  static std::string Positions(int count, int y) {
    std::string text;
    for (int k = 0; k < count; ++k) text += std::to_string(6 * k) + "," + std::to_string(y) + "\n";
    return text;
  }
  // Must run before the scene is opened; a test that skips it gets a scene without slots or
  // pictures.
  void WriteLayout() {
    std::string text = "#frame\n4,3\n" + Image("slotback.bmp", 20, 2) + "\n" + Image("slotfront.bmp", 20, 2) + "\n";
    for (int part = 0; part < 2; ++part) text += "5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n";
    // Three pairs of origin and step: two rows of slot buttons lying on each other from (0,0), and
    // the thumbnails from (1,1). All step by 5 x 4, which SlotPoint repeats.
    text += "0,0\n5,4\n0,0\n5,4\n1,1\n5,4\n##\n";
    // The two backgrounds differ by one pixel in width, so a drawn size of 9 x 1 or 10 x 1 tells
    // the save scene from the load scene.
    text += "#data_bg\n" + Image("bgsave.bmp", 9, 1) + "\n0,46\n1,1\n0,0\n" + Image("bgload.bmp", 10, 1) +
            "\n0,46\n1,1\n0,0\n##\n";
    text += "#number_data_no\n" + Entries('n', 10, 3) + Positions(3, kRows[0]) + "##\n";
    text += "#number_date\n" + Entries('d', 13, 4) + Positions(11, kRows[1]) + "##\n";
    text += "#number_time\n" + Entries('t', 13, 5) + Positions(9, kRows[2]) + "##\n";
    text += "#number_phase\n0," + std::to_string(kRows[3]) + "\n" + Entries('p', 2, 6) + "##\n";
    const std::string small = Image("small.bmp", 15, 2);
    // The keys carry a two-digit number, from "#button_sub_page01" to "#button_sub_page10"; only
    // the tenth needs no leading zero. Page p's button starts at x 22 + 4p.
    for (int page = 0; page < 10; ++page)
      text += ButtonRecord("#button_sub_page" + std::string(page < 9 ? "0" : "") + std::to_string(page + 1), small,
                           22 + 4 * page, kPageY);
    text += ButtonRecord("#button_gotoexit", small, 58, 44) + ButtonRecord("#button_init", small, 50, 44);
    WriteCfg("DataScene.ini", text);
  }
  // A saved slot holding `mark` in scenario int 5, saved on the date and time given, in a phase.
  void PutSlot(int number, int mark, std::vector<int> stamp = {2008, 3, 5, 9, 4, 30, 1}) {
    // The stamp fills the first system entries in the order year, month, day, hour, minute,
    // second, phase. A failed save ends only this helper, not the test that called it.
    CGameData data;
    data.LocalSenarioData[5] = mark;
    for (size_t i = 0; i < stamp.size(); ++i) data.LocalSystemData[i] = stamp[i];
    // This record is what a load puts back as the scene stack, so it names the script StartFrame
    // writes.
    data.m_SceneStack = {{0, "scene.nut", "scene"}};
    ASSERT_TRUE(data.Save(CExecuteDataScene::SlotPath(number), false));
  }
  CExecuteDataScene* Open(bool load, int32_t trans = G3D::Trans_None, int frames = 0) {
    const int32_t kind = load ? ExecuteScene_Load : ExecuteScene_Save;
    // The call only queues the scene; the frame after it makes the scene, and until then SceneOf
    // finds nothing.
    m_GameFrame->_CallScene(kind, trans, frames);
    Frames(1);
    return SceneOf<CExecuteDataScene>(kind);
  }
  // One pixel inside the slot's button: place 6 is column 2 of row 1, so the point is (11,5) in
  // the button at (10,4).
  static POINT SlotPoint(int place) { return POINT{5 * (place % 4) + 1, 4 * (place / 4) + 1}; }
  void ClickSlot(int place) { Click(SlotPoint(place).x, SlotPoint(place).y); }
  // Per display (its row), the entry drawn at each position, from one draw.
  std::map<int, std::map<int, int>> Details() {
    StartRecording();
    if (m_Frame->BeginScene()) {
      m_GameFrame->Draw();
      m_Frame->EndScene();
    }
    std::map<int, std::map<int, int>> glyphs;
    // A glyph is known by its top edge and height together, its position by x / 6 and its entry by
    // width - 2. A quad from (24,25) to (36,29) is thus entry 10 at position 4 of the date. Wide
    // glyphs may overlap the next position, as only the left edge counts.
    for (const auto& quad : DrawnQuads()) {
      const POINT a = TopLeft(quad), b = BottomRight(quad);
      for (int display = 0; display < 4; ++display)
        if (a.y == kRows[display] && b.y - a.y == 3 + display) glyphs[display][a.x / 6] = b.x - a.x - 2;
    }
    return glyphs;
  }
  // Gives up after 30 frames without failing, so a test that needs the box to be at rest has to
  // check its state afterwards.
  void WaitForBox(CExecuteDataScene* scene) {
    for (int i = 0; i < 30 && scene->GetMessageBox()->IsMoving(); ++i) Frames(1);
  }
  int ScenarioMark() { return m_GameFrame->GetGameData().LocalSenarioData[5]; }
};

TEST_F(DataSceneTest, PagesOfSlotsAndEmptySlotsDisabledForLoading) {
  WriteLayout();
  PutSlot(2, 2);
  PutSlot(14, 14);
  Image("thumb.bmp", 3, 2);
  // The thumbnail is placed beside slot 2 before the scene opens; slot 14 gets none.
  std::filesystem::copy_file(m_Folder.Path("thumb.bmp"), LocalPath(CExecuteDataScene::ThumbnailPath(2)));
  StartFrame({});
  CExecuteDataScene* scene = Open(true);
  ASSERT_NE(nullptr, scene);
  EXPECT_EQ(12, scene->GetPlacesPerPage());
  CThumbnailGrid* grid = scene->GetGrid();
  EXPECT_TRUE(scene->GetSlotData(1)->m_Saved);
  EXPECT_NE(nullptr, grid->Thumbnail(1));
  EXPECT_EQ(nullptr, grid->Thumbnail(0));
  EXPECT_TRUE(grid->Front(0)->GetButton()->IsDisable()) << "an empty slot shows its disabled cells";
  EXPECT_TRUE(grid->Back(0)->GetButton()->IsDisable());
  EXPECT_TRUE(Has(DrawnSizes(), 10, 1)) << "the load half of the background";
  ClickSlot(0);
  EXPECT_FALSE(scene->IsLoadPending()) << "and takes no click";
  // x 27 lies in the second page button, which covers 26 to 28. Place 0 then stands for slot 13,
  // which was never saved.
  Click(22 + 4 + 1, kPageY + 1);
  EXPECT_EQ(1, scene->GetSubPage());
  EXPECT_FALSE(scene->GetSlotData(0)->m_Saved);
  ASSERT_TRUE(scene->GetSlotData(1)->m_Saved) << "the second place of page 1 is slot 14";
  EXPECT_EQ(14, scene->GetSlotData(1)->LocalSenarioData[5]);
  EXPECT_EQ(nullptr, scene->GetLayout()->Button(9)) << "\"#button_init\" makes no button";
}

TEST_F(DataSceneTest, SavingWritesAnEmptySlotAtOnceAndAsksBeforeOverwriting) {
  WriteLayout();
  PutSlot(1, 1);
  StartFrame({});
  // The running game holds 55 and slot 1 holds 1, so the mark read back from a slot tells whether
  // it was written.
  m_GameFrame->GetGameData().LocalSenarioData[5] = 55;
  CExecuteDataScene* scene = Open(false);
  ASSERT_NE(nullptr, scene);
  EXPECT_TRUE(Has(DrawnSizes(), 9, 1)) << "the save half of the background";
  ClickSlot(2);
  ASSERT_TRUE(scene->GetSlotData(2)->m_Saved) << "an empty slot is written at once";
  EXPECT_EQ(55, scene->GetSlotData(2)->LocalSenarioData[5]);
  EXPECT_NE(nullptr, scene->GetGrid()->Thumbnail(2)) << "the frame's thumbnail is written beside it";
  EXPECT_FALSE(scene->GetGrid()->Front(2)->GetButton()->IsCheck());

  // Over a saved slot the question comes; no and the return key close it.
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey);
    ClickSlot(0);
    EXPECT_EQ(2, scene->GetMessageBox()->GetQuestion());
    WaitForBox(scene);
    ASSERT_EQ(CGameScript_MessageBoxTask::STATE_OPEN, scene->GetMessageBox()->GetState());
    EXPECT_TRUE(scene->GetGrid()->Front(0)->GetButton()->IsCheck());
    // Both ways out have to leave the slot alone. The click at (31,17) falls in the second answer,
    // the no.
    if (byKey)
      Cancel();
    else
      Click(31, 17);
    EXPECT_FALSE(scene->GetMessageBox()->IsOpen());
    EXPECT_FALSE(scene->GetGrid()->Front(0)->GetButton()->IsCheck()) << "the slot buttons are unchecked";
    EXPECT_EQ(1, scene->GetSlotData(0)->LocalSenarioData[5]) << "not written";
    WaitForBox(scene);
  }
  ClickSlot(0);
  WaitForBox(scene);
  // Pressed by hand because Click runs eight frames, and the pending state lasts just one: the
  // write follows in the next frame.
  m_Mouse.pos = POINT{23, 17};
  m_Mouse.down = true;
  Frames(1);
  m_Mouse.down = false;
  EXPECT_TRUE(scene->IsSavePending());
  EXPECT_EQ(1, scene->GetSlotData(0)->LocalSenarioData[5]) << "written in the next frame";
  Frames(1);
  EXPECT_EQ(55, scene->GetSlotData(0)->LocalSenarioData[5]);
  EXPECT_NE(2008, scene->GetSlotData(0)->LocalSystemData[0]) << "stamped with today's date";
  EXPECT_NE(nullptr, scene->GetGrid()->Thumbnail(0));

  // Without questions a saved slot is overwritten at once.
  WaitForBox(scene);
  // A third mark, since the slot already holds 55 and a second write of it would not show.
  m_GameFrame->GetGameData().LocalSenarioData[5] = 66;
  m_GameFrame->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = 0;
  ClickSlot(0);
  EXPECT_EQ(CGameScript_MessageBoxTask::STATE_CLOSED, scene->GetMessageBox()->GetState());
  EXPECT_EQ(66, scene->GetSlotData(0)->LocalSenarioData[5]);
}

TEST_F(DataSceneTest, DetailsOfTheSlotUnderTheCursor) {
  WriteLayout();
  PutSlot(7, 7);
  PutSlot(8, 8, {-3, -12, 5, -1, 0, 30, 250});
  StartFrame({});
  CExecuteDataScene* scene = Open(true);
  ASSERT_NE(nullptr, scene);
  EXPECT_TRUE(Details().empty());
  m_Mouse.pos = SlotPoint(6);
  Frames(1);
  EXPECT_EQ(6, scene->GetHoveredSlot());
  // Numbers are drawn units first. Slot 7 fills all three positions with 7, 0, 0, while a date
  // field leaves out its leading zeros: month 3 is at position 5 and position 6 stays empty.
  // Entries 10, 11 and 12 follow the first, second and third field.
  const std::map<int, std::map<int, int>> expected = {
      {0, {{0, 7}, {1, 0}, {2, 0}}},
      {1, {{0, 8}, {1, 0}, {2, 0}, {3, 2}, {4, 10}, {5, 3}, {7, 11}, {8, 5}, {10, 12}}},
      {2, {{0, 9}, {2, 10}, {3, 4}, {5, 11}, {6, 0}, {7, 3}, {8, 12}}},
      {3, {{0, 1}}},
  };
  EXPECT_EQ(expected, Details());
  // Negative date values draw as 0; a phase past the loaded entries draws nothing.
  m_Mouse.pos = SlotPoint(7);
  // Year -3 shows a single 0 instead of four. Phase 250 is past the two loaded pictures, so the
  // fourth display has no entry in the map.
  Frames(1);
  const std::map<int, std::map<int, int>> clamped = {
      {0, {{0, 8}, {1, 0}, {2, 0}}},
      {1, {{0, 0}, {4, 10}, {5, 0}, {7, 11}, {8, 5}, {10, 12}}},
      {2, {{0, 0}, {2, 10}, {3, 0}, {5, 11}, {6, 0}, {7, 3}, {8, 12}}},
  };
  EXPECT_EQ(clamped, Details());
  // The grid ends at x 19 and y 10, so this point is over no slot.
  m_Mouse.pos = POINT{60, 30};
  Frames(1);
  EXPECT_EQ(-1, scene->GetHoveredSlot());
  EXPECT_TRUE(Details().empty()) << "leaving the slots removes the details that frame";
  // The second argument gives the digits per field. Four, two and two digits with three separators
  // make the 11 date positions; month 12 puts 2 at position 5 and 1 at position 6, and day 1
  // leaves position 9 out.
  EXPECT_EQ((std::vector<SLOT_GLYPH>{{0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 10}, {5, 2}, {6, 1}, {7, 11}, {8, 1}, {10, 12}}),
            DateTimeGlyphs({9999, 12, 1}, {4, 2, 2}));
}

TEST_F(DataSceneTest, LoadingDarkensOverSixtyFramesThenRebuildsTheScenes) {
  WriteLayout();
  PutSlot(3, 77);
  StartFrame({});
  m_GameFrame->GetGameData().LocalSenarioData[5] = 11;
  CExecuteDataScene* scene = Open(true);
  ASSERT_NE(nullptr, scene);
  // A single pressed frame, not Click, so that the frames counted from here to the load are exact.
  m_Mouse.pos = SlotPoint(2);
  m_Mouse.down = true;
  Frames(1);
  m_Mouse.down = false;
  ASSERT_TRUE(scene->IsLoadPending());
  Cancel();
  EXPECT_EQ(ExecuteScene_Load, CurrentKind()) << "the return key does nothing while a load is pending";
  // Cancel ran frame 1 of the wait, so this reaches frame 59 with the old data still in place.
  Frames(58);
  EXPECT_EQ(11, ScenarioMark());
  EXPECT_EQ(2, scene->GetHoveredSlot()) << "the details stay while the load is pending";
  Frames(1);
  EXPECT_EQ(77, ScenarioMark()) << "loaded in the 60th frame";
  Frames(1);
  EXPECT_EQ(ExecuteScene_Normal, CurrentKind());
  EXPECT_EQ((std::vector<SceneStackEntry>{{0, "scene.nut", "scene"}}), Records());
}

TEST_F(DataSceneTest, ASlotGoneBeforeTheLoadLeavesTheGameAsItWas) {
  WriteLayout();
  PutSlot(3, 77);
  StartFrame({});
  m_GameFrame->GetGameData().LocalSenarioData[5] = 11;
  CExecuteDataScene* scene = Open(true);
  ASSERT_NE(nullptr, scene);
  ClickSlot(2);
  ASSERT_TRUE(scene->IsLoadPending());
  // The slot disappears after the click was accepted, so the failure can only show when the wait
  // ends. ClickSlot already used seven frames of it, and the 60 below reach past its end.
  std::filesystem::remove(LocalPath(CExecuteDataScene::SlotPath(3)));
  Frames(60);
  EXPECT_EQ(11, ScenarioMark());
  EXPECT_EQ(ExecuteScene_Normal, CurrentKind()) << "back to the scene below";
}

TEST_F(DataSceneTest, TheReturnKeyWaitsForTransitionsAndTheQuitFade) {
  WriteLayout();
  StartFrame({});
  // Open runs one frame of the 20-frame fade, so the key arrives in mid-transition.
  CExecuteDataScene* scene = Open(false, G3D::Trans_Fade, 20);
  ASSERT_NE(nullptr, scene);
  Cancel();
  EXPECT_EQ(ExecuteScene_Save, CurrentKind()) << "in a transition";
  Frames(25);
  // With questions off, the exit button goes straight to the quit fade.
  m_GameFrame->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = 0;
  Click(59, 45);
  ASSERT_TRUE(scene->IsQuitting());
  Cancel();
  // A return is applied a frame after it is asked for; without this extra frame a wrongly accepted
  // key would go unnoticed.
  Frames(1);
  EXPECT_EQ(ExecuteScene_Save, CurrentKind()) << "in the quit fade";
}

TEST_F(DataSceneTest, AFailedWriteShowsWhatTheDiskHolds) {
  WriteLayout();
  PutSlot(1, 1);
  // A directory with something in it takes the slot file's name, so no file can be written or
  // moved there, not even by root.
  std::filesystem::create_directories(LocalPath(CExecuteDataScene::SlotPath(2)) + "/blocked");
  StartFrame({});
  m_GameFrame->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = 0;
  m_GameFrame->GetGameData().LocalSenarioData[5] = 55;
  CExecuteDataScene* scene = Open(false);
  ASSERT_NE(nullptr, scene);
  ClickSlot(1);
  EXPECT_FALSE(scene->GetSlotData(1)->m_Saved) << "nothing could be written there";
  // Root ignores the folder's mode, so the second half would prove nothing; the first half has
  // been checked by now.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const std::string folder = std::filesystem::path(LocalPath(CExecuteDataScene::SlotPath(1))).parent_path();
  chmod(folder.c_str(), 0555);
  ClickSlot(0);
  // Made writable again before any check, so the temporary folder can be cleaned up whatever the
  // outcome.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(1, scene->GetSlotData(0)->LocalSenarioData[5]) << "the earlier slot";
}

TEST_F(DataSceneTest, WithoutItsLayoutFileTheSceneIsEmptyAndTheReturnKeyCloses) {
  PutSlot(1, 1);
  StartFrame({});
  // The return key has to lead back to the script scene in the first round, or the second scene
  // would be opened over the first.
  for (bool load : {false, true}) {
    CExecuteDataScene* scene = Open(load);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(0, scene->GetPlacesPerPage());
    EXPECT_TRUE(DrawnSizes().empty());
    Cancel();
    Frames(1);
    EXPECT_EQ(ExecuteScene_Normal, CurrentKind());
  }
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
