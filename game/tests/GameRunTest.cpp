// The game program run whole, each scenario in a process of its own (see GameRun.h).
#include "testsupport/OwnProcessTest.h"
#include "game/tests/GameRun.h"

#include "game/core/GameKey.h"
#include "game/app/ChangeWindowType.h"
#include "game/app/MyAppBase.h"
#include "game/scene/BeginScene.h"
#include "game/widget/MenuScreen.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/file/Archive.h"
#include "sdk/base/file/InstallLock.h"
#include "platform/d3d8/TestHooks.h"
#include "platform/win32/kernel/Text.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/system/SingleApp.h"
#include "sdk/base/thread/Mutex.h"
#include "sdk/base/tests/LogCapture.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"
#include "testsupport/TrailByteNames.h"
#include "tools/scripteditor/ScriptEditorStandIn.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Velmora::GameRun {
namespace {

using VostGameSDK4th::Base::Graphics::Graphics3D::Trans_Fade;

constexpr int kSafetyFrames = 900;  // a scenario that never ends itself stops here and fails

// The game program copied into `folder` (made when missing), as a player's game folder holds it;
// its path. A copy already there is kept: it may be running. The build names the program in the
// environment, as the disk has its path (a literal would be converted to Shift-JIS).
std::string CopyGameProgram(const std::string& folder) {
  const char* built = std::getenv("VELMORA_PROGRAM");
  if (!built) throw std::runtime_error("VELMORA_PROGRAM is not set: the game program to copy");
  std::filesystem::create_directories(folder);
  const std::string program = folder + "/Velmora";
  std::filesystem::copy_file(built, program, std::filesystem::copy_options::skip_existing);
  std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  return program;
}

struct ShownMessage {
  std::string text, caption;
};

ShownMessage LastMessageBox() {
  char text[512] = {}, caption[128] = {};
  VostGetLastMessageBox(text, sizeof text, caption, sizeof caption);
  return {text, caption};
}

// Records the listener calls of a window change with what the application held at each.
class ChangeRecorder : public IChangeWindow {
 public:
  explicit ChangeRecorder(CApp& app, ScriptedFactory& factory) : m_App(app), m_Factory(factory) {
    CChangeWindowManager::GetInstance().Register(this);
  }
  ~ChangeRecorder() override { CChangeWindowManager::GetInstance().Unregister(this); }
  void OnPreChangeWindow() override {
    log.push_back("pre");
    heldBeforeRelease = m_App.m_pTalkManager != nullptr && m_App.GetDrawFrame().GetDirect3D8() != nullptr;
    updatesAtPre = m_Factory.updates;
    shownThroughout = shownThroughout && IsWindowVisible(m_App.GetHWnd());
  }
  void OnPostChangeWindow() override {
    log.push_back("post");
    rebuiltAtPost = m_App.m_pTalkManager != nullptr && m_App.GetDrawFrame().GetDirect3D8() != nullptr;
    updatesAtPost = m_Factory.updates;
    ClientSize(m_App, widthAtPost, heightAtPost);
    shownThroughout = shownThroughout && IsWindowVisible(m_App.GetHWnd());
  }
  void OnReloadWindow() override { log.push_back("reload"); }

  std::vector<std::string> log;
  bool heldBeforeRelease = false, rebuiltAtPost = false;
  bool shownThroughout = true;  // the window stays on the screen while it changes
  int updatesAtPre = -1, updatesAtPost = -1, widthAtPost = 0, heightAtPost = 0;

