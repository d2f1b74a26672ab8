// The interface each of the game's app-level scenes has (a task whose owner is the application
// object) and that of what makes them. They name the application object, so they are the
// application's, not of the game's kinds below it (game/core/SceneKind.h holds the kinds).
#pragma once

#include "game/core/SceneKind.h"
#include "sdk/base/app/GameAppBase.h"
#include "sdk/gamebase/task/SceneTaskControl.h"
#include "sdk/gamebase/task/Task.h"

namespace Velmora {

class CApp;

class IGameTask : public VostGameSDK4th::GameBase::ITask, public VostGameSDK4th::Base::AppFrame::mediator<CApp> {
 public:
  IGameTask() : mediator<CApp>(nullptr) {}
};

// What the application's scene stack makes its scenes with, and asks for the pictures a scene
// loads ahead. The game's own is CSceneFactory, which knows every scene; the application runs the
// one its maker gives it and makes itself its owner.
class ISceneFactory : public VostGameSDK4th::GameBase::ITaskFactory,
                      public VostGameSDK4th::GameBase::IScenePictureList,
                      public VostGameSDK4th::Base::AppFrame::mediator<CApp> {
 public:
  explicit ISceneFactory(CApp* owner) : mediator<CApp>(owner) {}
};

}  // namespace Velmora
