// What the programs that run the whole game in their own process share: the game's application
// base started in a game folder with the program's scene factory and a frame limit.
#pragma once

#include "game/app/App.h"
#include "game/app/MyAppBase.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/thread/ThreadManager.h"
#include "sdk/base/timer/TimerInitializer.h"
#include "sdk/sound/DirectSound.h"
#include "tools/common/ProgramPaths.h"
#include "tools/common/ToolArguments.h"
#include "tools/gamehost/WrappedScene.h"

#include <memory>
#include <string>

namespace ToolApp {

namespace AppFrame = VostGameSDK4th::Base::AppFrame;

// The game the program runs, while it runs.
inline Velmora::CApp*& RunningGame() {
  static Velmora::CApp* game = nullptr;
  return game;
}

// The game's application base with the program's factory; a stuck run ends after `kFrameLimit`
// frames.
template <class Factory, int kFrameLimit>
class CGameToolAppBase : public Velmora::CMyAppBase {
 public:
  void Main() override {
    // Without a window manager nobody gives the window the focus, which the game waits for.
    VostInjectFocus(AppFrame::GetCurrentAppHWnd(), true);
    CarryExceptions([this] {
      Velmora::CApp game(&m_Factory, kFrameLimit);
      RunningGame() = &game;
      game.Run();
    });
    RunningGame() = nullptr;
  }

 private:
  Factory m_Factory;
};

// The game run as its entry runs it, its settings read in `folder` (a path on disk), which stays
// the current one; `program` names the command line. False, with a line on stderr, when the
// folder cannot be entered.
template <class Factory, int kFrameLimit>
bool RunGameIn(const std::string& folder, const char* program) {
  // The platform's current folder: the initializer reads cfg\init.ini from it.
  if (!EnterFolder(folder)) return false;
  std::string commandLine = program;
  const auto initializer =
      std::make_unique<AppFrame::CAppInitializer>(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
  // The initializer moved to the program's folder.
  if (!EnterFolder(folder)) return false;
  VostGameSDK4th::Base::Timer::CTimerInitializer::GetInstance();
  AppFrame::CAppFrame::SetSoundDeviceHooks(
      [](HWND window) { VostGameSDK4th::Base::Sound::CDirectSoundManager::GetInstance()->Initialize(window); },
      [](HWND window) { VostGameSDK4th::Base::Sound::CDirectSoundManager::GetInstance()->Finalize(window); });
  {
    CGameToolAppBase<Factory, kFrameLimit> app;
    app.Run();
    VostGameSDK4th::Base::Thread::CThreadManager::GetInstance()->WaitAll();
  }
  return true;
}

}  // namespace ToolApp
