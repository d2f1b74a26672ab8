#include "game/scene/TitleScene.h"
#include "game/core/GameConfigSlot.h"
#include "game/scene/tests/FrontSceneFixture.h"
#include "game/widget/ScenePictureFiles.h"
#include "sdk/base/math/SinTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace FrontTesting {

using enum Velmora::GameGlobalSlot;
using enum VostGameSDK4th::GameLibrary::ConfigSlot;
namespace {

using Velmora::CTitleScene;

// A point inside main or extras row i at 1280 x 720 (buttons 300 x 50 from x 827).
POINT Row(int i) { return POINT{827 + 40, 185 + 57 * i + 25}; }

class TitleSceneTest : public FrontSceneFixture {
 protected:
  CTitleScene& StartTitle(int musicVolume = 100, int width = 1280, int height = 720, int aspect = 0) {
    return Start<CTitleScene>(width, height, 1920, 1080, [&](auto& config) {
      config.ConfigData[CONFIG_BGM_VOLUME] = musicVolume;
      config.ConfigData[CONFIG_ASPECT_CLASS] = aspect;
    });
  }
  // Updates until the state is reached; the count taken.
  int RunTo(CTitleScene& title, int state, int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (title.GetState() == state) return n;
    }
    return -1;
  }
  void OpenMainMenu(CTitleScene& title) {
    ASSERT_GT(RunTo(title, CTitleScene::PROMPT_WAIT), 0);
    Click(5, 5);
    ASSERT_GT(RunTo(title, CTitleScene::MAIN_MENU), 0);
    Frames(CButtonManager2::kTransitionSteps);
    Take();
  }
  void ClickRow(int i) {
    const POINT p = Row(i);
    Click(p.x, p.y);
  }
};

TEST_F(TitleSceneTest, IntroIgnoresInputThenThePromptWaitsAndBlinks) {
  CTitleScene& title = StartTitle();
  int updates = 0;
  while (title.GetState() < CTitleScene::PROMPT_WAIT && updates < 400) {
    Click(5, 5);  // ignored in states 0-5
    updates += 2;
  }
  EXPECT_FALSE(Called("sound0"));
  EXPECT_EQ(title.GetState(), CTitleScene::PROMPT_WAIT);
  Click(5, 5);
  EXPECT_TRUE(Called("sound0"));
  EXPECT_EQ(title.GetState(), CTitleScene::PROMPT_BLINK);
  EXPECT_EQ(RunTo(title, 8), 30 - 1);  // the click's release frame was the blink's first
  EXPECT_GT(RunTo(title, CTitleScene::MAIN_MENU), 0);
}

TEST_F(TitleSceneTest, ThePromptPulsesFromAlmostClear) {
  CTitleScene& title = StartTitle();
  ASSERT_GT(RunTo(title, 5), 0);
  EXPECT_EQ(title.GetPulseAngle(), -128);
  EXPECT_EQ(title.GetPromptAlpha(), 1);
  Frame();
  EXPECT_EQ(title.GetPromptAlpha(), int(VostGameSDK4th::Base::Math::GetSinTable16(-124) * 127 + 128));
  Frames(63);
  EXPECT_EQ(title.GetPromptAlpha(), 255);  // a quarter turn on: sin = 1
}

