#include "game/scene/GameTalkScene.h"

#include "game/GameKey.h"
#include "game/app/App.h"
#include "platform/win32/kernel/FileApi.h"
#include "sdk/base/file/InitializerScript.h"
#include "sdk/graphics3d/D3DTexture.h"

namespace Velmora {

using namespace VostGameSDK4th;
using GameLibrary::CTalkManager;
using Base::Graphics::Graphics3D::Trans_Fade;

namespace {

constexpr int CONFIG_EFFECTS = 1;
constexpr int CONFIG_RIGHT_CLICK = 11;
constexpr int CONFIG_GLASSES_FRAME = 17;
constexpr int CONFIG_EXTRA_CONTENT = 19;
constexpr int kMessageExit = 0;
constexpr int kMessageTitle = 1;
constexpr int kMessageBackSelection = 5;
constexpr float kGlassesSquare = 108.0f;
constexpr int kNoPointer = -9999;
// The first layer and the glasses twin of each character position, and layer 100's twin.
constexpr int kShownLayers[] = {200, 400, 300, 600, 500, 700, 1201, 1401, 1301, 1601, 1501, 1701, 1101};
const char* const kChangeWindowFiles[2] = {"save00.sav", "save00s.sav"};

using namespace GameLibrary;

}  // namespace

CGameTalkScene::~CGameTalkScene() {
  CGameMainScene* owner = GetOwner();
  CApp* app = owner ? owner->GetOwner() : nullptr;
  if (app && app->m_pTalkManager && app->m_pPlayViewTalkManager) app->m_pTalkManager->ShowMsgWindow();
  m_pConfirmation.reset();
  CChangeWindowManager::GetInstance().Unregister(this);
}

CApp& CGameTalkScene::_App() { return *GetOwner()->GetOwner(); }

CTalkManager* CGameTalkScene::_Talk() { return GetOwner()->GetTalkManager(m_PlayView); }

int& CGameTalkScene::_Config(int index) { return _App().m_ConfigData.ConfigData[size_t(index)]; }

bool CGameTalkScene::_HasGlassesContent() {
  return (_App().m_ConfigData.GlobalData[CConfigData::kContentFlags] & CONTENT_GLASSES) != 0;
}

int& CGameTalkScene::_GlassesFlag() { return _App().m_GameData.LocalSystemData[L_GLASSES_ON]; }

void CGameTalkScene::_Create() {
  CApp& app = _App();
  CChangeWindowManager::GetInstance().Register(this);
  if (CTalkManager* main = app.m_pTalkManager) {
    CTalkMessageManager& message = main->GetMessageManager();
    message.plateDrawnByManager = true;
    message.GetWinTask().plateEnabled = true;
    message.ChangeNormalLayout();
  }
  m_pConfirmation = std::make_unique<CConfirmationWindow>(&app);
  _Config(CONFIG_STORY_LEAVE) = 0;
  CTalkManager* talk = _Talk();
  if (!talk) return;
  if (!m_PlayView) {
    _UncheckQuestionButtons();
  } else {
    talk->UncheckMsgWinButton(kMsgActionExit);
  }
  if (_HasGlassesContent()) {
    m_GlassesBlackAlpha = Base::AppFrame::CInitializerScript::GetInt("GlassesBlackAlpha");
  } else if (app.m_pTalkManager) {
    app.m_pTalkManager->DisableMsgWinButton(kMsgActionGrass);
  }
  auto& cg = talk->GetCgManager();
  for (int id : kShownLayers) {
    if (_Config(CONFIG_EFFECTS) != 0) {
      cg.BeginInMotion(id);
    } else {
      cg.EndInMotion(id);
    }
  }
}

bool CGameTalkScene::_IsWindowFullyHidden() {
  CTalkMessageManager& message = _Talk()->GetMessageManager();
  const int request = message.windowRequest;
  return message.GetWinTask().GetState() == CTalkMsgWinTask::kHidden && request != CTalkMessageManager::kWindowShow &&
         request != CTalkMessageManager::kWindowShowAtOnce && request != CTalkMessageManager::kWindowHide;
}

void CGameTalkScene::_PutOnGlasses() {
  if (!_HasGlassesContent()) return;
  _App().PlaySystemSound0();
  _GlassesFlag() = 1;
  CTalkManager* talk = _Talk();
  talk->windowVisible = true;
  if (!_IsWindowFullyHidden()) talk->SyncMsgWindowVisible();
}

void CGameTalkScene::_TakeOffGlasses() {
  if (!_HasGlassesContent()) return;
  _App().PlaySystemSound1();
  _GlassesFlag() = 0;
  _Talk()->windowVisible = true;
}

void CGameTalkScene::_ForceGlassesOff() {
  if (!_HasGlassesContent() || _GlassesFlag() != 1) return;
  _GlassesFlag() = 0;
  _Config(CONFIG_GLASSES_FRAME) = 0;
  _Talk()->windowVisible = true;
}

void CGameTalkScene::_UpdateGlassesView() {
  _Config(CONFIG_GLASSES_FRAME) = _GlassesFlag();
  int width = 0, height = 0;
  if (auto* window = _App().GetAppBase() ? _App().GetAppBase()->GetWindow() : nullptr) {
    window->GetClientSize(width, height);
  }
  const POINT mouse = _App().m_Mouse.GetPos();
  const float s = float(width) / 1280.0f, mx = float(mouse.x), my = float(mouse.y);
  const float w = float(width), h = float(height);
  const float left = mx - kGlassesSquare * s, top = my - kGlassesSquare * s;
  m_GlassesRects[0] = RECTF{0, 0, left, h};
  m_GlassesRects[1] = RECTF{left, 0, mx, top};
  m_GlassesRects[2] = RECTF{mx, 0, w, h};
  m_GlassesRects[3] = RECTF{left, my, mx, h};
}

// True when the frame ends here: the cancel key only took the glasses off.
bool CGameTalkScene::_UpdateGlassesExit() {
  CTalkManager* talk = _Talk();
  if (_GlassesFlag() == 0) return false;
  if (_App().m_VirtualKey.IsPush(GK_NO)) {
    _TakeOffGlasses();
    talk->UncheckMsgWinButton(kMsgActionGrass);
    return true;
  }
  if (talk->windowVisible) {
    _TakeOffGlasses();
    talk->UncheckMsgWinButton(kMsgActionGrass);
  }
  return false;
}

void CGameTalkScene::_UpdateGrassButton(bool moviePlaying) {
  CTalkManager* talk = _Talk();
  const bool glasses = _HasGlassesContent();
  if (glasses && moviePlaying && _Config(CONFIG_EXTRA_CONTENT) != 0) {
    talk->DisableMsgWinButton(kMsgActionGrass);
    _ForceGlassesOff();
  } else if (glasses && moviePlaying && _IsConfirmationClosed()) {
    if (_App().m_pTalkManager && _App().m_pTalkManager->IsMsgWinButtonDisable(kMsgActionGrass))
      talk->UncheckMsgWinButton(kMsgActionGrass);
  } else if (glasses && !moviePlaying && !_IsConfirmationClosed()) {
    talk->DisableMsgWinButton(kMsgActionGrass);
  }
  if (talk->GetMessageManager().GetLogTask().IsOpen()) {
    talk->DisableMsgWinButton(kMsgActionGrass);
  } else if (!moviePlaying && _IsConfirmationClosed() && glasses && talk->IsMsgWinButtonDisable(kMsgActionGrass)) {
    talk->UncheckMsgWinButton(kMsgActionGrass);
  }
}

void CGameTalkScene::_UncheckQuestionButtons() {
  CTalkManager* talk = _Talk();
  for (int action : {kMsgActionTitle, kMsgActionExit, kMsgActionBackSelection}) talk->UncheckMsgWinButton(action);
}

void CGameTalkScene::_AnswerConfirmation() {
  if (m_pConfirmation->m_State != CONFIRMATION_OPEN || GetOwner()->IsBusy()) return;
  CApp& app = _App();
  if (m_pConfirmation->m_Answer == 0) {
    switch (m_pConfirmation->m_Message) {
      case kMessageTitle:
        _Config(CONFIG_STORY_LEAVE) = 1;
        app.JumpScene(SCENE_JUMP_TO_TITLE, Trans_Fade, 60);
        break;
      case kMessageExit: app.JumpScene(SCENE_JUMP_TO_EXIT, Trans_Fade, 60); break;
      case kMessageBackSelection: app.JumpScene(SCENE_JUMP_TO_GAME_MAIN_RESTORE_SELECTION, Trans_Fade, 30); break;
      default: break;
    }
    _UncheckQuestionButtons();
  } else if (m_pConfirmation->m_Answer == 1) {
    m_pConfirmation->Close();
    _UncheckQuestionButtons();
  }
  if (app.m_VirtualKey.IsPush(GK_NO)) {
    app.PlaySystemSound1();
    m_pConfirmation->Close();
    _UncheckQuestionButtons();
  }
}

void CGameTalkScene::_StopVoices() {
  _Talk()->StopMessageVoices();
  _Talk()->StopMultiVoice();
}

void CGameTalkScene::_StopForLog() {
  CTalkManager* talk = _Talk();
  CTalkMessageManager& message = talk->GetMessageManager();
  message.GetMsgTask().StopVoice();
  message.voiceStarted = true;
  message.GetLogTask().GetVoice().Stop();
  talk->StopMultiVoice();
}

void CGameTalkScene::_Ask(int message) {
  _App().PlaySystemSound0();
  _StopVoices();
  m_pConfirmation->Open(message);
  m_pConfirmation->_SetButtonsFlag();
}

void CGameTalkScene::_PushMenu(int kind) {
  _StopVoices();
  _App().PushScene(kind, 30);
}

void CGameTalkScene::_RightClickAction(bool consumed) {
  if (consumed || GetOwner()->IsBusy() || _IsWindowFullyHidden() || !_IsConfirmationClosed() ||
      m_pConfirmation->IsMoving() || !_App().m_VirtualKey.IsPush(GK_NO) || m_PlayView) {
    return;
  }
  switch (_Config(CONFIG_RIGHT_CLICK)) {
    case 1: _PushMenu(SCENE_SETTINGS); break;
    case 3: _PushMenu(SCENE_DATA_SAVE); break;
    case 4: _PushMenu(SCENE_DATA_LOAD); break;
    default: break;
  }
}

bool CGameTalkScene::_ButtonActions() {
  CApp& app = _App();
  CTalkManager* talk = _Talk();
  auto button = [&](int action) { return talk->GetMsgWinButton(action); };
  auto onCheck = [&](int action) { GameBase::IButton* b = button(action); return b && b->IsOnCheck(); };
  auto onUncheck = [&](int action) { GameBase::IButton* b = button(action); return b && b->IsOnUncheck(); };
  if (onCheck(kMsgActionSave)) {
    app.PlaySystemSound0();
    _PushMenu(SCENE_DATA_SAVE);
  }
  if (onCheck(kMsgActionLoad)) {
    app.PlaySystemSound0();
    _PushMenu(SCENE_DATA_LOAD);
  }
  if (onCheck(kMsgActionBackSelection)) _Ask(kMessageBackSelection);
  if (onCheck(kMsgActionSkip)) {
    app.PlaySystemSound0();
    talk->SetSkipMode(true);
  } else if (onUncheck(kMsgActionSkip)) {
    app.PlaySystemSound1();
    talk->SetSkipMode(false);
  }
  if (onCheck(kMsgActionAuto)) {
    app.PlaySystemSound0();
    talk->SetAutoMode(true);
  } else if (onUncheck(kMsgActionAuto)) {
    app.PlaySystemSound1();
    talk->SetAutoMode(false);
  }
  if (onCheck(kMsgActionConfig)) {
    app.PlaySystemSound0();
    _PushMenu(SCENE_SETTINGS);
  }
  if (onCheck(kMsgActionTitle)) {
    _Ask(kMessageTitle);
    return false;
  }
  if (onCheck(kMsgActionExit)) {
    if (!m_PlayView) {
      _Ask(kMessageExit);
      return false;
    }
    app.PlaySystemSound0();
    GetOwner()->_LoadPlayViewData();
    _StopVoices();
    _Config(CONFIG_STORY_LEAVE) = 0;
    return false;
  }
  if (onCheck(kMsgActionHideWin)) app.PlaySystemSound0();
  if (onUncheck(kMsgActionHideWin)) {
    talk->windowVisible = true;
    talk->SyncMsgWindowVisible();
  }
  CTalkMessageManager& message = talk->GetMessageManager();
  if (onCheck(kMsgActionBackText)) {
    app.PlaySystemSound0();
    _StopForLog();
    message.ShowOlderLog();
  }
  if (onCheck(kMsgActionNextText)) {
    app.PlaySystemSound0();
    _StopForLog();
    message.GetLogTask().ShowNewer();
    message.GetLogTask().GetVoice().Stop();
  }
  if (onCheck(kMsgActionVoice)) {
    _StopForLog();
    if (message.GetLogTask().IsOpen()) {
      message.GetLogTask().PlayVoice();
    } else {
      message.GetMsgTask().PlayVoice();
    }
  }
  if (onCheck(kMsgActionGrass)) _PutOnGlasses();
  return true;
}

void CGameTalkScene::_EndOfScript(bool answeredYes) {
  CTalkManager* talk = _Talk();
  CGameMainScene* owner = GetOwner();
  if (!talk->IsFinished() || owner->IsBusy() || m_Ended || answeredYes || !_IsConfirmationClosed() ||
      _Config(CONFIG_STORY_LEAVE) != 0) {
    return;
  }
  talk->GetCgManager().FadeMotionBlur(30);
  owner->_UpdateRouteCounters();
  owner->_ExecuteStory();
  if (_Config(CONFIG_STORY_LEAVE) != 0) {
    _StopVoices();
    _Config(CONFIG_STORY_LEAVE) = 0;
  }
  m_Ended = true;
}

void CGameTalkScene::Update() {
  CTalkManager* talk = _Talk();
  if (!talk || !m_pConfirmation) return;
  CApp& app = _App();
  CGameMainScene* owner = GetOwner();
  const bool glasses = _HasGlassesContent();
  auto& cg = talk->GetCgManager();
  const bool moviePlaying = cg.IsMoviePlaying();
  if (glasses && _UpdateGlassesExit()) return;
  if (moviePlaying) {
    talk->GetSoundManager().MuteSE();
  } else {
    talk->GetSoundManager().UnmuteSE();
  }
  _UpdateGrassButton(moviePlaying);
  if (glasses) _UpdateGlassesView();
  if (m_PlayView) {
    for (int action : {kMsgActionSave, kMsgActionLoad, kMsgActionBackSelection, kMsgActionConfig, kMsgActionTitle})
      talk->DisableMsgWinButton(action);
  }
  const bool busy = owner->IsBusy();
  if (busy || !_IsConfirmationClosed()) talk->inputLock = true;
  const POINT mouse = app.m_Mouse.GetPos();
  if (!busy) {
    m_pConfirmation->UpdateCursor(app.m_VirtualKey.IsPush(GK_OK), int(mouse.x), int(mouse.y));
  } else {
    m_pConfirmation->UpdateCursor(false, kNoPointer, kNoPointer);
  }
  m_pConfirmation->Update();
  _AnswerConfirmation();
  const bool answeredYes = !_IsConfirmationClosed() && m_pConfirmation->m_Answer == 0;
  bool consumed = false;
  if (_IsConfirmationClosed() && !busy) {
    consumed = talk->UpdateInput(app.m_VirtualKey.IsPush(GK_OK), app.m_VirtualKey.IsPush(GK_NO), true,
                                 int(mouse.x), int(mouse.y));
    talk->SetScreenOffset(int(mouse.x), int(mouse.y));
  } else {
    talk->UpdateInput(false, false, true, kNoPointer, kNoPointer);
    talk->SetScreenOffset(kNoPointer, kNoPointer);
  }
  if (talk->GetMessageManager().GetLogTask().IsOpen() && _IsWindowFullyHidden()) talk->ShowMsgWindowImmediately();
  if (!answeredYes) {
    talk->Update();
    talk->UpdateMsgWinButtons();
  }
  _RightClickAction(consumed);
  if (!m_PlayView) {
    if (app.m_SceneStartGameData.LocalSystemData[L_SELECTION_SNAPSHOT] != 0) {
      if (talk->IsMsgWinButtonDisable(kMsgActionBackSelection)) talk->UncheckMsgWinButton(kMsgActionBackSelection);
    } else {
      talk->DisableMsgWinButton(kMsgActionBackSelection);
    }
  }
  for (int action = 0; action < kMsgActionCount; ++action) {
    GameBase::IButton* b = talk->GetMsgWinButton(action);
    if (b && b->IsEnter()) app.PlaySystemSound2();
  }
  if (!_ButtonActions()) return;
  _EndOfScript(answeredYes);
}

void CGameTalkScene::Draw() {
  CApp& app = _App();
  CTalkManager* talk = _Talk();
  app.m_DrawFrame.Clear(0xFF000000);
  if (!talk) return;
  talk->GetCgManager().Draw();
  const bool glasses = _HasGlassesContent();
  if (glasses && _GlassesFlag() != 0) {
    auto* device = Base::Graphics::Graphics3D::CD3DDeviceReference::GetDevice();
    for (const RECTF& rect : m_GlassesRects)
      Base::Graphics::Graphics3D::DrawFillRect(device, D3DCOLOR(m_GlassesBlackAlpha) << 24, rect);
  }
  CTalkMsgWinTask& window = talk->GetMessageManager().GetWinTask();
  if (glasses && _Config(CONFIG_GLASSES_FRAME) == 1) window.DrawGlassesFrame();
  window.DrawSquare();
  if (talk->windowVisible) {
    talk->GetSelectionManager().Draw();
    talk->GetMessageManager().Draw();
  }
  if (m_pConfirmation) m_pConfirmation->Draw();
}

void CGameTalkScene::DrawCapture() {
  CTalkManager* talk = _Talk();
  _App().m_DrawFrame.Clear(0xFF000000);
  if (!talk) return;
  talk->GetCgManager().DrawCaptureSmall();
  talk->GetSelectionManager().Draw();
  talk->GetMessageManager().Draw();
}

void CGameTalkScene::Restore() {
  if (CTalkManager* talk = _Talk()) talk->Restore();
  if (m_pConfirmation) m_pConfirmation->Restore();
}

void CGameTalkScene::Suspend() {
  if (CTalkManager* talk = _Talk()) talk->Suspend();
  if (m_pConfirmation) m_pConfirmation->Suspend();
}

void CGameTalkScene::Resume() {
  if (CTalkManager* talk = _Talk()) talk->Resume();
  if (m_pConfirmation) m_pConfirmation->Resume();
}

LRESULT CGameTalkScene::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
  CTalkManager* talk = _Talk();
  if (!talk) return 0;
  const bool minimised = message == WM_SIZE && wParam == SIZE_MINIMIZED;
  const bool inactive = message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE;
  if ((minimised || inactive) && !m_SoundsPaused) {
    talk->GetSoundManager().PauseAll();
    m_SoundsPaused = true;
  } else if (message == WM_ACTIVATE && !inactive && !IsIconic(window) && m_SoundsPaused) {
    talk->GetSoundManager().ResumeAll();
    m_SoundsPaused = false;
  }
  return 0;
}

