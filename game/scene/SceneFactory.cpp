#include "game/scene/SceneFactory.h"

#include "game/menu/ConfigScene.h"
#include "game/menu/DataScene.h"
#include "game/scene/JumpScene.h"

namespace Velmora {

VostGameSDK4th::GameBase::ITask* CSceneFactory::Create(int32_t kind) {
  IGameTask* scene = nullptr;
  if (const JumpScenePlan* jump = FindJumpScenePlan(kind)) scene = new CJumpScene(*jump);
  if (kind == SCENE_DATA_LOAD || kind == SCENE_DATA_SAVE) scene = new CDataScene(kind == SCENE_DATA_LOAD);
  if (kind == SCENE_SETTINGS) scene = new CConfigScene();
  if (scene) scene->SetOwner(GetOwner());
  return scene;
}

}  // namespace Velmora
