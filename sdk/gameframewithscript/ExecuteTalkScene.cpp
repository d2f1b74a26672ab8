/*
 * Drives one talk manager from the frame's input and turns its message window's buttons into scene
 * changes, mode switches and voice control. Each Update settles first who owns the input: a
 * running quit fade or scene change blocks it, an open or moving question box keeps it from the
 * talk, and otherwise the talk receives it. The answer and the buttons are evaluated after the
 * manager's own update, and the end of the script last. Title and exit can be reached directly or
 * through the question box, and both paths end in _GoToTitle or _BeginExit.
 */
#include "sdk/gameframewithscript/ExecuteTalkScene.h"

#include "sdk/gameframewithscript/FrameInput.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Direct3D8.h"

namespace VostGameSDK4th::GameFrameWithScript {

namespace G3D = Base::Graphics::Graphics3D;
using namespace GameLibrary;

namespace {
constexpr int kMenuFadeFrames = 20;
// Configuration ints: the right-click action, the confirmation switch.
constexpr int kQuestionExit = 0, kQuestionTitle = 1;
// The message window's plate sets: the normal buttons and the system page.
constexpr int kNormalPage = 0, kSystemPage = 1;
}  // namespace

CExecuteTalkScene::~CExecuteTalkScene() = default;

// The scene's other methods reach the talk manager through here, so m_PlayView alone decides which
// of the frame's two managers is shown and controlled.
CTalkManager* CExecuteTalkScene::_Manager() {
  return m_PlayView ? GetOwner()->GetPlayViewTalkManager() : GetOwner()->GetTalkManager();
}

GameBase::IButton* CExecuteTalkScene::_Button(int action) { return _Manager()->GetMsgWinButton(action); }

bool CExecuteTalkScene::_IsBusy() { return GetOwner()->GetSceneControl().IsBusy(); }

void CExecuteTalkScene::Initialize() {
  CGameFrameWithScript* frame = GetOwner();
  frame->_ApplyPhaseWindow();
  // The configuration is given this scene's address, so Finalize has to take it back before the
  // scene goes away.
  frame->GetConfigData().AddNotifyUpdateConfig(this);
  m_pMessageBox = std::make_unique<CGameScript_MessageBoxTask>(
      &frame->GetTexturePool(), frame->GetConfigData().m_ScreenWidth, frame->GetConfigData().m_ScreenHeight);
  _ShowPage(kNormalPage);
}

void CExecuteTalkScene::_ShowPage(int page) { _Manager()->GetMessageManager().GetWinTask().SetPlateSet(page); }

void CExecuteTalkScene::Finalize() {
  m_pMessageBox.reset();
  GetOwner()->GetConfigData().RemoveNotifyUpdateConfig(this);
}

void CExecuteTalkScene::Draw() {
  G3D::CDirect3DDrawFrame* drawFrame = GetOwner()->GetDrawFrame();
  // Opaque black. The question box is drawn over the talk, and the quit fade over both.
  if (drawFrame) drawFrame->Clear(0xFF000000);
  _Manager()->Draw();
  m_pMessageBox->Draw();
  m_QuitFade.Draw(*GetOwner());
}

// The picture for captures holds the talk alone, without the question box and the fade.
void CExecuteTalkScene::DrawCapture() {
  if (G3D::CDirect3DDrawFrame* drawFrame = GetOwner()->GetDrawFrame()) drawFrame->Clear(0xFF000000);
  _Manager()->DrawCapture();
}

void CExecuteTalkScene::Restore() {
  m_pMessageBox->Restore();
  _Manager()->Restore();
}

void CExecuteTalkScene::Suspend() {
  m_pMessageBox->Suspend();
  _Manager()->Suspend();
}

void CExecuteTalkScene::Resume() {
  m_pMessageBox->Resume();
  _Manager()->Resume();
}

void CExecuteTalkScene::_StopVoices() {
  _Manager()->StopVoice();
  _Manager()->StopMultiVoice();
}

// Title and exit stay checked while their question is open; releasing them lets the next press
// count as a new check.
void CExecuteTalkScene::_UncheckTitleAndExit() {
  _Manager()->UncheckMsgWinButton(kMsgActionTitle);
  _Manager()->UncheckMsgWinButton(kMsgActionExit);
}

// The voices are silenced before the menu scene covers the talk.
void CExecuteTalkScene::_CallMenu(int32_t kind) {
  _StopVoices();
  GetOwner()->_CallScene(kind, G3D::Trans_Fade, kMenuFadeFrames);
}

void CExecuteTalkScene::_GoToTitle() {
  GetOwner()->ClearAndJumpTitle();
  _UncheckTitleAndExit();
}

void CExecuteTalkScene::_BeginExit() {
  m_QuitFade.Start(*GetOwner());
  _UncheckTitleAndExit();
}

void CExecuteTalkScene::_Ask(int question) {
  m_pMessageBox->Open(question);
  m_pMessageBox->Show();
}

void CExecuteTalkScene::Update() {
  CGameFrameWithScript* frame = GetOwner();
  Base::Input::CVirtualKey* keys = frame->GetVirtualKey();
  const bool decide = keys && keys->IsPush(kGameKeyOk);
  const bool cancel = keys && keys->IsPush(kGameKeyNo);
  const POINT cursor = frame->GetMouse() ? frame->GetMouse()->GetPos() : POINT{kOffScreen, kOffScreen};
  // Taken once for the whole frame, so the pointer, the cancel key and the talk input are judged
  // by the same state even if the quit fade advances in between.
  const bool free = !m_QuitFade.IsRunning() && !_IsBusy();

  // The question takes the pointer only while the scene is free.
  m_pMessageBox->UpdateCursor(free ? cursor.x : kOffScreen, free ? cursor.y : kOffScreen, decide && free);
  m_pMessageBox->Update();
  m_QuitFade.Step(*frame);
  // The cancel key counts as a no: it closes the box as ANSWER_NO does, but only when the box is
  // fully open.
  if (cancel && free && m_pMessageBox->IsOpen() && !m_pMessageBox->IsMoving()) {
    frame->PlaySystemSound2();
    m_pMessageBox->Hide();
    _UncheckTitleAndExit();
  }
  CTalkManager* manager = _Manager();
  const bool talkInput = free && _IsBoxClosed();
  // When blocked, the manager still gets its call, with no keys and the pointer off the screen, so
  // that neither a press nor a hover reaches the talk.
  const bool consumed = talkInput ? manager->UpdateInput(decide, cancel, true, cursor.x, cursor.y)
                                  : manager->UpdateInput(false, false, true, kOffScreen, kOffScreen);
  manager->Update();
  manager->UpdateMsgWinButtons();
  // The cancel key opens the configured menu only if the talk had no use for it and the message
  // window is showing.
  if (!consumed && talkInput && manager->windowVisible && cancel) _RightClickMenu();
  _AnswerQuestion();
  _MessageWindowButtons();
  // Waits for a running scene change to end, and m_Returned limits the return to one request
  // although the script stays finished in later frames.
  if (manager->IsFinished() && !_IsBusy() && !m_Returned) {
    frame->_ReturnScene(G3D::Trans_None, 0);
    m_Returned = true;
  }
}

void CExecuteTalkScene::_RightClickMenu() {
  // Settings 1, 3 and 4 open a menu; other values leave the right click without effect.
  switch (GetOwner()->GetConfigData().ConfigData[CONFIG_RIGHT_CLICK]) {
    case 1: _CallMenu(ExecuteScene_Config); break;
    case 3: _CallMenu(ExecuteScene_Save); break;
    case 4: _CallMenu(ExecuteScene_Load); break;
    default: break;
  }
}

void CExecuteTalkScene::_AnswerQuestion() {
  switch (TakeAnswer(*m_pMessageBox, *GetOwner())) {
    case ANSWER_YES:
      // The box keeps the number it was opened with, which tells the two questions apart.
      if (m_pMessageBox->GetQuestion() == kQuestionExit) _BeginExit();
      if (m_pMessageBox->GetQuestion() == kQuestionTitle) _GoToTitle();
      break;
    case ANSWER_NO:
      m_pMessageBox->Hide();
      _UncheckTitleAndExit();
      break;
    case ANSWER_NONE: break;
  }
}

// Two passes: the hover sounds come first, then the actions. The second pass asks for each button
// anew, since an earlier action may have switched the plate set.
void CExecuteTalkScene::_MessageWindowButtons() {
  for (int action = 0; action < kMsgActionCount; ++action) {
    GameBase::IButton* button = _Button(action);
    if (button && button->IsEnter()) GetOwner()->PlaySystemSound0();
  }
  for (int action = 0; action < kMsgActionCount; ++action)
    if (GameBase::IButton* button = _Button(action)) _OnAction(action, *button);
}

void CExecuteTalkScene::_OnAction(int action, GameBase::IButton& button) {
  CGameFrameWithScript* frame = GetOwner();
  CTalkManager* manager = _Manager();
  const bool checked = button.IsOnCheck();
  const bool unchecked = button.IsOnUncheck();
  if (!checked && !unchecked) return;
  CTalkMessageManager& message = manager->GetMessageManager();
  // Skip, auto and window hiding are toggles and react to both directions, so they are settled
  // before the filter below, which lets only a check through.
  switch (action) {
    case kMsgActionSkip:
    case kMsgActionAuto:
      if (checked) frame->PlaySystemSound1();
      if (unchecked) frame->PlaySystemSound2();
      if (action == kMsgActionSkip) manager->SetSkipMode(checked);
      if (action == kMsgActionAuto) manager->SetAutoMode(checked);
      return;
    case kMsgActionHideWin:
      if (checked) frame->PlaySystemSound1();
      // Releasing the button brings the window back; on a check only the sound is played here.
      if (unchecked) {
        manager->windowVisible = true;
        manager->SyncMsgWindowVisible();
      }
      return;
    default: break;
  }
  if (!checked) return;
  // The voice button gives no click sound, as it starts a voice itself.
  if (action != kMsgActionVoice) frame->PlaySystemSound1();
  switch (action) {
    case kMsgActionGotoSystem:
    case kMsgActionReturnSystem:
      _StopVoices();
      _ShowPage(action == kMsgActionGotoSystem ? kSystemPage : kNormalPage);
      break;
    case kMsgActionBackSelection: _StopVoices(); break;
    case kMsgActionSave: _CallMenu(ExecuteScene_Save); break;
    case kMsgActionLoad: _CallMenu(ExecuteScene_Load); break;
    case kMsgActionConfig: _CallMenu(ExecuteScene_Config); break;
    case kMsgActionTitle:
      // With confirmations set to 0 the action runs at once; otherwise it waits for
      // _AnswerQuestion.
      if (frame->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] != 0)
        _Ask(kQuestionTitle);
      else
        _GoToTitle();
      break;
    case kMsgActionExit:
      if (frame->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] != 0)
        _Ask(kQuestionExit);
      else
        _BeginExit();
      break;
    case kMsgActionBackText:
      _StopVoices();
      message.ShowOlderLog();
      break;
    case kMsgActionNextText:
      _StopVoices();
      message.GetLogTask().ShowNewer();
      message.GetLogTask().GetVoice().Stop();
      break;
    case kMsgActionVoice:
      // Stopped first, so that a second press restarts the line rather than adding to it. With the
      // backlog open, the voice belongs to the log entry shown, otherwise to the current message.
      _StopVoices();
      if (message.GetLogTask().IsOpen())
        message.GetLogTask().PlayVoice();
      else
        message.GetMsgTask().PlayVoice();
      break;
    default: break;  // quick save, quick load and the glasses do nothing here
  }
}

}  // namespace VostGameSDK4th::GameFrameWithScript
