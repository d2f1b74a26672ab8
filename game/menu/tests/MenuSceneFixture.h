// A menu scene's world: the window and device of the widget tests, a real application object
// with its configuration under a temporary user data folder, a root scene control whose factory
// records the kinds asked for, and a listener that counts ApplyConfig.
#pragma once

#include "game/app/App.h"
#include "game/widget/tests/MenuFixture.h"
#include "platform/win32/Owner.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace MenuTesting {

// The platform's "Z:\..." path as a file of this machine.
inline std::string LocalPath(std::string path) {
  if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(LocalPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline bool Exists(const std::string& path) { return std::filesystem::exists(LocalPath(path)); }

// Counts ApplyConfig, which tells every configuration listener.
struct ApplyCounter : VostGameSDK4th::GameLibrary::INotifyUpdateConfig {
  void OnUpdateConfig(VostGameSDK4th::GameLibrary::CConfigData*) override { ++count; }
  int count = 0;
};

// Scene kinds the root scene control was asked to make.
struct RecordingFactory : VostGameSDK4th::GameBase::ITaskFactory {
  VostGameSDK4th::GameBase::ITask* Create(int32_t kind) override {
    kinds.push_back(kind);
    return nullptr;
  }
  void Release(gsl::owner<VostGameSDK4th::GameBase::ITask*> task) override { delete task; }
  std::vector<int> kinds;
};

// The game's application object on the window and its root scene control, which makes its scenes
// through the test's factory.
class GameAppFixture : public MenuFixture {
 protected:
  // A fresh root scene control: nothing queued, no transition.
  void NewControl(VostGameSDK4th::GameBase::ITaskFactory& factory) {
    m_Control = std::make_unique<VostGameSDK4th::GameBase::CSceneTaskControl>();
    m_Control->SetSceneFactory(&factory);
    m_App->m_pSceneControl = m_Control.get();
  }

  std::unique_ptr<Velmora::CApp> m_App;
  std::unique_ptr<VostGameSDK4th::GameBase::CSceneTaskControl> m_Control;
};

class MenuSceneFixture : public GameAppFixture {
 protected:
  // `App`: the application object, or a test's recording kind of it.
  template <class App = Velmora::CApp>
  void OpenApp(int width, int height, int desktopWidth = 1920, int desktopHeight = 1080) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    m_HadXdg = xdg != nullptr;
    m_SavedXdg = xdg ? xdg : "";
    setenv("XDG_DATA_HOME", m_Folder.Path("xdg").c_str(), 1);
    Open(width, height, desktopWidth, desktopHeight);
    m_App = std::make_unique<App>();
    m_App->GetConfigData().SetDefaultConfig();
    ResetControl();
    m_App->GetConfigData().AddNotifyUpdateConfig(&m_Applies);
    m_App->m_Mouse.Initialize();
  }
  void ResetControl() { NewControl(m_Factory); }
  // Scenes go before this.
  void CloseApp() {
    if (m_App) m_App->m_pSceneControl = nullptr;
    m_App.reset();
    m_Control.reset();
    if (m_HadXdg) setenv("XDG_DATA_HOME", m_SavedXdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }

  // One frame of the main loop: input polled, the edit field updated and sized, then the scene.
  void Frame(VostGameSDK4th::GameBase::ITask& scene) {
    PumpMessages();
    m_App->m_Keyboard.Update();
    m_App->m_Mouse.Update();
    m_App->m_EditText.Update();
    if (m_App->m_EditText.IsInputActive()) m_App->m_EditText.UpdateCaret();
    m_App->_SizeEditField();
    scene.Update();
  }
  // Move, press, release: a frame each.
  void Click(VostGameSDK4th::GameBase::ITask& scene, POINT at, VostMouseButton button = VostButtonLeft) {
    ClickOverFrames(at.x, at.y, button, [&] { Frame(scene); });
  }
  void Key(VostGameSDK4th::GameBase::ITask& scene, int key) {
    VostInjectKey(Window(), key, true);
    Frame(scene);
    VostInjectKey(Window(), key, false);
    Frame(scene);
  }

  // The pictures every settings page draws from: the display, step, option and variant button
  // strips (five rows of cells), the slider's track 410 x 4, fill 400 x 8 and knob 16 x 20, and its
  // digits 10 x 16.
  void WriteSettingsPictures() {
    const std::vector<D3DCOLOR> rows = {0x101010, 0x202020, 0x303030, 0x404040, 0x505050};
    Write({"obj/h001_001.bmp", 960, 100, rows, true});
    Write({"obj/h002_003.bmp", 40, 100, rows, true});
    Write({"obj/a001_004.bmp", 40, 100, rows, true});
    Write({"obj/o000_101.bmp", 160, 100, rows, true});
    Write({"obj/h002_001.bmp", 410, 4, {0x000040}});
    Write({"obj/h002_002.bmp", 400, 8, {0x00C000}});
    Write({"obj/h002_000.bmp", 16, 20, {0xC00000}});
    Write({"obj/h002_004.bmp", 100, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}});
  }

  RecordingFactory m_Factory;
  ApplyCounter m_Applies;
  bool m_HadXdg = false;
  std::string m_SavedXdg;
};

}  // namespace MenuTesting
