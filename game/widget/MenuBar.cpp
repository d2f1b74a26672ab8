/*
 * Runs the menu scenes' button column. Initialize loads the pictures, builds nine buttons with
 * their caption and plate effects and enters them in one button group. Update passes the cursor to
 * that group, then either turns a click into a scene change or a question, or, while the question
 * window is open, waits for its answer. Both paths set m_Leaving when they start a scene change.
 * DrawTransform paints the result under the owner's matrix. Release must come before a second
 * Initialize, which would otherwise add the buttons to the group again.
 */
#include "game/widget/MenuBar.h"

#include "game/core/GameConfigSlot.h"
#include "game/core/GameKey.h"
#include "game/core/SceneKind.h"
#include "game/widget/MenuScreen.h"
#include "sdk/base/math/Matrix2D.h"

namespace {

using VostGameSDK4th::Base::Math::MatrixProduct;
using VostGameSDK4th::Base::Math::Translation;

// What each of buttons 0..7 does: a scene kind to jump to, or a question (message number).
struct BarAction {
  int scene;
  int message;
};
constexpr int kQuitMessage = 0, kTitleMessage = 1;
// Indexed by button, so entries 6 and 7 must stay in step with kTitleButton and kQuitButton. The
// back button, index 8, has no entry.
constexpr BarAction kActions[CMenuBar::kBackButton] = {
    {Velmora::SCENE_DATA_SAVE, -1},      {Velmora::SCENE_DATA_LOAD, -1},  {Velmora::SCENE_CG_GALLERY, -1},
    {Velmora::SCENE_PLAY_VIEW_LIST, -1}, {Velmora::SCENE_SOUND_ROOM, -1}, {Velmora::SCENE_SETTINGS, -1},
    {-1, kTitleMessage},                 {-1, kQuitMessage},
};
constexpr int kFadeTransition = 1, kSceneFrames = 30, kLeaveFrames = 60;
constexpr int kLabelColumns = 8;

// Design positions.
constexpr float kBarButtonX = 1126, kButtonTop = 87, kButtonStep = 56, kBackButtonY = 10;
constexpr float kEffectX = 641, kEffectY = 649, kPlateRestX = 1170, kBarX = 1095;
constexpr int kSlideDistance = 529;  // from the plate's rest at 1170 to 641
constexpr int kEffectFrames = 15;

}  // namespace

void CMenuBar::Initialize() {
  m_Leaving = false;
  m_Hovered = false;
  // The pictures come first because _CreateEffects measures the caption picture to cut it into
  // columns.
  _LoadPictures();
  const SIZE client = GetMenuClientSize();
  const float s = float(client.cx) / 1280.0f;
  for (int i = 0; i < kButtonCount; ++i) {
    _CreateButton(i, client, s);
    _CreateEffects(i, s);
    m_Buttons.AddButton(&m_Button[i], &m_Plate[i], &m_Caption[i]);
  }
  // Saving is offered only over a running story; there every page of the menu offers it, as the
  // story's own save button does.
  if (!GetOwner() || !GetOwner()->HasStoryToSave()) m_Button[0].Disable();
  m_Buttons.SetOwner(GetOwner());
  // The group starts fully open, skipping its opening motion, since a group that is not open
  // passes no cursor or click to its buttons.
  m_Buttons.m_State = BUTTON_GROUP_OPEN;
  m_LastChosen = -1;
}

ScenePictureFiles CMenuBar::ScenePictures() {
  return {"obj\\e000_102.bmp", "obj\\a001_003.bmp", "obj\\e004_001.bmp", "obj\\e004_000.bmp",
          "obj\\e005_001.bmp", "obj\\e005_000.bmp", "obj\\e005_002.bmp"};
}

void CMenuBar::_LoadPictures() {
  // Pictures and files are paired by position, so this order must match the list in ScenePictures.
  LoadScenePictures({&m_BarPicture, &m_FramePicture, &m_LabelPicture, &m_BackLabelPicture, &m_CaptionPicture,
                     &m_BackCaptionPicture, &m_PlatePicture},
                    ScenePictures());
}

void CMenuBar::_CreateButton(int index, const SIZE& client, float s) {
  auto& button = m_Button[index];
  button.SetMode(1);
  button.SetScreenSize(client.cx, client.cy);
  if (index < kBackButton)
    button.Create(&m_FramePicture, 1, 5, &m_LabelPicture, kLabelColumns, 1, index, 1, false);
  else
    button.Create(&m_FramePicture, 1, 5, &m_BackLabelPicture, 1, 1, 1, 1, false);
  button.SetAutoUncheck(false);
  button.SetEnableCheck(true);
  button.SetEnableUncheck(false);
  const float y = index < kBackButton ? kButtonTop + kButtonStep * float(index) : kBackButtonY;
  // Truncated to whole pixels: at s = 0.5 button 3, with y = 87 + 3 * 56 = 255, lands at (563,
  // 127).
  const int x = ScaleToPixels(kBarButtonX, s), top = ScaleToPixels(y, s);
  button.SetPosition(x, top);
  int width, height;
  button.GetSize(&width, &height);
  button.SetHitRect(x, top, x + ScaleToPixels(float(width), s), top + ScaleToPixels(float(height), s));
}

