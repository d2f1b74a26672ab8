#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "sdk/base/file/AppInitializer.h"
#include "sdk/gamebase/tests/GameBaseFixture.h"
#include "sdk/gamelibrary/talk/TalkMessageManager.h"
#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/DemoDataCopy.h"
#include "tools/demodata/tests/ReadableText.h"
#include "testsupport/ScratchFolder.h"

namespace {

using namespace VostGameSDK4th::GameLibrary;

// The demo data written into a folder of its own and loaded there as the game loads it.
class TalkWindowDataTest : public GameBaseTesting::GameBaseFixture {
 protected:
  void SetUp() override {
    GameBaseFixture::SetUp();
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    m_Folder = vost::test::MakeScratchFolder("vost-demodata");
    std::ofstream(m_Folder / "base.ini") << "AppName Demo\r\nMsgWinPosX 999\r\nFPS 60\r\n";
    ASSERT_TRUE(DemoData::CopyOfDemoData(m_Folder.string(), (m_Folder / "base.ini").string()));
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.c_str()));
    m_Initializer = std::make_unique<VostGameSDK4th::Base::AppFrame::CAppInitializer>(nullptr, nullptr, m_CommandLine, 1);
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.c_str()));
    m_Config.SetDefaultConfig();
    m_Config.m_ScreenWidth = 1280;
    m_Config.m_ScreenHeight = 720;
  }
  void TearDown() override {
    m_Initializer.reset();
    SetCurrentDirectoryA(m_SavedFolder);
    std::filesystem::remove_all(m_Folder);
    GameBaseFixture::TearDown();
  }
  std::string Settings() {
    std::ifstream file(m_Folder / "cfg" / "init.ini", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  char m_SavedFolder[MAX_PATH] = {};
  char m_CommandLine[9] = "demodata";
  std::filesystem::path m_Folder;
  std::unique_ptr<VostGameSDK4th::Base::AppFrame::CAppInitializer> m_Initializer;
  CConfigData m_Config;
};

TEST_F(TalkWindowDataTest, TheSettingsKeepTheBaseAndReplaceTheirOwnKeys) {
  const std::string settings = Settings();
  EXPECT_NE(std::string::npos, settings.find("AppName Demo\r\n"));
  EXPECT_NE(std::string::npos, settings.find("FPS 60\r\n"));
  EXPECT_EQ(std::string::npos, settings.find("999"));
  EXPECT_NE(std::string::npos, settings.find("\nMsgWinPosX 24\r\n"));
  EXPECT_EQ(settings.find("\nMsgWinPosX "), settings.rfind("\nMsgWinPosX "));
}

// Both forms bind every action the story scene acts on, the plate holding the under buttons, the
// window the inner ones; the actions it ignores (they get only the hover sound) have no button,
// so a player is never offered a button that does nothing.
TEST_F(TalkWindowDataTest, BothFormsBindEveryActionTheStoryActsOnAndNoOther) {
  const std::vector<int> ignored = {kMsgActionQuickSave, kMsgActionQuickLoad, kMsgActionGotoSystem,
                                    kMsgActionReturnSystem};
  for (bool playView : {false, true}) {
    SCOPED_TRACE(playView);
    CTalkMessageManager manager(&m_Config, playView);
    CTalkMsgWinTask& win = manager.GetWinTask();
    EXPECT_TRUE(win.GetWindowImage()->IsCreated());
    EXPECT_TRUE(manager.GetWaitMark().HasCells());
    EXPECT_EQ(8, manager.GetWaitMark().GetPattern());
    const POINT plate = win.GetPlatePosition(), window = win.GetWindowPosition();
    std::vector<RECT> placed;
    for (int action = 0; action < kMsgActionCount; ++action) {
      SCOPED_TRACE(kMsgButtonActionNames[action].name);
      const int button = manager.GetActionButton(action);
      if (std::find(ignored.begin(), ignored.end(), action) != ignored.end()) {
        EXPECT_LT(button, 0) << "a button the story scene ignores";
        continue;
      }
      ASSERT_GE(button, 0);
      EXPECT_TRUE(win.GetButton(button).IsCreate());
      int x = 0, y = 0, width = 0, height = 0;
      win.GetButton(button).GetSize(&width, &height);
      win.GetButton(button).GetPosition(&x, &y);
      EXPECT_EQ(96, width);
      EXPECT_EQ(40, height);
      ASSERT_NE(nullptr, win.GetHover(button));
      // Each tip comes to rest inside the window, a margin short of its right edge (the tips of
      // 次へ and 終了 once ended on it).
      int tipX = 0, tipY = 0;
      win.GetHover(button)->GetPosition(&tipX, &tipY);
      const SIZE tip = win.GetHover(button)->GetTexture() ? win.GetHover(button)->GetTexture()->GetSize() : SIZE{};
      EXPECT_GT(tip.cx, 0);
      EXPECT_GE(tipX, 8);
      EXPECT_LE(tipX + tip.cx, 1280 - 8);
      EXPECT_NE(nullptr, win.GetPlateItem(button));
      const bool isSwitch = action == kMsgActionHideWin || action == kMsgActionSkip || action == kMsgActionAuto ||
                            action == kMsgActionGrass;
      EXPECT_EQ(win.GetButton(button).IsAutoUncheck(), !isSwitch);
      EXPECT_EQ(win.GetButton(button).IsEnableUncheck(), isSwitch);
      if (button < 20) {
        EXPECT_GT(y, plate.y);
      } else {
        EXPECT_GT(y, window.y);
        EXPECT_LT(y, plate.y);
      }
      EXPECT_GE(x, 0);
      EXPECT_LE(x + width, 1280);
      const RECT area{x, y, x + width, y + height};
      for (const RECT& other : placed)
        EXPECT_TRUE(area.right <= other.left || other.right <= area.left || area.bottom <= other.top ||
                    other.bottom <= area.top)
            << "buttons overlap";
      placed.push_back(area);
    }
  }
}

// The glasses light a square of 108 whose lower right corner is the pointer; the lens frame is
// drawn from 110 above and left of the pointer at twice that size, so that it is centred on the
// pointer. Its upper left quarter is the lens: a rim on the lit square's edge holding a clear
// window, so no part of the lit square lies outside the lens but the rounded rim's corners,
// darkened exactly as the story darkens the screen; nothing is darkened twice outside the square;
// its handle runs through the pointer; the rest is clear.
TEST_F(TalkWindowDataTest, TheGlassesLensIsTheLitSquareRimmedAtItsEdge) {
  constexpr int kMargin = 110, kSize = 2 * kMargin, kLitFrom = kMargin - 108;
  VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP lens;
  ASSERT_TRUE(lens.Open((m_Folder / "sys" / "glasses0.bmp").string()));
  ASSERT_EQ(kSize, lens.GetSize().cx);
  ASSERT_EQ(kSize, lens.GetSize().cy);
  ASSERT_NE(nullptr, lens.GetAlphaBits());
  const auto alpha = [&](int x, int y) { return int(lens.GetAlphaBits()[size_t(y) * kSize + size_t(x)]); };
  for (const POINT corner : {POINT{kLitFrom, kLitFrom}, POINT{kMargin - 1, kLitFrom}, POINT{kLitFrom, kMargin - 1}})
    EXPECT_EQ(alpha(corner.x, corner.y), DemoData::kGlassesBlackAlpha) << corner.x << ", " << corner.y << ": as dark as around it";
  for (const POINT rim : {POINT{55, kLitFrom}, POINT{kLitFrom, 55}, POINT{55, kMargin - 1}, POINT{kMargin - 1, 55}})
    EXPECT_EQ(alpha(rim.x, rim.y), 255) << rim.x << ", " << rim.y << ": the rim on the square's edge";
  for (const POINT inside : {POINT{55, 55}, POINT{12, 12}, POINT{100, 12}, POINT{12, 100}, POINT{55, 10}})
    EXPECT_EQ(alpha(inside.x, inside.y), 0) << inside.x << ", " << inside.y << ": clear inside the rim";
  for (const POINT outside : {POINT{kLitFrom - 1, kLitFrom - 1}, POINT{20, kLitFrom - 1}, POINT{kLitFrom - 1, 20}})
    EXPECT_EQ(alpha(outside.x, outside.y), 0) << outside.x << ", " << outside.y << ": outside the lit square, darkened once";
  EXPECT_EQ(255, alpha(kMargin, kMargin)) << "the handle at the pointer";
  for (const POINT clear : {POINT{165, 55}, POINT{55, 165}, POINT{200, 120}, POINT{120, 200}})
    EXPECT_EQ(0, alpha(clear.x, clear.y)) << clear.x << ", " << clear.y << ": clear beside the handle";
  EXPECT_TRUE(Settings().find("GlassesBlackAlpha " + std::to_string(DemoData::kGlassesBlackAlpha)) != std::string::npos);
}

// The two turning frames hold to the lens: the ring (frame 1, turning about a point 55 above and
// left of the pointer) passes round the lens outside its corners; the hinge (frame 2, turning
// about a point 115 left of and 5 above the pointer) lies over the lens's rim. Neither floats
// apart from the lens.
TEST_F(TalkWindowDataTest, TheTurningGlassesFramesHoldToTheLens) {
  using Picture = VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP;
  Picture lens, ring, hinge;
  ASSERT_TRUE(lens.Open((m_Folder / "sys" / "glasses0.bmp").string()));
  ASSERT_TRUE(ring.Open((m_Folder / "sys" / "glasses1.bmp").string()));
  ASSERT_TRUE(hinge.Open((m_Folder / "sys" / "glasses2.bmp").string()));
  // Whether a picture drawn from `topLeft` shows at a point, both given from the pointer: by its
  // alpha where it has one, else where it is not the colour key the frames are drawn with.
  const auto shows = [](Picture& picture, POINT topLeft, int x, int y) {
    const LONG px = x - topLeft.x, py = y - topLeft.y;
    const SIZE size = picture.GetSize();
    if (px < 0 || py < 0 || px >= size.cx || py >= size.cy) return false;
    if (picture.GetAlphaBits()) return picture.GetAlphaBits()[size_t(py) * size_t(size.cx) + size_t(px)] == 255;
    return DemoData::Readable::ColourAt(picture, px, py) != (DemoData::kClear & 0xFFFFFF);
  };
  const auto width = [](Picture& picture) { return int(picture.GetSize().cx); };
  const auto height = [](Picture& picture) { return int(picture.GetSize().cy); };
  const POINT lensAt{-110, -110};
  const POINT ringAt{-(width(ring) / 2 + 55), -(height(ring) / 2 + 55)};
  const POINT hingeAt{-(width(hinge) / 2 + 115), -(height(hinge) / 2 + 5)};
  int ringInSquare = 0, ringShown = 0, hingeOnRim = 0;
  for (int y = -200; y < 200; ++y)
    for (int x = -200; x < 200; ++x) {
      const bool inSquare = x >= -108 && x < 0 && y >= -108 && y < 0;
      if (shows(ring, ringAt, x, y)) {
        ++ringShown;
        ringInSquare += inSquare;
      }
      hingeOnRim += shows(hinge, hingeAt, x, y) && shows(lens, lensAt, x, y);
    }
  EXPECT_GT(ringShown, 500);
  EXPECT_EQ(ringInSquare, 0) << "the ring passes outside the lens's corners (a turn moves only its gaps)";
  EXPECT_GT(hingeOnRim, 10) << "the hinge lies over the lens's rim";
}

// The window's fifth button shows only where the glasses content is installed: it is the glasses
// button, so that no other action is lost to a game without them (or to a tool that never looks).
TEST_F(TalkWindowDataTest, OnlyTheGlassesButtonWaitsForTheGlassesContent) {
  constexpr int kGlassesContentButton = 24;
  for (bool playView : {false, true}) {
    SCOPED_TRACE(playView);
    CTalkMessageManager manager(&m_Config, playView);
    for (int action = 0; action < kMsgActionCount; ++action)
      EXPECT_EQ(manager.GetActionButton(action) == kGlassesContentButton, action == kMsgActionGrass)
          << kMsgButtonActionNames[action].name;
  }
}

}  // namespace
