#include "game/scene/LogoScene.h"
#include "game/core/GameConfigSlot.h"
#include "game/scene/tests/FrontSceneFixture.h"

#include <gtest/gtest.h>

namespace FrontTesting {

using enum Velmora::GameGlobalSlot;
using enum VostGameSDK4th::GameLibrary::ConfigSlot;
namespace {

using Velmora::CLogoScene;

class LogoSceneTest : public FrontSceneFixture {
 protected:
  CLogoScene& StartLogo(bool seen, int width = 1280, int height = 720, int aspect = 0) {
    return Start<CLogoScene>(width, height, 1920, 1080, [&](auto& config) {
      config.GlobalData[GLOBAL_LOGOS_SEEN] = seen ? 1 : 0;
      config.ConfigData[CONFIG_ASPECT_CLASS] = aspect;
    });
  }
  // Updates until the jump is asked for (at most `limit`), clicking at the given updates.
  int UpdatesToJump(const std::vector<int>& clicksAt, int limit = 700) {
    for (int update = 1; update <= limit; ++update) {
      const bool click = std::find(clicksAt.begin(), clicksAt.end(), update) != clicksAt.end();
      if (click) VostInjectMouseButton(Window(), VostButtonLeft, true, 10, 10);
      Frame();
      if (click) VostInjectMouseButton(Window(), VostButtonLeft, false, 10, 10);
      if (Called("jump 6 1 60")) return update;
    }
    return -1;
  }
};

TEST_F(LogoSceneTest, FirstRunIgnoresInputAndJumpsToTheTitleOnThe580thUpdate) {
  StartLogo(false);
  EXPECT_EQ(UpdatesToJump({2, 100, 200, 400, 500}), 580);
  EXPECT_EQ(m_Game->GetConfigData().GlobalData[GLOBAL_LOGOS_SEEN], 1);
  Take();
  Frames(5);
  EXPECT_TRUE(Take().empty());  // asked once
}

TEST_F(LogoSceneTest, OnceSeenAClickCutsAHoldButNotAFade) {
  struct Case {
    const char* what;
    int clickAt;
    int saved;  // updates saved against the full sequence
  };
  const Case cases[] = {
      {"first hold", 62 + 10, 120 - 10},
      {"second hold", 62 + 120 + 1 + 60 + 1 + 30 + 1 + 60 + 1 + 20, 180 - 20},
      {"first fade-in", 30, 0},
      {"first fade-out", 62 + 121 + 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartLogo(true);
    g_Calls.clear();
    EXPECT_EQ(UpdatesToJump({c.clickAt}), 580 - c.saved);
    Stop();
  }
}

TEST_F(LogoSceneTest, TheStripShowsOneMoreCellEach30OfAlpha) {
  CLogoScene& logo = StartLogo(false);
  Frame();  // state 0
  std::vector<int> cells;
  for (int i = 0; i < 60; ++i) {
    Frame();
    cells.push_back(logo.GetCell());
  }
  // Alpha reaches 30 x n on step ceil(30 n x 60 / 255).
  EXPECT_EQ(cells[0], 1);
  EXPECT_EQ(cells[7], 2);
  EXPECT_EQ(cells[14], 3);
  EXPECT_EQ(cells[21], 4);
  EXPECT_EQ(cells[28], 5);
  EXPECT_EQ(cells[59], 5);
}

TEST_F(LogoSceneTest, AFourToThreeWindowDrawsTheBandUnderThePicture) {
  for (int aspect : {0, 1}) {
    SCOPED_TRACE(aspect);
    StartLogo(false, 1024, 768, aspect);
    Frames(62 + 121 + 61 + 5);  // the pause: only the background
    const float s = 1024.0f / 1280.0f;
    const uint32_t band = DrawAndRead(100, int(720 * s) + 6), above = DrawAndRead(100, int(720 * s) - 6);
    EXPECT_EQ(above, 0x000000u);
    if (aspect == 1) {
      EXPECT_NE(band, 0x00FF00u) << "the band is drawn";
      EXPECT_NE(band, above) << "the band is not the background's black";
    } else {
      EXPECT_EQ(band, 0x00FF00u);
    }
    Stop();
  }
}

// The fade into the title draws the logo scene's last picture: it stays the same, bit for bit,
// when the pictures the fade does not draw go at the jump.
TEST_F(LogoSceneTest, AtTheJumpThePicturesTheFadeDoesNotDrawGoAndItsPictureStays) {
  for (int aspect : {0, 1}) {
    SCOPED_TRACE(aspect);
    CLogoScene& logo = StartLogo(false, 1024, 768, aspect);
    g_Calls.clear();
    Frames(579);
    ASSERT_FALSE(Called("jump 6 1 60"));
    EXPECT_EQ(6, logo.GetHeldPictureCount());
    const std::vector<uint32_t> before = DrawTarget();
    Frame();
    ASSERT_TRUE(Called("jump 6 1 60"));
    EXPECT_EQ(aspect == 1 ? 2 : 1, logo.GetHeldPictureCount());  // the background, the band in 4:3
    EXPECT_TRUE(before == DrawTarget());
    Frames(3);
    EXPECT_TRUE(before == DrawTarget());
    Stop();
  }
}

}  // namespace
}  // namespace FrontTesting