void CGameTalkScene::_WriteChangeWindowData() {
  CApp& app = _App();
  if (CGameMainScene* story = app.m_pGameMainScene) {
    story->StoreTalkData();
    app.m_GameData.m_Comment.clear();
    app.m_GameData.Save(SaveFolderFile(kChangeWindowFiles[0]), true);
  }
  app.m_SceneStartGameData.Save(SaveFolderFile(kChangeWindowFiles[1]), true);
}

void CGameTalkScene::OnPreChangeWindow() {
  _WriteChangeWindowData();
  m_pConfirmation.reset();
}

// Both files read back whole, or false and both buffers left for the caller to drop.
bool CGameTalkScene::_ReadChangeWindowData() {
  bool whole = true;
  for (int i = 0; i < 2; ++i) {
    m_ChangeWindowData[i].Clear();
    whole = m_ChangeWindowData[i].Load(SaveFolderFile(kChangeWindowFiles[i])) && whole;
  }
  return whole;
}

void CGameTalkScene::OnPostChangeWindow() {
  CApp& app = _App();
  _Create();
  // A snapshot that did not come back whole would wipe the story: the data in memory stays.
  if (_ReadChangeWindowData()) {
    app.m_GameData.Assign(m_ChangeWindowData[0]);
    app.m_SceneStartGameData.Assign(m_ChangeWindowData[1]);
  }
  for (const char* file : kChangeWindowFiles) DeleteFileA(SaveFolderFile(file).c_str());
  if (CGameMainScene* story = app.m_pGameMainScene) story->_RestoreAfterLoad();
}

}  // namespace Velmora
