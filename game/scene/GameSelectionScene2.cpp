#include "game/scene/GameSelectionScene2.h"

#include <algorithm>

#include "game/app/App.h"
#include "game/core/GameKey.h"
#include "game/widget/MenuScreen.h"
#include "game/widget/ScenePictureFiles.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/graphics3d/D3DDevice.h"

namespace Velmora {

using namespace VostGameSDK4th;
using Base::Math::MatrixProduct;
using Base::Math::Scaling;
using Base::Math::Translation;
using GameLibrary::CTalkManager;
using namespace GameLibrary;

namespace {

constexpr int kChoiceGuardFrames = 30;
constexpr int kNoPointer = -9999;
constexpr float kChoicePlateX = 341, kChoicePlateY = 70;
constexpr float kCapturePlateX = 311, kCapturePlateY = 75;
constexpr float kInnerX = 364, kInnerY = 92;
// Title and exit fade over 60 frames, so does the way back to the last choice; nothing here
// touches the story-leave flag.
constexpr StoryQuestionRule kChoiceQuestionRule{true, 60, false};

// Where the options stand, by size class: one option, and the rows of two to four (the third
// and fourth one row step below the second).
struct OptionPlaces {
  POINT single;
  POINT rows[CGameSelectionScene2::kMaxOptions];
};
constexpr OptionPlaces kOptionPlaces[3] = {
    {{361, 248}, {{361, 192}, {361, 300}, {361, 408}, {361, 516}}},
    {{288, 198}, {{288, 153}, {288, 240}, {288, 327}, {288, 414}}},
    {{225, 155}, {{225, 120}, {225, 187}, {225, 254}, {225, 321}}},
};
// The drawn size of a class: 0.8 as the single-precision value it is stored as.
const double kSizeFactor[3] = {1.0, double(0.8f), 0.625};

bool IsSizeClass(int sizeClass) { return sizeClass >= 0 && sizeClass <= 2; }

SIZE BackBufferSize() {
  auto* device = Base::Graphics::Graphics3D::CD3DDeviceReference::GetDevice();
  return device ? device->GetScreenSize() : SIZE{0, 0};
}

}  // namespace

CGameSelectionScene2::CGameSelectionScene2(const std::string& buttonImage, int buttonCols, int buttonRows,
                                           bool playView)
    : CStorySubScene(playView), m_ButtonImageName(buttonImage), m_ButtonCols(buttonCols), m_ButtonRows(buttonRows) {}

CGameSelectionScene2::~CGameSelectionScene2() {
  m_pConfirmation.reset();
  CChangeWindowManager::GetInstance().Unregister(this);
}

void CGameSelectionScene2::Initialize() {
  CChangeWindowManager::GetInstance().Register(this);
  _Build();
  if (CTalkManager* talk = _Talk()) {
    talk->ShowMsgWindow();
    talk->GetMessageManager().GetMsgTask().Clear();
    // A question ends skipping, as a battle command does: the skip button does not stay lit while
    // the player reads on after the answer.
    talk->SetSkipMode(false);
  }
}

// The question, the pictures and the option buttons in their places.
void CGameSelectionScene2::_Build() {
  m_pConfirmation = std::make_unique<CConfirmationWindow>(&_App());
  _LoadPictures();
  _CreateOptions();
  _PlaceOptions();
  m_ButtonManager.SetOwner(&_App());
  m_ButtonManager.m_State = BUTTON_GROUP_OPEN;
}

void CGameSelectionScene2::_LoadPictures() {
  LoadScenePicture(m_PlateTexture, "obj\\a003_000.bmp");
  LoadScenePicture(m_PlateInnerTexture, "obj\\k000_000.bmp");
  LoadScenePicture(m_ButtonTexture, m_ButtonImageName.c_str());
  LoadScenePicture(m_LabelTexture, _App().m_GameData.LocalSystemString[STR_CHOICE_IMAGE].c_str());
}

void CGameSelectionScene2::_CreateOptions() {
  const auto& local = _App().m_GameData.LocalSystemData;
  // A count from a save is kept to the four buttons the plate has.
  m_OptionCount = std::clamp(int(local[L_CHOICE_COUNT]), 0, kMaxOptions);
  const SIZE screen = BackBufferSize();
  for (int i = 0; i < m_OptionCount; ++i) {
    GameBase::CButton3& button = m_OptionButtons[i];
    button.SetMode(1);
    button.SetScreenSize(int(screen.cx), int(screen.cy));
    button.Create(&m_ButtonTexture, m_ButtonCols, m_ButtonRows, &m_LabelTexture, local[L_CHOICE_ANSWER], 1,
                  local[size_t(L_CHOICE_LABEL + i)], 0, true);
    button.SetAutoUncheck(false);
    button.SetEnableCheck(true);
    button.SetEnableUncheck(false);
    button.SetFrameOnlyActive(true);
    m_ButtonManager.AddButton(&button, nullptr);
  }
}

void CGameSelectionScene2::_PlaceOptions() {
  const int sizeClass = _Config(CONFIG_SIZE_CLASS);
  if (!IsSizeClass(sizeClass)) return;
  const OptionPlaces& places = kOptionPlaces[sizeClass];
  for (int i = 0; i < m_OptionCount; ++i) {
    const POINT p = m_OptionCount == 1 ? places.single : places.rows[i];
    m_OptionButtons[i].SetPosition(int(p.x), int(p.y));
  }
}

// k: 1, 0.8 or 0.625 for the 1280, 1024 and 800 wide screens.
float CGameSelectionScene2::_SizeFactor() {
  const int sizeClass = _Config(CONFIG_SIZE_CLASS);
  return IsSizeClass(sizeClass) ? float(kSizeFactor[sizeClass]) : 1.0f;
}

void CGameSelectionScene2::Update() {
  CTalkManager* talk = _Talk();
  if (!talk || !m_pConfirmation) return;
  CApp& app = _App();
  const bool busy = GetOwner()->IsBusy();
  // The settings reached from a replay would rebuild the main talk manager under it.
  if (m_PlayView) {
    for (int action : {kMsgActionSave, kMsgActionLoad, kMsgActionConfig}) talk->DisableMsgWinButton(action);
  }
  if (busy || !_IsConfirmationClosed()) talk->inputLock = true;
  if (talk->GetCgManager().IsMoviePlaying()) {
    talk->GetSoundManager().MuteSE();
  } else {
    talk->GetSoundManager().UnmuteSE();
  }
  _UpdateQuestion(busy);
  _AnswerQuestion(kChoiceQuestionRule);
  const bool answeredYes = _IsAnsweredYes();
  const bool pushOk = app.m_VirtualKey.IsPush(GK_OK);
  const POINT mouse = app.m_Mouse.GetPos();
  bool consumed = false;
  if (_IsConfirmationClosed() && !busy) {
    consumed = talk->UpdateInput(pushOk, app.m_VirtualKey.IsPush(GK_NO), true, int(mouse.x), int(mouse.y));
  } else {
    talk->UpdateInput(false, false, true, kNoPointer, kNoPointer);
  }
  if (!answeredYes) {
    talk->Update();
    talk->UpdateMsgWinButtons();
  }
  const bool shown = !_IsWindowFullyHidden();
  if (!busy && talk->windowVisible && _IsConfirmationClosed() && m_Phase == PHASE_CHOOSING) {
    m_ButtonManager.UpdateCursor(pushOk && !consumed, int(mouse.x), int(mouse.y));
  } else {
    m_ButtonManager.UpdateCursor(false, kNoPointer, kNoPointer);
  }
  if (_IsConfirmationClosed() && !busy) {
    for (GameBase::CButton3& button : m_OptionButtons) button.SetFadeState(m_Phase);
  }
  m_ButtonManager.Update();
  _UpdatePhase();
  if (shown) _RightClickAction(consumed);
  _UpdateBackSelection();
  _PlayHoverSounds();
  _ButtonActions();
}

void CGameSelectionScene2::_UpdatePhase() {
  switch (m_Phase) {
    case PHASE_START:
      m_ZoomCounter.Set(500, 1000, -kMotionSteps);
      m_AlphaCounter.Set(0, 255, -kMotionSteps);
      m_Phase = PHASE_OPENING;
      break;
    case PHASE_OPENING:
      m_ZoomCounter.Increment();
      m_AlphaCounter.Increment();
      if ((m_ZoomCounter.IsEnd() && m_AlphaCounter.IsEnd()) || _App().m_Keyboard.IsDown(VK_CONTROL))
        m_Phase = PHASE_CHOOSING;
      break;
    case PHASE_CHOOSING: _UpdateChoosing(); break;
    case PHASE_CLOSING:
      m_ZoomCounter.Increment();
      m_AlphaCounter.Increment();
      if (m_ZoomCounter.IsEnd() && m_AlphaCounter.IsEnd()) m_Phase = PHASE_ROUTE;
      break;
    case PHASE_ROUTE:
      GetOwner()->_ExecuteStory();
      m_Phase = PHASE_DONE;
      break;
    default: break;
  }
}

void CGameSelectionScene2::_UpdateChoosing() {
  CApp& app = _App();
  for (size_t j = 0; j < m_ButtonManager.m_Buttons.size(); ++j) {
    IButton* button = m_ButtonManager.m_Buttons[j].button;
    if (button->IsEnter()) app.PlaySystemSound2();
    if (button->IsOnCheck()) {
      app.PlaySystemSound0();
      app.m_Keyboard.SetGuardFrame(kChoiceGuardFrames);
      app.m_Mouse.SetGuardFrame(kChoiceGuardFrames);
      // Taken before the answer: going back to the last choice asks the same question.
      GetOwner()->StoreSceneStartData();
      app.m_GameData.LocalSystemData[L_CHOICE_ANSWER] = int(j);
      m_ZoomCounter.Set(1000, 500, kMotionSteps);
      m_AlphaCounter.Set(255, 0, kMotionSteps);
      m_Phase = PHASE_CLOSING;
      return;
    }
  }
  _FitHitRects();
}

// In the smaller classes the options are drawn scaled: their hit areas follow.
void CGameSelectionScene2::_FitHitRects() {
  const int sizeClass = _Config(CONFIG_SIZE_CLASS);
  if (sizeClass != 1 && sizeClass != 2) return;
  const double f = kSizeFactor[sizeClass];
  for (int i = 0; i < m_OptionCount; ++i) {
    GameBase::CButton3& button = m_OptionButtons[i];
    int x = 0, y = 0, w = 0, h = 0;
    button.GetPosition(&x, &y);
    button.GetSize(&w, &h);
    button.SetHitRect(x, y, x + int(w * f), y + int(h * f));
  }
}

void CGameSelectionScene2::_RightClickAction(bool consumed) {
  if (consumed || GetOwner()->IsBusy() || !_IsConfirmationClosed() || !_App().m_VirtualKey.IsPush(GK_NO) ||
      m_PlayView) {
    return;
  }
  _PushRightClickMenu();
}

// Back to the last choice only once a choice was answered before.
void CGameSelectionScene2::_UpdateBackSelection() {
  if (m_PlayView) return;
  CTalkManager* talk = _Talk();
  if (_App().m_SceneStartGameData.LocalSystemData[L_SELECTION_SNAPSHOT] == 0) {
    if (!talk->IsMsgWinButtonDisable(kMsgActionBackSelection)) talk->DisableMsgWinButton(kMsgActionBackSelection);
  } else if (talk->IsMsgWinButtonDisable(kMsgActionBackSelection)) {
    talk->UncheckMsgWinButton(kMsgActionBackSelection);
  }
}

bool CGameSelectionScene2::_ButtonActions() {
  CTalkManager* talk = _Talk();
  _DataButtonActions();
  if (_IsOnCheck(kMsgActionBackSelection)) _Ask(kQuestionBackSelection);
  _ModeButtonActions();
  _HideWinButtonActions();
  _ConfigButtonAction();
  if (!_TitleExitButtonActions()) return false;
  _LogButtonActions();
  // No glasses while a question is asked.
  if (!talk->IsMsgWinButtonDisable(kMsgActionGrass)) talk->DisableMsgWinButton(kMsgActionGrass);
  return true;
}

bool CGameSelectionScene2::_IsChoiceShown() { return _Talk()->windowVisible && _IsConfirmationClosed(); }

void CGameSelectionScene2::Draw() {
  CApp& app = _App();
  CTalkManager* talk = _Talk();
  app.m_DrawFrame.Clear(0xFF000000);
  if (!talk || !m_pConfirmation) return;
  // The question is never asked over a window the player has hidden.
  if (_IsWindowFullyHidden()) talk->ShowMsgWindowImmediately();
  talk->Draw();
  GameBase::SetCurrentTextureFilter(D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  const float s = float(BackBufferSize().cx) / 1280.0f;
  if (_IsChoiceShown()) {
    _DrawChoice(int(1280 * s), int(720 * s), kChoicePlateX, kChoicePlateY);
    talk->GetMessageManager().GetWinTask().DrawWindow();
  }
  m_pConfirmation->Draw();
  GameBase::SetCurrentTextureFilter(D3DTEXF_POINT, D3DTEXF_POINT);
}

void CGameSelectionScene2::DrawCapture() {
  CApp& app = _App();
  CTalkManager* talk = _Talk();
  app.m_DrawFrame.Clear(0xFF000000);
  if (!talk || !m_pConfirmation) return;
  talk->DrawCapture();
  if (_IsChoiceShown()) {
    const SIZE screen = app.GetScreenSize();
    _DrawChoice(int(screen.cx), int(screen.cy), kCapturePlateX, kCapturePlateY);
    talk->GetMessageManager().GetWinTask().DrawWindow();
  }
  m_pConfirmation->Draw();
}

// The plate at design (plateX, plateY), the inner picture and the options, zoomed about the
// screen's centre and faded while they open or close. At 1280 wide k is 1: the same matrices
// hold without the scaling.
void CGameSelectionScene2::_DrawChoice(int screenWidth, int screenHeight, float plateX, float plateY) {
  if (!IsSizeClass(_Config(CONFIG_SIZE_CLASS))) return;
  const float k = _SizeFactor();
  const D3DMATRIX size = Scaling(k, k);
  const D3DMATRIX plate = MatrixProduct(size, Translation(plateX * k, plateY * k));
  const D3DMATRIX inner = MatrixProduct(size, Translation(kInnerX * k, kInnerY * k));
  if (m_Phase == PHASE_OPENING || m_Phase == PHASE_CLOSING) {
    const float z = float(m_ZoomCounter.GetValue()) / 1000.0f;
    const D3DMATRIX zoom = Base::Math::ScalingAbout(z, z, float(screenWidth / 2), float(screenHeight / 2));
    const D3DCOLOR c = (D3DCOLOR(m_AlphaCounter.GetValue()) << 24) | 0xFFFFFF;
    const D3DMATRIX plateZoomed = MatrixProduct(plate, zoom), innerZoomed = MatrixProduct(inner, zoom);
    m_PlateTexture.DrawTransform(&plateZoomed, 0, 0, c);
    m_PlateInnerTexture.DrawTransform(&innerZoomed, 0, 0, c);
    for (GameBase::CButton3& button : m_OptionButtons) {
      int x = 0, y = 0;
      button.GetPosition(&x, &y);
      button.SetPosition(0, 0);
      button.DrawTransform(c, MatrixProduct(MatrixProduct(size, Translation(float(x), float(y))), zoom));
      button.SetPosition(x, y);
    }
  } else if (m_Phase == PHASE_CHOOSING) {
    m_PlateTexture.DrawTransform(&plate, 0, 0, kOpaque);
    m_PlateInnerTexture.DrawTransform(&inner, 0, 0, kOpaque);
    m_ButtonManager.DrawTransformColor(size, kOpaque);
  }
}

void CGameSelectionScene2::Restore() {
  if (CTalkManager* talk = _Talk()) talk->Restore();
  m_ButtonManager.Restore();
  if (m_pConfirmation) m_pConfirmation->Restore();
}

void CGameSelectionScene2::Suspend() {
  if (CTalkManager* talk = _Talk()) talk->Suspend();
  m_ButtonManager.Suspend();
  if (m_pConfirmation) m_pConfirmation->Suspend();
}

void CGameSelectionScene2::Resume() {
  if (CTalkManager* talk = _Talk()) talk->Resume();
  m_ButtonManager.Resume();
  if (m_pConfirmation) m_pConfirmation->Resume();
}

void CGameSelectionScene2::OnPreChangeWindow() {
  m_pConfirmation.reset();
  _WriteChangeWindowData();
  m_ButtonManager.m_Buttons.clear();
  m_ButtonManager.m_State = BUTTON_GROUP_CLOSED;
  for (GameBase::CButton3& button : m_OptionButtons) button.Release();
  m_LabelTexture.Release();
  m_PlateTexture.Release();
}

// The scene is rebuilt, but the restore that follows replaces it with a fresh choice once the
// settings have closed.
void CGameSelectionScene2::OnPostChangeWindow() {
  _Build();
  if (CTalkManager* talk = _Talk()) {
    talk->ShowMsgWindow();
    talk->ShowMsgWindowImmediately();
  }
  _ReadBackChangeWindowData();
}

}  // namespace Velmora
