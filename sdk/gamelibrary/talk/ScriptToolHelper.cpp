/*
 * Links the game to an external script editor through a shared memory block, reporting the script,
 * command, start and end, and reading back the script the editor wants. Initialize settles whether
 * the link is on; reports and requests made before it, or without the editor's switch, do nothing.
 * The command-line readers work without the link.
 */
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"

#include <cstring>

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/thread/StaticInstance.h"

namespace VostGameSDK4th::GameLibrary {

using Base::AppFrame::CAppInitializer;
using Interface = CScriptToolInterface;

// Command-line entry 2 holds the first script name after the switch.
constexpr int kFirstScriptArgument = 2;

CScriptToolHelper* CScriptToolHelper::GetInstance() { return Base::Thread::StaticInstance<CScriptToolHelper>::Get(); }

CScriptToolHelper::CScriptToolHelper(const std::string& mappingName) : m_Client(mappingName) {}

CScriptToolHelper::~CScriptToolHelper() {
  if (m_Connected) m_Client.Access([](uint8_t* bytes) { bytes[Interface::kEnded] = bytes[Interface::kEndedToo] = 1; });
}

void CScriptToolHelper::Initialize() {
  // The switch is tested first, so a normal start never writes the start mark; a block that can't
  // be mapped also leaves the helper unconnected.
  m_Connected = CAppInitializer::GetArgument(1) == kSwitch &&
                m_Client.Access([](uint8_t* bytes) { bytes[Interface::kStarted] = 1; });
}

void CScriptToolHelper::SetScriptName(const std::string& script) {
  if (!m_Connected) return;
  // The field holds the NUL too: a name of 259 bytes fits, one of 260 is refused whole rather than
  // cut.
  if (script.size() >= Interface::kScriptNameSize) {
    DebugLog("CScriptToolHelper::SetScriptName() スクリプト名が長すぎるため通知しない[%u byte]", static_cast<unsigned>(script.size()));
    return;
  }
  m_Client.Access([&](uint8_t* bytes) { std::memcpy(bytes + Interface::kScriptName, script.c_str(), script.size() + 1); });
}

void CScriptToolHelper::SetCommandId(int32_t id) {
  if (m_Connected) m_Client.Access([id](uint8_t* bytes) { std::memcpy(bytes + Interface::kCommandId, &id, sizeof id); });
}

void CScriptToolHelper::NoteUnplayableScript() { m_Unplayable = m_Unplayable || m_Connected; }

// The editor may fill the whole field without a NUL: the read stops at the field's end.
std::string CScriptToolHelper::GetRequestedScript() {
  std::string script;
  if (m_Connected)
    m_Client.Access([&](uint8_t* bytes) {
      const char* field = reinterpret_cast<const char*>(bytes + Interface::kScriptName);
      script.assign(field, strnlen(field, Interface::kScriptNameSize));
    });
  return script;
}

int CScriptToolHelper::GetArgumentCount() const {
  // Counting stops at the first empty argument, so an empty one in the middle hides those after
  // it.
  int count = 0;
  while (!CAppInitializer::GetArgument(kFirstScriptArgument + count).empty()) ++count;
  return count;
}

std::string CScriptToolHelper::GetArgument(int i) const { return CAppInitializer::GetArgument(kFirstScriptArgument + i); }

}  // namespace VostGameSDK4th::GameLibrary
