/*
 * Runs the CG gallery in a game frame, with its layout, CG list and images written as files, and
 * checks what is shown after clicks and keys. A test first writes the files, then starts the frame
 * with the set of unlocked numbers, and opens the gallery last. Places 20 to 29 of the layout are
 * the page buttons, and a page holds 12 records. Gallery and viewer hand the chosen CG to each
 * other through one shared selection, which the tests read and also write directly.
 */
#include "sdk/gameframewithscript/ExecuteCgViewInnerScene.h"
#include "sdk/gameframewithscript/ExecuteCgViewScene.h"
#include "sdk/gameframewithscript/tests/FrameMenuFixture.h"

namespace GameFrameWithScriptTesting {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;
namespace {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace GameBase = VostGameSDK4th::GameBase;

// A 3 x 4 grid of places 5 x 4 apart (front and back buttons 4 x 3, thumbnails 2 x 2 one pixel
// in, captions 7 x 2 at (30, 44)), page buttons 3 x 3 at y 20 from x 18, category buttons at
// y 26, "#button_init" and the return button at y 40.
class CgViewSceneTest : public FrameMenuFixture {
 protected:
  static constexpr int kPageY = 20, kCategoryY = 26;

  void SetUp() override {
    FrameMenuFixture::SetUp();
    m_Thumbnail = Image("thumb.bmp", 2, 2);
    m_Caption = Image("caption.bmp", 7, 2);
  }
  void WriteLayout() {
    const std::string place = Image("place.bmp", 20, 3), front = Image("front.bmp", 20, 3);
    std::string text = "#page_frame_num\n3,4\n##\n#frame\n" + place + "\n" + front + "\n";
    for (int part = 0; part < 2; ++part) text += "5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n";
    text += "0,0\n5,4\n0,0\n5,4\n1,1\n5,4\n30,44\n0,0\n0\n##\n";
    const std::string small = Image("small.bmp", 15, 3);
    // Record names carry two digits, so a zero goes before 1 to 9 only: page 8 gives "09" and page
    // 9 gives "10".
    for (int page = 0; page < 10; ++page)
      text += ButtonRecord("#button_sub_page" + std::string(page < 9 ? "0" : "") + std::to_string(page + 1), small,
                           18 + 4 * page, kPageY);
    for (int category = 0; category < 3; ++category)
      text += ButtonRecord("#button_category_page0" + std::to_string(category + 1), small, 18 + 4 * category, kCategoryY);
    text += ButtonRecord("#button_init", small, 40, 40) + ButtonRecord("#button_return", small, 50, 40);
    WriteCfg("CgViewScene.ini", text);
  }
  // `count` CGs of the category with unlock numbers from `firstId`, each with one variant.
  std::vector<CG> Cgs(int category, int count, int firstId) {
    std::vector<CG> cgs;
    // Unlock numbers follow the list order, so with firstId 0 a CG's index in its category equals
    // its number, and the tests use the two interchangeably.
    for (int i = 0; i < count; ++i) cgs.push_back({category, m_Thumbnail, m_Caption, {{firstId + i, m_Picture, ""}}});
    return cgs;
  }
  CExecuteCgViewScene* OpenGallery() {
    // A plain call: a script scene suspended under it would unload the frame's shared pictures.
    m_GameFrame->_CallScene(ExecuteScene_CgView, G3D::Trans_None, 0);
    Frames(1);
    return SceneOf<CExecuteCgViewScene>(ExecuteScene_CgView);
  }
  // One pixel inside the top left corner of the place, counted row by row: place 5 is column 2,
  // row 1, so (11, 5).
  static POINT PlacePoint(int place) { return POINT{5 * (place % 3) + 1, 4 * (place / 3) + 1}; }
  void ClickPlace(int place) { Click(PlacePoint(place).x, PlacePoint(place).y); }
  void ClickPage(int page) { Click(18 + 4 * page + 1, kPageY + 1); }
  static bool Shown(CExecuteCgViewScene* gallery, int place) {
    auto* task = gallery->GetLayout()->Button(place);
    return task && task->GetButton() && !task->GetButton()->IsDisable() && task->m_Form.bright == 255;
  }
  // Not the opposite of Shown: a missing button, or one with a brightness between 0 and 255, fails
  // both, so tests ask for the state they expect.
  static bool Hidden(CExecuteCgViewScene* gallery, int place) {
    auto* task = gallery->GetLayout()->Button(place);
    return task && task->GetButton() && task->GetButton()->IsDisable() && task->m_Form.bright == 0;
  }
  // Gives up after 40 frames without failing the test, so a caller has to check CurrentKind
  // itself. Waiting for IsBusy to end as well lets the transition run out first.
  void RunUntilCurrent(int32_t kind) {
    for (int i = 0; i < 40 && (CurrentKind() != kind || m_GameFrame->GetSceneControl().IsBusy()); ++i) Frames(1);
  }

