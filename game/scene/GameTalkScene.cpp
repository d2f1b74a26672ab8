/*
 * Runs one frame of the story in a fixed order: the glasses' exit, the sound and button states,
 * the question, the talk input and update, then the buttons' requests and the end of the script.
 * The glasses flag lives in the live game data, so several methods here read and write it
 * directly, and Update copies it to the config entry that Draw tests for the frame. _Create must
 * have built the confirmation window before Update does anything, and it runs again after a window
 * change.
 */
#include "game/scene/GameTalkScene.h"

#include "game/app/App.h"
#include "game/core/GameKey.h"
#include "sdk/base/file/InitializerScript.h"
#include "sdk/graphics3d/D3DTexture.h"

namespace Velmora {

using namespace VostGameSDK4th;
using GameLibrary::CTalkManager;
using Base::Graphics::Graphics3D::Trans_Fade;

namespace {

// Side of the clear square at a client width of 1280. It scales with the width alone, so a
// 640-wide client gives 54 pixels.
constexpr float kGlassesSquare = 108.0f;
// The first layer and the glasses twin of each character position, and layer 100's twin.
constexpr int kShownLayers[] = {200, 400, 300, 600, 500, 700, 1201, 1401, 1301, 1601, 1501, 1701, 1101};
// Title and exit fade over 60 frames, back to the last choice over 30.
constexpr StoryQuestionRule kTalkQuestionRule{false, 30, true};

using namespace GameLibrary;

}  // namespace

// The main message window is shown again here when both talk managers exist, whichever of them
// this scene used. Unregistering keeps the change-window manager from calling a destroyed scene.
CGameTalkScene::~CGameTalkScene() {
  CGameMainScene* owner = GetOwner();
  CApp* app = owner ? owner->GetOwner() : nullptr;
  if (app && app->m_pTalkManager && app->m_pPlayViewTalkManager) app->m_pTalkManager->ShowMsgWindow();
  m_pConfirmation.reset();
  CChangeWindowManager::GetInstance().Unregister(this);
}

bool CGameTalkScene::_HasGlassesContent() {
  return (_App().m_ConfigData.GlobalData[GLOBAL_CONTENT_FLAGS] & CONTENT_GLASSES) != 0;
}

int& CGameTalkScene::_GlassesFlag() { return _App().m_GameData.LocalSystemData[L_GLASSES_ON]; }

// Shared by Initialize and OnPostChangeWindow. The main manager's message window is set up even in
// a replay, because this part goes through the app's main manager and not through _Talk().
void CGameTalkScene::_Create() {
  CApp& app = _App();
  CChangeWindowManager::GetInstance().Register(this);
  if (CTalkManager* main = app.m_pTalkManager) {
    CTalkMessageManager& message = main->GetMessageManager();
    message.plateDrawnByManager = true;
    message.GetWinTask().plateEnabled = true;
    message.GetWinTask().innerButtonsHidden = false;
    message.ChangeNormalLayout();
  }
  // The confirmation window is made and the leave flag cleared before the null test, so both are
  // done even without a talk manager; Update then returns at its own null test.
  m_pConfirmation = std::make_unique<CConfirmationWindow>(&app);
  _Config(CONFIG_STORY_LEAVE) = 0;
  CTalkManager* talk = _Talk();
  if (!talk) return;
  if (!m_PlayView) {
    _UncheckQuestionButtons();
  } else {
    talk->UncheckMsgWinButton(kMsgActionExit);
  }
  // The darkness is read from the initializer script when the content flag is set; otherwise the
  // button for the glasses is disabled on the main manager.
  if (_HasGlassesContent()) {
    m_GlassesBlackAlpha = Base::AppFrame::CInitializerScript::GetInt("GlassesBlackAlpha");
  } else if (app.m_pTalkManager) {
    app.m_pTalkManager->DisableMsgWinButton(kMsgActionGrass);
  }
  auto& cg = talk->GetCgManager();
  // The effects setting picks one of the two calls for the whole table, so a layer missing from
  // kShownLayers gets neither.
  for (int id : kShownLayers) {
    if (_Config(CONFIG_EFFECTS) != 0) {
      cg.BeginInMotion(id);
    } else {
      cg.EndInMotion(id);
    }
  }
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

// Unlike _TakeOffGlasses this plays no sound, and it clears the frame's config entry at once
// instead of waiting for _UpdateGlassesView to copy the flag.
void CGameTalkScene::_ForceGlassesOff() {
  if (!_HasGlassesContent() || _GlassesFlag() != 1) return;
  _GlassesFlag() = 0;
  _Config(CONFIG_GLASSES_FRAME) = 0;
  _Talk()->windowVisible = true;
}

// Splits the client area around a clear square whose lower right corner is the cursor. At 1280x720
// with the cursor at (500, 300), left is 392 and top 192: the strips are x 0-392 and x 500-1280 at
// full height, plus x 392-500 above y 192 and below y 300. They do not overlap, which matters
// because they are drawn translucent and an overlap would show darker.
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

// The first chain handles movies and the question, the second the backlog, which has the last
// word: an open log disables the button whatever came before. During a movie with the extra
// content setting on, the glasses are forced off too. Unchecking is how a disabled button is made
// usable again.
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

// Needs a live confirmation window; Update's null test at the top guarantees it for the buttons'
// calls.
void CGameTalkScene::_Ask(int message) {
  CStorySubScene::_Ask(message);
  m_pConfirmation->_SetButtonsFlag();
}

void CGameTalkScene::_EndReplay() {
  _App().PlaySystemSound0();
  GetOwner()->_LoadPlayViewData();
  _StopVoices();
  _Config(CONFIG_STORY_LEAVE) = 0;
}

// Opens the menu on the cancel key when no other part of the frame has a claim on it: input
// already consumed, a busy owner, a hidden window, an open or still moving question, or a replay.
void CGameTalkScene::_RightClickAction(bool consumed) {
  if (consumed || GetOwner()->IsBusy() || _IsWindowFullyHidden() || !_IsConfirmationClosed() ||
      m_pConfirmation->IsMoving() || !_App().m_VirtualKey.IsPush(GK_NO) || m_PlayView) {
    return;
  }
  _PushRightClickMenu();
}

// The order counts: when the title or exit button ends the frame, the hide, log and glasses
// buttons are not looked at, and Update skips _EndOfScript as well.
bool CGameTalkScene::_ButtonActions() {
  _DataButtonActions();
  if (_IsOnCheck(kMsgActionBackSelection)) _Ask(kQuestionBackSelection);
  _ModeButtonActions();
  _ConfigButtonAction();
  if (!_TitleExitButtonActions()) return false;
  _HideWinButtonActions();
  _LogButtonActions();
  if (_IsOnCheck(kMsgActionGrass)) _PutOnGlasses();
  return true;
}

void CGameTalkScene::Update() {
  CTalkManager* talk = _Talk();
  if (!talk || !m_pConfirmation) return;
  CApp& app = _App();
  CGameMainScene* owner = GetOwner();
  const bool glasses = _HasGlassesContent();
  auto& cg = talk->GetCgManager();
  const bool moviePlaying = cg.IsMoviePlaying();
  // Leaving here keeps the same cancel press from also reaching the talk, the question or the
  // right-click menu.
  if (glasses && _UpdateGlassesExit()) return;
  if (moviePlaying) {
    talk->GetSoundManager().MuteSE();
  } else {
    talk->GetSoundManager().UnmuteSE();
  }
  _UpdateGrassButton(moviePlaying);
  if (glasses) _UpdateGlassesView();
  // A replay has no saving, loading, going back, settings or title, so these buttons are disabled
  // again on every frame that gets this far.
  if (m_PlayView) {
    for (int action : {kMsgActionSave, kMsgActionLoad, kMsgActionBackSelection, kMsgActionConfig, kMsgActionTitle})
      talk->DisableMsgWinButton(action);
  }
  const bool busy = owner->IsBusy();
  // Set before _FeedTalkInput and the talk's update, so that both run with the lock in place.
  if (busy || !_IsConfirmationClosed()) talk->inputLock = true;
  _UpdateQuestion(busy);
  _AnswerQuestion(kTalkQuestionRule);
  const bool answeredYes = _IsAnsweredYes();
  const bool consumed = _FeedTalkInput(busy, true);
  // After a yes the talk is not advanced in this frame; _EndOfScript gets the same answer and
  // decides with it.
  if (!answeredYes) {
    talk->Update();
    talk->UpdateMsgWinButtons();
  }
  _RightClickAction(consumed);
  if (!m_PlayView) {
    // Going back needs a snapshot in the scene-start data. The test before unchecking leaves a
    // button that is already usable in its present state.
    if (app.m_SceneStartGameData.LocalSystemData[L_SELECTION_SNAPSHOT] != 0) {
      if (talk->IsMsgWinButtonDisable(kMsgActionBackSelection)) talk->UncheckMsgWinButton(kMsgActionBackSelection);
    } else {
      talk->DisableMsgWinButton(kMsgActionBackSelection);
    }
  }
  _PlayHoverSounds();
  if (!_ButtonActions()) return;
  _EndOfScript(answeredYes);
}

// Paints from back to front: pictures, glasses darkness, glasses frame, selection and message,
// question. The question comes last and outside the visibility test, so it shows even with the
// message window hidden.
void CGameTalkScene::Draw() {
  CApp& app = _App();
  CTalkManager* talk = _Talk();
  app.m_DrawFrame.Clear(0xFF000000);
  if (!talk) return;
  talk->GetCgManager().Draw();
  const bool glasses = _HasGlassesContent();
  if (glasses && _GlassesFlag() != 0) {
    auto* device = Base::Graphics::Graphics3D::CD3DDeviceReference::GetDevice();
    // The alpha goes into the top byte over black: 128 gives 0x80000000. The value must stay
    // within 0-255, since higher bits are shifted out and 256 would draw nothing.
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

// m_SoundsPaused pairs one pause with one resume. Minimising can send both a size and an activate
// message, and the second finds the flag set. Sounds resume on activation of a window that is not
// iconic; a size message alone does not bring them back.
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

// The story is written out while the scene is still whole. Until _Create makes a new confirmation
// window, Update returns early and Draw leaves the question out.
void CGameTalkScene::OnPreChangeWindow() {
  _WriteChangeWindowData();
  m_pConfirmation.reset();
}

void CGameTalkScene::OnPostChangeWindow() {
  // _Create comes first because it resets buttons, message layout and the leave flag; run after
  // the read-back, it would overwrite restored state.
  _Create();
  _ReadBackChangeWindowData();
}

}  // namespace Velmora
