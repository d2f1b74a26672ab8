// The kinds of the game's app-level scenes, the interface each such scene has (a task whose owner
// is the application object) and that of what makes them. They name the application object, so
// they are the application's, not of the game's kinds below it.
#pragma once

#include "sdk/base/app/GameAppBase.h"
#include "sdk/gamebase/task/SceneTaskControl.h"
#include "sdk/gamebase/task/Task.h"

namespace Velmora {

class CApp;

// The task id of an app-level scene.
enum SceneKind : int {
  SCENE_BEGIN = 0,
  SCENE_BEGIN_SCRIPT = 1,
  SCENE_START_UP = 4,
  SCENE_LOGO = 5,
  SCENE_TITLE_MENU = 6,
  SCENE_DATA_LOAD = 7,
  SCENE_DATA_SAVE = 8,
  SCENE_CG_GALLERY = 9,
  SCENE_INNER_CG = 10,
  SCENE_PLAY_VIEW_LIST = 11,
  SCENE_SOUND_ROOM = 12,
  SCENE_SETTINGS = 13,
  SCENE_GAME_MAIN = 14,
  SCENE_GAME_MAIN_PLAY_VIEW = 15,
  SCENE_GAME_MAIN_SKIP_TITLE = 16,
  SCENE_GAME_MAIN_RESTORE = 17,
  SCENE_GAME_MAIN_RESTORE_SELECTION = 18,
  SCENE_GAME_MAIN_TRIAL = 19,
  SCENE_JUMP_TO_EXIT = 20,
  SCENE_JUMP_TO_TITLE = 21,
  SCENE_JUMP_TO_GAME_MAIN = 22,
  SCENE_JUMP_TO_GAME_MAIN_PLAY_VIEW = 23,
  SCENE_JUMP_TO_GAME_MAIN_SKIP_TITLE = 24,
  SCENE_JUMP_TO_GAME_MAIN_RESTORE = 25,
  SCENE_JUMP_TO_GAME_MAIN_RESTORE_SELECTION = 26,
  SCENE_JUMP_TO_GAME_MAIN_TRIAL = 27,
};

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
