// The frame's talk scene: shows the talk script one of the frame's talk managers plays, turns
// the player's input into talk input, carries out the message window's buttons (save, load,
// settings, title, exit, backlog, voice, skip, auto, window hiding, system page), asks before
// title and exit, and returns to the scene below once the script has ended.
#pragma once

#include "sdk/gameframewithscript/GameFrameWithScript.h"
#include "sdk/gameframewithscript/GameScript_MessageBoxTask.h"
#include "sdk/gameframewithscript/QuitFade.h"

#include <memory>

namespace VostGameSDK4th::GameFrameWithScript {

class CExecuteTalkScene : public IExecuteScene, public GameLibrary::INotifyUpdateConfig {
 public:
  static constexpr int kExitFadeFrames = CQuitFade::kFrames;

  explicit CExecuteTalkScene(bool playView) : m_PlayView(playView) {}
  ~CExecuteTalkScene() override;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void DrawCapture() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override;
  void OnUpdateConfig(GameLibrary::CConfigData*) override {}

  void _GoToTitle();
  void _BeginExit();

  bool IsPlayView() const { return m_PlayView; }
  bool IsExiting() const { return m_QuitFade.IsRunning(); }
  bool HasReturned() const { return m_Returned; }
  CGameScript_MessageBoxTask* GetMessageBox() { return m_pMessageBox.get(); }

 private:
  GameLibrary::CTalkManager* _Manager();
  GameBase::IButton* _Button(int action);
  bool _IsBusy();
  bool _IsBoxClosed() { return !m_pMessageBox->IsOpen() && !m_pMessageBox->IsMoving(); }
  void _StopVoices();
  void _UncheckTitleAndExit();
  void _CallMenu(int32_t kind);
  void _RightClickMenu();
  void _AnswerQuestion();
  void _MessageWindowButtons();
  void _OnAction(int action, GameBase::IButton& button);
  void _Ask(int question);
  // The message window's plate set: the normal buttons or the system page.
  void _ShowPage(int page);

  bool m_PlayView;
  bool m_Returned = false;
  std::unique_ptr<CGameScript_MessageBoxTask> m_pMessageBox;
  CQuitFade m_QuitFade;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
