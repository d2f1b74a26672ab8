// The game's end of the shared block through which an external script editor asks for a
// scenario script to preview and follows its playback. Every access takes the block's named
// mutex, maps the bytes, reads or writes, and lets both go again.
#pragma once

#include <cstdint>
#include <string>

#include "sdk/base/file/FileMapping.h"

namespace VostGameSDK4th::GameLibrary {

class CScriptToolInterface {
 public:
  static constexpr char kMappingName[] = "ScriptToolInterfaceShareMapping";
  // Offsets in the block. The game never clears the start and end marks: the editor does.
  static constexpr uint32_t kClientAlive = 1;  // 1 while the game's client object exists
  static constexpr uint32_t kScriptName = 4;  // the editor's request, then the script played
  static constexpr uint32_t kScriptNameSize = 260;  // NUL included
  static constexpr uint32_t kCommandId = 264;  // int32, the command executed
  static constexpr uint32_t kStarted = 268;  // 1: the game started in script-tool mode
  static constexpr uint32_t kEnded = 269;  // 1: that game ended
  static constexpr uint32_t kEndedToo = 542;  // set with kEnded

  CScriptToolInterface() = default;
  CScriptToolInterface(const CScriptToolInterface&) = delete;
  CScriptToolInterface& operator=(const CScriptToolInterface&) = delete;
  virtual ~CScriptToolInterface();

  // Creates the block, or opens it when the editor (or another game) made it first.
  bool Create(const std::string& name);
  // Runs visit(bytes) with the block locked and mapped; false when it can't be.
  template <class Visit>
  bool Access(Visit visit) {
    uint8_t* bytes = static_cast<uint8_t*>(m_FileMapping.Lock());
    if (!bytes) return false;
    visit(bytes);
    m_FileMapping.Unlock();
    return true;
  }

 protected:
  Base::File::CFileMapping m_FileMapping;
};

class CScriptToolInterfaceClient : public CScriptToolInterface {
 public:
  // Marks the client alive in the block named so.
  explicit CScriptToolInterfaceClient(const std::string& name = kMappingName);
  ~CScriptToolInterfaceClient() override;
};

}  // namespace VostGameSDK4th::GameLibrary
