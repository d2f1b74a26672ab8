// The kinds of the game's app-level scenes, by the task id each runs under: the application makes
// them, and the menu widgets below it ask for them by the same numbers.
#pragma once

namespace Velmora {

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

}  // namespace Velmora
