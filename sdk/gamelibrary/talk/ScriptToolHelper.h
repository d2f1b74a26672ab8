// Script-tool mode: whether the game was started by the script editor ("SCRIPT_TOOL_EXECUTE"
// as the first argument), and the few reports and requests that pass through the shared block.
#pragma once

#include <cstdint>
#include <string>

#include "sdk/gamelibrary/talk/ScriptToolInterface.h"

namespace VostGameSDK4th::GameLibrary {

class CScriptToolHelper {
 public:
  static constexpr char kSwitch[] = "SCRIPT_TOOL_EXECUTE";

  // The process-wide helper on the block of the standard name.
  static CScriptToolHelper* GetInstance();
  static CScriptToolHelper* Instance() { return GetInstance(); }

  explicit CScriptToolHelper(const std::string& mappingName = CScriptToolInterface::kMappingName);
  CScriptToolHelper(const CScriptToolHelper&) = delete;
  CScriptToolHelper& operator=(const CScriptToolHelper&) = delete;
  // When connected, marks the end in the block.
  virtual ~CScriptToolHelper();

  // Connects when the first argument is the switch and the block can be mapped; then marks
  // the start in the block.
  void Initialize();
  bool IsConnected() const { return m_Connected; }
  // The script being played; a name that doesn't fit the block is refused (logged).
  void SetScriptName(const std::string& script);
  void SetCommandId(int32_t id);
  // A script asked for could not be played: when connected, the game ends with a failure status
  // so that the editor that started it can tell.
  void NoteUnplayableScript();
  bool HasUnplayableScript() const { return m_Unplayable; }
  // The editor's request (at most the field's 260 bytes); "" when not connected.
  std::string GetRequestedScript();
  // The scripts named after the switch on the command line.
  int GetArgumentCount() const;
  std::string GetArgument(int i) const;

 private:
  CScriptToolInterfaceClient m_Client;
  bool m_Connected = false;
  bool m_Unplayable = false;
};

}  // namespace VostGameSDK4th::GameLibrary