  std::string m_Thumbnail, m_Caption, m_Picture = "none";
};

TEST_F(CgViewSceneTest, PagesFollowTheRecordsOfTheCategory) {
  WriteLayout();
  // 13 records at 12 to a page make two pages, the second with a single place filled.
  std::vector<CG> cgs = Cgs(0, 13, 0);
  cgs.push_back({2, m_Thumbnail, m_Caption, {{20, m_Picture, ""}}});  // category 1 holds none
  WriteCgList(cgs);
  std::set<int> all;
  for (int id = 0; id <= 20; ++id) all.insert(id);
  StartFrame(all);
  CExecuteCgViewScene* gallery = OpenGallery();
  ASSERT_NE(nullptr, gallery);
  EXPECT_EQ(0, gallery->GetCategory());
  EXPECT_TRUE(Shown(gallery, 20));
  EXPECT_TRUE(Shown(gallery, 21));
  for (int page = 2; page < 10; ++page) EXPECT_TRUE(Hidden(gallery, 20 + page)) << page;
  EXPECT_TRUE(gallery->GetLayout()->Button(20)->GetButton()->IsCheck());
  for (int place = 0; place < 12; ++place) EXPECT_NE(nullptr, gallery->GetGrid()->Thumbnail(place)) << place;
  ClickPage(1);
  EXPECT_EQ(1, gallery->GetPage());
  EXPECT_NE(nullptr, gallery->GetGrid()->Front(0));
  EXPECT_EQ(nullptr, gallery->GetGrid()->Front(1)) << "page 1 holds one place";
  ClickPage(2);
  EXPECT_EQ(1, gallery->GetPage()) << "a hidden page button takes no click";
  // x 23 lies on category button 1, which starts at 18 + 4. The change of category also takes the
  // gallery from page 1 back to page 0.
  Click(18 + 4 + 1, kCategoryY + 1);
  EXPECT_EQ(1, gallery->GetCategory());
  EXPECT_EQ(0, gallery->GetPage());
  EXPECT_TRUE(Shown(gallery, 20)) << "a category without records has one page";
  for (int page = 1; page < 10; ++page) EXPECT_TRUE(Hidden(gallery, 20 + page)) << page;
  EXPECT_EQ(nullptr, gallery->GetGrid()->Front(0));
  EXPECT_EQ(nullptr, gallery->GetLayout()->Button(9)) << "\"#button_init\" makes no button";
}

TEST_F(CgViewSceneTest, LockedCgsKeepTheirPlaceDisabledAndUnlockedOnesOpenTheViewer) {
  WriteLayout();
  WriteCgList(Cgs(0, 30, 0));
  std::set<int> unlocked;
  for (int id = 0; id < 30; ++id)
    if (id != 1) unlocked.insert(id);
  StartFrame(unlocked);
  CExecuteCgViewScene* gallery = OpenGallery();
  ASSERT_NE(nullptr, gallery);
  CThumbnailGrid* grid = gallery->GetGrid();
  ASSERT_NE(nullptr, grid->Front(1));
  EXPECT_TRUE(grid->Front(1)->GetButton()->IsDisable());
  EXPECT_TRUE(grid->Back(1)->GetButton()->IsDisable());
  EXPECT_EQ(nullptr, grid->Thumbnail(1)) << "no thumbnail for a locked CG";
  EXPECT_NE(nullptr, grid->Thumbnail(2));
  ClickPlace(1);
  EXPECT_EQ(ExecuteScene_CgView, CurrentKind()) << "a locked CG takes no click";
  // 30 records fill two pages and leave six for page 2, so place 5 there is the last record: 2 *
  // 12 + 5 = 29.
  ClickPage(2);
  ASSERT_EQ(2, gallery->GetPage());
  m_Mouse.pos = PlacePoint(5);
  m_Mouse.down = true;
  Frames(1);
  m_Mouse.down = false;
  // A copy, taken right after the single frame with the button down, so later frames cannot change
  // what is compared.
  const CgViewSelection handed = GetCgViewSelection();
  EXPECT_EQ(0, handed.category);
  EXPECT_EQ(29, handed.index) << "page 2, place 5 of 12";
  EXPECT_FALSE(handed.returned);
  EXPECT_EQ((std::vector<SceneStackEntry>{{0, "scene.nut", "scene"}, {ExecuteScene_CgView, "", ""},
                                          {ExecuteScene_CgView_Inner, "", ""}}),
            Records());
  Frames(1);
  EXPECT_EQ(ExecuteScene_CgView_Inner, CurrentKind());
  int transition = 0;
  // The bound of 40 turns a transition that never ends into a failed check instead of an endless
  // loop. The tolerance of 1 allows for frames already run since the click.
  for (; transition < 40 && m_GameFrame->GetSceneControl().GetTaskControl().IsTrans(); ++transition) Frames(1);
  EXPECT_NEAR(20, transition, 1) << "a transition of 20 frames";
  EXPECT_NE(nullptr, SceneOf<CExecuteCgViewScene>(ExecuteScene_CgView)) << "the gallery stays under the viewer";
}

TEST_F(CgViewSceneTest, BackFromTheViewerOnTheCgItShowedLastWithTheClickGuarded) {
  WriteLayout();
  WriteViewerLayout();
  WriteCgList(Cgs(0, 15, 0));
  // With only 0 and 12 unlocked, one click on the viewer's next button has to skip 1 to 11. CG 12
  // is place 0 of page 1 (12 / 12 = 1, remainder 0), so the gallery must come back on another page
  // than the one it was left on.
  StartFrame({0, 12});
  CExecuteCgViewScene* gallery = OpenGallery();
  ASSERT_NE(nullptr, gallery);
  ClickPlace(0);
  RunUntilCurrent(ExecuteScene_CgView_Inner);
  ASSERT_EQ(ExecuteScene_CgView_Inner, CurrentKind());
  Click(kViewerNextCg, kViewerButtonY + 1);
  ASSERT_EQ(12, SceneOf<CExecuteCgViewInnerScene>(ExecuteScene_CgView_Inner)->GetIndex());
  // The pointer waits over place 0, where CG 12 is going to appear, so the guard is tested with
  // the mouse on that very button.
  m_Mouse.pos = PlacePoint(0);
  Cancel();
  // The gallery turns to the page of CG 12 when it resumes.
  for (int i = 0; i < 40 && gallery->GetPage() != 1; ++i) Frames(1);
  ASSERT_EQ(1, gallery->GetPage());
  ASSERT_NE(nullptr, gallery->GetGrid()->Front(0));
  GameBase::IButton* front = gallery->GetGrid()->Front(0)->GetButton();
  EXPECT_TRUE(front->IsCheck());
  int guarded = 0;
  while (gallery->IsGuarding() && guarded < 40) {
    // Reset before each frame, so that the 1 read afterwards was set in that frame and is not left
    // over from the one before.
    m_Mouse.guardFrames = 0;
    Frames(1);
    EXPECT_EQ(1, m_Mouse.guardFrames) << "the mouse is guarded a frame at a time";
    EXPECT_EQ(gallery->IsGuarding(), front->IsCheck());
    ++guarded;
  }
  EXPECT_LE(guarded, CExecuteCgViewScene::kGuardFrames);
  EXPECT_FALSE(front->IsCheck()) << "unchecked when the guard ends";
  EXPECT_TRUE(gallery->GetGrid()->Front(1)->GetButton()->IsDisable()) << "a locked CG stays disabled";
  EXPECT_TRUE(gallery->GetGrid()->Back(2)->GetButton()->IsDisable());
  m_Mouse.guardFrames = 0;
  Frames(1);
  EXPECT_EQ(0, m_Mouse.guardFrames);
  EXPECT_EQ(ExecuteScene_CgView, CurrentKind());
}

TEST_F(CgViewSceneTest, ThumbnailCaptionsComeInOnEnteringAndDrawOnlyWithTheSwitch) {
  WriteLayout();
  WriteCgList(Cgs(0, 2, 0));
  StartFrame({0, 1});
  CExecuteCgViewScene* gallery = OpenGallery();
  ASSERT_NE(nullptr, gallery);
  GameBase::CMotionTextureBase* caption = gallery->GetGrid()->Caption(0);
  ASSERT_NE(nullptr, caption);
  EXPECT_FALSE(caption->IsVisible());
  m_Mouse.pos = PlacePoint(0);
  Frames(2);
  EXPECT_TRUE(caption->IsVisible());
  // No other image here is drawn from cells of 7 x 2 (places are 4 x 3, thumbnails 2 x 2, small
  // buttons 3 x 3), so the size alone identifies the caption.
  EXPECT_TRUE(Has(DrawnSizes(), 7, 2));
  m_GameFrame->GetConfigData().ConfigData[CONFIG_CAPTIONS] = 0;
  EXPECT_FALSE(Has(DrawnSizes(), 7, 2)) << "int 13 at 0 draws no thumbnail caption";
  m_Mouse.pos = PlacePoint(1);
  Frames(2);
  EXPECT_FALSE(caption->IsVisible()) << "leaves while another comes in";
  // The switch is still 0 here: it holds back the drawing only, while the captions go on following
  // the mouse.
  EXPECT_TRUE(gallery->GetGrid()->Caption(1)->IsVisible());
}

TEST_F(CgViewSceneTest, AHandOverOutsideTheButtonsAndPagesIsClamped) {
  WriteLayout();
  WriteCgList(Cgs(0, 3, 0));
  StartFrame({0, 1, 2});
  CExecuteCgViewScene* gallery = OpenGallery();
  ASSERT_NE(nullptr, gallery);
  // Has to be in the shared selection before Resume reads it. Category 12 is cut to 9 although the
  // layout has only three category buttons, and 500 ends on page 9, the last of the ten page
  // buttons.
  GetCgViewSelection() = CgViewSelection{12, 500, 0, true};
  gallery->Resume();
  EXPECT_EQ(9, gallery->GetCategory());
  EXPECT_EQ(9, gallery->GetPage());
  EXPECT_FALSE(GetCgViewSelection().returned);
  // Category 9 has no records, so these frames run the gallery on an empty page; the test asks no
  // more than that they complete.
  Frames(20);
}

TEST_F(CgViewSceneTest, WithoutItsLayoutFileTheGalleryIsEmptyAndTheReturnKeyCloses) {
  WriteCgList(Cgs(0, 3, 0));
  StartFrame({0, 1, 2});
  CExecuteCgViewScene* gallery = OpenGallery();
  ASSERT_NE(nullptr, gallery);
  EXPECT_EQ(nullptr, gallery->GetGrid()->Front(0));
  EXPECT_TRUE(DrawnSizes().empty());
  Cancel();
  Frames(1);
  EXPECT_EQ(ExecuteScene_Normal, CurrentKind());
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
