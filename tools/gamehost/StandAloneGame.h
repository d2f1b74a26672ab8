// The game's application made outside the game's run, by a tool or a benchmark that drives its
// scenes itself: made in a folder whose settings an initializer read, with the default settings
// and a scene control of its own.
#pragma once

#include "game/app/App.h"
#include "game/core/ChangeWindow.h"

namespace ToolApp {

struct CStandAloneGame {
  CStandAloneGame() {
    app.GetConfigData().SetDefaultConfig();
    app.m_pSceneControl = &control;
  }
  ~CStandAloneGame() { app.m_pSceneControl = nullptr; }
  CStandAloneGame(const CStandAloneGame&) = delete;
  CStandAloneGame& operator=(const CStandAloneGame&) = delete;

  // The default window type has no screen size, so the talk manager would lay its window out at
  // scale 0: the 1280 x 720 window type sizes the screen and the talk manager is made again.
  void UseWideScreen() {
    auto& config = app.GetConfigData();
    config.ConfigData[Velmora::CONFIG_WINDOW_TYPE] = 0;
    config.ConfigData[Velmora::CONFIG_ASPECT_CLASS] = config.ConfigData[Velmora::CONFIG_SIZE_CLASS] = 0;
    config.SetScreenSize();
    app.CreateTalkManager();
  }

  Velmora::CApp app;
  VostGameSDK4th::GameBase::CSceneTaskControl control;
};

}  // namespace ToolApp
