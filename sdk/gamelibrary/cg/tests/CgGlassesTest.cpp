/*
 * Checks the layer that draws its picture through a window ending at the pointer: where the window
 * falls, when nothing is drawn, which draws are clipped and how the manager loads such a layer.
 * Most tests use one layer built by hand, change its configuration, position or pointer, and then
 * record a draw. The recorded device calls are boiled down to a quad count and a list of
 * viewports, in which the expected window is searched for. The layer borrows the fixture's
 * configuration and manager, so it has to go before them.
 */
#include "sdk/gamelibrary/cg/tests/CgManagerFixture.h"

#include "sdk/gamelibrary/cg/TalkCgImageGlasses2.h"

#include <algorithm>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;

class CgGlassesTest : public CgManagerFixture {
 protected:

  // Configuration and manager are set by hand before Load, because this layer is not made by the
  // manager. With the picture's corner at (450, 350) and the pointer at (500, 400), window and
  // picture overlap, so a draw sends one quad; the tests start from that state.
  void SetUp() override {
    CgManagerFixture::SetUp();
    m_File = Picture("g.bmp", 64, 64);
    m_Config.GlobalData[GLOBAL_CONTENT_FLAGS] = 1;
    m_Config.ConfigData[CONFIG_GLASSES_FRAME] = 1;
    m_Layer = std::make_unique<CTalkCgImageGlasses2>();
    m_Layer->m_Config = &m_Config;
    m_Layer->m_Manager = m_Manager.get();
    ASSERT_TRUE(m_Layer->Load(m_File));
    m_Layer->EndInMotion();
    m_Layer->SetPosition(450, 350);
    m_Layer->SetPointerPos(500, 400);
  }
  void TearDown() override {
    m_Layer.reset();  // its picture goes back to the manager's pool
    CgManagerFixture::TearDown();
  }
  struct Drawn {
    size_t quads = 0;
    std::vector<RECT> viewports;
  };
  Drawn Draw() {
    StartRecording();
    m_Layer->Draw();
    Drawn drawn;
    // A viewport is recorded as x, y, width and height, and is turned into edges here: 392, 292,
    // 108, 108 becomes {392, 292, 500, 400}.
    for (const auto& call : Recorded()) {
      if (call.name == "DrawPrimitiveUP") ++drawn.quads;
      if (call.name == "SetViewport")
        drawn.viewports.push_back(RECT{LONG(call.args[0]), LONG(call.args[1]), LONG(call.args[0] + call.args[2]),
                                       LONG(call.args[1] + call.args[3])});
    }
    return drawn;
  }
  // RECT has no comparison of its own, so the four edges are compared. One exact match anywhere is
  // enough, since a draw may set other viewports too.
  static bool Has(const std::vector<RECT>& rects, const RECT& r) {
    return std::any_of(rects.begin(), rects.end(), [&](const RECT& v) {
      return v.left == r.left && v.top == r.top && v.right == r.right && v.bottom == r.bottom;
    });
  }

  std::string m_File;
  std::unique_ptr<CTalkCgImageGlasses2> m_Layer;
};

TEST_F(CgGlassesTest, TheWindowEndsAtThePointerAndIsCutToThePicture) {
  struct Case {
    int width, height, aspect;
    int pointerX, pointerY, x, y;
    RECT window;
  };
  // The side is 108 pixels at 1280 wide and shrinks with the width: at 800 it is 67.5, and 500 -
  // 67.5 = 432.5 gives the left edge 432. At 1024 it is 86.4, which gives 413. In the last row 50
  // - 108 is negative, so the edge becomes 0.
  const Case cases[] = {
      {1280, 720, 0, 500, 400, 450, 350, {392, 292, 500, 400}},
      {800, 450, 0, 500, 400, 450, 350, {432, 332, 500, 400}},
      {1024, 768, 1, 500, 600, 450, 550, {413, 513, 500, 576}},  // the 4:3 picture ends at 576
      {1280, 720, 0, 50, 30, 0, 0, {0, 0, 50, 30}},              // cut at the screen's corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    UseScreen(c.width, c.height);
    m_Config.ConfigData[CONFIG_ASPECT_CLASS] = c.aspect;
    m_Layer->SetPosition(c.x, c.y);
    m_Layer->SetPointerPos(c.pointerX, c.pointerY);
    RECT window{};
    ASSERT_TRUE(m_Layer->GetWindow(&window));
    EXPECT_EQ(c.window.left, window.left);
    EXPECT_EQ(c.window.top, window.top);
    EXPECT_EQ(c.window.right, window.right);
    EXPECT_EQ(c.window.bottom, window.bottom);
    const Drawn drawn = Draw();
    EXPECT_EQ(1u, drawn.quads);
    EXPECT_TRUE(Has(drawn.viewports, c.window));  // the sharp draw is clipped to the window
  }
}