TEST_F(TitleSceneTest, MainMenuButtonsDoTheirActions) {
  struct Case {
    int button;
    const char* call;  // "" when none
    int state;
  };
  const Case cases[] = {
      {CTitleScene::NEW_GAME, "jump 24 1 60", CTitleScene::LEAVING},
      {CTitleScene::LOAD, "push 7 60", CTitleScene::MAIN_MENU},
      {CTitleScene::EXTRAS, "", 20},
      {CTitleScene::SETTINGS, "push 13 30", CTitleScene::MAIN_MENU},
      {CTitleScene::WEB_PAGE, "open http://www.example.com/velmora/", CTitleScene::MAIN_MENU},
      {CTitleScene::EXIT, "", CTitleScene::MAIN_MENU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    CTitleScene& title = StartTitle();
    OpenMainMenu(title);
    ClickRow(c.button);
    EXPECT_TRUE(Called("sound0"));
    if (*c.call) {
      EXPECT_TRUE(Called(c.call));
    }
    EXPECT_LE(title.GetState(), c.state == 20 ? 21 : c.state);
    EXPECT_GE(title.GetState(), c.state);
    if (c.button == CTitleScene::NEW_GAME) {
      EXPECT_EQ(m_Game->GetConfigData().GlobalData[GLOBAL_PROLOGUE_SEEN], 1);
    }
    if (c.button == CTitleScene::EXIT) {
      EXPECT_EQ(title.GetConfirmation()->m_Message, CTitleScene::kExitMessage);
      EXPECT_NE(title.GetConfirmation()->m_State, CONFIRMATION_CLOSED);
    }
    Stop();
  }
}

TEST_F(TitleSceneTest, AnEmptyAddressOpensTheBareScheme) {
  CTitleScene& title = StartTitle();
  OpenMainMenu(title);
  m_Initializer.reset();  // no settings: DownLoadURL is empty
  ClickRow(CTitleScene::WEB_PAGE);
  EXPECT_TRUE(Called("open http://"));
}

// Where nothing can open an address the button must not do nothing: the log says so and the
// player is told the address; where the page opens, nothing is said.
TEST_F(TitleSceneTest, AWebPageThatCannotOpenIsLoggedAndShownWithItsAddress) {
  CTitleScene& title = StartTitle();
  OpenMainMenu(title);
  auto loggedFailures = [&] {
    return std::count_if(m_Log.lines.begin(), m_Log.lines.end(), [](const std::string& line) {
      return line.find("CTitleScene::_OpenWebPage()") != std::string::npos &&
             line.find("[http://www.example.com/velmora/]") != std::string::npos;
    });
  };
  const int boxes = VostGetMessageBoxCount();
  ClickRow(CTitleScene::WEB_PAGE);
  ASSERT_TRUE(Called("open http://www.example.com/velmora/"));
  EXPECT_EQ(boxes, VostGetMessageBoxCount());
  EXPECT_EQ(0, loggedFailures());

  // No opener on the path: the system's opener cannot start.
  Frames(30);  // the button unchecks itself
  ASSERT_FALSE(title.GetMainButton(CTitleScene::WEB_PAGE).IsCheck());
  VostSetShellExecuteHook(nullptr);
  const std::filesystem::path noPrograms = s_Folder / "no-programs";
  std::filesystem::create_directories(noPrograms);
  const char* path = std::getenv("PATH");
  const std::string savedPath = path ? path : "";
  setenv("PATH", noPrograms.c_str(), 1);
  ClickRow(CTitleScene::WEB_PAGE);
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(1, loggedFailures());
  ASSERT_EQ(boxes + 1, VostGetMessageBoxCount());
  char text[512] = {}, caption[64] = {};
  VostGetLastMessageBox(text, sizeof text, caption, sizeof caption);
  EXPECT_NE(std::string(text).find("http://www.example.com/velmora/"), std::string::npos) << text;
  EXPECT_EQ(title.GetState(), CTitleScene::MAIN_MENU);
  Frames(30);
  EXPECT_FALSE(title.GetMainButton(CTitleScene::WEB_PAGE).IsCheck()) << "the menu stays usable";
}

TEST_F(TitleSceneTest, TheExitQuestion) {
  for (int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    CTitleScene& title = StartTitle();
    OpenMainMenu(title);
    ClickRow(CTitleScene::EXIT);
    Frames(CConfirmationWindow::kMotionSteps + 2);
    ASSERT_EQ(title.GetConfirmation()->m_State, CONFIRMATION_OPEN);
    Take();
    title.GetConfirmation()->m_Answer = answer;
    Frame();
    if (answer == 0) {
      EXPECT_TRUE(Called("jump 20 1 60"));
    } else {
      EXPECT_FALSE(title.GetMainButton(CTitleScene::EXIT).IsCheck());
      EXPECT_NE(title.GetConfirmation()->m_State, CONFIRMATION_OPEN);
    }
    Stop();
  }
}

TEST_F(TitleSceneTest, CancelLeadsBackAMenuAtATime) {
  CTitleScene& title = StartTitle();
  OpenMainMenu(title);
  ClickRow(CTitleScene::EXTRAS);
  ASSERT_GT(RunTo(title, CTitleScene::EXTRAS_MENU), 0);
  Take();
  const int kinds[] = {9, 11, 12};
  for (int i = 0; i < 3; ++i) {
    ClickRow(i);
    EXPECT_TRUE(Called("push " + std::to_string(kinds[i]) + " 30")) << i;
  }
  Cancel();
  EXPECT_TRUE(Called("sound1"));
  Frame();
  EXPECT_EQ(title.GetState(), CTitleScene::MAIN_MENU);
  Cancel();
  EXPECT_GE(title.GetState(), 11);
  EXPECT_GT(RunTo(title, CTitleScene::PROMPT_WAIT), 0);
}

// A caption rides on its row: from the click on the prompt until each menu stands, the screen
// left of the menu's rows (x below 590, the rows' lines, where nothing moves) stays as it was
// (the first frame of each menu once drew its captions at the screen's left edge, before the rows
// had their places).
TEST_F(TitleSceneTest, CaptionsNeverShowBeforeTheirRowsArePlaced) {
  CTitleScene& title = StartTitle(100, 640, 360);  // half the design grid
  ASSERT_GT(RunTo(title, CTitleScene::PROMPT_WAIT), 0);
  auto leftOfTheRows = [&] {
    const std::vector<uint32_t> target = DrawTarget();
    std::vector<uint32_t> region;
    for (int y = 185 / 2; y < (185 + 57 * CTitleScene::kMainCount) / 2; ++y)
      region.insert(region.end(), target.begin() + y * 640, target.begin() + y * 640 + 590 / 2);
    return Digest(region);
  };
  Click(5, 5);
  const uint64_t before = leftOfTheRows();
  auto runTo = [&](int state) {
    for (int n = 0; n < 200 && title.GetState() != state; ++n) {
      Frame();
      EXPECT_EQ(before, leftOfTheRows()) << "state " << title.GetState();
    }
    ASSERT_EQ(title.GetState(), state);
  };
  runTo(CTitleScene::MAIN_MENU);
  const POINT extras{Row(CTitleScene::EXTRAS).x / 2, Row(CTitleScene::EXTRAS).y / 2};
  for (bool down : {true, false}) {
    VostInjectMouseMove(Window(), extras.x, extras.y);
    VostInjectMouseButton(Window(), VostButtonLeft, down, extras.x, extras.y);
    Frame();
    EXPECT_EQ(before, leftOfTheRows()) << "state " << title.GetState();
  }
  runTo(CTitleScene::EXTRAS_MENU);
}

// The logo's pictures come as the intro reaches it and the menus' with the click on the prompt:
// the fade from the logo scene, which holds that scene's pictures as well, holds none of them,
// nor the band a 16:9 window never shows. No frame changes for it: where they can show (the logo
// sliding in, the click and the prompt's blink, the menus opening, a button under the cursor, the
// extras menu) the frames equal those of a scene that made every picture at the start.
TEST_F(TitleSceneTest, TheLogoAndTheMenusComeWhenFirstShownAndNoFrameChanges) {
  struct Case {
    int width, height, aspect;
    int heldAtStart;  // background, four layers, prompt, frame; the band in 4:3
    bool compareFrames;
  };
  const Case cases[] = {{320, 180, 0, 7, true}, {320, 240, 1, 8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    const int heldWithMenus = CTitleScene::kPictureCount - (c.aspect == 1 ? 0 : 1);
    std::vector<uint64_t> frames[2];
    for (bool early : {false, true}) {
      if (early && !c.compareFrames) break;
      SCOPED_TRACE(early ? "made at the start" : "made when first shown");
      CTitleScene& title = StartTitle(100, c.width, c.height, c.aspect);
      if (early) title.MakeLaterPictures();
      auto held = [&](int expected) {
        if (!early) {
          EXPECT_EQ(title.GetHeldPictureCount(), expected) << "state " << title.GetState();
        }
      };
      // Every third frame of those stretches is drawn: a picture missing or a button set up
      // otherwise shows in the frames that follow as well.
      bool drawing = false;
      int count = 0;
      std::vector<uint64_t>& seen = frames[early ? 1 : 0];
      auto frame = [&] {
        Frame();
        if (drawing && c.compareFrames && ++count % 3 == 0) seen.push_back(Digest(DrawTarget()));
      };
      auto runTo = [&](int state) {
        for (int n = 0; n < 400 && title.GetState() != state; ++n) frame();
        ASSERT_EQ(title.GetState(), state);
      };
      // A press on one frame, the release on the next; the point on the 1280-wide grid.
      const float s = float(c.width) / 1280.0f;
      auto click = [&](POINT p) {
        const int x = int(float(p.x) * s), y = int(float(p.y) * s);
        VostInjectMouseMove(Window(), x, y);
        VostInjectMouseButton(Window(), VostButtonLeft, true, x, y);
        frame();
        VostInjectMouseButton(Window(), VostButtonLeft, false, x, y);
        frame();
      };
      auto hover = [&](POINT p) {
        VostInjectMouseMove(Window(), int(float(p.x) * s), int(float(p.y) * s));
        for (int n = 0; n < CButtonManager2::kTransitionSteps + 5; ++n) frame();
      };
      held(c.heldAtStart);
      runTo(2);
      held(c.heldAtStart);
      drawing = true;
      frame();
      held(c.heldAtStart + 2);  // the logo and its mark
      runTo(4);
      drawing = false;
      runTo(CTitleScene::PROMPT_WAIT);
      held(c.heldAtStart + 2);
      drawing = true;
      frame();
      click(POINT{20, 20});
      held(heldWithMenus);
      runTo(CTitleScene::MAIN_MENU);
      hover(Row(CTitleScene::SETTINGS));
      click(Row(CTitleScene::EXTRAS));
      runTo(CTitleScene::EXTRAS_MENU);
      hover(Row(1));
      held(heldWithMenus);
      Stop();
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    const auto differs = std::mismatch(frames[0].begin(), frames[0].end(), frames[1].begin());
    EXPECT_EQ(differs.first - frames[0].begin(), ptrdiff_t(frames[0].size())) << "the first frame that differs";
  }
}

// The menus load the frame over them while the title, under them, holds it: they share its tiles
// instead of decoding it again, through either loader, and keep it once the title is gone.
TEST_F(TitleSceneTest, TheMenusShareTheFramePictureTheTitleHolds) {
  StartTitle();
  Velmora::CScenePicture frame, menuFrame;
  ASSERT_TRUE(Velmora::LoadScenePicture(frame, "obj\\d000_002.bmp"));
  EXPECT_TRUE(frame.IsShared());
  ASSERT_TRUE(::LoadScenePicture(menuFrame, "obj\\d000_002.bmp"));
  EXPECT_EQ(frame.GetTexture(0, 0), menuFrame.GetTexture(0, 0));
  menuFrame.Release();
  m_Scene.reset();
  EXPECT_FALSE(frame.IsShared());
  EXPECT_TRUE(frame.IsCreated());
  EXPECT_NE(nullptr, frame.GetTexture(0, 0));
}

// The music's playing needs a sound device; the headless run of the game hears it. A window
// change made from the settings (the title suspended under them) rebuilds the title: before its
// menu the intro starts over; from a menu the player comes back to that menu, no click asked.
TEST_F(TitleSceneTest, TheMusicScaleAndAWindowChangeBringThePlayerBackWhereTheTitleWas) {
  CTitleScene& title = StartTitle(100);
  EXPECT_EQ(m_Game->m_BgmVolumeScale, CTitleScene::kMusicVolumeScale);
  auto& windows = Velmora::CChangeWindowManager::GetInstance();
  auto changeWindow = [&] {
    title.Suspend();
    windows.NotifyPreChange();
    windows.NotifyPostChange();
    title.Resume();
  };
  ASSERT_GT(RunTo(title, CTitleScene::PROMPT_WAIT), 0);
  changeWindow();
  EXPECT_EQ(title.GetState(), 0);
  EXPECT_GT(RunTo(title, CTitleScene::PROMPT_WAIT), 0);
  m_Game->GetConfigData().ConfigData[CONFIG_STORY_LEAVE] = 1;
  Click(5, 5);
  ASSERT_GT(RunTo(title, CTitleScene::MAIN_MENU), 0);
  changeWindow();
  EXPECT_EQ(m_Game->GetConfigData().ConfigData[CONFIG_STORY_LEAVE], 0);
  EXPECT_GT(RunTo(title, CTitleScene::MAIN_MENU, 40), 0);
  Frames(CButtonManager2::kTransitionSteps);
  ClickRow(CTitleScene::EXTRAS);
  ASSERT_GT(RunTo(title, CTitleScene::EXTRAS_MENU), 0);
  changeWindow();
  EXPECT_GT(RunTo(title, CTitleScene::EXTRAS_MENU, 40), 0);
  Take();
  ClickRow(0);
  EXPECT_TRUE(Called("push 9 30")) << "the extras menu acts after the change";
}

}  // namespace
}  // namespace FrontTesting
