/*
 * Checks the picture that previews a window size against the desktop: a panel, a miniature of the
 * desktop, a miniature of the window centred on it, and the desktop's size in digits. Each test
 * chooses a desktop, creates and lays out a selector, and reads the recorded quads in drawing
 * order: panel if there is one, desktop, window, a red overlay if the window does not fit, then
 * digits. Digits are recognised by the part of their picture a quad shows, so the fixture loads
 * its own copy of that picture to learn the texture's width.
 */
#include "game/widget/tests/MenuFixture.h"

#include "game/widget/ScreenSizeSelector.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <algorithm>
#include <cmath>

namespace MenuTesting {
namespace {

// Below 128 pixels a side, so that each picture is one quad.
constexpr int kPanelWidth = 120, kPanelHeight = 100;
// Both frames of one size, as the game's are: their scales compare as their miniatures do.
constexpr int kDesktopFrameWidth = 100, kDesktopFrameHeight = 50;
constexpr int kWindowFrameWidth = 100, kWindowFrameHeight = 50;
// The digits picture has eleven cells of this width: 0 to 9, then the x between width and height.
constexpr int kDigitWidth = 10;

// A drawn quad: its rectangle and the cell of the digits picture it shows.
struct Quad {
  // In window pixels, with the half-pixel drawing shift already taken out by Drawn.
  float left, top, width, height;
  DWORD diffuse;
  // Texture coordinate of the left edge; Cell turns it back into a digit.
  float u;
};

class ScreenSizeSelectorTest : public MenuFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    Open(640, 360);
    Write({"obj/a004_000.bmp", kPanelWidth, kPanelHeight, {0x303030}});
    Write({"obj/a004_003.bmp", kDesktopFrameWidth, kDesktopFrameHeight, {0x00C000}});
    Write({"obj/a004_002.bmp", kWindowFrameWidth, kWindowFrameHeight, {0xC0C000}});
    std::vector<D3DCOLOR> cells;
    for (int cell = 0; cell < 11; ++cell) cells.push_back(D3DCOLOR(cell * 20));
    Write({"obj/a004_001.bmp", 11 * kDigitWidth, 10, cells});
  }
  void SetDesktop(int width, int height) {
    // The texture belongs to the device that Open is about to destroy, so it is released first and
    // loaded again on the new one. The picture files stay in the folder and need no rewriting. A
    // selector must be created after this call, and Digits works only once it has been made.
    m_DigitsPicture.Release();
    Open(640, 360, width, height);
    m_DigitsPicture.CreateFromFile("obj\\a004_001.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  }
  std::vector<Quad> Drawn(CScreenSizeSelector& selector) {
    StartRecording();
    selector.Draw();
    std::vector<Quad> quads;
    for (const auto& q : DrawnQuads())
      quads.push_back(Quad{q[0].x + 0.5f, q[0].y + 0.5f, q[3].x - q[0].x, q[3].y - q[0].y, q[0].diffuse, q[0].u});
    return quads;
  }
  // The digits picture's cell a quad shows.
  int Cell(const Quad& quad) {
    // The texture can be wider than the 110-pixel picture, so u is scaled by the texture's width.
    // If that were 128, cell 3 would start at u = 30 / 128, and 30 / 128 x 128 / 10 gives 3.
    // Rounding absorbs the float error.
    return int(std::lround(quad.u * float(m_DigitsPicture.GetTileTextureSize(0, 0).cx) / kDigitWidth));
  }
  // The cells of the quads after panel and frames, as text ("1920x1080").
  std::string Digits(const std::vector<Quad>& quads, size_t first) {
    std::string text;
    for (size_t i = first; i < quads.size(); ++i) {
      const int cell = Cell(quads[i]);
      text += cell == 10 ? 'x' : char('0' + cell);
    }
    return text;
  }
  void TearDown() override {
    // Released while the device still exists, before the base class closes it.
    m_DigitsPicture.Release();
    MenuFixture::TearDown();
  }

  G3D::CTextureMulti m_DigitsPicture;
};

TEST_F(ScreenSizeSelectorTest, AFullHdDesktopShrinksToOneTwelfth) {
  SetDesktop(1920, 1080);
  CScreenSizeSelector selector;
  ASSERT_TRUE(selector.Create("obj\\a004_000.bmp", "obj\\a004_003.bmp", "obj\\a004_002.bmp"));
  EXPECT_EQ(0, selector.m_Alpha);
  selector.Layout(0, 0.5f, 40, 30);
  const auto quads = Drawn(selector);
  // Quads 0 to 2 are panel, desktop and window, 3 to 6 the width's digits, 7 the x and 8 to 11 the
  // height's digits.
  ASSERT_EQ(3u + 4 + 1 + 4, quads.size()) << "panel, two frames, 1920 x 1080";
  EXPECT_NEAR(kPanelWidth * 0.5f, quads[0].width, 1e-3);
  // 1920 / 12 = 160 and 1080 / 12 = 90, then halved by the layout scale of 0.5.
  EXPECT_NEAR(160 * 0.5f, quads[1].width, 1e-3) << "desktop miniature";
  EXPECT_NEAR(90 * 0.5f, quads[1].height, 1e-3);
  // Centred on the panel's own (unscaled) size.
  EXPECT_NEAR(40 + kPanelWidth / 2 - 40, quads[1].left, 1e-3);
  EXPECT_NEAR(30 + kPanelHeight / 2 - 22.5f, quads[1].top, 1e-3);
  EXPECT_NEAR(1280.0f / 12 * 0.5f, quads[2].width, 1e-3) << "window kind 0";
  EXPECT_NEAR(60 * 0.5f, quads[2].height, 1e-3);
  // Both miniatures share a centre, so half the desktop's drawn width (40) less half the window's
  // gives its left edge.
  EXPECT_NEAR(quads[1].left + 40 - quads[2].width / 2, quads[2].left, 1e-3);
  EXPECT_EQ("1920x1080", Digits(quads, 3));
  // Digits sit 13 apart starting 20 into the panel, and unlike the miniatures' centre these
  // offsets are scaled: the second is at 40 + 33 x 0.5 = 56.5.
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(40 + (20 + 13 * k) * 0.5f, quads[3 + k].left, 1e-3);
  EXPECT_NEAR(30 + 34 * 0.5f, quads[3].top, 1e-3);
  EXPECT_NEAR(40 + (kPanelWidth / 2 - kDigitWidth / 2) * 0.5f, quads[7].left, 1e-3) << "the x centred";
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(40 + (115 + 13 * k) * 0.5f, quads[8 + k].left, 1e-3);
  for (const Quad& quad : quads) EXPECT_EQ(0x00FFFFFFu, quad.diffuse) << "alpha 0 after Create";
}

TEST_F(ScreenSizeSelectorTest, MiniaturesKeepTheDesktopsAspectWithinOneHundredAndSixtyByOneHundred) {
  struct Case {
    int width, height, kind;
    float desktopWidth, desktopHeight, windowWidth, windowHeight;
    bool tooBig;
  };
  // At 160 wide, 1280 x 1024 would be 128 high, so the height cap applies: 1024 / 100 = 10.24, and
  // 1280 / 10.24 = 125. The 1024 x 768 desktop is drawn at one tenth, where window kind 0 is 128
  // wide against 102.4 and so does not fit.
  const Case cases[] = {
      {1280, 1024, 4, 125, 100, 100, 75, false},  // the height cap
      {1024, 768, 0, 102.4f, 76.8f, 128, 72, true},
      {1024, 768, 5, 102.4f, 76.8f, 80, 60, false},
      {1024, 768, 9, 102.4f, 76.8f, 102.4f, 76.8f, false},  // another kind: the whole desktop
  };
  for (const Case& c : cases) {
    SetDesktop(c.width, c.height);
    CScreenSizeSelector selector;
    ASSERT_TRUE(selector.Create(nullptr, "obj\\a004_003.bmp", "obj\\a004_002.bmp"));
    selector.m_Alpha = 200;
    selector.Layout(c.kind, 0.0f, 0, 0);  // scale 0 counts as 1
    const auto quads = Drawn(selector);
    ASSERT_GE(quads.size(), 3u);
    EXPECT_NEAR(c.desktopWidth, quads[0].width, 1e-3) << c.width << " kind " << c.kind;
    EXPECT_NEAR(c.desktopHeight, quads[0].height, 1e-3);
    EXPECT_NEAR(c.windowWidth, quads[1].width, 1e-3);
    EXPECT_NEAR(c.windowHeight, quads[1].height, 1e-3);
    EXPECT_NEAR(-c.desktopWidth / 2, quads[0].left, 1e-3) << "no panel: centred on the panel point";
    // Half of alpha 200 is 100, or 0x64. When the window fits, quad 2 is the first digit instead,
    // whose colour differs.
    const bool tinted = quads[2].diffuse == 0x64FF8080;
    EXPECT_EQ(c.tooBig, tinted) << "the desktop again in red at half the alpha";
    if (tinted) {
      EXPECT_NEAR(quads[0].width, quads[2].width, 1e-3);
    }
  }
}

TEST_F(ScreenSizeSelectorTest, ANarrowDesktopLeavesTheThousandsPlaceEmpty) {
  SetDesktop(800, 600);
  CScreenSizeSelector selector;
  ASSERT_TRUE(selector.Create("obj\\a004_000.bmp", "obj\\a004_003.bmp", "obj\\a004_002.bmp"));
  selector.Layout(5, 1.0f, 0, 0);
  const auto quads = Drawn(selector);
  // The window of kind 5 is 800 x 600, exactly this desktop, which still counts as fitting, so no
  // red overlay adds a quad.
  ASSERT_EQ(3u + 3 + 1 + 3, quads.size());
  EXPECT_EQ("800x600", Digits(quads, 3));
  // The width keeps its four places, so 800 starts at the second, 20 + 13 = 33, whereas the height
  // below starts at its first place, 115.
  for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(20 + 13 * (k + 1), quads[3 + k].left, 1e-3) << "width " << k;
  for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(115 + 13 * k, quads[7 + k].left, 1e-3) << "height " << k;
}

TEST_F(ScreenSizeSelectorTest, AlphaFollowsVisibilityByTenAFrame) {
  CScreenSizeSelector selector;
  ASSERT_TRUE(selector.Create(nullptr, "obj\\a004_003.bmp", "obj\\a004_002.bmp"));
  selector.m_Visible = true;
  selector.UpdateAlpha();
  EXPECT_EQ(10, selector.m_Alpha);
  // Five short of the top, so a full step of ten would reach 260; the value stops at 255. The 5
  // below likewise stops at 0 instead of -5.
  selector.m_Alpha = 250;
  selector.UpdateAlpha();
  EXPECT_EQ(255, selector.m_Alpha);
  selector.m_Visible = false;
  selector.m_Alpha = 5;
  selector.UpdateAlpha();
  EXPECT_EQ(0, selector.m_Alpha);
}

TEST_F(ScreenSizeSelectorTest, CreateNeedsBothFrames) {
  CScreenSizeSelector selector;
  // The panel may be null, as other tests show, but a null name for either frame makes Create
  // fail. Layout and Draw may still be called afterwards.
  EXPECT_FALSE(selector.Create("obj\\a004_000.bmp", nullptr, "obj\\a004_002.bmp"));
  EXPECT_FALSE(selector.Create("obj\\a004_000.bmp", "obj\\a004_003.bmp", nullptr));
  selector.Layout(0, 1.0f, 0, 0);
  EXPECT_TRUE(Drawn(selector).empty()) << "nothing was loaded";
  // Missing pictures draw nothing and divide by nothing.
  EXPECT_TRUE(selector.Create(nullptr, "obj\\none.bmp", "obj\\none.bmp"));
  selector.Layout(0, 1.0f, 0, 0);
  // No expectation is needed: the test passes if laying out and drawing frames without a size runs
  // to the end.
  Drawn(selector);
}

}  // namespace
}  // namespace MenuTesting
