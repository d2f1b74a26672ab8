/*
 * Runs the menu's button bar together with the question window it asks through, on injected mouse
 * events, and checks the scene changes and sounds the application double records. A frame updates
 * the bar first and the question second, so an answer given in one frame reaches the bar in the
 * next. Scene buttons jump at once, while title and quit first open a question and leave on yes.
 * The second fixture covers the scrolling background strips by themselves: their starting places,
 * their wrap at the picture's width and the copies drawn for each.
 */
#include "game/widget/tests/MenuFixture.h"

#include "game/core/GameConfigSlot.h"
#include "game/widget/MenuBar.h"
#include "game/widget/ScrollStrip.h"
#include "sdk/base/math/Matrix2D.h"

#include <cmath>

namespace MenuTesting {
namespace {

using VostGameSDK4th::Base::Math::Identity;
using VostGameSDK4th::Base::Math::Scaling;

// On a 640 x 360 window (s = 0.5) button i (12 x 10 labels) covers x 563..568 and
// trunc((87 + 56 i) / 2) .. + 4; the back button y 5..9.
POINT ButtonPoint(int index) {
  // The truncation matches the layout at half scale: button 2 gives (87 + 112) x 0.5 = 99.5, so
  // its top is 99 and the point returned is y 101, in the middle of its five rows.
  const int y = index == CMenuBar::kBackButton ? 5 : int((87 + 56 * index) * 0.5f);
  return POINT{565, y + 2};
}
// The yes and no buttons of the question where its opening leaves them.
constexpr POINT kYes{180 + 2, 94 + 2}, kNo{180 + 2, 149 + 2};

class MenuBarTest : public MenuFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    Open(640, 360);
    Write({"obj/e000_102.bmp", 64, 100, {0x202020}});
    Write({"obj/a001_003.bmp", 12, 50, {0x111111, 0x222222, 0x333333, 0x444444, 0x555555}, true});
    Write({"obj/e004_001.bmp", 96, 10, {1, 2, 3, 4, 5, 6, 7, 8}});
    Write({"obj/e004_000.bmp", 12, 10, {0x909090}});
    Write({"obj/e005_001.bmp", 64, 16, {1, 2, 3, 4, 5, 6, 7, 8}});
    Write({"obj/e005_000.bmp", 64, 16, {0xA0A0A0}});
    Write({"obj/e005_002.bmp", 40, 16, {0xB0B0B0}});
    for (const char* file : {"obj/a003_000.bmp", "obj/i000_000.bmp"})
      Write({file, 24, 12, {0x404040}});
    Write({"obj/a003_002.bmp", 40, 10, {0xFFFFFF, 0x808080}});
    Write({"obj/a003_003.bmp", 20, 50, {0x111111, 0x222222, 0x333333, 0x444444, 0x555555}, true});
    MakeBar();
  }
  void TearDown() override {
    // The bar goes first because it keeps a raw pointer to the question window, and both were
    // given the application double that the base class destroys.
    m_Bar.reset();
    m_Confirm.reset();
    MenuFixture::TearDown();
  }
  void MakeBar() {
    // Drops the old bar before the assignment below destroys the question window it points to.
    // Owner and question are set before Initialize; whether save is enabled is also settled by
    // then, so a test changes storyRunning before calling this.
    m_Bar.reset();
    m_Confirm = std::make_unique<CConfirmationWindow>(m_Menu.get());
    m_Bar = std::make_unique<CMenuBar>();
    m_Bar->SetOwner(m_Menu.get());
    m_Bar->m_Confirm = m_Confirm.get();
    m_Bar->Initialize();
  }
  // One frame of the owner scene: the bar, then its question.
  void Frame() {
    m_Bar->Update();
    // Checked after the bar's update, so a question the bar has just opened receives the cursor in
    // the same frame. The click comes from the GK_OK key, which the application double binds to
    // the left mouse button.
    if (m_Confirm->m_State != CONFIRMATION_CLOSED) {
      const POINT at = m_Menu->mouse.GetPos();
      m_Confirm->UpdateCursor(m_Menu->keys.IsPush(GK_OK), at.x, at.y);
    }
    m_Confirm->Update();
  }
  void ClickAt(POINT at, VostMouseButton button = VostButtonLeft) {
    // Three frames, one per event: the move lets the button notice the hover and play sound2, the
    // press triggers it, and the release readies the mouse for another press.
    MoveTo(at.x, at.y);
    Frame();
    Press(button, at.x, at.y);
    Frame();
    Release(button, at.x, at.y);
    Frame();
  }
  // Asks the question of the title (6) or quit (7) button and waits until it is open.
  void AskQuestion(int button) {
    ClickAt(ButtonPoint(button));
    // Twenty frames cover the fifteen updates of the opening. Nothing is drawn here, so the yes
    // and no buttons stay at kYes and kNo.
    for (int frame = 0; frame < 20 && m_Confirm->IsMoving(); ++frame) Frame();
    ASSERT_EQ(CONFIRMATION_OPEN, m_Confirm->m_State);
  }
  bool Checked(int button) { return m_Bar->m_Buttons.m_Buttons[button].button->IsCheck(); }

