// The story sub-scene in which one script plays: input to the talk manager, the message
// window's buttons turned into scene requests, the yes/no question, the glasses view, and the
// story carried across a window change in two temporary save files.
#pragma once

#include <memory>

#include "game/app/ChangeWindow.h"
#include "game/scene/GameMainScene.h"
#include "game/widget/ConfirmationWindow.h"
#include "sdk/base/window/WinMsgHook.h"
#include "sdk/gamelibrary/talk/GameData.h"
#include "sdk/graphics3d/DrawTypes.h"

namespace Velmora {

using VostGameSDK4th::Base::Graphics::Graphics3D::RECTF;

class CGameTalkScene : public IGameMainTask,
                       public VostGameSDK4th::Base::AppFrame::IWinMsgHook,
                       public IChangeWindow {
 public:
  // `playView`: the scene-replay talk manager in place of the main one.
  explicit CGameTalkScene(bool playView) : m_PlayView(playView) {}
  ~CGameTalkScene() override;
  CGameTalkScene(const CGameTalkScene&) = delete;
  CGameTalkScene& operator=(const CGameTalkScene&) = delete;

  void Initialize() override { _Create(); }
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override {}
  void DrawCapture() override;

  void OnPreChangeWindow() override;
  void OnPostChangeWindow() override;
  // Pauses the talk sounds while the window is minimised or inactive (not registered).
  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The four rectangles that darken all but the square ending at the cursor.
  const RECTF* GetGlassesRects() const { return m_GlassesRects; }
  bool IsEnded() const { return m_Ended; }
  CConfirmationWindow* GetConfirmation() { return m_pConfirmation.get(); }

 private:
  CApp& _App();
  VostGameSDK4th::GameLibrary::CTalkManager* _Talk();
  void _Create();
  bool _HasGlassesContent();
  int& _GlassesFlag();
  int& _Config(int index);
  bool _IsWindowFullyHidden();
  bool _IsConfirmationClosed() { return m_pConfirmation->m_State == CONFIRMATION_CLOSED; }
  void _PutOnGlasses();
  void _TakeOffGlasses();
  void _ForceGlassesOff();
  void _UpdateGlassesView();
  bool _UpdateGlassesExit();
  void _UpdateGrassButton(bool moviePlaying);
  void _AnswerConfirmation();
  void _UncheckQuestionButtons();
  void _RightClickAction(bool consumed);
  // False when the frame ends at the button.
  bool _ButtonActions();
  void _StopVoices();
  void _StopForLog();
  void _Ask(int message);
  void _PushMenu(int kind);
  void _EndOfScript(bool answeredYes);
  void _WriteChangeWindowData();
  bool _ReadChangeWindowData();

  bool m_PlayView;
  std::unique_ptr<CConfirmationWindow> m_pConfirmation;
  bool m_Ended = false;
  bool m_SoundsPaused = false;
  RECTF m_GlassesRects[4] = {};
  int m_GlassesBlackAlpha = 0;
  VostGameSDK4th::GameLibrary::CGameData m_ChangeWindowData[2];
};

}  // namespace Velmora
