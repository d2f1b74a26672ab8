/*
 * Plays talk scripts back to back by pushing the frame's talk scene on top of itself. Initialize
 * starts the first one, and Update, once the talk manager reports its end, starts the next
 * command-line argument or closes the application. m_ArgumentMode and m_NextArgument carry the
 * progress between the two; a script asked for by the editor has no successor.
 */
#include "sdk/gameframewithscript/ExecuteScriptToolScene.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"

namespace VostGameSDK4th::GameFrameWithScript {

using GameLibrary::CScriptToolHelper;

void CExecuteScriptToolScene::_Play(const std::string& script) {
  GetOwner()->_CallFastTalkScene(script, false, Base::Graphics::Graphics3D::Trans_None, 0);
  GetOwner()->GetScriptTool()->SetScriptName(script);
}

void CExecuteScriptToolScene::Initialize() {
  CScriptToolHelper* tool = GetOwner()->GetScriptTool();
  if (!tool->IsConnected()) return;
  if (tool->GetArgumentCount() > 0) {
    m_ArgumentMode = true;
    _Play(tool->GetArgument(0));
    m_NextArgument = 1;
    return;
  }
  m_ArgumentMode = false;
  const std::string script = tool->GetRequestedScript();
  // The talk manager's refusal of an empty name would not say that none was given.
  if (script.empty())
    DebugLog("no script to preview: no SCRIPT follows %s on the command line, and the script editor asked for none",
             CScriptToolHelper::kSwitch);
  _Play(script);
  DebugLog("%s", script.c_str());
}

// Without the tool nothing was played: the scene only shows the talk picture.
void CExecuteScriptToolScene::Update() {
  CScriptToolHelper* tool = GetOwner()->GetScriptTool();
  GameLibrary::CTalkManager* manager = GetOwner()->GetTalkManager();
  if (!tool->IsConnected() || !manager || !manager->IsFinished()) return;
  // With three arguments, Initialize plays 0 and leaves the index at 1; two passes here play 1 and
  // 2, and the following one finds 3 < 3 false and closes.
  if (m_ArgumentMode && m_NextArgument < tool->GetArgumentCount()) {
    _Play(tool->GetArgument(m_NextArgument++));
    return;
  }
  if (Base::AppFrame::IAppBase* appBase = GetOwner()->GetAppBase()) appBase->ForceClose();
}

void CExecuteScriptToolScene::Draw() {
  if (GameLibrary::CTalkManager* manager = GetOwner()->GetTalkManager()) manager->Draw();
}

}  // namespace VostGameSDK4th::GameFrameWithScript
