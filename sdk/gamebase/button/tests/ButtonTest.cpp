/*
 * Checks the buttons from the owner's side: cursor and click go in, and the state flags and
 * recorded quads come out. ButtonTest supplies a strip of five cells whose column equals the
 * state, so the column drawn tells which state a button shows. Button3Test adds a framed button
 * with a label, whose frame quad is recorded before the label's. Frames are stepped through Frame,
 * because events such as IsEnter last one frame and the releases and animations count updates.
 */
#include "sdk/gamebase/tests/GameBaseFixture.h"

#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/gamebase/button/Button.h"

#include <cmath>
#include <limits>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameBase;
using VostGameSDK4th::Base::Math::Scaling;

constexpr int kX = 100, kY = 50, kCell = 10;

class ButtonTest : public GameBaseFixture {
 protected:
  void SetUp() override {
    GameBaseFixture::SetUp();
    // Five 10 x 10 cells side by side, one per state.
    m_Texture = MakeSolid(5 * kCell, kCell);
  }
  void MakeButton(CButton& button, int x = kX, int y = kY) {
    // ASSERT_TRUE returns from this function only, so the calling test goes on after a failure
    // here. The position has to follow Create, which puts the button at the origin.
    ASSERT_TRUE(button.Create(m_Texture.get(), 5, 1, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0));
    button.SetPosition(x, y);
  }
  // One frame of the owner: the cursor, then the update.
  static bool Frame(IButton& button, int x, int y, bool click = false) {
    // UpdateCursor clears the one-frame events and Update may raise IsOnUncheck, so swapping the
    // two would lose a self-release before the test could read it.
    const bool clicked = button.UpdateCursor(x, y, click);
    button.Update();
    return clicked;
  }
  // The column of the 10-pixel cell that one draw showed (-1: nothing drawn).
  int DrawnColumn(IButton& button) {
    StartRecording();
    button.Draw(0xFFFFFFFF);
    const auto quads = DrawnQuads();
    if (quads.empty()) return -1;
    return int(std::lround(quads[0][0].u * float(m_Texture->GetTextureSize().cx) / kCell));
  }
  std::unique_ptr<G3D::CTextureSingle> m_Texture;
};

TEST_F(ButtonTest, AToggleChecksAndUnchecksWithOneFrameEvents) {
  CButton button;
  MakeButton(button);
  button.SetEnableUncheck(true);
  EXPECT_TRUE(Frame(button, kX + 1, kY + 1, true));
  EXPECT_TRUE(button.IsCheck());
  EXPECT_TRUE(button.IsOnCheck());
  EXPECT_FALSE(Frame(button, kX + 1, kY + 1));
  EXPECT_FALSE(button.IsOnCheck()) << "one frame only";
  EXPECT_TRUE(button.IsCheck());
  EXPECT_TRUE(Frame(button, kX + 9, kY + 9, true));
  EXPECT_FALSE(button.IsCheck());
  EXPECT_TRUE(button.IsOnUncheck());
  Frame(button, kX + 1, kY + 1);
  EXPECT_FALSE(button.IsOnUncheck());
  EXPECT_FALSE(Frame(button, kX + 10, kY + 1, true)) << "the right edge is outside";
}

TEST_F(ButtonTest, ACheckOnlyButtonStopsReactingOnceChecked) {
  CButton button;
  MakeButton(button);
  EXPECT_TRUE(Frame(button, kX + 1, kY + 1, true));
  EXPECT_TRUE(button.IsCheck());
  EXPECT_FALSE(button.IsOver()) << "a checked check-only button does not react";
  EXPECT_FALSE(Frame(button, kX + 1, kY + 1, true));
  EXPECT_TRUE(button.IsCheck());
  EXPECT_FALSE(button.IsOnUncheck());
  button.Uncheck();
  Frame(button, kX + 1, kY + 1);
  EXPECT_TRUE(button.IsOver());
}

