#include "game/scene/StartUpScene.h"
#include "game/core/GameConfigSlot.h"
#include "game/scene/tests/FrontSceneFixture.h"
#include "platform/win32/user/WorkArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace FrontTesting {

using enum Velmora::GameConfigSlot;
using enum Velmora::GameGlobalSlot;
using enum VostGameSDK4th::GameLibrary::ConfigSlot;
namespace {

using Velmora::CStartUpScene;

// Centres of the demo's buttons on the 800 x 600 screen (size cells 170 x 36, OK 158 x 56).
POINT SizeButton(int index) {
  static const int kRowY[3] = {234, 278, 318};
  return POINT{217 + 231 * (index / 3) + 85, kRowY[index % 3] + 18};
}
constexpr POINT kOk{362 + 79, 391 + 28}, kCheckBox{174 + 100, 453 + 15};

class StartUpSceneTest : public FrontSceneFixture {
 protected:
  // A 1024 x 768 desktop, the window at 800 x 600, as a first start sets it.
  CStartUpScene& StartScene() {
    return Start<CStartUpScene>(800, 600, 1024, 768, [](auto& config) {
      config.ConfigData[Velmora::CONFIG_WINDOW_TYPE] = Velmora::WINDOW_800x600;
    });
  }
  void ClickAt(POINT p) { Click(p.x, p.y); }
  // Size 4 chosen, OK clicked, and the question open.
  void ChooseAndAsk(CStartUpScene& scene) {
    ClickAt(SizeButton(4));
    ClickAt(kOk);
    Frames(CConfirmationWindow::kMotionSteps + 2);
    ASSERT_EQ(scene.GetConfirmation()->m_State, CONFIRMATION_OPEN);
  }
};

TEST_F(StartUpSceneTest, SizesThatDoNotFitAreDisabledAndOkWaitsForAChoice) {
  CStartUpScene& scene = StartScene();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(scene.GetSizeButton(i).IsDisable(), i == 0 || i == 3) << i;
  EXPECT_TRUE(scene.GetOkButton().IsDisable());
  ClickAt(SizeButton(0));  // disabled: nothing
  ClickAt(kOk);
  EXPECT_EQ(scene.GetSelected(), -1);
  EXPECT_EQ(scene.GetState(), CStartUpScene::CHOOSING);
  EXPECT_FALSE(Called("sound0"));
}

// On a desktop smaller than every window size the first start still leads on: the smallest size
// of each shape stays choosable, the player is told why in words, once, over the first picture,
// and OK asks as anywhere; on a desktop some size fits nothing is said.
TEST_F(StartUpSceneTest, ADesktopBelowEverySizeSaysSoAndLeavesTheSmallestSizes) {
  CStartUpScene& scene = Start<CStartUpScene>(800, 600, 640, 480, [](auto& config) {
    config.ConfigData[Velmora::CONFIG_WINDOW_TYPE] = Velmora::WINDOW_800x600;
  });
  for (int i = 0; i < 6; ++i) EXPECT_EQ(scene.GetSizeButton(i).IsDisable(), i != 2 && i != 5) << i;
  const int boxes = VostGetMessageBoxCount();
  Frames(2);
  EXPECT_EQ(VostGetMessageBoxCount(), boxes) << "not before the screen's first picture";
  DrawTarget();
  Frame();
  ASSERT_EQ(VostGetMessageBoxCount(), boxes + 1);
  char text[512], caption[64];
  VostGetLastMessageBox(text, sizeof text, caption, sizeof caption);
  const std::string told = text;
  for (const char* words : {"（640x480）", "最も小さいウィンドウ（800x450）より小さい", "縮小", "800x450と800x600"})
    EXPECT_NE(told.find(words), std::string::npos) << words;
  DrawTarget();
  Frames(3);
  EXPECT_EQ(VostGetMessageBoxCount(), boxes + 1);
  ClickAt(SizeButton(5));
  ClickAt(kOk);
  EXPECT_EQ(scene.GetState(), CStartUpScene::CONFIRMING);
  EXPECT_EQ(m_Game->m_NextWindowType, Velmora::WINDOW_800x600);
  Stop();
  Start<CStartUpScene>(800, 600, 1024, 768, [](auto& config) {
    config.ConfigData[Velmora::CONFIG_WINDOW_TYPE] = Velmora::WINDOW_800x600;
  });
  DrawTarget();
  Frames(3);
  EXPECT_EQ(VostGetMessageBoxCount(), boxes + 1);
}

// A window manager that starts after the game frames its window, and a window has less room: the
// window system says so, and the screen offers the sizes that fit then (a size offered before the
// frame came, chosen, gave a window shown scaled down); a size that fits no more is unchosen, and
// one that fits again is offered again.
TEST_F(StartUpSceneTest, TheSizesOfferedAreMeasuredAgainWhenTheRoomChanges) {
  CStartUpScene& scene = StartScene();
  ClickAt(SizeButton(4));
  ASSERT_EQ(scene.GetSelected(), 4);
  struct Room {
    int width, height;
    bool fits[6];
  };
  for (const Room room : {Room{800, 600, {false, false, true, false, false, true}},
                          Room{1024, 768, {false, true, true, false, true, true}}}) {
    SCOPED_TRACE(std::to_string(room.width) + "x" + std::to_string(room.height));
    Graphics3DTesting::Machine machine;
    machine.width = room.width;
    machine.height = room.height;
    UseMachine(machine);
    ASSERT_TRUE(PostMessageA(Window(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0));
    Frame();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(scene.GetSizeButton(i).IsDisable(), !room.fits[i]) << i;
    EXPECT_EQ(scene.GetSelected(), -1);
    EXPECT_TRUE(scene.GetOkButton().IsDisable());
  }
  ClickAt(SizeButton(4));
  EXPECT_EQ(scene.GetSelected(), 4) << "a size offered again takes the first click";
}

TEST_F(StartUpSceneTest, ChoosingAndOkWriteTheSizeAndAsk) {
  CStartUpScene& scene = StartScene();
  ClickAt(SizeButton(4));
  auto& config = m_Game->GetConfigData();
  EXPECT_EQ(config.GlobalData[GLOBAL_FIRST_START_SIZE], 4);
  EXPECT_TRUE(scene.GetSizeButton(4).IsCheck());
  EXPECT_FALSE(scene.GetOkButton().IsDisable());
  EXPECT_TRUE(Called("sound0"));
  ClickAt(SizeButton(1));
  EXPECT_TRUE(scene.GetSizeButton(1).IsCheck());
  EXPECT_FALSE(scene.GetSizeButton(4).IsCheck());
  ClickAt(SizeButton(4));
  config.ConfigData[CONFIG_SCREEN_MODE] = 32;
  ClickAt(kOk);
  EXPECT_EQ(config.ConfigData[CONFIG_CHOSEN_WINDOW_TYPE], 11);
  EXPECT_EQ(config.ConfigData[CONFIG_ASPECT_CLASS], 1);
  EXPECT_EQ(config.ConfigData[CONFIG_SIZE_CLASS], 1);
  EXPECT_EQ(config.ConfigData[CONFIG_SCREEN_MODE], 0);
  EXPECT_EQ(m_Game->m_NextWindowType, 11);
  EXPECT_EQ(scene.GetConfirmation()->m_Message, CStartUpScene::kSizeMessage);
  EXPECT_NE(scene.GetConfirmation()->m_State, CONFIRMATION_CLOSED);
  // The window change rebuilds the scene around its state.
  auto& windows = Velmora::CChangeWindowManager::GetInstance();
  windows.NotifyPreChange();
  windows.NotifyPostChange();
  EXPECT_EQ(scene.GetState(), CStartUpScene::CONFIRMING);
  EXPECT_EQ(scene.GetSelected(), 4);
  EXPECT_TRUE(scene.GetSizeButton(4).IsCheck());
  Frames(CConfirmationWindow::kMotionSteps + 2);
  EXPECT_EQ(scene.GetConfirmation()->m_State, CONFIRMATION_OPEN);
}

TEST_F(StartUpSceneTest, TheAnswerDecides) {
  struct Case {
    const char* what;
    int answer;  // -1: cancel with GK_NO
    int state;
    int nextType;
  };
  const Case cases[] = {
      {"yes", 0, CStartUpScene::LEAVING, 11},
      {"no", 1, CStartUpScene::CHOOSING, 12},
      {"cancel", -1, CStartUpScene::CHOOSING, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CStartUpScene& scene = StartScene();
    ChooseAndAsk(scene);
    Take();
    if (c.answer < 0) {
      Cancel();
      EXPECT_TRUE(Called("sound1"));
    } else {
      scene.GetConfirmation()->m_Answer = c.answer;
      Frame();
    }
    EXPECT_EQ(scene.GetState(), c.state);
    EXPECT_EQ(m_Game->m_NextWindowType, c.nextType);
    EXPECT_NE(scene.GetConfirmation()->m_State, CONFIRMATION_OPEN);
    if (c.answer == 0) {
      Frames(30);
      EXPECT_EQ(m_Game->GetConfigData().GlobalData[GLOBAL_FIRST_START_DONE], 0);
      EXPECT_FALSE(Called("jump 5 0 60"));
      Frame();
      EXPECT_EQ(m_Game->GetConfigData().GlobalData[GLOBAL_FIRST_START_DONE], 1);
      EXPECT_TRUE(Called("jump 5 0 60"));
    } else {
      EXPECT_EQ(m_Game->GetConfigData().ConfigData[CONFIG_CHOSEN_WINDOW_TYPE], 12);
    }
    Stop();
  }
}

// After yes the question goes and the logo follows 30 frames later: the screen never turns
// lighter than under the open question (the stage once showed undimmed for half a second), and it
// is black when the logo takes over.
TEST_F(StartUpSceneTest, AfterYesTheScreenDarkensToTheLogoAndNeverLightens) {
  const auto lightness = [](const std::vector<uint32_t>& pixels) {
    uint64_t sum = 0;
    for (uint32_t p : pixels) sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
    return sum;
  };
  CStartUpScene& scene = StartScene();
  ClickAt(SizeButton(5));  // the window's own size: the stage is made at once
  ClickAt(kOk);
  Frames(CConfirmationWindow::kMotionSteps + 2);
  ASSERT_EQ(scene.GetConfirmation()->m_State, CONFIRMATION_OPEN);
  uint64_t previous = lightness(DrawTarget());
  ASSERT_GT(previous, 0u) << "the stage shows under the question";
  scene.GetConfirmation()->m_Answer = 0;
  for (int frame = 0; frame < 40 && scene.GetState() != CStartUpScene::DONE; ++frame) {
    Frame();
    const uint64_t now = lightness(DrawTarget());
    EXPECT_LE(now, previous) << "frame " << frame << " after yes";
    previous = now;
  }
  EXPECT_TRUE(Called("jump 5 0 60"));
  EXPECT_EQ(0u, lightness(DrawTarget())) << "black when the logo comes";
  Stop();
}

// The stage behind the question comes with the confirmed size, not with the screen: the screen
// holds its six pictures until OK. Confirming the window's own size makes the stage at once; a new
// size leaves it, and the screen as it was, to the window change, which makes the scene again
// (not loaded twice, nor drawn letterboxed in the old window). From the stage on, through the
// question's opening, a window change while it asks, the answer no and OK again, the frames equal
// those of a scene that made the stage at the start.
TEST_F(StartUpSceneTest, TheStageComesWithTheConfirmedSizeAndNoFrameChanges) {
  constexpr int kScreenPictures = 6;
  for (const int size : {5, 4}) {
    const bool newSize = size != 5;
    SCOPED_TRACE(newSize ? "a new size" : "the window's size");
    std::vector<uint64_t> frames[2];
    for (bool early : {false, true}) {
      SCOPED_TRACE(early ? "made at the start" : "made when first shown");
      CStartUpScene& scene = StartScene();
      if (early) scene.MakeStage();
      std::vector<uint64_t>& seen = frames[early ? 1 : 0];
      auto held = [&](int expected) {
        if (!early) {
          EXPECT_EQ(scene.GetHeldPictureCount(), expected) << "state " << scene.GetState();
        }
      };
      auto drawn = [&](int count, bool compared = true) {
        for (int i = 0; i < count; ++i) {
          Frame();
          const uint64_t digest = Digest(DrawTarget());
          if (compared) seen.push_back(digest);
        }
      };
      // What the application does at its next frame after a new window type.
      auto changeWindow = [&] {
        auto& config = m_Game->GetConfigData().ConfigData;
        if (m_Game->m_NextWindowType == config[Velmora::CONFIG_WINDOW_TYPE]) return;
        config[Velmora::CONFIG_WINDOW_TYPE] = m_Game->m_NextWindowType;
        auto& windows = Velmora::CChangeWindowManager::GetInstance();
        windows.NotifyPreChange();
        windows.NotifyPostChange();
      };
      held(kScreenPictures);
      ClickAt(SizeButton(size));
      drawn(3);
      held(kScreenPictures);
      VostInjectMouseMove(Window(), kOk.x, kOk.y);
      VostInjectMouseButton(Window(), VostButtonLeft, true, kOk.x, kOk.y);
      drawn(1, !newSize);  // the click's frame: a new size's stage is not there yet
      ASSERT_EQ(scene.GetState(), CStartUpScene::CONFIRMING);
      VostInjectMouseButton(Window(), VostButtonLeft, false, kOk.x, kOk.y);
      drawn(1, !newSize);
      held(newSize ? kScreenPictures : CStartUpScene::kPictureCount);
      changeWindow();
      held(CStartUpScene::kPictureCount);
      drawn(5);
      // A window change while the question is open.
      auto& windows = Velmora::CChangeWindowManager::GetInstance();
      windows.NotifyPreChange();
      windows.NotifyPostChange();
      held(CStartUpScene::kPictureCount);
      drawn(CConfirmationWindow::kMotionSteps + 2);
      ASSERT_EQ(scene.GetConfirmation()->m_State, CONFIRMATION_OPEN);
      scene.GetConfirmation()->m_Answer = 1;
      drawn(3);
      ASSERT_EQ(scene.GetState(), CStartUpScene::CHOOSING);
      changeWindow();  // back to the window's first size
      ClickAt(kOk);
      changeWindow();
      drawn(3);
      EXPECT_EQ(scene.GetState(), CStartUpScene::CONFIRMING);
      held(CStartUpScene::kPictureCount);
      Stop();
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    const auto differs = std::mismatch(frames[0].begin(), frames[0].end(), frames[1].begin());
    EXPECT_EQ(differs.first - frames[0].begin(), ptrdiff_t(frames[0].size())) << "the first frame that differs";
  }
}

TEST_F(StartUpSceneTest, TheBoxWritesWhetherTheScreenShowsAgain) {
  CStartUpScene& scene = StartScene();
  auto& config = m_Game->GetConfigData().ConfigData;
  EXPECT_EQ(scene.GetCheckBox().IsCheck(), config[30] != 1);
  const int first = scene.GetCheckBox().IsCheck() ? 1 : 0;
  ClickAt(kCheckBox);
  EXPECT_EQ(config[30], first);
  ClickAt(kCheckBox);
  EXPECT_EQ(config[30], 1 - first);
}

TEST_F(StartUpSceneTest, ThePreviewFadesInOverASizeAndOutOffIt) {
  CStartUpScene& scene = StartScene();
  const POINT p = SizeButton(2);
  MoveTo(p.x, p.y);
  EXPECT_EQ(scene.GetSelector().m_Alpha, 10);
  Frames(3);
  EXPECT_EQ(scene.GetSelector().m_Alpha, 40);
  MoveTo(5, 5);
  EXPECT_EQ(scene.GetSelector().m_Alpha, 30);
}

}  // namespace
}  // namespace FrontTesting
