// The replay list of cfg\play_view.ini: per room, in file order, the story scenes the player may
// watch again, each unlocked once one of its scripts was played to its end.
#pragma once

#include "sdk/gamelibrary/save/ScriptReadChecker.h"

#include <array>
#include <string>
#include <vector>

struct PLAY_VIEW_ENTRY {
  std::string thumbnail;
  std::string name;
  int position = 0;  // the story position the replay starts at
  std::string unlockScripts[3];
};

inline constexpr int kPlayViewRoomCount = 3;
using PlayViewRooms = std::array<std::vector<PLAY_VIEW_ENTRY>, kPlayViewRoomCount>;

// Empty rooms when the file can't be read; a line whose room is not 0, 1 or 2 is skipped.
PlayViewRooms ReadPlayViewList(const std::string& path);
// A script's read mark at the end of the script.
inline constexpr uint32_t kScriptEndReadMark = uint32_t(-2);
bool IsPlayViewUnlocked(const PLAY_VIEW_ENTRY& entry, VostGameSDK4th::GameLibrary::CScriptReadChecker& read);
