// The saved window type read before the application object exists.
#pragma once

#include "game/core/ChangeWindow.h"
#include "sdk/gamelibrary/save/ConfigData.h"

namespace Velmora {

// The saved window type, read when the window is created, before the application object.
class CChangeWindowType {
 public:
  CChangeWindowType() { m_ConfigData.Load(); }
  // The client size the window opens at (type 0 from the settings' WindowWidth, WindowHeight).
  void GetInitialClientSize(int& width, int& height);
  VostGameSDK4th::GameLibrary::CConfigData& GetConfigData() { return m_ConfigData; }

 private:
  VostGameSDK4th::GameLibrary::CConfigData m_ConfigData;
  int m_WindowType = 0;
};

}  // namespace Velmora