 private:
  CApp& m_App;
  ScriptedFactory& m_Factory;
};

// ---- child scenarios ----------------------------------------------------------------------

// A fresh user: the first-start scene over a 0-frame fade, the window type set to 800 x 600 (on
// the device made with the window, already at that size: Direct3D made once), the desktop probes,
// the key bindings, the system sounds' volumes; cfg.sav saved at the end.
TEST_IN_OWN_PROCESS(GameChild, FreshUser) {
  UseDesktop(1024, 768, 32);
  ScriptedFactory factory;
  bool checked = false;
  factory.onUpdate = [&](CApp& app, int kind, int update) {
    if (update == 1) {
      EXPECT_EQ(kind, SCENE_START_UP);
      const auto& config = app.GetConfigData().ConfigData;
      EXPECT_EQ(config[CONFIG_WINDOW_TYPE], 12);
      EXPECT_EQ(config[CONFIG_CHOSEN_WINDOW_TYPE], 12);
      EXPECT_EQ(config[CONFIG_ASPECT_CLASS], 1);
      EXPECT_EQ(config[CONFIG_SIZE_CLASS], 2);
      int width = 0, height = 0;
      ClientSize(app, width, height);
      EXPECT_EQ(width, 800);
      EXPECT_EQ(height, 600);
      EXPECT_EQ(vost::d3d8::Direct3DCreations(), 1);
      const SIZE screen = app.GetScreenSize();
      EXPECT_EQ(screen.cx, 800);
      EXPECT_EQ(screen.cy, 600);
      const auto& global = app.GetConfigData().GlobalData;
      const int doesNotFit[kWindowSizeCount] = {1, 0, 0, 1, 0, 0}, listedMode[kWindowSizeCount] = {0, 0, 0, 0, 1, 1};
      for (int i = 0; i < kWindowSizeCount; ++i) {
        EXPECT_EQ(global[GLOBAL_DESKTOP_PROBE + i], doesNotFit[i]) << i;
        EXPECT_EQ(global[GLOBAL_MODE_PROBE + i], listedMode[i]) << i;
      }
      EXPECT_NE(app.m_pTalkManager, nullptr);
      EXPECT_EQ(app.GetDebugOverlay(), nullptr);
      EXPECT_EQ(app.m_EditText.GetCaretColor(), 0xFFFFFFFFu);
      auto& effectVolume = app.GetConfigData().ConfigData[CONFIG_SE_VOLUME];
      effectVolume = 100;
      app.PlaySystemSound0();
      EXPECT_EQ(app.m_SystemSound[0].GetVolumeLinear(), 500);
      effectVolume = 0;
      app.PlaySystemSound2();
      EXPECT_EQ(app.m_SystemSound[2].GetVolumeLinear(), 0);
      VostInjectKey(app.GetHWnd(), VK_SPACE, true);
    } else if (update == 4) {
      // Size class 2 (800 wide): the edit field's text at 10 pixels; its caret keeps its 2.
      EXPECT_EQ(app.m_EditText.GetTextTexture().GetFont()->m_Height, 10);
      EXPECT_EQ(app.m_EditText.GetCompositionTexture().GetFont()->m_Height, 10);
      EXPECT_EQ(app.m_EditText.GetCaretWidth(), 2);
      EXPECT_TRUE(app.GetVirtualKey().IsDown(GK_OK));
      EXPECT_FALSE(app.GetVirtualKey().IsDown(GK_NO));
      VostInjectKey(app.GetHWnd(), VK_SPACE, false);
      VostInjectKey(app.GetHWnd(), VK_RETURN, true);
    } else if (update == 7) {
      EXPECT_TRUE(app.GetVirtualKey().IsDown(GK_NO));
      EXPECT_FALSE(app.GetVirtualKey().IsDown(GK_OK));
      VostInjectKey(app.GetHWnd(), VK_RETURN, false);
      // What a finished first start leaves, for the next run of this folder.
      app.GetConfigData().GlobalData[GLOBAL_FIRST_START_DONE] = ChildSetting("VELMORA_FIRST_START_DONE") == "1" ? 1 : 0;
      checked = true;
      app.ForceClose();
    }
  };
  EXPECT_EQ(RunGame(&factory, kSafetyFrames), 0);
  EXPECT_TRUE(checked);
  EXPECT_EQ(factory.CreatedKinds(), std::vector<int>{SCENE_START_UP});
  EXPECT_EQ(VostGetMessageBoxCount(), 0);
}

// The first scene once the first start is done: the logo, or the first-start scene again when
// the player asked for it at every start (ConfigData[CONFIG_START_SCREEN] 0) at 800 x 600; the window opens at
// the saved type (11: 1024 x 768), on a desktop too small for it (VELMORA_DESKTOP_HEIGHT) at
// the largest size that fits, the player's choice kept (VELMORA_EXPECT_TYPES: in use, chosen).
TEST_IN_OWN_PROCESS(GameChild, SavedUser) {
  const std::string desktopHeight = ChildSetting("VELMORA_DESKTOP_HEIGHT");
  const int desktop[2] = {desktopHeight.empty() ? 1920 : std::atoi(desktopHeight.c_str()) * 4 / 3,
                          desktopHeight.empty() ? 1080 : std::atoi(desktopHeight.c_str())};
  UseDesktop(desktop[0], desktop[1], 32);
  const bool askEveryStart = ChildSetting("VELMORA_ASK_EVERY_START") == "1";
  ScriptedFactory factory;
  factory.onUpdate = [&](CApp& app, int kind, int update) {
    int width = 0, height = 0;
    ClientSize(app, width, height);
    auto& config = app.GetConfigData().ConfigData;
    const std::string types = ChildSetting("VELMORA_EXPECT_TYPES");
    EXPECT_EQ(kind, askEveryStart ? SCENE_START_UP : SCENE_LOGO);
    if (update == 1 || (update == 3 && !types.empty())) {
      EXPECT_EQ(width, std::atoi(ChildSetting("VELMORA_EXPECT_WIDTH").c_str())) << update;
      EXPECT_EQ(height, std::atoi(ChildSetting("VELMORA_EXPECT_HEIGHT").c_str())) << update;
    }
    if ((update == 1 || update == 3) && !types.empty()) {
      EXPECT_EQ(config[CONFIG_WINDOW_TYPE], std::atoi(types.c_str())) << update;
      EXPECT_EQ(config[CONFIG_CHOSEN_WINDOW_TYPE], std::atoi(types.c_str() + types.find(',') + 1)) << update;
      const int index = WindowSizeIndex(config[CONFIG_WINDOW_TYPE]);
      EXPECT_EQ(config[CONFIG_ASPECT_CLASS], index / 3) << "the classes of the size shown";
      EXPECT_EQ(config[CONFIG_SIZE_CLASS], index % 3) << "the classes of the size shown";
      // Asked for again in the run (as the settings' cancel or a device reset asks for the
      // choice), the choice still gives way.
      app.m_NextWindowType = config[CONFIG_CHOSEN_WINDOW_TYPE];
    }
    if (update == 1 && ChildSetting("VELMORA_SAVE_TYPE_11") == "1") {
      // As the settings' size button chooses it.
      config[CONFIG_CHOSEN_WINDOW_TYPE] = 11;
      config[CONFIG_ASPECT_CLASS] = config[CONFIG_SIZE_CLASS] = 1;
      app.m_NextWindowType = 11;
    }
    if (update == 1 && ChildSetting("VELMORA_ASK_EVERY_START") == "1") VostInjectKey(app.GetHWnd(), VK_RETURN, true);
    if (update == 3) {
      if (ChildSetting("VELMORA_ASK_EVERY_START") == "1") {
        // Swapped keys, saved by the run before: Return is OK, Space is NO.
        EXPECT_TRUE(app.GetVirtualKey().IsDown(GK_OK));
        EXPECT_FALSE(app.GetVirtualKey().IsDown(GK_NO));
      }
      if (ChildSetting("VELMORA_SET_ASK_EVERY_START") == "1") {
        app.GetConfigData().ConfigData[CONFIG_START_SCREEN] = 0;
        app.GetConfigData().ConfigData[CONFIG_KEY_SWAP] = 1;  // the settings scene's key swap
      }
      app.ForceClose();
    }
  };
  EXPECT_EQ(RunGame(&factory, kSafetyFrames), 0);
  ASSERT_FALSE(factory.created.empty());
}

// The window's first client size, from the saved configuration: 800 x 600 at ConfigData[CONFIG_START_SCREEN] 0
// or without a saved type, the settings' WindowWidth x WindowHeight at type 0, the table else; the
// player's chosen type where another is saved in use (a smaller desktop showed it); on a desktop
// too small for the type, the largest size of its shape that fits, else of the other shape.
TEST_IN_OWN_PROCESS(GameChild, InitialClientSize) {
  const auto initializer = std::make_unique<VostGameSDK4th::Base::AppFrame::CAppInitializer>(nullptr, nullptr, GetCommandLineA(),
                                                                                           SW_SHOWNORMAL);
  struct Row {
    int startScreen, type, chosen, desktopWidth, desktopHeight, width, height;
  };
  const Row rows[] = {
      {1, 0, 0, 1920, 1080, 1000, 700},   {1, 1, 1, 1920, 1080, 1024, 576},  {1, 2, 2, 1920, 1080, 800, 450},
      {1, 10, 10, 1920, 1080, 1280, 960}, {1, 11, 11, 1920, 1080, 1024, 768}, {1, 12, 12, 1920, 1080, 800, 600},
      {1, -1, -1, 1920, 1080, 800, 600},  {1, 7, 7, 1920, 1080, 800, 600},    {0, 11, 11, 1920, 1080, 800, 600},
      {0, 0, 0, 1920, 1080, 800, 600},    {1, 12, 11, 1920, 1080, 1024, 768}, {1, 11, -1, 1920, 1080, 1024, 768},
      {1, 11, 11, 800, 600, 800, 600},    {1, 0, 0, 1024, 768, 1024, 576},    {1, 10, 10, 1280, 800, 1024, 768},
      {1, 12, 12, 800, 450, 800, 450},   {1, -1, 0, 1024, 768, 800, 600},   {1, 0, 0, 800, 600, 800, 450},
      {1, 12, 12, 640, 480, 800, 600},   {1, 1, 1, 640, 480, 800, 450},
  };
  for (const Row& row : rows) {
    UseDesktop(row.desktopWidth, row.desktopHeight, 32);
    {
      VostGameSDK4th::GameLibrary::CConfigData saved;
      saved.ConfigData[CONFIG_START_SCREEN] = row.startScreen;
      saved.ConfigData[CONFIG_WINDOW_TYPE] = row.type;
      saved.ConfigData[CONFIG_CHOSEN_WINDOW_TYPE] = row.chosen;
      ASSERT_TRUE(saved.Save());
    }
    CMyAppBase app;
    VostGameSDK4th::Base::AppFrame::CWindowInfo info;
    app.GetWindowInfo(&info);
    const std::string what = std::to_string(row.startScreen) + " " + std::to_string(row.type) + " " +
                             std::to_string(row.chosen) + " on " + std::to_string(row.desktopWidth) + "x" +
                             std::to_string(row.desktopHeight);
    EXPECT_EQ(info.m_Width, row.width) << what;
    EXPECT_EQ(info.m_Height, row.height) << what;
    EXPECT_EQ(info.m_Title, "test");
  }
}

// A returning player's size from the settings that no window can have is refused with a log
// line: the window opens at type 0's own 1280 x 720.
TEST_IN_OWN_PROCESS(GameChild, UnusableSettingsSize) {
  UseDesktop(1920, 1080, 32);
  const auto initializer = std::make_unique<VostGameSDK4th::Base::AppFrame::CAppInitializer>(nullptr, nullptr, GetCommandLineA(),
                                                                                           SW_SHOWNORMAL);
  {
    VostGameSDK4th::GameLibrary::CConfigData saved;
    saved.ConfigData[CONFIG_START_SCREEN] = 1;
    saved.ConfigData[CONFIG_WINDOW_TYPE] = WINDOW_1280x720;
    ASSERT_TRUE(saved.Save());
  }
  using VostGameSDK4th::Base::AppFrame::CInitializerScript;
  const std::string expected = "CChangeWindowType::GetInitialClientSize() cfg\\init.iniの大きさ" +
                               std::to_string(CInitializerScript::GetInt("WindowWidth")) + "x" +
                               std::to_string(CInitializerScript::GetInt("WindowHeight")) + "は使えないため1280x720にする";
  LogCapture log;
  CMyAppBase app;
  VostGameSDK4th::Base::AppFrame::CWindowInfo info;
  app.GetWindowInfo(&info);
  EXPECT_EQ(info.m_Width, 1280);
  EXPECT_EQ(info.m_Height, 720);
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), expected), log.lines.end());
}