  std::unique_ptr<CConfirmationWindow> m_Confirm;
  std::unique_ptr<CMenuBar> m_Bar;
};

TEST_F(MenuBarTest, TheBackButtonPopsTheScene) {
  MoveTo(ButtonPoint(8).x, ButtonPoint(8).y);
  Frame();
  EXPECT_TRUE(m_Bar->m_Hovered);
  EXPECT_EQ((std::vector<std::string>{"sound2"}), m_Menu->Take());
  Press(VostButtonLeft, ButtonPoint(8).x, ButtonPoint(8).y);
  Frame();
  EXPECT_EQ((std::vector<std::string>{"sound0", "pop"}), m_Menu->Take());
  EXPECT_EQ(8, m_Bar->m_LastChosen);
  EXPECT_TRUE(m_Bar->m_Leaving);
  // Moving off the bar clears the hover even though the bar is already leaving.
  MoveTo(0, 0);
  Frame();
  EXPECT_FALSE(m_Bar->m_Hovered);
}

// From the title there is nothing to save; over a running story every menu page offers it.
TEST_F(MenuBarTest, SaveIsOfferedOnEveryPageOverARunningStoryOnly) {
  for (const bool story : {false, true}) {
    m_Menu->storyRunning = story;
    MakeBar();
    EXPECT_EQ(!story, m_Bar->m_Buttons.m_Buttons[0].button->IsDisable()) << story;
    // Forgets whatever was recorded while the bar was built, so that the list below holds the
    // click alone.
    m_Menu->Take();
    ClickAt(ButtonPoint(0));
    const std::vector<std::string> expected =
        story ? std::vector<std::string>{"sound2", "sound0", "jump 8 1 30"} : std::vector<std::string>{};
    EXPECT_EQ(expected, m_Menu->Take()) << story;
  }
}

TEST_F(MenuBarTest, EachSceneButtonJumpsToItsKindOverThirtyFrames) {
  // Indexed by button number. Entry 0 belongs to save, which the loop skips because no story is
  // running and the button is disabled.
  const int kinds[] = {8, 7, 9, 11, 12, 13};
  EXPECT_EQ(-1, m_Bar->m_LastChosen);
  for (int button = 1; button <= 5; ++button) {
    // A fresh bar for each button, since the previous one is already leaving.
    MakeBar();
    m_Menu->Take();
    ClickAt(ButtonPoint(button));
    const std::vector<std::string> expected = {"sound2", "sound0", "jump " + std::to_string(kinds[button]) + " 1 30"};
    EXPECT_EQ(expected, m_Menu->Take()) << "button " << button;
    EXPECT_EQ(button, m_Bar->m_LastChosen);
    EXPECT_TRUE(m_Bar->m_Leaving);
  }
  MakeBar();
  m_Menu->Take();
  ClickAt(ButtonPoint(0));
  EXPECT_TRUE(m_Menu->Take().empty()) << "save is disabled";
  EXPECT_FALSE(m_Bar->m_Leaving);
}

