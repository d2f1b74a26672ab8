// A stand-in for the external script editor: it asks the game for a script through the shared
// block and prints what the game reports while it plays, so that script-tool mode can be tried.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "sdk/gamelibrary/talk/ScriptToolInterface.h"

namespace VostGameSDK4th::Tools {

class CScriptEditorStandIn {
 public:
  // What the game reports in the block.
  struct Report {
    int alive = -1;
    std::string script;
    int32_t commandId = 0;
    int started = 0;
    int ended = 0;
    int endedToo = 0;
    bool operator==(const Report&) const = default;
  };

  bool Open(const std::string& blockName = GameLibrary::CScriptToolInterface::kMappingName);
  // Writes the script to preview and clears the start and end marks, which are the editor's to
  // reset; false for a name the field can't hold or a block that can't be mapped.
  bool Request(const std::string& script);
  // Reads the block and prints a line for every report that changed since the last call (all
  // of them the first time); true once the game has marked its end.
  bool Poll(std::ostream& out);
  // The last Poll found a game client in the block.
  bool GameIsThere() const { return m_Last.alive > 0; }
  // The last Poll found a game client that has not marked a start in script-tool mode: a game
  // playing normally, or one in the instant between its client and its start mark.
  bool GameOutsideToolMode() const { return GameIsThere() && m_Last.started == 0; }

 private:
  bool _Read(Report& report);

  GameLibrary::CScriptToolInterface m_Block;
  Report m_Last;
  bool m_Polled = false;
};

// Why a game the editor started ended with the failure status `code`: the game's own statuses
// leave the reason in its log; a signal's (128 + N) tell that it was ended from outside.
std::string GameFailureText(uint32_t code);

// A Shift-JIS text as UTF-8 for the terminal (bytes without a counterpart become '?').
std::string ShiftJisForTerminal(const std::string& text);

}  // namespace VostGameSDK4th::Tools
