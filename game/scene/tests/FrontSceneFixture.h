// The front scenes on a window of a chosen client size over a desktop of a chosen size, with the
// software device, the demo game's pictures and settings, and an application object that records
// scene changes, sounds and the shell's opener in place of doing them.
#pragma once

#include "game/app/App.h"
#include "game/core/ChangeWindow.h"
#include "platform/win32/shell/ShellHook.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/graphics3d/tests/GraphicsFixture.h"
#include "tools/demodata/DemoData.h"
#include "testsupport/ScratchFolder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace FrontTesting {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

inline std::vector<std::string> g_Calls;

// A drawn frame in 64 bits, for comparing runs of many frames.
inline uint64_t Digest(const std::vector<uint32_t>& pixels) {
  uint64_t digest = 1469598103934665603ull;
  for (uint32_t pixel : pixels) digest = (digest ^ pixel) * 1099511628211ull;
  return digest;
}

class RecordingGameApp : public Velmora::CApp {
 public:
  void JumpScene(int kind, int transition, int frames) override {
    g_Calls.push_back("jump " + std::to_string(kind) + " " + std::to_string(transition) + " " + std::to_string(frames));
  }
  void PushScene(int kind, int frames) override {
    g_Calls.push_back("push " + std::to_string(kind) + " " + std::to_string(frames));
  }
  void PopScene() override { g_Calls.push_back("pop"); }
  bool IsSceneBusy() override { return busy; }
  void PlaySystemSound0() override { g_Calls.push_back("sound0"); }
  void PlaySystemSound1() override { g_Calls.push_back("sound1"); }
  void PlaySystemSound2() override { g_Calls.push_back("sound2"); }
  bool busy = false;
};

class FrontSceneFixture : public Graphics3DTesting::GraphicsFixture {
 protected:
  static void SetUpTestSuite() {
    s_Folder = vost::test::MakeScratchFolder("vost-front");
    DemoData::CDemoDataWriter writer(s_Folder.string());
    DemoData::WriteMenuWidgetData(writer);
    DemoData::WriteDataSceneData(writer);  // the menus' frame and the band
    DemoData::WriteFrontSceneData(writer);
    writer.WriteSettings("");
    ASSERT_TRUE(writer.Ok());
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(s_Folder, ignored);
  }

  void SetUp() override {
    GraphicsFixture::SetUp();
    GetCurrentDirectoryA(sizeof m_SavedFolder, m_SavedFolder);
    ASSERT_TRUE(SetCurrentDirectoryA(s_Folder.c_str()));
    m_Initializer = std::make_unique<VostGameSDK4th::Base::AppFrame::CAppInitializer>(nullptr, nullptr, m_CommandLine, 1);
    ASSERT_TRUE(SetCurrentDirectoryA(s_Folder.c_str()));  // the initializer moves to the program's folder
    VostSetShellExecuteHook([](LPCSTR verb, LPCSTR file) { g_Calls.push_back(std::string(verb) + " " + file); });
    g_Calls.clear();
  }
  void TearDown() override {
    m_Scene.reset();
    m_Game.reset();
    VostSetShellExecuteHook(nullptr);
    m_Initializer.reset();
    SetCurrentDirectoryA(m_SavedFolder);
    GraphicsFixture::TearDown();
  }

  // The window and the application; `prepare` edits the configuration before the scene starts.
  template <class Scene, class Prepare>
  Scene& Start(int clientWidth, int clientHeight, int desktopWidth, int desktopHeight, Prepare prepare) {
    Graphics3DTesting::Machine machine;
    machine.width = desktopWidth;
    machine.height = desktopHeight;
    UseMachine(machine);
    m_App = std::make_unique<Graphics3DTesting::TestApp>();
    EXPECT_TRUE(m_App->Open("FrontTest", clientWidth, clientHeight));
    Activate();
    m_Game = std::make_unique<RecordingGameApp>();
    auto& global = m_Game->GetConfigData().GlobalData;
    bool usable[Velmora::kWindowSizeCount];
    Velmora::UsableWindowSizes(desktopWidth, desktopHeight, usable);
    for (int i = 0; i < Velmora::kWindowSizeCount; ++i) global[Velmora::GLOBAL_DESKTOP_PROBE + i] = usable[i] ? 0 : 1;
    prepare(m_Game->GetConfigData());
    auto scene = std::make_unique<Scene>();
    scene->SetOwner(m_Game.get());
    scene->Initialize();
    Scene& result = *scene;
    m_Scene = std::move(scene);
    return result;
  }
  template <class Scene>
  Scene& Start(int clientWidth, int clientHeight, int desktopWidth = 1920, int desktopHeight = 1080) {
    return Start<Scene>(clientWidth, clientHeight, desktopWidth, desktopHeight, [](auto&) {});
  }

  // Scene, application and window gone, for the next case of a table.
  void Stop() {
    m_Scene.reset();
    m_Game.reset();
    CloseWindow();
  }

  // One frame: the injected input delivered and polled, then the scene's update.
  void Frame() {
    VostFlushDisplayEvents();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    m_Game->m_Mouse.Update();
    m_Scene->Update();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  void MoveTo(int x, int y) {
    VostInjectMouseMove(Window(), x, y);
    Frame();
  }
  // Press on one frame, release on the next.
  void Click(int x, int y, VostMouseButton button = VostButtonLeft) {
    VostInjectMouseMove(Window(), x, y);
    VostInjectMouseButton(Window(), button, true, x, y);
    Frame();
    VostInjectMouseButton(Window(), button, false, x, y);
    Frame();
  }
  void Cancel() { Click(2, 2, VostButtonRight); }
  std::vector<std::string> Take() { return std::exchange(g_Calls, {}); }
  bool Called(const std::string& call) {
    for (const auto& c : g_Calls)
      if (c == call) return true;
    return false;
  }

  // The scene drawn over green, read back whole.
  std::vector<uint32_t> DrawTarget() {
    EXPECT_TRUE(Device()->BeginScene());
    Device()->ClearTarget(0xFF00FF00);
    m_Scene->Draw();
    Device()->EndScene();
    return ReadTarget();
  }
  uint32_t DrawAndRead(int x, int y) {
    const std::vector<uint32_t> target = DrawTarget();
    const SIZE size = Device()->GetScreenSize();
    return target[size_t(y) * size.cx + x] & 0xFFFFFF;
  }

  static inline std::filesystem::path s_Folder;
  char m_SavedFolder[4096] = {};
  char m_CommandLine[8] = "velmora";
  std::unique_ptr<VostGameSDK4th::Base::AppFrame::CAppInitializer> m_Initializer;
  std::unique_ptr<RecordingGameApp> m_Game;
  std::unique_ptr<Velmora::IGameTask> m_Scene;
};

}  // namespace FrontTesting