// A window-type change between frames: the listeners before the device and the talk manager go,
// after both are back at the new size, then the reload; a drag to another size is undone.
TEST_IN_OWN_PROCESS(GameChild, WindowChange) {
  UseDesktop(1920, 1080, 32);
  ScriptedFactory factory;
  std::unique_ptr<ChangeRecorder> recorder;
  bool done = false;
  factory.onUpdate = [&](CApp& app, int, int update) {
    int width = 0, height = 0;
    if (update == 1) {
      recorder = std::make_unique<ChangeRecorder>(app, factory);
      app.m_NextWindowType = 0;
    } else if (update == 2) {
      EXPECT_EQ(recorder->log, (std::vector<std::string>{"pre", "post", "reload"}));
      EXPECT_TRUE(recorder->heldBeforeRelease);
      EXPECT_TRUE(recorder->rebuiltAtPost);
      EXPECT_TRUE(recorder->shownThroughout);
      EXPECT_TRUE(app.GetAppBase()->GetWindow()->IsActive());
      EXPECT_EQ(recorder->widthAtPost, 1280);
      EXPECT_EQ(recorder->heightAtPost, 720);
      EXPECT_EQ(app.GetConfigData().ConfigData[CONFIG_WINDOW_TYPE], 0);
      const SIZE screen = app.GetScreenSize();
      EXPECT_EQ(screen.cx, 1280);
      EXPECT_EQ(screen.cy, 720);
      app.GetAppBase()->GetWindow()->SetClientSize(700, 500);  // as a drag would
      app.GetConfigData().ConfigData[CONFIG_SIZE_CLASS] = 0;    // as the settings scene sets it
    } else if (update == 3) {
      ClientSize(app, width, height);
      EXPECT_EQ(width, 1280);
      EXPECT_EQ(height, 720);
      EXPECT_EQ(recorder->log.size(), 3u);
      EXPECT_EQ(app.m_EditText.GetTextTexture().GetFont()->m_Height, 16);
      EXPECT_EQ(app.m_EditText.GetCaretWidth(), 2) << "the caret keeps its own width";
      EXPECT_EQ(app.GetDebugOverlay() != nullptr, ChildSetting("VELMORA_DEBUG_MODE") == "1");
      done = true;
      app.ForceClose();
    }
  };
  EXPECT_EQ(RunGame(&factory, kSafetyFrames), 0);
  EXPECT_TRUE(done);
}

// Direct3D refused by a window change: no scene updates while the change waits, a retry each
// second, and the change finished when Direct3D comes back.
TEST_IN_OWN_PROCESS(GameChild, Direct3DRefusedInAWindowChange) {
  UseDesktop(1920, 1080, 32);
  ScriptedFactory factory;
  std::unique_ptr<ChangeRecorder> recorder;
  bool done = false;
  factory.onUpdate = [&](CApp& app, int, int update) {
    if (update == 1) {
      recorder = std::make_unique<ChangeRecorder>(app, factory);
      vost::d3d8::RefuseDirect3DCreation(2);  // the change's and the first retry's
      app.m_NextWindowType = 11;
    } else if (update == 2) {
      EXPECT_EQ(recorder->log, (std::vector<std::string>{"pre", "post", "reload"}));
      EXPECT_EQ(recorder->updatesAtPost, recorder->updatesAtPre);
      EXPECT_TRUE(recorder->rebuiltAtPost);
      EXPECT_TRUE(recorder->shownThroughout);
      EXPECT_EQ(recorder->widthAtPost, 1024);
      EXPECT_EQ(recorder->heightAtPost, 768);
      // The loop kept running through the retries, without the scenes.
      EXPECT_GE(app.GetFrameCount() - factory.created[0].frame, 10);
      done = true;
      app.ForceClose();
    }
  };
  EXPECT_EQ(RunGame(&factory, kSafetyFrames), 0);
  EXPECT_TRUE(done);
}

// The window's picture as the display shows it once the frames and paints asked so far are shown:
// the colour at its centre (0 before it showed any).
DWORD ShownCentreColour(HWND window) {
  std::promise<DWORD> shown;
  VostQueueDisplayTask([&] {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    const bool any = VostCaptureWindow(window, pixels, width, height) && width > 0 && height > 0;
    shown.set_value(any ? pixels[size_t(height / 2) * width + width / 2] & 0xFFFFFF : 0);
  });
  return shown.get_future().get();
}

// The back buffer filled with `colour` and not presented, as a frame left half-made would be.
void FillWithoutPresent(CApp& app, D3DCOLOR colour) {
  app.GetDrawFrame().BeginScene();
  FillBackBuffer(colour);
  app.GetDrawFrame().EndScene();
}

// A paint before the first frame is presented shows nothing (the window keeps the black it was
// shown with: the device's front buffer holds no more); once a frame was, a paint presents the
// picture again.
TEST_IN_OWN_PROCESS(GameChild, PaintsRepeatPresentedFramesOnly) {
  UseDesktop(1920, 1080, 32);
  ScriptedFactory factory;
  bool checked = false;
  factory.onUpdate = [&](CApp& app, int, int update) {
    const HWND window = app.GetHWnd();
    if (update == 1) {
      FillWithoutPresent(app, 0xFFFF0000);
      app.OnWindowMessage(window, WM_PAINT, 0, 0);
      EXPECT_EQ(ShownCentreColour(window), 0u);
    } else if (update == 2) {
      FillWithoutPresent(app, 0xFF00FF00);
      app.OnWindowMessage(window, WM_PAINT, 0, 0);
      EXPECT_EQ(ShownCentreColour(window), 0x00FF00u);
      checked = true;
      app.ForceClose();
    }
  };
  EXPECT_EQ(RunGame(&factory, kSafetyFrames), 0);
  EXPECT_TRUE(checked);
}

