// The application object on the headless device in a 1280 x 720 window, with a root scene
// control that records the scene kinds it is asked for, and a story scene of a chosen start
// mode owned by the test.
#pragma once

#include "game/app/App.h"
#include "game/scene/GameMainScene.h"
#include "game/widget/tests/MenuFixture.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace StoryTesting {

using Velmora::CApp;
using Velmora::CGameMainScene;

// Scene kinds the root scene control was asked to make; it makes none.
struct RecordingFactory : VostGameSDK4th::GameBase::ITaskFactory {
  VostGameSDK4th::GameBase::ITask* Create(int32_t kind) override {
    kinds.push_back(kind);
    return nullptr;
  }
  void Release(VostGameSDK4th::GameBase::ITask* task) override { delete task; }
  std::vector<int> kinds;
};

struct StartMode {
  bool restore = false, restoreSelection = false, skipTitle = false, playView = false, trial = false;
};

class StoryFixture : public MenuTesting::MenuFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    m_HadXdg = xdg != nullptr;
    m_SavedXdg = xdg ? xdg : "";
    setenv("XDG_DATA_HOME", m_Folder.Path("xdg").c_str(), 1);
    Open(1280, 720);
    m_App = std::make_unique<CApp>();
    m_App->GetConfigData().SetDefaultConfig();
    m_Control.SetSceneFactory(&m_Factory);
    m_App->m_pSceneControl = &m_Control;
  }
  void TearDown() override {
    m_Scene.reset();
    if (m_App) m_App->m_pSceneControl = nullptr;
    m_App.reset();
    if (m_HadXdg) setenv("XDG_DATA_HOME", m_SavedXdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    MenuFixture::TearDown();
  }

  CGameMainScene& MakeScene(StartMode mode = {}) {
    m_Scene.reset();
    m_Scene = std::make_unique<CGameMainScene>(mode.restore, mode.restoreSelection, mode.skipTitle, mode.playView,
                                               mode.trial);
    m_Scene->SetOwner(m_App.get());
    m_Scene->Initialize();
    return *m_Scene;
  }
  int& L(int i) { return m_App->m_GameData.LocalSystemData[size_t(i)]; }
  int& S(int i) { return m_App->m_GameData.LocalSenarioData[size_t(i)]; }
  int& G(int i) { return m_App->m_ConfigData.GlobalData[size_t(i)]; }
  int& Config(int i) { return m_App->m_ConfigData.ConfigData[size_t(i)]; }
  bool HasSubScene() { return !m_Scene->GetSubSceneControl().GetTaskControl().IsEmpty(); }

  std::unique_ptr<CApp> m_App;
  RecordingFactory m_Factory;
  VostGameSDK4th::GameBase::CSceneTaskControl m_Control;
  std::unique_ptr<CGameMainScene> m_Scene;
  bool m_HadXdg = false;
  std::string m_SavedXdg;
};

}  // namespace StoryTesting
