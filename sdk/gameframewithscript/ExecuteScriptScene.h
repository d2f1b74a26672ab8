// The frame's scene that runs one Squirrel script: a fresh VM with the script object's and the
// frame's functions, the scene's script loaded and its function called; everything the scene
// shows is made by the script.
#pragma once

#include "sdk/gameframewithscript/GameFrameWithScript.h"
#include "sdk/gameframewithscript/GameScript.h"

#include <string>

namespace VostGameSDK4th::GameFrameWithScript {

class CExecuteScriptScene : public IExecuteScene, public GameLibrary::INotifyUpdateConfig {
 public:
  CExecuteScriptScene(const std::string& scriptFile, const std::string& functionName)
      : m_ScriptFile(scriptFile), m_FunctionName(functionName) {}

  // The script's part before its first suspension runs here.
  void Initialize() override;
  void Update() override { m_GameScript.Update(); }
  void Draw() override;
  void Restore() override { m_GameScript.Restore(); }
  // Covered by another scene of the frame, the frame's one texture pool keeps its pictures: the
  // covering scene draws from it. Suspended while current (the frame suspended), they are unloaded.
  void Suspend() override;
  void Resume() override { m_GameScript.Resume(); }
  void Finalize() override;
  // The configured volumes (0..100) to the script's sounds (0..1000).
  void OnUpdateConfig(GameLibrary::CConfigData* config) override;

  CGameScript& GetGameScript() { return m_GameScript; }
  const std::string& GetScriptFile() const { return m_ScriptFile; }
  const std::string& GetFunctionName() const { return m_FunctionName; }

 private:
  CGameScript m_GameScript;
  std::string m_ScriptFile;
  std::string m_FunctionName;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