// A minimised window: no scene updates (the sound layer's tests cover the silencing the inactive
// frame asks for); restored, the scenes go on, a sound keeps its volume and input is ignored for
// 2 frames.
TEST_IN_OWN_PROCESS(GameChild, MinimiseAndRestore) {
  UseDesktop(1920, 1080, 32);
  ScriptedFactory factory;
  std::thread controller;
  int updatesWhileMinimised = -1;
  std::vector<bool> okDown;
  factory.onUpdate = [&](CApp& app, int, int update) {
    if (update == 1) {
      app.GetConfigData().ConfigData[CONFIG_SE_VOLUME] = 100;
      app.PlaySystemSound0();
      const HWND window = app.GetHWnd();
      VostInjectMinimize(window);
      const int from = app.GetFrameCount();
      controller = std::thread([&app, &factory, window, from, &updatesWhileMinimised] {
        while (app.GetFrameCount() < from + 10) Sleep(1);  // ten frames minimised
        updatesWhileMinimised = factory.updates;
        VostInjectRestore(window);
        VostInjectFocus(window, true);
        VostInjectKey(window, VK_SPACE, true);
      });
    } else {
      okDown.push_back(app.GetVirtualKey().IsDown(GK_OK));
      if (update == 2) {
        EXPECT_EQ(app.m_SystemSound[0].GetVolumeLinear(), 500);
      }
      if (update == 6) app.ForceClose();
    }
  };
  EXPECT_EQ(RunGame(&factory, kSafetyFrames), 0);
  controller.join();
  EXPECT_EQ(updatesWhileMinimised, 1);
  EXPECT_EQ(okDown, (std::vector<bool>{false, false, true, true, true}));
}

// Closing asks "終了確認": No keeps the game running, Yes ends it with 0.
TEST_IN_OWN_PROCESS(GameChild, CloseQuestion) {
  UseDesktop(1920, 1080, 32);
  ScriptedFactory factory;
  int questionsAtNo = -1;
  factory.onUpdate = [&](CApp& app, int, int update) {
    if (update == 1) {
      VostPushMessageBoxAnswer(IDNO);
      PostMessageA(app.GetHWnd(), WM_CLOSE, 0, 0);
    } else if (update == 4) {
      questionsAtNo = VostGetMessageBoxCount();
      EXPECT_EQ(LastMessageBox().caption, "終了確認");
      VostPushMessageBoxAnswer(IDYES);
      PostMessageA(app.GetHWnd(), WM_CLOSE, 0, 0);
    }
  };
  EXPECT_EQ(RunGame(&factory, kSafetyFrames), 0);
  EXPECT_EQ(questionsAtNo, 1);
  EXPECT_EQ(VostGetMessageBoxCount(), 2);
  EXPECT_LT(factory.updates, 60);  // ended by the answer, not by the frame limit
}

constexpr int kSessionEndMark = 9999;  // a global int the game itself never writes

// The end of the session: SIGTERM, SIGHUP or Ctrl-C in the terminal (SIGINT) ends the game as the
// window's close does, without the question; the settings are saved on the way out.
TEST_IN_OWN_PROCESS(GameChild, SessionEnd) {
  UseDesktop(1920, 1080, 32);
  ScriptedFactory factory;
  factory.onUpdate = [&](CApp& app, int, int update) {
    if (update != 2) return;
    app.GetConfigData().GlobalData[kSessionEndMark] = 4321;
    kill(getpid(), std::atoi(ChildSetting("VELMORA_END_SIGNAL").c_str()));
  };
  EXPECT_EQ(RunGame(&factory, kSafetyFrames), 0);
  EXPECT_LT(factory.updates, 60);  // ended by the signal, not by the frame limit
  EXPECT_EQ(VostGetMessageBoxCount(), 0);
}

// The entry's refusals: the parent holds a mutex, or the desktop has 24 bits per pixel. A
// refused start tells the player why, makes no window and no scene, and ends with status 1;
// 16 and 32 bits start.
TEST_IN_OWN_PROCESS(GameChild, Entry) {
  const int bits = std::atoi(ChildSetting("VELMORA_DESKTOP_BITS").c_str());
  UseDesktop(1920, 1080, bits);
  ScriptedFactory factory;
  factory.onUpdate = [&](CApp& app, int, int) { app.ForceClose(); };
  const int exitCode = RunGame(&factory, kSafetyFrames);
  const std::string expected = ChildSetting("VELMORA_EXPECT");
  if (expected.empty()) {
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(factory.CreatedKinds(), std::vector<int>{SCENE_START_UP});
    EXPECT_EQ(VostGetMessageBoxCount(), 0);
    return;
  }
  EXPECT_EQ(exitCode, 1);
  EXPECT_TRUE(factory.created.empty());
  EXPECT_EQ(VostGetMessageBoxCount(), 1);
  EXPECT_EQ(LastMessageBox().caption, "警告");
  EXPECT_EQ(LastMessageBox().text, expected == "refused" ? "ゲームはすでに起動しています。"
                                                        : "画面解像度24bitカラーで起動することができません。\n16bitカラーか、"
                                                          "32bitカラーに変更して、再度変更してください。");
}

// Jump scenes on the game's scene control: to the title once the fade into the jump scene has
// ended, then the exit, which ends the game with 0 and no question.
TEST_IN_OWN_PROCESS(GameChild, JumpScenes) {
  UseDesktop(1920, 1080, 32);
  ScriptedFactory factory;
  factory.onUpdate = [&](CApp& app, int kind, int) {
    if (kind == SCENE_START_UP && !app.IsSceneBusy()) app.JumpScene(SCENE_JUMP_TO_TITLE, Trans_Fade, 20);
    if (kind == SCENE_TITLE_MENU && !app.IsSceneBusy()) app.JumpScene(SCENE_JUMP_TO_EXIT, Trans_Fade, 5);
  };
  EXPECT_EQ(RunGame(&factory, kSafetyFrames), 0);
  EXPECT_EQ(factory.CreatedKinds(),
            (std::vector<int>{SCENE_START_UP, SCENE_JUMP_TO_TITLE, SCENE_TITLE_MENU, SCENE_JUMP_TO_EXIT}));
  ASSERT_EQ(factory.created.size(), 4u);
  // The title is asked for only after the 20-frame fade into the jump scene.
  EXPECT_GE(factory.created[2].frame - factory.created[1].frame, 20);
  EXPECT_EQ(VostGetMessageBoxCount(), 0);
}

// Started by the script editor ("SCRIPT_TOOL_EXECUTE" first on the command line) in the demo's
// game folder: the frame's begin scene comes first, with no logo or title; the talk scripts the
// parent names play in that order, paged on by the decide key, then the game ends by itself.
// It ends with the status the parent expects: 1 when a script could not be played.
TEST_IN_OWN_PROCESS(GameChild, ScriptTool) {
  UseDesktop(1920, 1080, 32);
  constexpr int kFrameLimit = 3000;
  WatchingFactory factory;
  std::vector<std::string> played;
  int frames = 0;
  factory.onUpdate = [&](CApp& app, int kind, VostGameSDK4th::GameBase::ITask& scene) {
    if (kind != SCENE_BEGIN_SCRIPT) return;
    const std::string playing = static_cast<CBeginScene&>(scene).GetFrame().GetTalkManager()->GetScriptFileName();
    if (!playing.empty() && (played.empty() || played.back() != playing)) played.push_back(playing);
    ++frames;
    if (frames % 6 == 0) VostInjectKey(app.GetHWnd(), VK_SPACE, true);
    if (frames % 6 == 3) VostInjectKey(app.GetHWnd(), VK_SPACE, false);
  };
  EXPECT_EQ(RunGame(&factory, kFrameLimit), std::atoi(ChildSetting("VELMORA_EXPECT_EXIT").c_str()));
  EXPECT_EQ(factory.created, std::vector<int>{SCENE_BEGIN_SCRIPT}) << "no logo, no title";
  std::vector<std::string> expected;
  std::stringstream names(ChildSetting("VELMORA_EXPECT_PLAYED"));
  for (std::string name; std::getline(names, name, ',');) expected.push_back(name);
  EXPECT_EQ(played, expected);
  EXPECT_LT(frames, kFrameLimit - 1) << "ended by the frame limit, not by the script tool";
}

