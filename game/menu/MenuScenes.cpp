/*
 * Turns a scene kind into a newly allocated scene, which the caller then owns; saving and loading
 * share one class, told apart by its constructor flag.
 */
#include "game/menu/MenuScenes.h"

#include "game/menu/CgViewScene.h"
#include "game/menu/ConfigScene.h"
#include "game/menu/DataScene.h"
#include "game/menu/InnerCgViewScene.h"
#include "game/menu/PlayViewScene.h"
#include "game/menu/SoundViewScene.h"

namespace Velmora {

IGameTask* CreateMenuScene(int kind) {
  switch (kind) {
    case SCENE_DATA_LOAD: return new CDataScene(true);
    case SCENE_DATA_SAVE: return new CDataScene(false);
    case SCENE_CG_GALLERY: return new CCgViewScene;
    case SCENE_INNER_CG: return new CInnerCgViewScene;
    case SCENE_PLAY_VIEW_LIST: return new CPlayViewScene;
    case SCENE_SOUND_ROOM: return new CSoundViewScene;
    case SCENE_SETTINGS: return new CConfigScene();
    // Kinds outside the menus end here, so callers must check for null.
    default: return nullptr;
  }
}

}  // namespace Velmora
