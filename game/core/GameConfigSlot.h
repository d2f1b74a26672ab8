// The configuration slots only the game reads or writes, beside the framework's own, which it brings
// into the game's namespace: one name for every slot. docs/saves.md lists both tables.
#pragma once

#include "sdk/gamelibrary/save/ConfigSlot.h"

namespace Velmora {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;
using enum VostGameSDK4th::GameLibrary::GlobalSlot;
using enum VostGameSDK4th::GameLibrary::ContentFlag;

// Config ints of the game.
enum GameConfigSlot : int {
  CONFIG_GLASSES_COPY = 16,         // the story's glasses setting, copied for the menus
  CONFIG_KEY_SWAP = 20,             // 1: the OK and cancel keys swap Space and Return
  CONFIG_CHOSEN_WINDOW_TYPE = 51,   // the window type the player chose (CONFIG_WINDOW_TYPE is the one in use)
  CONFIG_ALL_VOICES_OFF = 200,      // 1 while the settings' all-voices-off switch is on
  CONFIG_BATTLE_CHANGE1 = 474,      // the battle talk's pending change of battle value 1
  CONFIG_BATTLE_CHANGE2 = 475,      // and of battle value 2
  CONFIG_BATTLE_PANEL = 476,        // 1: the battle talk shows its status panel
};

// Global ints of the game.
enum GameGlobalSlot : int {
  GLOBAL_LAST_SAVED_SLOT = 0,       // the save slot written last (file number - 1), -1 before any
  GLOBAL_LOGOS_SEEN = 1,            // 1 once the logos played to the end: they may be skipped
  GLOBAL_PROLOGUE_SEEN = 2,         // 1 once the title's prologue ran
  GLOBAL_FIRST_START_DONE = 4,      // 1 once the first-start screen was left with OK
  GLOBAL_FIRST_START_SIZE = 10,     // the window-size index (0..5) chosen on the first-start screen
  GLOBAL_DESKTOP_PROBE = 20,        // + size index: 1 when that window size does not fit the desktop
  GLOBAL_MODE_PROBE = 30,           // + size index: 1 when the display offers a full-screen mode of it
  GLOBAL_SECOND_ROUND = 50,         // 1 once the staff roll ran to its end: it may be skipped
  GLOBAL_RESTORE_MARK = 100,        // + a save slot's restore mark: 1 once a slot with that mark was loaded
  GLOBAL_REPLAY_RUNNING = 201,      // 1 while a scene replay runs
  GLOBAL_REPLAY_START = 202,        // the story position a scene replay starts at
};

}  // namespace Velmora