// ---- parent tests ---------------------------------------------------------------------------

void ExpectPasses(const GameFolder& folder, const std::string& scenario, const std::vector<std::string>& environment = {},
                  const std::vector<std::string>& arguments = {}) {
  const ChildRun run = folder.Run(scenario, environment, arguments);
  EXPECT_EQ(run.exitCode, 0) << scenario << "\n" << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << scenario << "\n" << run.output;
}

// A process that no longer runs, as its number (reaped, so not a zombie either).
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Run folders of runs killed before they could remove them (a test past its time limit) go with
// the next run's first game folder; folders a living process holds stay.
TEST(GameProgramTest, RunFoldersOfKilledRunsAreRemovedAndLivingOnesKept) {
  enum class Owner { kHeld, kReleased, kNone };
  const std::string self = std::to_string(getpid()), gone = std::to_string(EndedProcess());
  const struct {
    const char* what;
    std::string process;  // the process the folder's name holds
    Owner owner;
    bool old;  // written long ago
    bool removed;
  } cases[] = {
      {"held", self, Owner::kHeld, true, false},
      {"released", self, Owner::kReleased, false, true},
      {"unowned-old-gone", gone, Owner::kNone, true, true},
      {"unowned-old-living", self, Owner::kNone, true, false},
      {"unowned-new-gone", gone, Owner::kNone, false, false},
  };
  std::vector<int> held;
  std::vector<std::filesystem::path> folders;
  for (const auto& c : cases) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmora-run-" + c.process + "-of-" + self + "-" + c.what);
    std::filesystem::create_directories(folder / "data");
    if (c.owner != Owner::kNone) {
      const int owner = ::open((folder / ".owner").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_GE(owner, 0);
      if (c.owner == Owner::kHeld) {
        ASSERT_EQ(::flock(owner, LOCK_EX), 0);
        held.push_back(owner);
      } else {
        ::close(owner);
      }
    }
    if (c.old)
      std::filesystem::last_write_time(folder, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    folders.push_back(folder);
  }
  RemoveAbandonedRunFolders();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(!std::filesystem::exists(folders[i]), cases[i].removed) << cases[i].what;
  for (const int owner : held) ::close(owner);
  for (const auto& folder : folders) std::filesystem::remove_all(folder);
  // A game folder of this run is held while it lives.
  GameFolder living("VelmoraTest-held");
  RemoveAbandonedRunFolders();
  EXPECT_TRUE(std::filesystem::exists(living.Path() + "/cfg/init.ini"));
}

TEST(GameProgramTest, FirstScenesFollowTheSavedConfiguration) {
  GameFolder folder("VelmoraTest-first");
  ExpectPasses(folder, "FreshUser", {"VELMORA_FIRST_START_DONE=1"});
  EXPECT_TRUE(std::filesystem::exists(folder.SavePath("cfg.sav")));
  const std::vector<std::vector<std::string>> runs = {
      {"VELMORA_SAVE_TYPE_11=1", "VELMORA_EXPECT_WIDTH=800", "VELMORA_EXPECT_HEIGHT=600"},
      // An 800 x 600 desktop: the largest size that fits, 800 x 600; 1024 x 768 stays chosen.
      {"VELMORA_DESKTOP_HEIGHT=600", "VELMORA_EXPECT_WIDTH=800", "VELMORA_EXPECT_HEIGHT=600", "VELMORA_EXPECT_TYPES=12,11"},
      // A large desktop again: the choice is back.
      {"VELMORA_SET_ASK_EVERY_START=1", "VELMORA_EXPECT_WIDTH=1024", "VELMORA_EXPECT_HEIGHT=768",
       "VELMORA_EXPECT_TYPES=11,11"},
      {"VELMORA_ASK_EVERY_START=1", "VELMORA_EXPECT_WIDTH=800", "VELMORA_EXPECT_HEIGHT=600"},
  };
  for (const auto& environment : runs) ExpectPasses(folder, "SavedUser", environment);
}

TEST(GameProgramTest, WindowChangesAndTheirFailure) {
  GameFolder folder("VelmoraTest-change");
  ExpectPasses(folder, "InitialClientSize");
  ExpectPasses(folder, "WindowChange");
  ExpectPasses(folder, "Direct3DRefusedInAWindowChange");
  // The diagnostics overlay drawn over the frames before and after the change.
  GameFolder debugFolder("VelmoraTest-debug", 1);
  ExpectPasses(debugFolder, "WindowChange", {"VELMORA_DEBUG_MODE=1"});
}

TEST(GameProgramTest, SettingsSizesNoWindowCanHaveAreRefused) {
  GameFolder folder("VelmoraTest-huge");
  for (const char* size : {"WindowWidth 100000\nWindowHeight 100000\n", "WindowWidth 0\nWindowHeight 720\n",
                           "WindowWidth 1280\nWindowHeight -1\n"}) {
    std::ofstream(folder.Path() + "/cfg/init.ini") << "AppName " << folder.AppName() << "\nWindowTitle test\n"
                                                   << "UserDataDirectory Velmora\nFPS 60\n" << size;
    ExpectPasses(folder, "UnusableSettingsSize");
  }
}

// The game program itself, ended by --frames, wherever the player's data folder is: a Japanese
// home folder, names Shift-JIS cannot spell, a path past 259 bytes. It ends cleanly, with its
// log and saves in that folder.
TEST(GameProgramTest, ExitsCleanlyAndSavesWhereverTheDataFolderIs) {
  GameFolder folder("VelmoraTest-folders");
  const std::string& root = folder.Path();
  std::string deep = root;
  for (char name = 'a'; deep.size() - root.size() < 300; ++name) deep += "/" + std::string(60, name);
  const std::string japaneseHome = root + "/\xE3\x83\x9B\xE3\x83\xBC\xE3\x83\xA0";  // "ホーム"
  const std::string accentedHome = root + "/jos\xC3\xA9";                                 // "josé"
  const std::string unspellable = root + "/\xC3\xA9\xF0\x9F\x98\x80\xC3\xBC";           // "é😀ü"
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    std::string dataFolder;
  } cases[] = {
      {"a Japanese home", {"HOME=" + japaneseHome, "XDG_DATA_HOME="}, japaneseHome + "/.local/share"},
      {"a home Shift-JIS cannot spell", {"HOME=" + accentedHome, "XDG_DATA_HOME="}, accentedHome + "/.local/share"},
      {"a data folder Shift-JIS cannot spell", {"XDG_DATA_HOME=" + unspellable}, unspellable},
      {"a data folder past 259 bytes", {"XDG_DATA_HOME=" + deep}, deep},
  };
  // The program in the game folder, as a player's folder holds it: the game runs in its own folder.
  const std::string program = CopyGameProgram(root);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildRun run = folder.RunProgram(program, c.environment, {"--frames", "20"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(c.dataFolder + "/Velmora/save/cfg.sav")) << run.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(c.dataFolder + "/Velmora/log.txt")) << run.output;
  }
  // A path past what Linux takes cannot be made: the game says so, and where, then plays on, and
  // ends saying the session was not saved.
  std::string tooDeep = root;
  while (tooDeep.size() < 5000) tooDeep += "/" + std::string(200, 'x');
  const ChildRun run = folder.RunProgram(program, {"XDG_DATA_HOME=" + tooDeep}, {"--frames", "20"});
  EXPECT_EQ(run.exitCode, kGameNotSaved) << run.output;
  // Named as the player finds it: the Linux path.
  EXPECT_NE(run.output.find("\n" + tooDeep + "/Velmora\n"), std::string::npos) << run.output;
}

