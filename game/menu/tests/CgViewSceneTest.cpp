#include "game/menu/CgViewScene.h"
#include "game/menu/InnerCgViewScene.h"
#include "game/menu/tests/GalleryPictures.h"

#include <sstream>

namespace MenuTesting {
namespace {

using Velmora::SCENE_CG_GALLERY;
using Velmora::SCENE_INNER_CG;

// Category 0: CG 0 with five variants, the first, third and fifth seen; CG 1 unseen; CGs 2 to
// 12 seen (13 records). Category 1 empty. Category 2: one seen CG.
std::string GalleryList() {
  std::ostringstream list;
  list << "#p 0 obj\\thumb.bmp c\n0 0 obj\\cg_a.bmp\n0 1 obj\\cg_b.bmp\n0 2 obj\\cg_a.bmp\n0 3 obj\\cg_b.bmp\n"
          "0 4 obj\\cg_a.bmp\n##\n";
  list << "#p 0 obj\\thumb.bmp c\n0 5 obj\\cg_b.bmp\n##\n";
  for (int i = 2; i < 13; ++i) list << "#p 0 obj\\thumb.bmp c\n0 " << 10 + i << " obj\\cg_a.bmp\n##\n";
  list << "#p 2 obj\\thumb.bmp c\n0 40 obj\\cg_b.bmp\n##\n";
  return list.str();
}
constexpr int kSeen[] = {0, 2, 4, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 40};

class CgViewSceneTest : public SheetSceneTest {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    OpenWindow(640, 360);
    WriteSheetPictures();
    Write({"obj/cg_a.bmp", 64, 36, {0x00B000}});
    Write({"obj/cg_b.bmp", 64, 36, {0x00C000}});
    Write({"obj/l001_002.bmp", 80, 200, {0x606060}});
    Write({"obj/j000_001.bmp", 480, 40, {0x707070}});  // icons 80 x 40: the hit size
    Write({"obj/j000_000.bmp", 64, 16, {0x808080}});
    Write({"obj/j000_002.bmp", 100, 12, {0x909090}});
    Text("cfg/cg_view2.ini", GalleryList());
    StartApp();
    for (int id : kSeen) m_App->m_ConfigData.CgViewFlag[id] = 1;
    Jump(SCENE_CG_GALLERY);
    m_Gallery = m_Factory.Find<CCgViewScene>(SCENE_CG_GALLERY);
    ASSERT_NE(m_Gallery, nullptr);
  }
  bool Parked(VostGameSDK4th::GameBase::IButton& button) { return IsParked(button); }
  // A design point inside slot i's frame, on screen.
  void ClickSlot(int slot) { Click(int(SlotX(slot) + 100) / 2, int(SlotY(slot) + 70) / 2); }
  CInnerCgViewScene* OpenViewer(int slot) {
    ClickSlot(slot);
    Settle();
    return m_Factory.Find<CInnerCgViewScene>(SCENE_INNER_CG);
  }
  // The viewer's buttons: 40 x 20 on screen from design (345 + 111 i, 617). A push button
  // takes a new click once it has released itself.
  void ClickViewerButton(int i) {
    Click(int(345 + 111 * i) / 2 + 10, 617 / 2 + 5);
    for (int frame = 0; frame < 8; ++frame) Frame();
  }
  // Updates without drawing until the viewer's CG index changes; the frames it took.
  int FramesUntilNextCg(CInnerCgViewScene* viewer, int limit) {
    const int index = viewer->m_Position.index;
    for (int frames = 1; frames <= limit; ++frames) {
      m_App->m_Mouse.Update();
      m_Control->Update();
      if (viewer->m_Position.index != index) return frames;
    }
    return -1;
  }