TEST_F(MenuBarTest, TitleAndQuitAskFirstThenLeaveOverSixtyFrames) {
  struct Case {
    int button, message;
    const char* jump;
  };
  for (const Case& c : {Case{6, 1, "jump 21 1 60"}, Case{7, 0, "jump 20 1 60"}}) {
    MakeBar();
    m_Menu->Take();
    ClickAt(ButtonPoint(c.button));
    EXPECT_EQ(c.message, m_Confirm->m_Message);
    EXPECT_FALSE(m_Bar->m_Leaving) << "asking is not leaving";
    // While the question zooms in, the bar's buttons see no cursor.
    MoveTo(ButtonPoint(2).x, ButtonPoint(2).y);
    Frame();
    for (int frame = 0; frame < 20 && m_Confirm->IsMoving(); ++frame) Frame();
    ASSERT_EQ(CONFIRMATION_OPEN, m_Confirm->m_State);
    // Exactly the hover and click of the question's own button; a hover on button 2 during the
    // zoom would have added another sound2.
    EXPECT_EQ((std::vector<std::string>{"sound2", "sound0"}), m_Menu->Take());
    ClickAt(kYes);
    // The yes is noted after the bar's update of the press frame, so the bar acts on it a frame
    // later. These further frames give it the chance to ask for the jump again, which the count
    // below rules out.
    Frame();
    Frame();
    const std::vector<std::string> calls = m_Menu->Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(c.jump, calls.back());
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), std::string(c.jump))) << "asked for once";
    EXPECT_TRUE(m_Bar->m_Leaving);
  }
}

TEST_F(MenuBarTest, CancelOrNoClosesTheQuestionAndReleasesItsButton) {
  AskQuestion(7);
  EXPECT_TRUE(Checked(7));
  m_Menu->Take();
  // The right button is bound to GK_NO, so cancelling works away from the question's buttons, here
  // at (0, 0).
  Press(VostButtonRight, 0, 0);
  Frame();
  Release(VostButtonRight, 0, 0);
  EXPECT_EQ((std::vector<std::string>{"sound1"}), m_Menu->Take());
  EXPECT_EQ(CONFIRMATION_CLOSING, m_Confirm->m_State);
  EXPECT_FALSE(Checked(7));
  // Enough frames to finish the closing zoom, so that the next question starts from a closed
  // window.
  for (int frame = 0; frame < 16; ++frame) Frame();
  EXPECT_EQ(CONFIRMATION_CLOSED, m_Confirm->m_State);

  AskQuestion(6);
  // The press frame records the no and the release frame lets the bar see it, so the question has
  // only begun to close when the click is over.
  ClickAt(kNo);
  EXPECT_EQ(CONFIRMATION_CLOSING, m_Confirm->m_State);
  EXPECT_FALSE(Checked(6));
  EXPECT_FALSE(m_Bar->m_Leaving);
}

TEST_F(MenuBarTest, ABusySceneControlKeepsTheCursorAway) {
  // With the scene busy not even the hover sound plays, so the whole click is lost rather than
  // delayed.
  m_Menu->busy = true;
  ClickAt(ButtonPoint(3));
  EXPECT_TRUE(m_Menu->Take().empty());
  m_Menu->busy = false;
  ClickAt(ButtonPoint(3));
  EXPECT_EQ("jump 11 1 30", m_Menu->Take().back());
}

TEST_F(MenuBarTest, ThePlateRestsUnlessAButtonIsHoveredWithCaptionsOn) {
  const D3DMATRIX scale = Scaling(0.5f, 0.5f);
  // Looks for a quad whose top left corner is (585, 324.5) in window pixels. Adding 0.5 undoes the
  // half-pixel shift the drawing applies to line texels up with pixels.
  auto restingPlate = [&] {
    StartRecording();
    m_Bar->DrawTransform(scale);
    bool found = false;
    for (const auto& quad : DrawnQuads())
      found |= std::fabs(quad[0].x + 0.5f - 585) < 1e-3 && std::fabs(quad[0].y + 0.5f - 324.5f) < 1e-3;
    return found;
  };
  auto quadCount = [&] {
    StartRecording();
    m_Bar->DrawTransform(scale);
    return DrawnQuads().size();
  };
  EXPECT_TRUE(restingPlate());
  const size_t resting = quadCount();
  MoveTo(ButtonPoint(4).x, ButtonPoint(4).y);
  Frame();
  EXPECT_FALSE(restingPlate());
  EXPECT_EQ(resting + 1, quadCount()) << "the sliding plate and the caption in place of the resting plate";
  // There is no Frame call after this: the setting is read while drawing, so the resting plate
  // returns although button 4 is still hovered.
  m_Menu->config.ConfigData[Velmora::CONFIG_CAPTIONS] = 0;
  EXPECT_TRUE(restingPlate());
  EXPECT_EQ(resting, quadCount()) << "no caption";
}