// The mark a settings save holds (kSessionEndMark), read through a copy beside `scratch` (an ASCII
// folder) so that any Linux name can be read; -1 when it does not load.
int32_t SavedMark(const std::string& cfgSav, const std::string& scratch) {
  const std::string copy = scratch + "/mark.sav";
  std::error_code error;
  std::filesystem::copy_file(cfgSav, copy, std::filesystem::copy_options::overwrite_existing, error);
  VostGameSDK4th::Base::File::CArchive saved(false);
  if (error || !saved.Load("Z:" + copy)) return -1;
  int32_t mark = -1;
  const size_t offset = sizeof mark * (VostGameSDK4th::GameLibrary::CConfigData::kConfigCount + kSessionEndMark);
  if (saved.GetBuffer()->size() < offset + sizeof mark) return -1;
  std::memcpy(&mark, saved.GetBuffer()->data() + offset, sizeof mark);
  return mark;
}

// Writes `to` as `from` with the mark set, through a copy beside `scratch`.
bool PlantMark(const std::string& from, const std::string& to, int32_t mark, const std::string& scratch) {
  const std::string copy = scratch + "/mark.sav";
  VostGameSDK4th::Base::File::CArchive saved(false);
  std::error_code error;
  std::filesystem::copy_file(from, copy, std::filesystem::copy_options::overwrite_existing, error);
  if (error || !saved.Load("Z:" + copy)) return false;
  const size_t offset = sizeof mark * (VostGameSDK4th::GameLibrary::CConfigData::kConfigCount + kSessionEndMark);
  if (saved.GetBuffer()->size() < offset + sizeof mark) return false;
  std::memcpy(saved.GetBuffer()->data() + offset, &mark, sizeof mark);
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  return saved.Save("Z:" + copy) && std::filesystem::copy_file(copy, to, std::filesystem::copy_options::overwrite_existing, error);
}

// The file's inode: a save written again is a new file renamed over the old one.
ino_t InodeOf(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Every path below `root`.
std::set<std::string> PathsBelow(const std::string& root) {
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) paths.insert(entry.path().string());
  return paths;
}

// Game and data folders whose names hold a character with the Shift-JIS second byte 0x5C, or a
// real backslash, alone, in the middle and at the end of a name: the game reads its settings
// there (else its data would go to the default folder) and the player's saves (a mark only they
// hold comes back), and writes nothing beside them. The data folder is XDG_DATA_HOME's for half of
// the characters, HOME's for the others.
TEST(GameProgramTest, FoldersNamedWithASecondByteBackslashKeepTheirFiles) {
  GameFolder folder("VelmoraTest-trail");
  const std::string& root = folder.Path();
  // The game reads its settings in the folder that holds it.
  const auto layOutGame = [&root](const std::string& game) {
    std::filesystem::create_directories(game);
    for (const char* part : {"cfg", "sys"})
      std::filesystem::copy(root + "/" + part, game + "/" + part, std::filesystem::copy_options::recursive);
    CopyGameProgram(game);
  };
  layOutGame(root + "/plain");
  const ChildRun first = folder.RunProgram(root + "/plain/Velmora", {}, {"--frames", "2"});
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const std::string settings = folder.SavePath("cfg.sav");
  const auto& characters = vost::test::TrailByteCharacters();
  for (size_t i = 0; i < characters.size(); ++i) {
    const std::string names = vost::test::TrailBytePath(characters[i]);
    SCOPED_TRACE(names);
    const std::string game = root + "/game" + std::to_string(i) + "/" + names;
    const std::string home = root + "/home" + std::to_string(i) + "/" + names;
    const bool byHome = i % 2 == 1;
    const std::string data = byHome ? home + "/.local/share" : home;
    layOutGame(game);
    const std::string saves = data + "/Velmora/save";
    ASSERT_TRUE(PlantMark(settings, saves + "/cfg.sav", 7000 + static_cast<int32_t>(i), root));
    const std::set<std::string> before = PathsBelow(root);
    const ino_t planted = InodeOf(saves + "/cfg.sav");
    const std::vector<std::string> environment =
        byHome ? std::vector<std::string>{"HOME=" + home, "XDG_DATA_HOME="} : std::vector<std::string>{"XDG_DATA_HOME=" + data};
    const ChildRun run = folder.RunProgram(game + "/Velmora", environment, {"--frames", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(InodeOf(saves + "/cfg.sav"), planted) << "the settings were not saved again";
    EXPECT_EQ(SavedMark(saves + "/cfg.sav", root), 7000 + static_cast<int32_t>(i)) << run.output;
    for (const char* written : {"/Velmora/save/read.sav", "/Velmora/log.txt", "/Velmora/info.txt"})
      EXPECT_TRUE(std::filesystem::is_regular_file(data + written)) << written;
    for (const std::string& path : PathsBelow(root)) {
      if (!before.count(path) && path != root + "/mark.sav") {
        EXPECT_EQ(path.rfind(data + "/", 0), 0u) << "written outside the data folder: " << path;
      }
    }
  }
}

// The game program alone in folder `name` below `folder`, without settings: it says so on its
// output as it starts, then plays on the defaults, its saves in the folder's data/Tolbin/save.
std::string LayOutBareGame(const GameFolder& folder, const std::string& name) {
  CopyGameProgram(folder.Path() + "/" + name);
  return folder.Path() + "/" + name;
}

// A game folder without cfg/init.ini: the game says which file it looked for (as the system names
// it), in its log and on the terminal, then plays on the defaults.
TEST(GameProgramTest, AGameFolderWithoutSettingsSaysWhichFileItLookedFor) {
  GameFolder folder("VelmoraTest-nosettings");
  const std::string game = LayOutBareGame(folder, "nosettings");
  const ChildRun run = folder.RunProgram(game + "/Velmora", {}, {"--frames", "2"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string settings = game + "/cfg/init.ini";
  EXPECT_NE(run.output.find("[" + settings + "]"), std::string::npos) << run.output;  // the log's line
  EXPECT_NE(run.output.find("\n" + settings + "\n"), std::string::npos) << run.output;  // the box
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path() + "/data/Tolbin/save/cfg.sav")) << run.output;
}

// Output to a reader that went away (`Velmora | head` once head has ended) never ends the game:
// it plays on and saves the session at its end.
TEST(GameProgramTest, AClosedOutputNeverEndsTheGame) {
  GameFolder folder("VelmoraTest-pipe");
  const std::string game = LayOutBareGame(folder, "pipe");
  const ChildRun run = folder.RunProgram(game + "/Velmora", {}, {"--frames", "20"}, true);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path() + "/data/Tolbin/save/cfg.sav"));
}