void CMenuBar::_CreateEffects(int index, float s) {
  const SIZE captions = m_CaptionPicture.GetSize();
  // Eight captions lie side by side in one picture: if it were 800 wide, w would be 100 and button
  // 3 would show pixels 300 to 400.
  const LONG w = captions.cx / kLabelColumns;
  if (index < kBackButton) {
    m_Caption[index].SetTexture(&m_CaptionPicture);
    m_Caption[index].SetSrcRect(RECT{index * w, 0, (index + 1) * w, captions.cy});
  } else {
    m_Caption[index].SetTexture(&m_BackCaptionPicture);
    m_Caption[index].SetSrcRect(RECT{0, 0, w, m_BackCaptionPicture.GetSize().cy});
  }
  m_Plate[index].SetTexture(&m_PlatePicture);
  for (auto* effect : {&m_Caption[index], &m_Plate[index]}) {
    effect->SetPosition(ScaleToPixels(kEffectX, s), ScaleToPixels(kEffectY, s));
    effect->SetAlpha(255);
    effect->SetFrame(kEffectFrames);
    effect->SetMotionParam(kSlideDistance, 0);
  }
}

void CMenuBar::Update() {
  IMenuApp* app = GetOwner();
  if (!app) return;
  const bool questionClosed = !m_Confirm || m_Confirm->m_State == CONFIRMATION_CLOSED;
  if (questionClosed && !app->IsSceneBusy()) {
    const POINT cursor = app->GetMouse().GetPos();
    m_Buttons.UpdateCursor(app->GetVirtualKey().IsPush(GK_OK), cursor.x, cursor.y);
  } else {
    // A question on screen or a running scene change must not let clicks through, so the group is
    // given a cursor far outside the buttons.
    m_Buttons.UpdateCursor(false, kOffScreenCursor, kOffScreenCursor);
  }
  m_Buttons.Update();
  // An open question takes over the frame: button actions are skipped and m_Hovered keeps its last
  // value.
  if (m_Confirm && m_Confirm->m_State == CONFIRMATION_OPEN) {
    _AnswerConfirmation();
    return;
  }
  bool hovered = false;
  for (int i = 0; i < kButtonCount; ++i) {
    auto& button = m_Button[i];
    if (button.IsEnter()) app->PlaySystemSound2();
    if (button.IsOver() || button.IsEnter()) hovered = true;
    if (button.IsOnCheck()) _Act(i);
  }
  m_Hovered = hovered;
}

// Called only from Update, which has already checked that the owner and m_Confirm exist. An answer
// of -1 matches no branch, so the question simply stays open.
void CMenuBar::_AnswerConfirmation() {
  IMenuApp* app = GetOwner();
  if (app->GetVirtualKey().IsPush(GK_NO)) {
    app->PlaySystemSound1();
    m_Confirm->Close();
    _UncheckQuestions();
    return;
  }
  if (m_Confirm->m_Answer == 0) {
    // The scene change is asked for once; the scene leaves with it.
    if (m_Leaving) return;
    if (m_Confirm->m_Message == kQuitMessage) app->JumpScene(Velmora::SCENE_JUMP_TO_EXIT, kFadeTransition, kLeaveFrames);
    if (m_Confirm->m_Message == kTitleMessage) app->JumpScene(Velmora::SCENE_JUMP_TO_TITLE, kFadeTransition, kLeaveFrames);
    m_Leaving = true;
  } else if (m_Confirm->m_Answer == 1) {
    m_Confirm->Close();
    _UncheckQuestions();
  }
}

void CMenuBar::_UncheckQuestions() {
  m_Buttons.Uncheck(kTitleButton);
  m_Buttons.Uncheck(kQuitButton);
}

void CMenuBar::_Act(int index) {
  IMenuApp* app = GetOwner();
  app->PlaySystemSound0();
  m_LastChosen = index;
  // Handled before the lookup because index 8 lies past the end of kActions.
  if (index == kBackButton) {
    app->PopScene();
    m_Leaving = true;
    return;
  }
  const BarAction action = kActions[index];
  if (action.message < 0) {
    app->JumpScene(action.scene, kFadeTransition, kSceneFrames);
    m_Leaving = true;
  } else if (m_Confirm) {
    m_Confirm->Open(action.message);
  }
}

void CMenuBar::DrawTransform(const D3DMATRIX& matrix) {
  const float s = GetMenuScale();
  // The owner's matrix applies first and the shift after it, so the shift has to be scaled by s
  // here.
  const D3DMATRIX bar = MatrixProduct(matrix, Translation(kBarX * s, 0));
  m_BarPicture.DrawTransform(&bar, 0, 0, 0xFFFFFFFF);
  m_Buttons.DrawEffectTransform(matrix);
  m_Buttons.DrawTransform(matrix);
  // The resting plate stands in when no caption plate is shown: no button hovered, or captions
  // switched off. Without an owner captions count as on.
  if (!m_Hovered || GetMenuConfigInt(GetOwner(), Velmora::CONFIG_CAPTIONS, 1) == 0) {
    const D3DMATRIX plate = MatrixProduct(matrix, Translation(kPlateRestX * s, kEffectY * s));
    m_PlatePicture.DrawTransform(&plate, 0, 0, 0xFFFFFFFF);
  }
}

void CMenuBar::Release() {
  // The group holds pointers to the buttons and effects, so it is emptied before they are
  // released.
  m_Buttons.Clear();
  for (auto& button : m_Button) button.Release();
  for (auto& caption : m_Caption) caption.Release();
  m_LabelPicture.Release();
  m_CaptionPicture.Release();
  m_PlatePicture.Release();
  m_BarPicture.Release();
}