  CCgViewScene* m_Gallery = nullptr;
};

TEST_F(CgViewSceneTest, ThirteenRecordsShowTwoSubPagesAndTheCountsOfEachSlot) {
  CThumbnailSheet& sheet = m_Gallery->m_Sheet;
  for (int i = 0; i < CThumbnailSheet::kPageCount; ++i) {
    EXPECT_EQ(Parked(sheet.m_PageButtons[i]), i > 1) << i;
    EXPECT_EQ(sheet.m_PageButtons[i].IsDisable(), i > 1) << i;
  }
  EXPECT_TRUE(sheet.m_PageButtons[0].IsCheck());
  EXPECT_EQ(sheet.GetSlotState(0), SlotState::Unlocked);
  EXPECT_EQ(m_Gallery->m_SeenCount[0], 3);
  EXPECT_EQ(m_Gallery->m_VariantCount[0], 5);
  // An unseen CG: its frame disabled in place, its number but no thumbnail, counts or slash.
  EXPECT_EQ(sheet.GetSlotState(1), SlotState::Locked);
  EXPECT_TRUE(sheet.m_SlotButtons[1].IsDisable());
  EXPECT_FALSE(Parked(sheet.m_SlotButtons[1]));
  // Slot 0: the thumbnail, its number 01 and 0 3 / 0 5.
  EXPECT_EQ(DesignPixel(364, 117, 100, 60), kThumbColor);
  ExpectDigit(377, 213, 0, "number tens");
  ExpectDigit(394, 213, 1, "number units");
  ExpectDigit(453, 213, 0, "seen tens");
  ExpectDigit(470, 213, 3, "seen units");
  EXPECT_EQ(DesignPixel(488, 219, 8, 12), kSlashColor);
  ExpectDigit(506, 213, 0, "count tens");
  ExpectDigit(523, 213, 5, "count units");
  // Slot 1 (column 1): number 02, locked frame, nothing more.
  ExpectDigit(377 + 240, 213, 0, "locked number tens");
  ExpectDigit(394 + 240, 213, 2, "locked number units");
  EXPECT_EQ(DesignPixel(364 + 240, 117, 100, 60), kLockedFrame);
  EXPECT_NE(DesignPixel(488 + 240, 219, 8, 12), kSlashColor);
  EXPECT_NE(DesignPixel(453 + 240, 213, 10, 12), DigitColor(0));
}

TEST_F(CgViewSceneTest, SubPageAndCategoryButtonsRebuildTheSheet) {
  CThumbnailSheet& sheet = m_Gallery->m_Sheet;
  Click((407 + 60) / 2 + 10, 28 / 2 + 5);  // sub-page 1
  EXPECT_EQ(sheet.m_SubPage, 1);
  EXPECT_TRUE(sheet.m_PageButtons[1].IsCheck());
  EXPECT_FALSE(sheet.m_PageButtons[0].IsCheck());
  EXPECT_EQ(sheet.GetSlotState(0), SlotState::Unlocked);
  for (int slot = 1; slot < CThumbnailSheet::kSlotCount; ++slot) {
    EXPECT_EQ(sheet.GetSlotState(slot), SlotState::Parked) << slot;
    EXPECT_TRUE(Parked(sheet.m_SlotButtons[slot])) << slot;
  }
  ExpectDigit(377, 213, 1, "thirteenth number tens");
  ExpectDigit(394, 213, 3, "thirteenth number units");
  // The empty category: sub-page button 0 alone, twelve parked slots.
  Click(10, (181 + 55) / 2 + 5);
  EXPECT_EQ(sheet.m_Category, 1);
  EXPECT_TRUE(sheet.m_CategoryButtons[1].IsCheck());
  EXPECT_FALSE(sheet.m_CategoryButtons[0].IsCheck());
  EXPECT_FALSE(Parked(sheet.m_PageButtons[0]));
  EXPECT_FALSE(sheet.m_PageButtons[0].IsDisable());
  for (int i = 1; i < CThumbnailSheet::kPageCount; ++i) EXPECT_TRUE(Parked(sheet.m_PageButtons[i])) << i;
  for (int slot = 0; slot < CThumbnailSheet::kSlotCount; ++slot) {
    EXPECT_EQ(sheet.GetSlotState(slot), SlotState::Parked) << slot;
    EXPECT_TRUE(sheet.m_SlotButtons[slot].IsDisable()) << slot;
  }
}

TEST_F(CgViewSceneTest, AThumbnailOpensTheViewerAndTheGalleryFollowsItsLastCg) {
  ClickSlot(0);
  EXPECT_EQ(m_App->m_ViewReturnState, 1);
  EXPECT_TRUE(m_App->m_CgViewReturn);
  EXPECT_EQ(m_App->m_CgViewCategory, 0);
  EXPECT_EQ(m_App->m_CgViewIndex, 0);
  Settle();
  EXPECT_EQ(m_Factory.kinds.back(), SCENE_INNER_CG);
  auto* viewer = m_Factory.Find<CInnerCgViewScene>(SCENE_INNER_CG);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->m_Position, (CgViewPosition{0, 0, 0}));
  EXPECT_EQ(viewer->m_LoadedFile, "obj\\cg_a.bmp");
  // The wheel turned away from the user on the first picture: the last seen of category 2.
  VostInjectWheel(Window(), 120);
  Frame();
  EXPECT_EQ(viewer->m_Position, (CgViewPosition{2, 0, 0}));
  EXPECT_EQ(m_App->m_CgViewCategory, 2);
  Cancel();
  EXPECT_EQ(m_App->m_ViewReturnState, 2);
  Settle();
  EXPECT_EQ(m_Factory.Find<CInnerCgViewScene>(SCENE_INNER_CG), nullptr);
  EXPECT_EQ(m_Gallery->m_Sheet.m_Category, 2);
  EXPECT_TRUE(m_Gallery->m_Sheet.m_CategoryButtons[2].IsCheck());
  EXPECT_FALSE(m_Gallery->m_Sheet.m_CategoryButtons[0].IsCheck());
  EXPECT_EQ(m_Gallery->m_Sheet.m_SubPage, 0);
  EXPECT_FALSE(m_App->m_CgViewReturn);
  EXPECT_EQ(m_App->m_ViewReturnState, 0);
}