// A session that cannot be saved at the end (the player is told) ends with its own status, so
// that a script or a launcher can tell; one that is saved ends with 0.
TEST(GameProgramTest, ASessionThatCannotBeSavedEndsWithItsOwnStatus) {
  GameFolder folder("VelmoraTest-unsaved");
  const std::string program = CopyGameProgram(folder.Path());
  struct Case {
    const char* blocked;  // a save file with a folder in its place; none: saved
    int exitCode;
  };
  for (const Case& c : {Case{"cfg.sav", kGameNotSaved}, Case{"read.sav", kGameNotSaved}, Case{nullptr, kGameEnded}}) {
    SCOPED_TRACE(c.blocked ? c.blocked : "saved");
    std::filesystem::remove_all(folder.SavePath(""));
    if (c.blocked) std::filesystem::create_directories(folder.SavePath(c.blocked) + "/in the way");
    const ChildRun run = folder.RunProgram(program, {}, {"--frames", "2"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    if (c.blocked) {
      EXPECT_NE(run.output.find(vost::kernel::Cp932ToUtf8OrRaw("セーブデータを保存できません")), std::string::npos) << run.output;
    }
  }
}

// A game folder that an update was cut short in (the installer killed: its work folder still
// there) holds old and new files mixed: the game does not play it and names setup as the way to
// finish or undo the update. One an installation works on now (it holds the folder) is said to
// be that, whether or not its work folder is there yet. A game's own folder of that name, without
// the installer's mark, is no update.
TEST(GameProgramTest, AnUpdateCutShortKeepsTheGameFromPlayingTheFolder) {
  GameFolder folder("VelmoraTest-update");
  struct Case {
    const char* what;
    std::vector<const char*> files;  // below the game folder
    bool live;                       // an installation holds the folder
    int exitCode;
    const char* told;  // after the game folder's or the work folder's path
  };
  const char* undo = "\nsetup を起動して、アップデートを完了させるか元に戻してください。";
  const char* running = "\nインストールが終わってから起動してください。";
  const Case cases[] = {
      {"killed installer", {"~installer-backup/~installer-work", "~installer-backup/~installer-journal"}, false, kGameRefused, undo},
      {"killed installer, numbered folder", {"~installer-backup2/~installer-work", "~installer-backup2/0"}, false, kGameRefused, undo},
      {"live installer", {"~installer-backup/~installer-work", "~installer-backup/~installer-journal"}, true, kGameRefused, running},
      {"live installer measuring", {}, true, kGameRefused, running},
      {"the game's own folder of that name", {"~installer-backup/readme.txt"}, false, kGameEnded, ""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::string game = LayOutBareGame(folder, "game" + std::to_string(i));
    for (const char* file : c.files) {
      std::filesystem::create_directories(std::filesystem::path(game + "/" + file).parent_path());
      std::ofstream(game + "/" + file) << "left";
    }
    VostGameSDK4th::Base::File::CInstallLock installation;
    if (c.live) {
      ASSERT_EQ(installation.Take(game), VostGameSDK4th::Base::File::CInstallLock::Result::kTaken);
    }
    const ChildRun run = folder.RunProgram(game + "/Velmora", {}, {"--frames", "2"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    if (c.exitCode == kGameRefused) {
      const std::string named = c.live ? game : game + "/" + std::filesystem::path(c.files[0]).parent_path().string();
      EXPECT_NE(run.output.find("\n" + named + vost::kernel::Cp932ToUtf8OrRaw(c.told)), std::string::npos) << run.output;
    }
  }
}

// The lines of the last run in the log (Shift-JIS, CR LF), without the run's opening and closing
// lines, which only the log holds.
std::vector<std::string> LastRunOfTheLog(const std::string& logPath) {
  std::ifstream in(logPath, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("### ", 0) == 0) lines.clear();
    else if (!line.empty() && line.rfind(" ---------end of process", 0) != 0)
      lines.push_back(line);
  }
  return lines;
}

// With DebugMode 1 the terminal shows each line of the log once, as without it (the debug window
// keeps its own copy). A game folder whose data lacks the first-start screen's pictures plays on
// and names each in its log once, with the scene's file, line and function that asked for it.
TEST(GameProgramTest, WithDebugModeTheTerminalShowsEachLogLineOnceAndMissingPicturesAreNamed) {
  GameFolder folder("VelmoraTest-told", 1);
  const ChildRun run = folder.RunProgram(CopyGameProgram(folder.Path()), {}, {"--frames", "30"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> terminal;
  std::stringstream output(run.output);
  for (std::string line; std::getline(output, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    terminal.push_back(line);
  }
  const std::vector<std::string> logged = LastRunOfTheLog(folder.Path() + "/data/Velmora/log.txt");
  ASSERT_FALSE(logged.empty());
  for (const std::string& line : logged) {
    const std::string shown = vost::kernel::DiskNameOfCp932OrRaw(line);  // as the terminal shows it
    EXPECT_EQ(std::count(logged.begin(), logged.end(), line), std::count(terminal.begin(), terminal.end(), shown)) << shown;
  }
  // "StartUpScene.cpp:43 _Create() ファイルがない[obj\a000_000.bmp]": the asking file, its line and function.
  for (const char* picture : {"obj\\a000_000.bmp", "obj\\a001_000.bmp"}) {
    const std::string place = "StartUpScene.cpp:", told = std::string(" _Create() ファイルがない[") + picture + "]";
    const auto isTold = [&](const std::string& line) {
      return line.starts_with(place) && line.ends_with(told) &&
             line.find_first_not_of("0123456789", place.size()) == line.size() - told.size();
    };
    EXPECT_EQ(1, std::count_if(logged.begin(), logged.end(), isTold)) << told << "\n" << run.output;
  }
}

// The usage names the user folder the game would use: below $XDG_DATA_HOME when that is set.
TEST(GameProgramTest, TheUsageNamesTheUserFolderInUse) {
  GameFolder folder("VelmoraTest-usage");
  const std::string program = CopyGameProgram(folder.Path()), home = folder.Path() + "/home";
  const struct {
    std::vector<std::string> environment;
    std::string userFolder;
  } cases[] = {
      {{"XDG_DATA_HOME=" + folder.Path() + "/elsewhere"}, folder.Path() + "/elsewhere/Velmora"},
      {{"XDG_DATA_HOME=", "HOME=" + home}, home + "/.local/share/Velmora"},
  };
  for (const auto& c : cases) {
    const ChildRun run = folder.RunProgram(program, c.environment, {"--help"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Its user folder: " + c.userFolder + "\n"), std::string::npos) << run.output;
  }
}

TEST(GameProgramTest, CloseQuestionAndJumpScenes) {
  GameFolder folder("VelmoraTest-close");
  ExpectPasses(folder, "CloseQuestion");
  ExpectPasses(folder, "MinimiseAndRestore");
  ExpectPasses(folder, "PaintsRepeatPresentedFramesOnly");
  ExpectPasses(folder, "JumpScenes");
}

TEST(GameProgramTest, SessionEndSignalsSaveTheSettingsThenEnd) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    GameFolder folder(signal == SIGTERM ? "VelmoraTest-term" : signal == SIGHUP ? "VelmoraTest-hup" : "VelmoraTest-int");
    ExpectPasses(folder, "SessionEnd", {"VELMORA_END_SIGNAL=" + std::to_string(signal)});
    EXPECT_EQ(SavedMark(folder.SavePath("cfg.sav"), folder.Path()), 4321) << signal;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.SavePath("read.sav"))) << signal;
  }
}

TEST(GameProgramTest, EntryRefusesASecondInstanceAndA24BitDesktop) {
  GameFolder folder("VelmoraTest-entry");
  const std::string& appName = folder.AppName();
  for (const char* bits : {"16", "32"}) ExpectPasses(folder, "Entry", {std::string("VELMORA_DESKTOP_BITS=") + bits});
  ExpectPasses(folder, "Entry", {"VELMORA_DESKTOP_BITS=24", "VELMORA_EXPECT=warning"});
  {
    VostGameSDK4th::Base::Thread::CMutex product;
    ASSERT_EQ(product.Create(appName.c_str()), 1);
    ExpectPasses(folder, "Entry", {"VELMORA_DESKTOP_BITS=32", "VELMORA_EXPECT=refused"});
  }
  {
    // This program is the child's executable too: its path names the same mutex.
    VostGameSDK4th::Base::AppFrame::CSingleApp single;
    ASSERT_TRUE(single.Create());
    ExpectPasses(folder, "Entry", {"VELMORA_DESKTOP_BITS=32", "VELMORA_EXPECT=refused"});
  }
}

// The demo's game folder, laid out once for the cases. The editor's block has the standard name:
// the runs and the stand-in share a runtime folder of their own, so nothing else on the machine
// meets them there.
class ScriptToolRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Folder = std::make_unique<GameFolder>("VelmoraTest-tool");
    s_LaidOut = s_Folder->LayOutDemoGame(s_Error);
  }
  static void TearDownTestSuite() {
    s_Folder.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(s_LaidOut) << s_Error;
    std::filesystem::create_directories(m_Runtime);
    std::filesystem::permissions(m_Runtime, std::filesystem::perms::owner_all);  // as a session's
    if (const char* saved = std::getenv("XDG_RUNTIME_DIR")) m_SavedRuntime = saved;
    setenv("XDG_RUNTIME_DIR", m_Runtime.c_str(), 1);
    ASSERT_TRUE(m_Editor.Open());
  }
  void TearDown() override {
    if (m_SavedRuntime.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", m_SavedRuntime.c_str(), 1);
  }
  void Run(const std::vector<std::string>& expectPlayed, const std::vector<std::string>& arguments, int expectExit = 0) {
    std::string played;
    for (const std::string& name : expectPlayed) played += (played.empty() ? "" : ",") + name;
    ExpectPasses(*s_Folder, "ScriptTool",
                 {"XDG_RUNTIME_DIR=" + m_Runtime, "VELMORA_EXPECT_PLAYED=" + played,
                  "VELMORA_EXPECT_EXIT=" + std::to_string(expectExit)},
                 arguments);
  }
  static std::string GameProgram() { return CopyGameProgram(s_Folder->Path()); }
  // What the game left in the block since the last look, as the stand-in prints it (all of it at
  // the first).
  std::string Reports() {
    std::ostringstream reports;
    m_Editor.Poll(reports);
    return reports.str();
  }
  // The game program itself started with `line` (`script` after the switch): --frames ends it
  // after those frames (the script waits for a click for ever) and is never taken for a script.
  void ExpectFramesEndThePreview(const std::vector<std::string>& line, const std::string& script) {
    // A run that the frames do not end is stopped by timeout's 124.
    std::vector<std::string> arguments = {"60", GameProgram()};
    arguments.insert(arguments.end(), line.begin(), line.end());
    const ChildRun run = s_Folder->RunProgram("/usr/bin/timeout", {"XDG_RUNTIME_DIR=" + m_Runtime}, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string reports = Reports();
    EXPECT_NE(reports.find("started in script-tool mode 1\n"), std::string::npos) << reports;
    EXPECT_NE(reports.find("script " + script + "\n"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("--frames"), std::string::npos) << reports;
  }

  static inline std::unique_ptr<GameFolder> s_Folder;
  static inline bool s_LaidOut = false;
  static inline std::string s_Error;
  std::string m_Runtime = s_Folder->Path() + "/run-" + std::to_string(++s_Runs), m_SavedRuntime;
  static inline int s_Runs = 0;
  VostGameSDK4th::Tools::CScriptEditorStandIn m_Editor;
};

constexpr const char* kFirstScript = "scr\\se_00_00_01.txt";
constexpr const char* kSecondScript = "scr\\se_00_00_02.txt";

TEST_F(ScriptToolRunTest, TwoScriptsOnTheCommandLinePlayInTurnThenTheGameEnds) {
  Run({kFirstScript, kSecondScript}, {"SCRIPT_TOOL_EXECUTE", kFirstScript, kSecondScript});
  const std::string reports = Reports();
  EXPECT_NE(reports.find(std::string("script ") + kSecondScript + "\n"), std::string::npos) << reports;
  EXPECT_NE(reports.find("started in script-tool mode 1\n"), std::string::npos) << reports;
  EXPECT_NE(reports.find("ended 1 1\n"), std::string::npos) << reports;
}

// A script that cannot be opened is a failed run, so that the editor that started the game can
// tell; the scripts after it still play.
TEST_F(ScriptToolRunTest, AScriptThatCannotBeOpenedEndsTheRunWithAFailure) {
  constexpr const char* kMissing = "scr\\nosuch.txt";
  Run({kFirstScript}, {"SCRIPT_TOOL_EXECUTE", kMissing, kFirstScript}, 1);
  EXPECT_NE(Reports().find("ended 1 1\n"), std::string::npos);
}

TEST_F(ScriptToolRunTest, BesideTheEditorItPlaysWhatTheEditorAsks) {
  ASSERT_TRUE(m_Editor.Request(kSecondScript));
  Run({kSecondScript}, {"SCRIPT_TOOL_EXECUTE"});
  const std::string reports = Reports();
  EXPECT_NE(reports.find(std::string("script ") + kSecondScript + "\n"), std::string::npos) << reports;
  EXPECT_NE(reports.find("ended 1 1\n"), std::string::npos) << reports;
}

// --frames after the scripts; the usage says how the modes take it.
TEST_F(ScriptToolRunTest, FramesAfterTheScriptsEndThePreview) {
  ExpectFramesEndThePreview({"SCRIPT_TOOL_EXECUTE", kFirstScript, "--frames", "40"}, kFirstScript);
  const ChildRun help = s_Folder->RunProgram(GameProgram(), {}, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("Velmora SCRIPT_TOOL_EXECUTE [SCRIPT...] [--frames N]"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("With SCRIPT_TOOL_EXECUTE as its first word other"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("wherever it stands on the line, ends the program after N frames"), std::string::npos) << help.output;
}

TEST_F(ScriptToolRunTest, FramesBeforeTheSwitchEndThePreview) {
  ExpectFramesEndThePreview({"--frames", "40", "SCRIPT_TOOL_EXECUTE", kFirstScript}, kFirstScript);
}

}  // namespace
}  // namespace Velmora::GameRun
