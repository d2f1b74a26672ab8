/*
 * Turns a scene number into a new scene object and, for the menus, into the list of pictures that
 * scene needs. Create and GetScenePictures work independently from the same number, so a new menu
 * scene has to be known to both paths. The caller owns the raw pointer it receives and hands it
 * back through Release, which deletes it.
 */
#include "game/scene/SceneFactory.h"

#include "game/app/App.h"
#include "game/menu/CgViewScene.h"
#include "game/menu/ConfigScene.h"
#include "game/menu/DataScene.h"
#include "game/menu/MenuScenes.h"
#include "game/menu/PlayViewScene.h"
#include "game/menu/SoundViewScene.h"
#include "game/scene/BeginScene.h"
#include "game/scene/GameMainScene.h"
#include "game/scene/JumpScene.h"
#include "game/scene/LogoScene.h"
#include "game/scene/StartUpScene.h"
#include "game/scene/TitleScene.h"
#include "game/widget/MenuBar.h"
#include "game/widget/ScenePictureFiles.h"

namespace Velmora {

// The owner is set after construction, so a scene's constructor cannot use it; work that needs the
// app belongs in Initialize or later. An unknown kind passes through as null.
VostGameSDK4th::GameBase::ITask* CSceneFactory::Create(int32_t kind) {
  IGameTask* scene = _CreateScene(kind);
  if (scene) scene->SetOwner(GetOwner());
  return scene;
}

std::vector<std::string> CSceneFactory::GetScenePictures(int32_t kind) {
  ScenePictureFiles pictures = _MenuScenePictures(kind);
  // An empty list marks a kind without menu pictures, and the bar's files are then left out too.
  if (pictures.empty()) return pictures;
  const ScenePictureFiles bar = CMenuBar::ScenePictures();
  pictures.insert(pictures.end(), bar.begin(), bar.end());
  return pictures;
}

ScenePictureFiles CSceneFactory::_MenuScenePictures(int32_t kind) {
  switch (kind) {
    case SCENE_DATA_LOAD: return CDataScene::ScenePictures(true);
    case SCENE_DATA_SAVE: return CDataScene::ScenePictures(false);
    case SCENE_CG_GALLERY: return CSheetMenuScene::ScenePictures(CCgViewScene::kHeaderPicture);
    case SCENE_PLAY_VIEW_LIST: return CSheetMenuScene::ScenePictures(CPlayViewScene::kHeaderPicture);
    case SCENE_SOUND_ROOM: return _SoundRoomPictures();
    case SCENE_SETTINGS: return CConfigScene::ScenePictures();
    default: return {};
  }
}

ScenePictureFiles CSceneFactory::_SoundRoomPictures() {
  ScenePictureFiles files = CSoundViewScene::ScenePictures();
  // Without an owner the table cannot be read, so the list falls back to no tracks.
  const int tracks = GetOwner() ? int(GetOwner()->GetConfigData().GetSoundViewTable().size()) : 0;
  const ScenePictureFiles list = CSoundViewScene::TrackPictures(tracks);
  files.insert(files.end(), list.begin(), list.end());
  return files;
}

IGameTask* CSceneFactory::_CreateScene(int32_t kind) {
  switch (kind) {
    case SCENE_BEGIN: return new CBeginScene;
    case SCENE_BEGIN_SCRIPT: return new CBeginScriptScene;
    case SCENE_START_UP: return new CStartUpScene;
    case SCENE_LOGO: return new CLogoScene;
    case SCENE_TITLE_MENU: return new CTitleScene;
    case SCENE_GAME_MAIN:
    case SCENE_GAME_MAIN_PLAY_VIEW:
    case SCENE_GAME_MAIN_SKIP_TITLE:
    case SCENE_GAME_MAIN_RESTORE:
    case SCENE_GAME_MAIN_RESTORE_SELECTION:
    case SCENE_GAME_MAIN_TRIAL:
      // The flags come from comparing the kind, so at most one is true; plain SCENE_GAME_MAIN
      // leaves all five false.
      return new CGameMainScene(kind == SCENE_GAME_MAIN_RESTORE, kind == SCENE_GAME_MAIN_RESTORE_SELECTION,
                                kind == SCENE_GAME_MAIN_SKIP_TITLE, kind == SCENE_GAME_MAIN_PLAY_VIEW,
                                kind == SCENE_GAME_MAIN_TRIAL);
    default:
      // Menu kinds are tried before the jump table, and a kind found in neither gives null.
      if (IGameTask* menu = CreateMenuScene(kind)) return menu;
      if (const JumpScenePlan* jump = FindJumpScenePlan(kind)) return new CJumpScene(*jump);
      return nullptr;
  }
}

}  // namespace Velmora
