/*
 * Reads the replay list into rooms, keeping file order within a room, and tells whether an entry
 * is unlocked by the scripts already read.
 */
#include "game/menu/PlayViewList.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/ScriptReader.h"
#include "sdk/base/util/StringUtil.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsDecimal(const std::string& text) {
  // The cast matters because isdigit is undefined for negative char values, as bytes of Japanese
  // text can be.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

PlayViewRooms ReadPlayViewList(const std::string& path) {
  PlayViewRooms rooms;
  VostGameSDK4th::Base::File::CScriptReader reader;
  if (!reader.Load(path)) return rooms;
  std::string t[10];
  while (reader.ReadLine(t, 10)) {
    if (t[0].empty()) continue;
    const int room = IsDecimal(t[0]) ? StringToInt(t[0]) : -1;
    // An empty start position is accepted and becomes 0; other text there drops the line.
    if (room < 0 || room >= kPlayViewRoomCount || (!t[3].empty() && !IsDecimal(t[3]))) {
      DebugLog("ReadPlayViewList() 部屋番号か開始位置が不正のため無視[%s][%s]", t[0].c_str(), t[1].c_str());
      continue;
    }
    PLAY_VIEW_ENTRY entry{t[1], t[2], t[3].empty() ? 0 : StringToInt(t[3]), {t[4], t[5], t[6]}};
    rooms[room].push_back(std::move(entry));
  }
  return rooms;
}

bool IsPlayViewUnlocked(const PLAY_VIEW_ENTRY& entry, VostGameSDK4th::GameLibrary::CScriptReadChecker& read) {
  // One read script is enough; an entry whose script names are all empty stays locked.
  for (const std::string& script : entry.unlockScripts)
    if (!script.empty() && read.IsRead(script, kScriptEndReadMark)) return true;
  return false;
}
