// What the menu widgets ask of the application object: its configuration, its input, scene
// changes and the feedback sounds. The game's application object implements it; the widgets
// hold it through their mediator link.
#pragma once

#include "sdk/base/app/GameAppBase.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/input/VirtualKey.h"
#include "sdk/gamelibrary/save/ConfigData.h"

class IMenuApp {
 public:
  virtual VostGameSDK4th::GameLibrary::CConfigData& GetConfigData() = 0;
  virtual VostGameSDK4th::Base::Input::CVirtualKey& GetVirtualKey() = 0;
  virtual VostGameSDK4th::Base::Input::IMouse& GetMouse() = 0;
  // A transition runs or a scene command waits for the next update.
  virtual bool IsSceneBusy() = 0;
  virtual void JumpScene(int kind, int transition, int frames) = 0;
  // The current scene leaves over a 30-frame fade.
  virtual void PopScene() = 0;
  // Click, cancel and cursor-entering sounds.
  virtual void PlaySystemSound0() = 0;
  virtual void PlaySystemSound1() = 0;
  virtual void PlaySystemSound2() = 0;
  // A story runs under the menus, whose progress the save screen can save.
  virtual bool HasStoryToSave() { return false; }
  virtual ~IMenuApp() = default;
};

using CMenuAppLink = VostGameSDK4th::Base::AppFrame::mediator<IMenuApp>;

// A config int of the link's configuration; `fallback` without a link.
int GetMenuConfigInt(IMenuApp* app, int index, int fallback);
