/*
 * Lets the player pick a window size, tries it out, asks whether to keep it and then goes on to
 * the logos. m_State drives this: CHOOSING, CONFIRMING, then LEAVING, LEAVING_COUNT and DONE after
 * a yes, or back to CHOOSING after a no. Applying a size merely requests a new window type; when
 * the window changes, _Create builds the pictures and buttons again while m_State and m_Selected
 * carry the choice across. Update does the deciding, and Draw shows either the choosing screen or
 * the stage behind the question.
 */
#include "game/scene/StartUpScene.h"

#include "game/app/App.h"
#include "game/core/GameKey.h"
#include "game/widget/MenuScreen.h"
#include "game/widget/ScenePictureFiles.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/util/StringUtil.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

namespace Velmora {

namespace {

// Serves as both the counter's range and its number of steps, and as the divisor in
// _LeavingDarkness; the three have to agree for the fade to end in full black.
constexpr int kStartUpLeaveFrames = 30;
constexpr int kOkX = 362, kOkY = 391, kCheckX = 174, kCheckY = 453;

// Two columns of three: index 4 lies in column 1, row 1, at (448, 278). _ApplySize splits the
// index the same way.
POINT SizeButtonPosition(int index) {
  static const int kRowY[3] = {234, 278, 318};
  return POINT{217 + 231 * (index / 3), kRowY[index % 3]};
}

}  // namespace

// Unregistering is tied to m_Registered, so a scene destroyed before Initialize does not
// unregister something it did not register.
CStartUpScene::~CStartUpScene() {
  if (m_Registered) CChangeWindowManager::GetInstance().Unregister(this);
  _Release();
}

void CStartUpScene::Initialize() {
  CChangeWindowManager::GetInstance().Register(this);
  m_Registered = true;
  _Create();
  m_State = CHOOSING;
  m_Selected = -1;
  _RefreshButtons();
}

// The new buttons know nothing of the earlier choice, so _RefreshButtons checks the one in
// m_Selected again.
void CStartUpScene::OnPostChangeWindow() {
  _Create();
  _RefreshButtons();
}

void CStartUpScene::_Create() {
  CApp* app = GetOwner();
  m_Confirm = std::make_unique<CConfirmationWindow>(app);
  LoadScenePicture(m_Background, "obj\\a000_000.bmp");
  LoadScenePicture(m_Panel, "obj\\a001_000.bmp");
  LoadScenePicture(m_SizePicture, "obj\\a001_001.bmp");
  LoadScenePicture(m_OkFrame, "obj\\a001_003.bmp");
  LoadScenePicture(m_OkLabel, "obj\\a001_002.bmp");
  LoadScenePicture(m_CheckPicture, "obj\\a001_004.bmp");
  // Past choosing, the stage is what Draw shows, so a scene made again after a window change loads
  // it right here.
  if (m_State != CHOOSING) MakeStage();
  _CreateButtons();
  // Has to follow _CreateButtons, since it disables buttons that must already exist.
  _OfferFittingSizes();
  // The box is checked for any setting other than 1; _Choose stores 0 when it is checked and 1
  // when it is unchecked.
  if (app->GetConfigData().ConfigData[CONFIG_START_SCREEN] != 1) m_CheckBox.Check();
  m_Selector.Create("obj\\a004_000.bmp", "obj\\a004_003.bmp", "obj\\a004_002.bmp");
}

void CStartUpScene::MakeStage() {
  // Both _Create and _Choose can ask for the stage; the flag makes the second request do nothing
  // until _Release clears it.
  if (m_StageMade) return;
  LoadScenePicture(m_StageBackground[0], "obj\\a002_000.bmp");
  LoadScenePicture(m_StageBackground[1], "obj\\a002_001.bmp");
  LoadScenePicture(m_Band, "obj\\n000_000.bmp");
  m_StageMade = true;
}

int CStartUpScene::GetHeldPictureCount() {
  int held = 0;
  for (CScenePicture* picture : _Pictures()) held += picture->IsCreated() ? 1 : 0;
  return held;
}

// The one list behind both counting and releasing. A picture left out would be neither counted nor
// released by _Release.
std::array<CScenePicture*, CStartUpScene::kPictureCount> CStartUpScene::_Pictures() {
  return {&m_Background,   &m_Panel,   &m_SizePicture, &m_OkFrame, &m_OkLabel, &m_CheckPicture,
          &m_StageBackground[0], &m_StageBackground[1], &m_Band};
}

void CStartUpScene::_CreateButtons() {
  for (int i = 0; i < kWindowSizeCount; ++i) {
    auto& button = m_SizeButton[i];
    // Size i uses column i of the shared picture, with rows 0 to 4 for its button states.
    button.Create(&m_SizePicture, kWindowSizeCount, 5, i, 0, i, 1, i, 2, i, 3, i, 4);
    const POINT at = SizeButtonPosition(i);
    button.SetPosition(at.x, at.y);
    // With unchecking switched off, a click on the chosen size cannot clear it; _RefreshButtons
    // unchecks the others, which makes the buttons act as a one-of-many choice.
    button.SetAutoUncheck(false);
    button.SetEnableCheck(true);
    button.SetEnableUncheck(false);
    m_SizeButtons.AddButton(&button, nullptr);
  }
  m_OkButton.Create(&m_OkFrame, 1, 5, &m_OkLabel, 1, 1, 0, 0, false);
  m_OkButton.SetPosition(kOkX, kOkY);
  m_OkButton.SetAutoUncheck(true);
  m_OkButtons.AddButton(&m_OkButton, nullptr);
  m_CheckBox.Create(&m_CheckPicture, 1, 5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4);
  m_CheckBox.SetPosition(kCheckX, kCheckY);
  m_CheckBox.SetEnableCheck(true);
  m_CheckBox.SetEnableUncheck(true);
  m_CheckButtons.AddButton(&m_CheckBox, nullptr);
  for (auto* group : {&m_SizeButtons, &m_OkButtons, &m_CheckButtons}) {
    group->SetOwner(GetOwner());
    group->m_State = BUTTON_GROUP_OPEN;
  }
}

// The groups hold pointers to the member buttons and the buttons hold pointers to the pictures, so
// they are let go in that order.
void CStartUpScene::_Release() {
  m_Confirm.reset();
  for (auto* group : {&m_SizeButtons, &m_OkButtons, &m_CheckButtons}) group->m_Buttons.clear();
  for (auto& button : m_SizeButton) button.Release();
  m_OkButton.Release();
  m_CheckBox.Release();
  for (CScenePicture* picture : _Pictures()) picture->Release();
  m_StageMade = false;
}

// The sizes that fit as last measured: one that fits no more is unchosen, one that fits now is
// offered.
void CStartUpScene::_OfferFittingSizes() {
  CApp* app = GetOwner();
  // Remembering the measure lets Update notice a later change of the desktop and offer the sizes
  // again.
  m_DesktopMeasure = app->GetDesktopMeasure();
  const auto& global = app->GetConfigData().GlobalData;
  for (int i = 0; i < kWindowSizeCount; ++i) {
    // A probe value of 0 means that the size fits. Just a disabled button is unchecked here, so a
    // size already chosen keeps its mark.
    if (global[GLOBAL_DESKTOP_PROBE + i] == 0) {
      if (m_SizeButton[i].IsDisable()) m_SizeButton[i].Uncheck();
      continue;
    }
    if (m_Selected == i) m_Selected = -1;
    m_SizeButton[i].Disable();
  }
}

// Brings the buttons in line with m_Selected. Sizes that do not fit stay disabled, and OK is
// usable while some size is chosen, that is from index 0 up.
void CStartUpScene::_RefreshButtons() {
  for (int i = 0; i < kWindowSizeCount; ++i) {
    auto& button = m_SizeButton[i];
    if (button.IsDisable()) continue;
    if (i == m_Selected)
      button.Check();
    else
      button.Uncheck();
  }
  if (m_Selected < 0)
    m_OkButton.Disable();
  else
    m_OkButton.Uncheck();
}

void CStartUpScene::Restore() {
  if (m_Confirm) m_Confirm->Restore();
}
void CStartUpScene::Suspend() {
  if (m_Confirm) m_Confirm->Suspend();
}
void CStartUpScene::Resume() {
  if (m_Confirm) m_Confirm->Resume();
}

void CStartUpScene::Update() {
  CApp* app = GetOwner();
  if (app->IsSceneBusy() || !m_Confirm) return;
  // Limited to CHOOSING, so a desktop change cannot drop the selection while the question about it
  // is up.
  if (m_State == CHOOSING && m_DesktopMeasure != app->GetDesktopMeasure()) {
    _OfferFittingSizes();
    _RefreshButtons();
  }
  const bool click = app->GetVirtualKey().IsPush(GK_OK);
  const POINT cursor = app->GetMouse().GetPos();
  m_Confirm->UpdateCursor(click, cursor.x, cursor.y);
  m_Confirm->Update();
  // The question is served before the buttons, and an answer ends the frame. The same click then
  // reaches no button, and the switch below cannot open the question again.
  if (m_Confirm->m_State == CONFIRMATION_OPEN && _AnswerQuestion()) return;
  for (auto* group : {&m_SizeButtons, &m_OkButtons, &m_CheckButtons}) {
    group->UpdateCursor(click, cursor.x, cursor.y);
    group->Update();
  }
  switch (m_State) {
    case CHOOSING:
      _TellSmallDesktop();
      _Choose();
      break;
    case CONFIRMING:
      // Reached on every frame that stays in CONFIRMING, until _AnswerQuestion moves the state on.
      m_Confirm->Open(kSizeMessage);
      break;
    case LEAVING:
      m_Counter.Set(0, kStartUpLeaveFrames, kStartUpLeaveFrames);
      m_State = LEAVING_COUNT;
      break;
    case LEAVING_COUNT:
      m_Counter.Increment();
      if (!m_Counter.IsEnd()) break;
      // Written when the wait is over, so leaving the game during the question or the fade does
      // not mark the first start as done.
      app->GetConfigData().GlobalData[GLOBAL_FIRST_START_DONE] = 1;
      app->JumpScene(SCENE_LOGO, VostGameSDK4th::Base::Graphics::Graphics3D::Trans_None, 60);
      m_State = DONE;
      break;
    default:
      break;
  }
  if (m_State == CHOOSING) _UpdateSelector(cursor);
}

bool CStartUpScene::_AnswerQuestion() {
  CApp* app = GetOwner();
  const bool cancel = app->GetVirtualKey().IsPush(GK_NO);
  if (cancel) app->PlaySystemSound1();
  // The cancel key counts as answer 1, no. A value other than 0 or 1 means there is no answer yet,
  // and the frame goes on.
  const int answer = cancel ? 1 : m_Confirm->m_Answer;
  if (answer != 0 && answer != 1) return false;
  m_Confirm->Close();
  if (answer == 0) {
    m_State = LEAVING;
  } else {
    // No requests the fallback size but leaves m_Selected alone, so the player sees the earlier
    // choice still marked and can press OK again.
    _ApplySize(kFallbackSize);
    m_State = CHOOSING;
  }
  return true;
}

void CStartUpScene::_TellSmallDesktop() {
  // Waits for the first Draw, because the message box blocks and would otherwise stand over a
  // screen not yet painted. The flag is set before the measuring, so the check runs once whatever
  // its result.
  if (m_SmallDesktopTold || !m_Drawn) return;
  m_SmallDesktopTold = true;
  const int roomWidth = GetSystemMetrics(SM_CXFULLSCREEN), roomHeight = GetSystemMetrics(SM_CYFULLSCREEN);
  if (!IsRoomBelowEveryWindowSize(roomWidth, roomHeight)) return;
  DebugLog("CStartUpScene::_TellSmallDesktop() ウィンドウに使える広さ%dx%dはどの画面サイズより小さい", roomWidth,
           roomHeight);
  // The smallest size of each shape, which stay choosable (UsableWindowSizes).
  const WindowSize& wide = kWindowSizes[WindowSizeIndex(WINDOW_800x450)];
  const WindowSize& narrow = kWindowSizes[WindowSizeIndex(WINDOW_800x600)];
  const std::string text = ::FormatString(
      "お使いの画面でウィンドウに使える広さ（%dx%d）は、このゲームの最も小さいウィンドウ（%dx%d）より小さいため、"
      "ウィンドウを縮小して表示します。\n選べる大きさは%dx%dと%dx%dです。",
      roomWidth, roomHeight, wide.width, wide.height, wide.width, wide.height, narrow.width, narrow.height);
  // The box runs its own message loop and returns when the player closes it; _Choose follows in
  // the same frame.
  MessageBoxA(VostGameSDK4th::Base::AppFrame::GetCurrentAppHWnd(), text.c_str(), "画面の大きさ",
              MB_OK | MB_ICONINFORMATION);
}

void CStartUpScene::_Choose() {
  CApp* app = GetOwner();
  for (int i = 0; i < kWindowSizeCount; ++i) {
    auto& button = m_SizeButton[i];
    if (button.IsEnter()) app->PlaySystemSound2();
    if (!button.IsOnCheck()) continue;
    app->PlaySystemSound0();
    m_Selected = i;
    // The click is recorded here, but the window type is requested when OK is pressed, so trying
    // several sizes does not change the window.
    app->GetConfigData().GlobalData[GLOBAL_FIRST_START_SIZE] = i;
    _RefreshButtons();
  }
  if (m_OkButton.IsEnter()) app->PlaySystemSound2();
  if (m_OkButton.IsOnCheck()) {
    app->PlaySystemSound0();
    if (m_Selected >= 0) {
      // _ApplySize has to come before the pending test, which compares the type it requests with
      // the present one.
      _ApplySize(m_Selected);
      m_State = CONFIRMING;
      // A new size changes the window before the next frame, which makes the scene again, stage
      // and all: made now, the stage would be loaded twice and shown once, letterboxed in the
      // old window.
      if (!_WindowChangePending()) MakeStage();
    }
  }
  if (m_CheckBox.IsEnter()) app->PlaySystemSound2();
  auto& config = app->GetConfigData().ConfigData;
  if (m_CheckBox.IsOnCheck()) {
    app->PlaySystemSound0();
    config[CONFIG_START_SCREEN] = 0;
  } else if (m_CheckBox.IsOnUncheck()) {
    app->PlaySystemSound1();
    config[CONFIG_START_SCREEN] = 1;
  }
}

// Index 4 gives aspect class 1 and size class 1. Indices 3 to 5 thus get class 1, the one for
// which DrawLowerBand draws. The order of kWindowSizes must keep three sizes to a shape.
void CStartUpScene::_ApplySize(int index) {
  CApp* app = GetOwner();
  auto& config = app->GetConfigData().ConfigData;
  const int type = kWindowSizes[index].type;
  config[CONFIG_CHOSEN_WINDOW_TYPE] = type;
  config[CONFIG_ASPECT_CLASS] = index / 3;
  config[CONFIG_SIZE_CLASS] = index % 3;
  config[CONFIG_SCREEN_MODE] = 0;
  app->m_NextWindowType = type;
}

// The request and the window type in use differ until the change has taken place; choosing the
// present size gives false, and the stage is then loaded at once.
bool CStartUpScene::_WindowChangePending() {
  CApp* app = GetOwner();
  return app->m_NextWindowType != app->GetConfigData().ConfigData[CONFIG_WINDOW_TYPE];
}

void CStartUpScene::_UpdateSelector(POINT cursor) {
  m_Selector.m_Visible = false;
  for (int i = 0; i < kWindowSizeCount; ++i) {
    // A disabled size shows too: the preview tells why it cannot be chosen.
    auto& button = m_SizeButton[i];
    // The first button under the cursor wins and places the preview directly below itself. With
    // none hit the preview stays marked invisible, yet UpdateAlpha still runs so that its alpha
    // can follow.
    if (!button.IsHit(cursor.x, cursor.y)) continue;
    int x = 0, y = 0, width = 0, height = 0;
    button.GetPosition(&x, &y);
    button.GetSize(&width, &height);
    m_Selector.Layout(i, 1.0f, x, y + height);
    m_Selector.m_Visible = true;
    break;
  }
  m_Selector.UpdateAlpha();
}

// After yes the stage would show undimmed once the question has gone, a lighter screen before
// the logo's black: it stays as dark as under the question and darkens to black as the wait runs.
// The answered question is not drawn zooming out: its own fading dimness would lighten the screen.
int CStartUpScene::_LeavingDarkness() {
  // In LEAVING the counter has not been set for this wait, so its value must not be used yet.
  // Afterwards count 15 of 30 lies halfway between kDimAlpha and 255, and 30 gives 255.
  // Multiplying before dividing keeps the integer steps from collapsing to 0.
  if (m_State == LEAVING) return CConfirmationWindow::kDimAlpha;
  return CConfirmationWindow::kDimAlpha + (255 - CConfirmationWindow::kDimAlpha) * m_Counter.GetValue() / kStartUpLeaveFrames;
}

void CStartUpScene::Draw() {
  CApp* app = GetOwner();
  // Tells _TellSmallDesktop that the screen has been painted at least once.
  m_Drawn = true;
  // Without its stage (OK given a new size, the window not changed yet) the screen stays.
  if (m_State == CHOOSING || !m_StageMade) {
    DrawScenePicture(m_Background, 1.0f, 0, 0);
    DrawScenePicture(m_Panel, 1.0f, 99, 82);
    for (auto* group : {&m_SizeButtons, &m_OkButtons, &m_CheckButtons}) group->Draw();
    m_Selector.Draw();
  } else {
    // The stage follows the window's scale with linear filtering, while the choosing screen above
    // is drawn at its natural size.
    const float s = GetMenuScale();
    CLinearFilterScope linear;
    for (auto& picture : m_StageBackground) DrawScenePicture(picture, s, 0, 0);
    DrawLowerBand(m_Band, s, app->GetConfigData().ConfigData[CONFIG_ASPECT_CLASS]);
  }
  // The comparisons rely on LEAVING, LEAVING_COUNT and DONE being declared after CHOOSING and
  // CONFIRMING. In DONE the ended counter keeps the screen fully black while the jump takes over.
  if (m_State >= LEAVING) FillBackBuffer(D3DCOLOR(_LeavingDarkness()) << 24);
  if (m_Confirm && m_State < LEAVING) m_Confirm->Draw();
}

}  // namespace Velmora
