#include "game/scene/SceneFactory.h"

#include "game/menu/ConfigScene.h"
#include "game/menu/DataScene.h"
#include "game/scene/BeginScene.h"
#include "game/scene/GameMainScene.h"
#include "game/menu/CgViewScene.h"
#include "game/menu/InnerCgViewScene.h"
#include "game/menu/PlayViewScene.h"
#include "game/menu/SoundViewScene.h"
#include "game/scene/JumpScene.h"
#include "game/scene/LogoScene.h"
#include "game/scene/StartUpScene.h"
#include "game/scene/TitleScene.h"

namespace Velmora {

VostGameSDK4th::GameBase::ITask* CSceneFactory::Create(int32_t kind) {
  IGameTask* scene = nullptr;
  switch (kind) {
    case SCENE_START_UP: scene = new CStartUpScene; break;
    case SCENE_LOGO: scene = new CLogoScene; break;
    case SCENE_TITLE_MENU: scene = new CTitleScene; break;
    default: break;
  }
  if (const JumpScenePlan* jump = FindJumpScenePlan(kind)) scene = new CJumpScene(*jump);
  if (kind == SCENE_DATA_LOAD || kind == SCENE_DATA_SAVE) scene = new CDataScene(kind == SCENE_DATA_LOAD);
  if (kind == SCENE_SETTINGS) scene = new CConfigScene();
  if (kind >= SCENE_GAME_MAIN && kind <= SCENE_GAME_MAIN_TRIAL) {
    scene = new CGameMainScene(kind == SCENE_GAME_MAIN_RESTORE, kind == SCENE_GAME_MAIN_RESTORE_SELECTION,
                               kind == SCENE_GAME_MAIN_SKIP_TITLE, kind == SCENE_GAME_MAIN_PLAY_VIEW,
                               kind == SCENE_GAME_MAIN_TRIAL);
  }
  if (kind == SCENE_CG_GALLERY) scene = new CCgViewScene;
  if (kind == SCENE_INNER_CG) scene = new CInnerCgViewScene;
  if (kind == SCENE_PLAY_VIEW_LIST) scene = new CPlayViewScene;
  if (kind == SCENE_SOUND_ROOM) scene = new CSoundViewScene;
  if (kind == SCENE_BEGIN) scene = new CBeginScene;
  if (kind == SCENE_BEGIN_SCRIPT) scene = new CBeginScriptScene;
  if (scene) scene->SetOwner(GetOwner());
  return scene;
}

}  // namespace Velmora
