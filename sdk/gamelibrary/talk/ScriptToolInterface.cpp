/*
 * Opens the shared block by name and keeps its alive byte at 1 while a client object exists; the
 * byte is cleared before the base class destroys the mapping.
 */
#include "sdk/gamelibrary/talk/ScriptToolInterface.h"

namespace VostGameSDK4th::GameLibrary {

CScriptToolInterface::~CScriptToolInterface() = default;

bool CScriptToolInterface::Create(const std::string& name) { return m_FileMapping.Create(name); }

CScriptToolInterfaceClient::CScriptToolInterfaceClient(const std::string& name) {
  if (Create(name)) Access([](uint8_t* bytes) { bytes[kClientAlive] = 1; });
}

CScriptToolInterfaceClient::~CScriptToolInterfaceClient() {
  Access([](uint8_t* bytes) { bytes[kClientAlive] = 0; });
}

}  // namespace VostGameSDK4th::GameLibrary