TEST_F(ButtonTest, APushButtonReleasesItselfInTheFrameThatCountsTheFrames) {
  CButton button;
  MakeButton(button);
  button.SetAutoUncheck(true);
  EXPECT_EQ(7, button.GetAutoUncheckFrame());
  EXPECT_TRUE(Frame(button, kX + 1, kY + 1, true));
  EXPECT_TRUE(button.IsOnCheck());
  // The clicks go on while the button is down and have to be ignored. Frame 1 has already counted
  // one update, so after frame 6 the count stands at 6, one short of the 7 needed.
  for (int frame = 2; frame <= 6; ++frame) {
    Frame(button, kX + 1, kY + 1, true);
    EXPECT_TRUE(button.IsCheck()) << frame;
    EXPECT_FALSE(button.IsOnUncheck()) << frame;
  }
  Frame(button, kX + 1, kY + 1);
  EXPECT_FALSE(button.IsCheck());
  EXPECT_TRUE(button.IsOnUncheck()) << "released by the seventh update";
  Frame(button, kX + 1, kY + 1);
  EXPECT_FALSE(button.IsOnUncheck());
}

TEST_F(ButtonTest, ADisabledButtonReportsNothingUntilCheckedOrUnchecked) {
  CButton button;
  MakeButton(button);
  button.Disable();
  EXPECT_TRUE(button.IsDisable());
  EXPECT_FALSE(Frame(button, kX + 1, kY + 1, true));
  EXPECT_FALSE(button.IsOver());
  EXPECT_FALSE(button.IsEnter());
  EXPECT_FALSE(button.IsOnCheck());
  EXPECT_EQ(4, DrawnColumn(button));
  button.Check();
  EXPECT_FALSE(button.IsDisable());
  EXPECT_TRUE(button.IsCheck());
  button.Uncheck();
  EXPECT_FALSE(Frame(button, kX + 1, kY + 1));
  // While disabled the button counted as not over, so the first frame after it is enabled is an
  // entry although the cursor has not moved.
  EXPECT_TRUE(button.IsEnter());
}

TEST_F(ButtonTest, EachStateDrawsItsCell) {
  CButton button;
  MakeButton(button);
  button.SetEnableUncheck(true);
  EXPECT_EQ(0, DrawnColumn(button));
  Frame(button, kX + 1, kY + 1);
  EXPECT_EQ(1, DrawnColumn(button));
  // Clicked under the cursor it becomes checked and over; since unchecking is allowed it still
  // reacts, and so shows 3 instead of 2.
  Frame(button, kX + 1, kY + 1, true);
  EXPECT_EQ(3, DrawnColumn(button));
  Frame(button, 0, 0);
  EXPECT_EQ(2, DrawnColumn(button));
  // The identity draws the plain rectangle at the position; a matrix draws transformed.
  StartRecording();
  button.Draw(0xFFFFFFFF);
  auto quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  EXPECT_FLOAT_EQ(kX - 0.5f, quads[0][0].x);
  EXPECT_FLOAT_EQ(kY - 0.5f, quads[0][0].y);
  D3DMATRIX doubled = Scaling(2, 2);
  StartRecording();
  button.DrawTransform(0xFFFFFFFF, doubled);
  quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  // Doubling first and placing after keeps the left edge at 99.5 and moves the right one to 100 +
  // 20 - 0.5 = 119.5.
  EXPECT_FLOAT_EQ(kX - 0.5f, quads[0][0].x);
  EXPECT_FLOAT_EQ(kX + 2 * kCell - 0.5f, quads[0][3].x) << "scaled by the matrix, then placed";
}

TEST_F(ButtonTest, ThePixelTestMissesAlphaZeroAndHitsAlphaOne) {
  // Pixel (1, 1) is white with alpha 0 and pixel (2, 1) black with alpha 1, so a hit test that
  // looked at the colour instead of the alpha would fail.
  m_Texture = MakeTexture(5 * kCell, kCell, [](int x, int y) {
    if (y == 1 && x == 1) return 0x00FFFFFFu;
    if (y == 1 && x == 2) return 0x01000000u;
    return 0xFFFFFFFFu;
  });
  CButton button;
  MakeButton(button);
  button.SetPixelHitTest(true);
  EXPECT_FALSE(button.IsHit(kX + 1, kY + 1));
  EXPECT_TRUE(button.IsHit(kX + 2, kY + 1));
  EXPECT_FALSE(Frame(button, kX + 1, kY + 1, true));
  EXPECT_TRUE(Frame(button, kX + 2, kY + 1, true));
}

