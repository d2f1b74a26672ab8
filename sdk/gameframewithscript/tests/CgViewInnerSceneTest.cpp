/*
 * Drives the CG viewer through a running frame and checks what it selects, draws and hands back. A
 * test writes its layout and CG list, starts a frame with chosen unlock flags, and then calls
 * Open, which passes the wanted CG through the shared selection. Clicks and counted frames move
 * the viewer on; Shown reads its state, while Glyphs and DrawnSizes recognise what was drawn by
 * the geometry of the quads. Closing the viewer writes the CG last shown into the same selection.
 */
#include "sdk/gameframewithscript/ExecuteCgViewInnerScene.h"
#include "sdk/gameframewithscript/tests/FrameMenuFixture.h"

#include <map>

namespace GameFrameWithScriptTesting {
namespace {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

// The viewer's controls of the fixture's layout.
class CgViewInnerSceneTest : public FrameMenuFixture {
 protected:
  static constexpr int kButtonY = kViewerButtonY;
  static constexpr int kAuto = kViewerAuto, kNextVariant = kViewerNextVariant, kNextCg = kViewerNextCg,
                       kWindow = kViewerWindow, kExit = kViewerExit;

  void SetUp() override {
    FrameMenuFixture::SetUp();
    // Three different sizes let a test tell from the drawn quads alone which picture is on screen.
    m_Picture = Image("cg.bmp", 16, 12);
    m_Picture2 = Image("cg2.bmp", 18, 12);
    m_Overlay = Image("overlay.bmp", 6, 6);
  }
  CExecuteCgViewInnerScene* Open(int category, int index) {
    // Set before the call, since the viewer takes its CG from here. The last value starts false,
    // so a test that later finds returned true knows the viewer set it.
    GetCgViewSelection() = CgViewSelection{category, index, 0, false};
    // A plain call: a script scene suspended under it would unload the frame's shared pictures.
    m_GameFrame->_CallScene(ExecuteScene_CgView_Inner, G3D::Trans_None, 0);
    Frames(1);
    return SceneOf<CExecuteCgViewInnerScene>(ExecuteScene_CgView_Inner);
  }
  // (category, index, variant) shown.
  static std::vector<int> Shown(CExecuteCgViewInnerScene* viewer) {
    return {viewer->GetCategory(), viewer->GetIndex(), viewer->GetVariant()};
  }
  // The glyph drawn at each number position (by its width), read from one draw.
  std::map<int, int> Glyphs() {
    StartRecording();
    if (m_Frame->BeginScene()) {
      m_GameFrame->Draw();
      m_Frame->EndScene();
    }
    std::map<int, int> glyphs;
    for (const auto& quad : DrawnQuads()) {
      const POINT a = TopLeft(quad), b = BottomRight(quad);
      // Number quads are 3 high with their top at y 2; positions lie 8 apart from x 2, and glyph n
      // is n + 2 wide. A quad from x 26 to 31 gives position 3 and glyph 3.
      if (b.y - a.y == 3 && a.y == 2) glyphs[(a.x - 2) / 8] = b.x - a.x - 2;
    }
    return glyphs;
  }
  CG Cg(int category, std::vector<int> ids) {
    CG cg{category, "", "", {}};
    for (int id : ids) cg.variants.push_back({id, m_Picture, ""});
    return cg;
  }