TEST_F(CgViewSceneTest, ViewerStepsSeenVariantsByButtonAndClick) {
  CInnerCgViewScene* viewer = OpenViewer(0);
  ASSERT_NE(viewer, nullptr);
  std::vector<int> numbers{viewer->m_Position.variant + 1};
  for (int i = 0; i < 3; ++i) {
    ClickViewerButton(CInnerCgViewScene::kNextVariant);
    numbers.push_back(viewer->m_Position.variant + 1);
  }
  EXPECT_EQ(numbers, (std::vector<int>{1, 3, 5, 1}));
  ClickViewerButton(CInnerCgViewScene::kPrevVariant);
  EXPECT_EQ(viewer->m_Position.variant, 4);
  // A click on the picture past the last seen variant: the next CG's first seen one (CG 1 is
  // unseen).
  Click(320, 100);
  EXPECT_EQ(viewer->m_Position, (CgViewPosition{0, 2, 0}));
  EXPECT_EQ(m_App->m_CgViewIndex, 2);
  // The next-CG button.
  ClickViewerButton(CInnerCgViewScene::kNextCg);
  EXPECT_EQ(viewer->m_Position, (CgViewPosition{0, 3, 0}));
}

// The variant buttons act only on a CG with more than one seen variant; elsewhere they would
// show the same picture again and stand disabled.
TEST_F(CgViewSceneTest, VariantButtonsStandDisabledOnACgWithOneSeenVariant) {
  CInnerCgViewScene* viewer = OpenViewer(0);
  ASSERT_NE(viewer, nullptr);
  struct Step {
    CgViewPosition at;
    bool enabled;
  };
  const auto expect = [&](const Step& step) {
    EXPECT_EQ(viewer->m_Position, step.at);
    for (int i : {CInnerCgViewScene::kPrevVariant, CInnerCgViewScene::kNextVariant})
      EXPECT_EQ(viewer->m_Button[i].IsDisable(), !step.enabled) << step.at.index << " button " << i;
  };
  expect({{0, 0, 0}, true});  // three variants seen
  ClickViewerButton(CInnerCgViewScene::kNextCg);
  expect({{0, 2, 0}, false});  // one variant
  ClickViewerButton(CInnerCgViewScene::kNextVariant);
  expect({{0, 2, 0}, false});
  // Back by the wheel to the first CG's last seen variant (CG 1 is unseen): enabled, stepping.
  VostInjectWheel(Window(), 120);
  Frame();
  expect({{0, 0, 4}, true});
  ClickViewerButton(CInnerCgViewScene::kNextVariant);
  EXPECT_EQ(viewer->m_Position, (CgViewPosition{0, 0, 0}));
}

TEST_F(CgViewSceneTest, AutoAdvanceEvery300FramesRestartedByAManualChange) {
  CInnerCgViewScene* viewer = OpenViewer(2);
  ASSERT_NE(viewer, nullptr);
  ClickViewerButton(CInnerCgViewScene::kAuto);
  ASSERT_TRUE(viewer->m_Auto);
  ASSERT_GT(FramesUntilNextCg(viewer, 300), 0);
  EXPECT_EQ(FramesUntilNextCg(viewer, 400), 300);
  EXPECT_EQ(FramesUntilNextCg(viewer, 150), -1);
  // A manual change 150 frames into the period starts the count again.
  const int before = viewer->m_Position.index;
  Click(320, 100);
  EXPECT_EQ(viewer->m_Position.index, before + 1);
  EXPECT_EQ(FramesUntilNextCg(viewer, 290), -1);
  EXPECT_GT(FramesUntilNextCg(viewer, 20), 0);
  ClickViewerButton(CInnerCgViewScene::kAuto);  // unchecked: off
  EXPECT_FALSE(viewer->m_Auto);
  EXPECT_EQ(FramesUntilNextCg(viewer, 400), -1);
}

TEST_F(CgViewSceneTest, HiddenPanelAdvancesOnAnyClickAndComesBackOnCancel) {
  CInnerCgViewScene* viewer = OpenViewer(2);
  ASSERT_NE(viewer, nullptr);
  ClickViewerButton(CInnerCgViewScene::kHidePanel);
  EXPECT_EQ(viewer->m_PanelState, CG_PANEL_DISAPPEARING);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(viewer->m_PanelState, CG_PANEL_HIDDEN);
  // Where the panel's buttons were, a click now advances.
  ClickViewerButton(CInnerCgViewScene::kClose);
  EXPECT_EQ(viewer->m_Position.index, 3);
  EXPECT_EQ(m_Factory.Find<CInnerCgViewScene>(SCENE_INNER_CG), viewer);
  Cancel();
  EXPECT_EQ(viewer->m_PanelState, CG_PANEL_SHOWN);
  EXPECT_EQ(m_App->m_ViewReturnState, 1);  // still open
  Cancel();
  EXPECT_EQ(m_App->m_ViewReturnState, 2);
  Settle();
  EXPECT_EQ(m_Factory.Find<CInnerCgViewScene>(SCENE_INNER_CG), nullptr);
}

}  // namespace
}  // namespace MenuTesting
