#include "game/scene/SceneFactory.h"

#include "game/scene/JumpScene.h"

namespace Velmora {

VostGameSDK4th::GameBase::ITask* CSceneFactory::Create(int32_t kind) {
  IGameTask* scene = nullptr;
  if (const JumpScenePlan* jump = FindJumpScenePlan(kind)) scene = new CJumpScene(*jump);
  if (scene) scene->SetOwner(GetOwner());
  return scene;
}

}  // namespace Velmora