TEST_F(CgGlassesTest, NothingShowsWithoutTheGlassesOrAWindowOverThePicture) {
  struct Case {
    const char* name;
    int contentFlags, glassesOn, pointerX, pointerY;
  };
  // Each row changes one thing from the state that draws. The picture spans 450 to 514 across and
  // starts at 350 down, so a window from 592 to 700 misses it, and one whose bottom edge is
  // exactly 350 only touches it, which does not count.
  for (const Case& c : {Case{"input off", 1, 1, -9999, -9999}, Case{"no glasses content", 2, 1, 500, 400},
                        Case{"glasses off", 1, 0, 500, 400}, Case{"right of the picture", 1, 1, 700, 400},
                        Case{"above the picture", 1, 1, 500, 350}}) {
    m_Config.GlobalData[GLOBAL_CONTENT_FLAGS] = c.contentFlags;
    m_Config.ConfigData[CONFIG_GLASSES_FRAME] = c.glassesOn;
    m_Layer->SetPointerPos(c.pointerX, c.pointerY);
    EXPECT_EQ(0u, Draw().quads) << c.name;
  }
}

TEST_F(CgGlassesTest, AddedAndWavedDrawsAreNotClippedOrClippedWhole) {
  m_Layer->SetDrawMode(1);
  Drawn drawn = Draw();
  EXPECT_EQ(1u, drawn.quads);
  // The quad is still sent, but no viewport matches the window, so this mode draws without the
  // clip.
  EXPECT_FALSE(Has(drawn.viewports, RECT{392, 292, 500, 400}));
  m_Layer->SetDrawMode(0);
  m_Layer->EndOutMotion();  // hidden, but the wave flag draws the clipped picture anyway
  m_Layer->SetWave(true);
  drawn = Draw();
  EXPECT_EQ(1u, drawn.quads);
  EXPECT_TRUE(Has(drawn.viewports, RECT{392, 292, 500, 400}));
}

TEST_F(CgGlassesTest, ThumbnailsAndDepthLeaveTheCompanionOut) {
  EXPECT_EQ(17, m_Layer->GetType());
  StartRecording();
  EXPECT_FALSE(m_Layer->DrawSmall());
  EXPECT_TRUE(DrawnQuads().empty());
  m_Layer->SetPositionZ(40);
  // The depth given is ignored and stays 0.
  EXPECT_EQ(0, m_Layer->GetPositionZ());
}

TEST_F(CgGlassesTest, TheManagerLoadsCompanionsUnderTheirOwnKind) {
  ASSERT_TRUE(Manager().LoadImageGlasses2(1201, true, m_File));
  EXPECT_EQ(17, Manager().GetImage(1201)->GetType());
  EXPECT_EQ(GL::TalkCgRequestType_Glasses2, Saved().m_GraphicsList.front().m_Type);
  m_Log.lines.clear();
  // The id is in use when this load fails, and the lookup below finds nothing there: the earlier
  // layer does not survive a failed load under its id.
  EXPECT_FALSE(Manager().LoadImageGlasses2(1201, true, "none.bmp"));
  EXPECT_NE(m_Log.lines.end(), std::find(m_Log.lines.begin(), m_Log.lines.end(), std::string("画像ロード失敗:none.bmp")));
  EXPECT_EQ(nullptr, Manager().GetImage(1201));
}

}  // namespace
}  // namespace GameBaseTesting
