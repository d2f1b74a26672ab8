// The story scene and the application as a story sub-scene sees them, for the frame programs
// and benchmarks that run a sub-scene alone: the demo's configuration, live game data and input,
// no talk manager, no sounds; busy on demand; the route only counts its runs.
#pragma once

#include "game/story/StorySceneHost.h"
#include "game/widget/MenuApp.h"
#include "sdk/base/input/Mouse.h"

namespace ToolApp {

class CDemoStoryHost : public IStorySceneHost, public IMenuApp {
 public:
  CDemoStoryHost() { m_Config.SetDefaultConfig(); }
  bool IsBusy() override { return busy; }
  void ExecuteStory() override { ++routeRuns; }
  VostGameSDK4th::GameLibrary::CTalkManager* GetTalkManager() override { return nullptr; }
  VostGameSDK4th::GameLibrary::CGameData& GetGameData() override { return m_Data; }
  IMenuApp& GetApp() override { return *this; }
  VostGameSDK4th::Base::Input::IKeyboard& GetKeyboard() override { return m_Keyboard; }
  VostGameSDK4th::GameLibrary::CConfigData& GetConfigData() override { return m_Config; }
  VostGameSDK4th::Base::Input::CVirtualKey& GetVirtualKey() override { return m_Keys; }
  VostGameSDK4th::Base::Input::IMouse& GetMouse() override { return m_Mouse; }
  bool IsSceneBusy() override { return false; }
  void JumpScene(int, int, int) override {}
  void PopScene() override {}
  void PlaySystemSound0() override {}
  void PlaySystemSound1() override {}
  void PlaySystemSound2() override {}

  bool busy = false;
  int routeRuns = 0;

 private:
  VostGameSDK4th::GameLibrary::CConfigData m_Config;
  VostGameSDK4th::GameLibrary::CGameData m_Data;
  VostGameSDK4th::Base::Input::CVirtualKey m_Keys;
  VostGameSDK4th::Base::Input::CMouse m_Mouse;
  VostGameSDK4th::Base::Input::CKeyboard m_Keyboard;
};

}  // namespace ToolApp