TEST_F(ButtonTest, EnterComesOnlyInTheFirstFrameOverAReactingButton) {
  CButton first, second;
  MakeButton(first);
  MakeButton(second, kX + kCell, kY);
  auto frame = [&](int x, int y) {
    Frame(first, x, y);
    Frame(second, x, y);
  };
  frame(kX + 1, kY + 1);
  EXPECT_TRUE(first.IsEnter());
  frame(kX + 2, kY + 1);
  EXPECT_FALSE(first.IsEnter());
  EXPECT_TRUE(first.IsOver());
  frame(kX + kCell + 1, kY + 1);
  EXPECT_FALSE(first.IsEnter());
  EXPECT_TRUE(second.IsEnter());
  EXPECT_FALSE(first.IsOver());
}

TEST_F(ButtonTest, NoHitRectangleContainsNoPoint) {
  CButton button;
  // Refused because nothing is created yet; the same point is tried again below on a created
  // button, where the empty rectangle alone has to refuse it.
  EXPECT_FALSE(button.IsHit(-99999, -99999));
  EXPECT_FALSE(button.IsCreate());
  EXPECT_FALSE(button.UpdateCursor(0, 0, true));
  EXPECT_FALSE(button.Create(nullptr, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  MakeButton(button);
  button.SetHitRect(-99999, -99999, -99999, -99999);
  EXPECT_FALSE(button.IsHit(-99999, -99999));
  EXPECT_FALSE(button.IsHit(kX + 1, kY + 1));
  button.Release();
  EXPECT_EQ(-99999, button.GetHitRect().left);
  EXPECT_FALSE(button.IsCheck());
}

TEST_F(ButtonTest, AButtonAtTheFarEdgeKeepsItsHitRectangleThere) {
  // A layout file may place a button at the largest position: its rectangle ends there.
  constexpr int kFar = std::numeric_limits<int>::max() - 4;
  CButton button;
  // Adding the 10-pixel cell would pass the largest int, so right and bottom stop there and the
  // rectangle is only 4 pixels wide.
  MakeButton(button, kFar, kFar);
  const RECT rect = button.GetHitRect();
  EXPECT_EQ(kFar, rect.left);
  EXPECT_EQ(std::numeric_limits<int>::max(), rect.right);
  EXPECT_EQ(std::numeric_limits<int>::max(), rect.bottom);
  EXPECT_TRUE(button.IsHit(kFar + 1, kFar + 1));
  EXPECT_FALSE(button.IsHit(kX + 1, kY + 1));
}

TEST_F(ButtonTest, RecreateKeepsTheState) {
  CButton button;
  MakeButton(button, 30, 40);
  button.SetEnableUncheck(true);
  Frame(button, 31, 41, true);
  // Create inside Recreate sets position and flags back to their start, so the check, its event,
  // the position and the hit rectangle tested below have to come from the saved copy.
  button.Recreate();
  EXPECT_TRUE(button.IsCheck());
  EXPECT_TRUE(button.IsOnCheck());
  int x, y;
  button.GetPosition(&x, &y);
  EXPECT_EQ(30, x);
  EXPECT_EQ(40, y);
  EXPECT_EQ(30, button.GetHitRect().left);
  EXPECT_EQ(3, DrawnColumn(button));
}

TEST_F(ButtonTest, TheEnteringPulseStretchesAndSquashesInPlace) {
  CButtonEx button;
  MakeButton(button);
  Frame(button, kX + 1, kY + 1);
  // Starts from a value other than the 1 expected after the draw, so MinFilter can only pass if
  // drawing changed it.
  SetFilter(2);
  StartRecording();
  button.DrawTransform(0xFFFFFFFF, Scaling(3, 3));
  auto quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  // The first drawn frame already stands at v = 16.
  const float sx = 1.0f + 0.5f * std::sin(2 * M_PI * 112 / 512), sy = 0.5f + 0.5f * std::sin(2 * M_PI * 240 / 512);
  // sx is about 1.49 and sy about 0.60, so the 10-pixel cell reaches 7.45 to each side of its
  // middle at 105 but only 2.99 up and down from 55.
  EXPECT_NEAR(kX + 5 - 5 * sx - 0.5f, quads[0][0].x, 1e-3);
  EXPECT_NEAR(kY + 5 - 5 * sy - 0.5f, quads[0][0].y, 1e-3);
  EXPECT_NEAR(kX + 5 + 5 * sx - 0.5f, quads[0][3].x, 1e-3);
  EXPECT_EQ(1u, MinFilter());
  // With the first frame these make eight updates: 8 * 16 = 128, the counter's end.
  for (int i = 0; i < 7; ++i) Frame(button, kX + 1, kY + 1);
  StartRecording();
  button.Draw(0xFFFFFFFF);
  quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  EXPECT_FLOAT_EQ(kX - 0.5f, quads[0][0].x) << "the pulse has ended after eight updates";
  EXPECT_FLOAT_EQ(kX + kCell - 0.5f, quads[0][3].x);
}

class Button3Test : public ButtonTest {
 protected:
  // Frame: 4 columns x 5 state rows of 10 x 10; mark: 20 x 10, one cell.
  void MakeButton3(CButton3& button, int mode) {
    // The button keeps plain pointers to both textures, so the fixture owns them and they outlive
    // a button local to the test.
    m_Frame = MakeSolid(4 * kCell, 5 * kCell);
    m_Mark = MakeSolid(2 * kCell, kCell);
    button.SetScreenSize(1280, 720);
    button.SetMode(mode);
    ASSERT_TRUE(button.Create(m_Frame.get(), 4, 5, m_Mark.get(), 1, 1, 0, 0, false));
    button.SetPosition(kX, kY);
  }
  // The frame cell (column, row) of the last draw.
  std::pair<int, int> FrameCell(CButton3& button) {
    StartRecording();
    button.Draw(0xFFFFFFFF);
    const auto quads = DrawnQuads();
    // Frame first, label second; a hidden frame leaves one quad and fails here.
    EXPECT_EQ(2u, quads.size());
    if (quads.empty()) return {-1, -1};
    // Both texture axes count as 64 pixels for the 40 x 50 frame: column 3 starts at u = 30 / 64,
    // which comes back as 30 / 10 = 3.
    return {int(std::lround(quads[0][0].u * 64 / kCell)), int(std::lround(quads[0][0].v * 64 / kCell))};
  }
  std::unique_ptr<G3D::CTextureSingle> m_Frame, m_Mark;
};

TEST_F(Button3Test, TheHoverCellsWalkTheColumnsEveryFiveUpdates) {
  CButton3 button;
  MakeButton3(button, 0);
  EXPECT_EQ((std::pair<int, int>(0, 0)), FrameCell(button));
  std::vector<int> columns;
  for (int update = 1; update <= 25; ++update) {
    Frame(button, kX + 1, kY + 1);
    const auto cell = FrameCell(button);
    EXPECT_EQ(1, cell.second);
    columns.push_back(cell.first);
  }
  // Each column lasts five updates, except that the first change already comes in the fifth, which
  // leaves four zeros at the start; the twentieth wraps from column 3 to 0.
  const std::vector<int> expected = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(expected, columns);
}

TEST_F(Button3Test, ThePulseCycleTakesFortyThreeUpdates) {
  CButton3 button;
  MakeButton3(button, 1);
  int width, height;
  button.GetSize(&width, &height);
  EXPECT_EQ(2 * kCell, width) << "mode 1 measures the mark";
  auto frameWidth = [&] {
    StartRecording();
    button.Draw(0xFFFFFFFF);
    const auto quads = DrawnQuads();
    EXPECT_EQ(2u, quads.size());
    return quads.empty() ? 0.0f : quads[0][3].x - quads[0][0].x;
  };
  std::vector<int> grown;
  float lastAlpha = 1;
  for (int update = 1; update <= 90; ++update) {
    Frame(button, kX + 1, kY + 1);
    // 12.5 is the 10-pixel frame at 1.25, which marks the first update of each cycle.
    if (std::fabs(frameWidth() - 12.5f) < 1e-3) grown.push_back(update);
    // The last shrinking update: 41 steps of 0.005 have taken the alpha from 1 to 0.795.
    if (update == 43) {
      StartRecording();
      button.Draw(0xFFFFFFFF);
      lastAlpha = float(DrawnQuads()[0][0].diffuse >> 24) / 255.0f;
    }
  }
  EXPECT_EQ((std::vector<int>{1, 44, 87}), grown);
  EXPECT_NEAR(0.795f, lastAlpha, 0.01f);
  // Leaving resets the pulse.
  Frame(button, 0, 0);
  EXPECT_NEAR(10.0f, frameWidth(), 1e-3);
}

TEST_F(Button3Test, ThePulsingLookTakesTheOwnersColourOnlyWhileItFades) {
  CButton3 button;
  MakeButton3(button, 1);
  Frame(button, kX + 1, kY + 1);  // over: the frame is drawn with the pulse alpha
  auto colours = [&] {
    StartRecording();
    button.Draw(0x40FFFFFF);
    std::vector<DWORD> drawn;
    for (const auto& quad : DrawnQuads()) drawn.push_back(quad[0].diffuse);
    return drawn;
  };
  // The owner's 0x40 alpha is ignored here, and the first pulse step still has full alpha, so both
  // quads are opaque white.
  EXPECT_EQ((std::vector<DWORD>{0xFFFFFFFF, 0xFFFFFFFF}), colours()) << "own colours outside a fade";
  for (int state : {1, 3}) {
    button.SetFadeState(state);
    EXPECT_EQ((std::vector<DWORD>{0x40FFFFFF, 0x40FFFFFF}), colours()) << "fade state " << state;
  }
  button.SetFadeState(2);
  EXPECT_EQ((std::vector<DWORD>{0xFFFFFFFF, 0xFFFFFFFF}), colours());
  // A disabled label stays dimmer than the rest while it fades: its own half opacity scaled.
  button.Disable();
  EXPECT_EQ(0x7FFFFFFFu, colours().back());
  button.SetFadeState(3);
  // back() is the label, drawn last: 127 * 64 / 255 = 31, so 0x1F.
  EXPECT_EQ(DWORD(0x7F * 0x40 / 255) << 24 | 0xFFFFFF, colours().back());
}

// The framed look shows a disabled button by its label as the pulsing look does: half opaque,
// scaled by the owner's colour; the frame draws its disabled cell in the owner's colour.
TEST_F(Button3Test, TheFramedLookDimsTheLabelOfADisabledButton) {
  CButton3 button;
  MakeButton3(button, 0);
  auto colours = [&](DWORD owner) {
    StartRecording();
    button.Draw(owner);
    std::vector<DWORD> drawn;
    for (const auto& quad : DrawnQuads()) drawn.push_back(quad[0].diffuse);
    return drawn;
  };
  EXPECT_EQ((std::vector<DWORD>{0xFFFFFFFF, 0xFFFFFFFF}), colours(0xFFFFFFFF));
  button.Disable();
  EXPECT_EQ((std::pair<int, int>(0, 4)), FrameCell(button));
  EXPECT_EQ((std::vector<DWORD>{0xFFFFFFFF, 0x7FFFFFFF}), colours(0xFFFFFFFF));
  // The frame takes the owner's 0x80 as it is, the label 127 * 128 / 255 = 63, so 0x3F.
  EXPECT_EQ((std::vector<DWORD>{0x80FFFFFF, DWORD(0x7F * 0x80 / 255) << 24 | 0xFFFFFF}), colours(0x80FFFFFF));
  button.Uncheck();
  EXPECT_EQ((std::vector<DWORD>{0xFFFFFFFF, 0xFFFFFFFF}), colours(0xFFFFFFFF)) << "enabled again";
}

TEST_F(Button3Test, RecreateKeepsTheStateAndTheFrameOnlyFlag) {
  CButton3 button;
  MakeButton3(button, 0);
  // Set after Create, which clears the flag through Release.
  button.SetFrameOnlyActive(true);
  StartRecording();
  button.Draw(0xFFFFFFFF);
  EXPECT_EQ(1u, DrawnQuads().size()) << "state 0 draws the mark only";
  button.SetEnableUncheck(true);
  // A checked button under the cursor is in state 3, one of those that show the frame, so
  // FrameCell finds two quads afterwards.
  Frame(button, kX + 1, kY + 1, true);
  button.Recreate();
  EXPECT_TRUE(button.IsCheck());
  EXPECT_EQ((std::pair<int, int>(0, 3)), FrameCell(button));
  button.Release();
  EXPECT_FALSE(button.IsCreate());
}

}  // namespace
}  // namespace GameBaseTesting