TEST_F(MenuBarTest, ReleasedAndBuiltAgainForAWindowChange) {
  // Owner and question are not set again before Initialize, so Release must leave both links in
  // place.
  m_Bar->Release();
  EXPECT_TRUE(m_Bar->m_Buttons.m_Buttons.empty());
  m_Bar->Initialize();
  EXPECT_EQ(size_t(CMenuBar::kButtonCount), m_Bar->m_Buttons.m_Buttons.size());
  ClickAt(ButtonPoint(5));
  EXPECT_EQ("jump 13 1 30", m_Menu->Take().back());
}

class ScrollStripTest : public MenuFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    Open(640, 360);
    Write({"obj/d000_205.bmp", 100, 20, {0x336699}});
  }
};

TEST_F(ScrollStripTest, ItemsStartAtTheEdgesAndWrapAroundTheStripWidth) {
  CScrollStrip strip;
  strip.Create(0.5f, 0.5f);
  ASSERT_EQ(4u, strip.m_Items.size());
  EXPECT_EQ(100.0f, strip.m_Items[0].x);
  EXPECT_EQ(0.0f, strip.m_Items[0].y);
  EXPECT_EQ(0.0f, strip.m_Items[2].x);
  EXPECT_EQ(641.0f, strip.m_Items[3].y);
  // The strip is 100 wide and there are four items, so a step is 100 / (4 / 2) = 50 and x goes
  // from 100 to 150.
  strip.MoveItem(1, CScrollStrip::kStripStep, 3);
  EXPECT_EQ(150.0f, strip.m_Items[1].x) << "one width over half the item count";
  EXPECT_EQ(3.0f, strip.m_Items[1].y);
  // Places items just short of the edges they move towards. Crossing an edge puts an item exactly
  // on the opposite one without carrying the overshoot: item 2 goes from 0.4 by -0.5 to -0.1 and
  // becomes 100, not 99.9. Item 3 is far from an edge and shows the plain step of half a pixel.
  strip.m_Items[0].x = 100 - 0.25f;
  strip.m_Items[2].x = 0.4f;
  strip.m_Items[3].x = 50;
  strip.Update();
  EXPECT_EQ(0.0f, strip.m_Items[0].x);
  EXPECT_EQ(100.0f, strip.m_Items[2].x);
  EXPECT_EQ(49.5f, strip.m_Items[3].x);
  strip.MoveItem(7, 1, 1);  // no such item: nothing
}

TEST_F(ScrollStripTest, EachItemDrawsThreeScaledCopiesInItsColour) {
  CScrollStrip strip;
  strip.Create(0.5f, 0.5f);
  strip.m_Items[1].color = 0x64FFFFFF;
  StartRecording();
  strip.Draw();
  const auto quads = DrawnQuads();
  // Four items with three copies each, in item order: quads 3 to 5 belong to item 1 and quads 6 to
  // 8 to item 2.
  ASSERT_EQ(12u, quads.size());
  const float lefts[] = {0, 50, 100};  // item 0 at x 100: copies at 0, 100 and 200, halved
  for (int copy = 0; copy < 3; ++copy) {
    EXPECT_FLOAT_EQ(lefts[copy] - 0.5f, quads[copy][0].x);
    EXPECT_FLOAT_EQ(lefts[copy] + 50 - 0.5f, quads[copy][3].x) << "a 100-pixel strip at half size";
  }
  EXPECT_EQ(0x64FFFFFFu, quads[3][0].diffuse);
  EXPECT_FLOAT_EQ(641 * 0.5f - 0.5f, quads[6][0].y);
  // Pixels: the top band is painted from the left edge.
  DrawFrame(0xFF000000, [&] { strip.Draw(); });
  EXPECT_EQ(0x336699u, Pixel(1, 2));
}

}  // namespace
}  // namespace MenuTesting