  std::string m_Picture, m_Picture2, m_Overlay;
};

TEST_F(CgViewInnerSceneTest, OpensOnTheFirstUnlockedVariantAndDrawsItsNumbers) {
  WriteViewerLayout();
  // Five variants, only the third unlocked; 12 variants on the next CG for the tens digits.
  WriteCgList({Cg(0, {0, 1, 2, 3, 4}), Cg(0, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21})});
  // Flag 2 is the third variant of the first CG, drawn as 3 of 5; flag 21 is the twelfth of the
  // second, drawn as 12 of 12. Glyph 10 is the separator.
  StartFrame({2, 21});
  CExecuteCgViewInnerScene* viewer = Open(0, 0);
  ASSERT_NE(nullptr, viewer);
  EXPECT_TRUE(viewer->HasCg());
  EXPECT_EQ((std::vector<int>{0, 0, 2}), Shown(viewer));
  EXPECT_EQ(5, viewer->GetVariantCount());
  // Positions 4 to 0: variant number's tens and ones, the separator, the count's tens and ones.
  EXPECT_EQ((std::map<int, int>{{4, 0}, {3, 3}, {2, 10}, {1, 0}, {0, 5}}), Glyphs());
  Click(kNextCg, kButtonY + 1);
  EXPECT_EQ((std::vector<int>{0, 1, 11}), Shown(viewer));
  EXPECT_EQ((std::map<int, int>{{4, 1}, {3, 2}, {2, 10}, {1, 1}, {0, 2}}), Glyphs());
  // Emptied so that the values read after the exit can come only from the closing viewer.
  GetCgViewSelection() = CgViewSelection{};
  Click(kExit, kButtonY + 1);
  EXPECT_EQ(ExecuteScene_Normal, CurrentKind()) << "the exit button returns";
  const CgViewSelection handed = GetCgViewSelection();
  EXPECT_EQ((std::vector<int>{0, 1, 11}), (std::vector<int>{handed.category, handed.index, handed.variant}));
  EXPECT_TRUE(handed.returned);
}

TEST_F(CgViewInnerSceneTest, NextVariantWrapsWithinTheCgAndAutomaticPlayMovesOn) {
  WriteViewerLayout();
  WriteCgList({Cg(0, {0, 1, 2}), Cg(0, {3}), Cg(1, {4, 5}), Cg(1, {6})});
  // Locked are 1, 3 and 4: a middle variant, a whole CG and the first variant of a CG, so each
  // kind of skip is met.
  StartFrame({0, 2, 5, 6});
  CExecuteCgViewInnerScene* viewer = Open(0, 0);
  ASSERT_NE(nullptr, viewer);
  EXPECT_EQ((std::vector<int>{0, 0, 0}), Shown(viewer));
  Click(kNextVariant, kButtonY + 1);
  EXPECT_EQ((std::vector<int>{0, 0, 2}), Shown(viewer)) << "the locked variant is passed over";
  Click(kNextVariant, kButtonY + 1);
  EXPECT_EQ((std::vector<int>{0, 0, 0}), Shown(viewer)) << "wraps within the CG";
  // Back to variant 2, the last of its CG, so that automatic play has to leave the CG.
  Click(kNextVariant, kButtonY + 1);
  m_Mouse.pos = POINT{-1, -1};
  // Automatic play: the click's frame counts 1; a variant stays 301 frames.
  Click(kAuto, kButtonY + 1);
  EXPECT_TRUE(viewer->IsAutoPlay());
  // The click has already run 8 frames, so 292 more make 300, the last frame on which the variant
  // still stands.
  Frames(300 - kClickFrames);
  EXPECT_EQ((std::vector<int>{0, 0, 2}), Shown(viewer));
  Frames(1);
  EXPECT_EQ((std::vector<int>{1, 0, 1}), Shown(viewer)) << "past the last variant on to the next unlocked CG";
  Frames(301);
  EXPECT_EQ((std::vector<int>{1, 1, 0}), Shown(viewer));
  Click(kAuto, kButtonY + 1);
  EXPECT_FALSE(viewer->IsAutoPlay());
  Frames(400);
  EXPECT_EQ((std::vector<int>{1, 1, 0}), Shown(viewer)) << "stopped";
}

TEST_F(CgViewInnerSceneTest, NextCgEndsItsSearchesAndClosingHandsTheCgBack) {
  WriteViewerLayout();
  struct Case {
    const char* name;
    std::vector<CG> cgs;
    std::set<int> unlocked;
    int category, index;
    std::vector<int> opened, next;
  };
  // In the first case CG (1, 2) is locked, so the search returns to (1, 0) and not to category 0,
  // although that is unlocked too. In the third, flag 1 is locked and so is flag 2, which leaves
  // (2, 1); being the only unlocked CG there, it is also its own next.
  const Case cases[] = {
      {"last unlocked CG of the last category: that category's first",
       {Cg(0, {0}), Cg(1, {1}), Cg(1, {2}), Cg(1, {3})}, {0, 1, 2}, 1, 1, {1, 1, 0}, {1, 0, 0}},
      {"later categories all locked: the current category's first",
       {Cg(0, {0}), Cg(0, {1}), Cg(1, {2})}, {0, 1}, 0, 1, {0, 1, 0}, {0, 0, 0}},
      {"a locked category handed over: the next one holding an unlocked CG",
       {Cg(0, {0}), Cg(1, {1}), Cg(2, {2}), Cg(2, {3})}, {0, 3}, 1, 0, {2, 1, 0}, {2, 1, 0}},
      {"an index and a category out of range", {Cg(0, {0}), Cg(1, {1})}, {0}, 12, 500, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteCgList(c.cgs);
    StartFrame(c.unlocked);
    CExecuteCgViewInnerScene* viewer = Open(c.category, c.index);
    ASSERT_NE(nullptr, viewer);
    EXPECT_EQ(c.opened, Shown(viewer));
    Click(kNextCg, kButtonY + 1);
    EXPECT_EQ(c.next, Shown(viewer));
    // The selection is handed back within the frame of the key press; the scene change is checked
    // one frame later.
    Cancel();
    const CgViewSelection handed = GetCgViewSelection();
    EXPECT_EQ(c.next, (std::vector<int>{handed.category, handed.index, handed.variant}));
    EXPECT_TRUE(handed.returned);
    Frames(1);
    EXPECT_EQ(ExecuteScene_Normal, CurrentKind());
  }
}

TEST_F(CgViewInnerSceneTest, NothingUnlockedOrNoLayoutShowsNoCgAndTheReturnKeyCloses) {
  WriteCgList({Cg(0, {0}), Cg(1, {1})});
  for (bool layout : {true, false}) {
    SCOPED_TRACE(layout);
    if (layout) WriteViewerLayout();
    else std::filesystem::remove(m_Folder.Path("cfg/CgViewSceneInner.ini"));
    // Each round has one reason to show no CG: with the layout nothing is unlocked, without it
    // both CGs are.
    StartFrame(layout ? std::set<int>{} : std::set<int>{0, 1});
    CExecuteCgViewInnerScene* viewer = Open(1, 0);
    ASSERT_NE(nullptr, viewer);
    EXPECT_FALSE(viewer->HasCg());
    const std::vector<SIZE> sizes = DrawnSizes();
    EXPECT_FALSE(Has(sizes, 16, 12)) << "no CG";
    EXPECT_FALSE(std::any_of(sizes.begin(), sizes.end(), [](SIZE s) { return s.cy == 3; })) << "no number";
    EXPECT_EQ(layout, Has(sizes, 10, 6)) << "the controls come from the file";
    Cancel();
    Frames(1);
    EXPECT_EQ(ExecuteScene_Normal, CurrentKind());
  }
}

TEST_F(CgViewInnerSceneTest, SecondImageOverlaysOnlyItsOwnVariant) {
  WriteViewerLayout();
  // One variant with an overlay, one with a picture of another size and no overlay, and one whose
  // file does not exist, so anything left over from the variant before would show up by its size.
  CG cg{0, "", "", {{0, m_Picture, m_Overlay}, {1, m_Picture2, ""}, {2, "missing.bmp", ""}}};
  WriteCgList({cg});
  StartFrame({0, 1, 2});
  ASSERT_NE(nullptr, Open(0, 0));
  std::vector<SIZE> sizes = DrawnSizes();
  EXPECT_TRUE(Has(sizes, 16, 12));
  EXPECT_TRUE(Has(sizes, 6, 6));
  Click(kNextVariant, kButtonY + 1);
  sizes = DrawnSizes();
  EXPECT_TRUE(Has(sizes, 18, 12));
  EXPECT_FALSE(Has(sizes, 6, 6)) << "no overlay after a variant with one";
  EXPECT_FALSE(Has(sizes, 16, 12));
  Click(kNextVariant, kButtonY + 1);
  sizes = DrawnSizes();
  EXPECT_FALSE(Has(sizes, 18, 12)) << "a picture that does not load shows nothing, not the one before";
}

TEST_F(CgViewInnerSceneTest, ThePlateSlidesAwayAndTheButtonsWaitForItsReturn) {
  WriteViewerLayout();
  WriteCgList({Cg(0, {0}), Cg(0, {1})});
  StartFrame({0, 1});
  CExecuteCgViewInnerScene* viewer = Open(0, 0);
  ASSERT_NE(nullptr, viewer);
  Click(kWindow, kButtonY + 1);
  std::vector<int> plateTops;
  for (int frame = 0; frame < 4; ++frame) {
    StartRecording();
    if (m_Frame->BeginScene()) {
      m_GameFrame->Draw();
      m_Frame->EndScene();
    }
    // The plate is recognised by its width of 40. Its top is noted before each frame advances, and
    // since y grows downwards, rising values mean it slides down.
    for (const auto& quad : DrawnQuads())
      if (BottomRight(quad).x - TopLeft(quad).x == 40) plateTops.push_back(TopLeft(quad).y);
    Frames(1);
  }
  EXPECT_EQ(10, viewer->GetPlateStep());
  ASSERT_GE(plateTops.size(), 2u);
  EXPECT_TRUE(std::is_sorted(plateTops.begin(), plateTops.end()));
  EXPECT_GT(plateTops[0], kButtonY);
  EXPECT_LE(plateTops.back(), kButtonY + 20);
  Click(kNextCg, kButtonY + 1);
  EXPECT_EQ(0, viewer->GetIndex()) << "no button takes a click while the plate is away";
  m_Mouse.pos = POINT{kNextCg, kScreenHeight - 1};  // the bottom row brings it back
  // Five frames on the bottom row and three off it take the plate from step 10 to step 2, one step
  // a frame, so the return goes on after the cursor has left that row.
  Frames(5);
  m_Mouse.pos = POINT{kNextCg, kButtonY + 1};
  Frames(3);
  EXPECT_EQ(2, viewer->GetPlateStep());
  // The press comes too early and is ignored, but the 8 frames of this click let the plate finish
  // its return, so the same click made again is taken.
  Click(kNextCg, kButtonY + 1);
  EXPECT_EQ(0, viewer->GetIndex()) << "still not quite back";
  Click(kNextCg, kButtonY + 1);
  EXPECT_EQ(1, viewer->GetIndex());
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
