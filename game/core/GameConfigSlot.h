// The configuration slots only the game reads or writes, beside the framework's own, which it brings
// into the game's namespace: one name for every slot. Each table has one line a slot (name, number,
// the slots its run takes, the value in fresh settings), as the framework's
// (sdk/gamelibrary/save/ConfigSlot.h); docs/saves.md lists both, and a test holds it to them.
#pragma once

#include "sdk/gamelibrary/save/ConfigSlot.h"

namespace Velmora {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;
using enum VostGameSDK4th::GameLibrary::GlobalSlot;
using enum VostGameSDK4th::GameLibrary::ContentFlag;
using VostGameSDK4th::GameLibrary::SlotRecord;

// Config ints of the game.
#define VELMORA_CONFIG_SLOTS(SLOT)                                                                 \
  SLOT(CONFIG_GLASSES_COPY, 16, 1, 0)        /* the story's glasses setting, copied for the menus */ \
  SLOT(CONFIG_KEY_SWAP, 20, 1, 0)            /* 1: the OK and cancel keys swap Space and Return */   \
  SLOT(CONFIG_CHOSEN_WINDOW_TYPE, 51, 1, 0)  /* the window type the player chose (CONFIG_WINDOW_TYPE is the one in use) */ \
  SLOT(CONFIG_FULL_SCREEN_KIND, 54, 1, 0)    /* the full screen the settings go to: 16 keeps the picture's shape, 32 (or 0) fills the screen */ \
  SLOT(CONFIG_ALL_VOICES_OFF, 200, 1, 0)     /* 1 while the settings' all-voices-off switch is on */ \
  SLOT(CONFIG_BATTLE_CHANGE1, 474, 1, 0)     /* the battle talk's pending change of battle value 1 */ \
  SLOT(CONFIG_BATTLE_CHANGE2, 475, 1, 0)     /* and of battle value 2 */                             \
  SLOT(CONFIG_BATTLE_PANEL, 476, 1, 0)       /* 1: the battle talk shows its status panel */

// Global ints of the game.
#define VELMORA_GLOBAL_SLOTS(SLOT)                                                                  \
  SLOT(GLOBAL_LAST_SAVED_SLOT, 0, 1, 0)      /* the save slot written last (file number - 1), -1 before any */ \
  SLOT(GLOBAL_LOGOS_SEEN, 1, 1, 0)           /* 1 once the logos played to the end: they may be skipped */ \
  SLOT(GLOBAL_PROLOGUE_SEEN, 2, 1, 0)        /* 1 once the title's prologue ran */                   \
  SLOT(GLOBAL_FIRST_START_DONE, 4, 1, 0)     /* 1 once the first-start screen was left with OK */    \
  SLOT(GLOBAL_FIRST_START_SIZE, 10, 1, 0)    /* the window-size index (0..5) chosen on the first-start screen */ \
  SLOT(GLOBAL_DESKTOP_PROBE, 20, 6, 0)       /* + size index: 1 when that window size does not fit the desktop */ \
  SLOT(GLOBAL_MODE_PROBE, 30, 6, 0)          /* + size index: 1 when the display offers a full-screen mode of it */ \
  SLOT(GLOBAL_SECOND_ROUND, 50, 1, 0)        /* 1 once the staff roll ran to its end: it may be skipped */ \
  SLOT(GLOBAL_RESTORE_MARK, 100, 1, 0)       /* + a save slot's restore mark: 1 once a slot with that mark was loaded; this game's slots carry mark 0 */ \
  SLOT(GLOBAL_REPLAY_RUNNING, 201, 1, 0)     /* 1 while a scene replay runs */                       \
  SLOT(GLOBAL_REPLAY_START, 202, 1, 0)       /* the story position a scene replay starts at */

enum GameConfigSlot : int { VELMORA_CONFIG_SLOTS(VOST_SLOT_ENUMERATOR) };
enum GameGlobalSlot : int { VELMORA_GLOBAL_SLOTS(VOST_SLOT_ENUMERATOR) };

inline constexpr SlotRecord kGameConfigSlots[] = {VELMORA_CONFIG_SLOTS(VOST_SLOT_RECORD)};
inline constexpr SlotRecord kGameGlobalSlots[] = {VELMORA_GLOBAL_SLOTS(VOST_SLOT_RECORD)};

using VostGameSDK4th::GameLibrary::kFrameworkConfigSlots;
using VostGameSDK4th::GameLibrary::kFrameworkGlobalSlots;
using VostGameSDK4th::GameLibrary::SlotsApart;
using VostGameSDK4th::GameLibrary::StartAtZero;
static_assert(SlotsApart(kGameConfigSlots, kFrameworkConfigSlots),
              "a config slot of the game is also another slot of the game or of the framework");
static_assert(SlotsApart(kGameGlobalSlots, kFrameworkGlobalSlots),
              "a global slot of the game is also another slot of the game or of the framework");
// Fresh settings are the framework's: every slot it does not name starts at 0.
static_assert(StartAtZero(kGameConfigSlots) && StartAtZero(kGameGlobalSlots),
              "the game's slots start at 0 in fresh settings");

}  // namespace Velmora
