// The menu scenes by kind: the save and load screens, the CG gallery and its viewer, the replay
// list, the music room and the settings.
#pragma once

#include "game/app/GameTask.h"

namespace Velmora {

// A new scene of a menu kind; null for the other kinds.
IGameTask* CreateMenuScene(int kind);

}  // namespace Velmora
