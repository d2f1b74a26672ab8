/*
 * Runs the parts that the layout scenes have in common, from setup through input and actions to
 * the last drawing. The layout and the message box exist only between _BeginLayout() and
 * _EndLayout(), and most update and draw steps use them without a null check. Each frame, cursor
 * and click go to the message box and to at most one page button; the buttons' check states then
 * drive the navigation. Title and quit may first pass through a question, whose answer is picked
 * up by _AnswerQuestion(). A transition, the quit fade or the scene's own work keeps input from
 * all of them.
 */
#include "sdk/gameframewithscript/LayoutExecuteScene.h"

namespace VostGameSDK4th::GameFrameWithScript {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

namespace {
// The scene each of places 0-5 jumps to.
constexpr int32_t kNavigationKinds[] = {ExecuteScene_Save,     ExecuteScene_Load,      ExecuteScene_CgView,
                                        ExecuteScene_PlayView, ExecuteScene_SoundView, ExecuteScene_Config};
}  // namespace

CLayoutExecuteScene::~CLayoutExecuteScene() = default;

// Must run before _ReadLayout() and the update steps. The registration made here is undone by
// _EndLayout(), so the two calls belong in pairs.
void CLayoutExecuteScene::_BeginLayout(int captionPlaces) {
  CGameFrameWithScript* frame = GetOwner();
  frame->GetConfigData().AddNotifyUpdateConfig(this);
  m_pMessageBox = std::make_unique<CGameScript_MessageBoxTask>(
      &frame->GetTexturePool(), frame->GetConfigData().m_ScreenWidth, frame->GetConfigData().m_ScreenHeight);
  m_pLayout = std::make_unique<CSceneLayout>(&frame->GetTexturePool(), captionPlaces);
}

bool CLayoutExecuteScene::_ReadLayout(const std::string& path, unsigned records,
                                      const std::vector<SCENE_BUTTON_KEY>& buttonKeys,
                                      const CSceneLayout::RecordHandler& own) {
  return m_pLayout->Read(path, records, buttonKeys, own);
}

void CLayoutExecuteScene::_EndLayout() {
  // Both pointers become null, so a later Restore(), Suspend() or Resume() passes over them and
  // _ButtonAt() finds no button.
  m_pMessageBox.reset();
  m_pLayout.reset();
  GetOwner()->GetConfigData().RemoveNotifyUpdateConfig(this);
}

void CLayoutExecuteScene::Restore() {
  if (m_pMessageBox) m_pMessageBox->Restore();
  if (m_pLayout) m_pLayout->Restore();
}

void CLayoutExecuteScene::Suspend() {
  if (m_pMessageBox) m_pMessageBox->Suspend();
  if (m_pLayout) m_pLayout->Suspend();
}

void CLayoutExecuteScene::Resume() {
  if (m_pMessageBox) m_pMessageBox->Resume();
  if (m_pLayout) m_pLayout->Resume();
}

POINT CLayoutExecuteScene::_Cursor() {
  Base::Input::IMouse* mouse = GetOwner()->GetMouse();
  // Without a mouse the cursor counts as off screen.
  return mouse ? mouse->GetPos() : POINT{kOffScreen, kOffScreen};
}

bool CLayoutExecuteScene::_IsOkPushed() {
  Base::Input::CVirtualKey* keys = GetOwner()->GetVirtualKey();
  return keys && keys->IsPush(kGameKeyOk);
}

bool CLayoutExecuteScene::_IsOkHeld() {
  Base::Input::CVirtualKey* keys = GetOwner()->GetVirtualKey();
  return keys && keys->IsDown(kGameKeyOk);
}

bool CLayoutExecuteScene::_IsNoPushed() {
  Base::Input::CVirtualKey* keys = GetOwner()->GetVirtualKey();
  return keys && keys->IsPush(kGameKeyNo);
}

bool CLayoutExecuteScene::_IsInputBlocked() {
  // A box that is closing still blocks, so the click that answered it cannot also reach a button
  // underneath.
  return _IsControlBusy() || IsQuitting() || _IsSceneBusy() || m_pMessageBox->IsOpen() || m_pMessageBox->IsMoving();
}

// Even a blocked button is updated, with a position away from it and no click, so it does not keep
// an earlier cursor.
bool CLayoutExecuteScene::_FeedButton(GameBase::IButton& button, bool blocked) {
  if (blocked) {
    const int away = button.IsDisable() ? kOffScreen : kNoCursor;
    button.UpdateCursor(away, away, false);
    return false;
  }
  const POINT cursor = _Cursor();
  button.UpdateCursor(cursor.x, cursor.y, _IsOkPushed());
  const RECT hit = button.GetHitRect();
  // Right and bottom edges are outside: a button from 100 to 150 takes x = 149 but not 150, so
  // neighbours that touch never share a pixel.
  return cursor.x >= hit.left && cursor.x < hit.right && cursor.y >= hit.top && cursor.y < hit.bottom;
}

void CLayoutExecuteScene::_UpdateMessageBox() {
  // Unlike _IsInputBlocked(), this leaves out the box's own state; otherwise an open box could
  // never be answered.
  const bool free = !_IsControlBusy() && !IsQuitting() && !_IsSceneBusy();
  const POINT cursor = free ? _Cursor() : POINT{kOffScreen, kOffScreen};
  m_pMessageBox->UpdateCursor(cursor.x, cursor.y, free && _IsOkPushed());
  m_pMessageBox->Update();
}

void CLayoutExecuteScene::_UpdateReturnKey() {
  // An open box does not block the key, since the key closes it; only a box in motion does.
  if (!_IsNoPushed() || _IsControlBusy() || IsQuitting() || _IsSceneBusy() || m_pMessageBox->IsMoving()) return;
  GetOwner()->PlaySystemSound2();
  if (m_pMessageBox->IsOpen()) {
    _HideQuestion();
  } else {
    _Return();
  }
}

bool CLayoutExecuteScene::_UpdatePageButtons(CAPTION_RULE rule) {
  // Taken once before the loop and then set by the first button that holds the cursor, so where
  // buttons overlap the lowest place wins.
  bool blocked = _IsInputBlocked();
  bool asked = false;
  for (int place = 0; place < CSceneLayout::kPlaces; ++place) {
    CGameScript_ButtonSpriteTask* task = m_pLayout->Button(place);
    GameBase::IButton* button = task ? task->GetButton() : nullptr;
    if (!button) continue;
    const bool holds = _FeedButton(*button, blocked);
    // One button a frame: the places after the one under the cursor get none.
    if (holds) blocked = true;
    const int kind = task->GetKind();
    const bool staysChecked = kind == kKindStaysChecked || kind == kKindPulseStaysChecked;
    // A button that stays checked asks for no caption once it is checked, though it still takes
    // the cursor from later places.
    const bool asks = holds && !(staysChecked && button->IsCheck());
    asked = asked || asks;
    task->Update();
    // In a transition the buttons still update, but make no sounds and bring in no captions. Asked
    // again for each place.
    if (_IsControlBusy()) continue;
    const bool sounds = _PlaysButtonSounds(place);
    if (button->IsEnter()) {
      if (sounds) GetOwner()->PlaySystemSound0();
      if (rule == CAPTION_ON_ENTER) m_pLayout->EnterCaption(place);
    }
    if (asks && rule == CAPTION_WHILE_ASKING) m_pLayout->EnterCaption(place);
    if (sounds && button->IsOnCheck()) GetOwner()->PlaySystemSound1();
  }
  return asked;
}

// Unchecking both places lets either button be checked again, which is what raises the question
// the next time.
void CLayoutExecuteScene::_HideQuestion() {
  m_pMessageBox->Hide();
  _Uncheck(PLACE_TITLE);
  _Uncheck(PLACE_EXIT);
}

void CLayoutExecuteScene::_AnswerQuestion() {
  switch (TakeAnswer(*m_pMessageBox, *GetOwner())) {
    case ANSWER_YES:
      // The box keeps the question given to Open(), and that alone tells which action a yes
      // confirms.
      if (m_pMessageBox->GetQuestion() == QUESTION_EXIT) _StartQuitFade();
      if (m_pMessageBox->GetQuestion() == QUESTION_TITLE) _GoToTitle();
      break;
    case ANSWER_NO: _HideQuestion(); break;
    case ANSWER_NONE: break;
  }
}

bool CLayoutExecuteScene::_AsksQuestions() {
  // With confirmations set to 0, or without a box, title and quit happen at once.
  return m_pMessageBox && GetOwner()->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] != 0;
}

void CLayoutExecuteScene::_NavigationActions(bool withReturn) {
  // The place is the index into kNavigationKinds, so the table must keep the order of places 0 to
  // 5: place 3 jumps to ExecuteScene_PlayView.
  for (int place = PLACE_SAVE; place <= PLACE_CONFIG; ++place)
    if (_IsOnCheck(place)) _Jump(kNavigationKinds[place]);
  if (_IsOnCheck(PLACE_TITLE)) {
    if (_AsksQuestions()) {
      _Ask(QUESTION_TITLE);
    } else {
      _GoToTitle();
    }
  }
  if (_IsOnCheck(PLACE_EXIT)) {
    if (_AsksQuestions()) {
      _Ask(QUESTION_EXIT);
    } else {
      _StartQuitFade();
    }
  }
  if (withReturn && _IsOnCheck(PLACE_RETURN)) _Return();
}

// The queries and setters below go through this lookup, so for a place without a button they
// answer false or do nothing.
GameBase::IButton* CLayoutExecuteScene::_ButtonAt(int place) {
  CGameScript_ButtonSpriteTask* task = m_pLayout ? m_pLayout->Button(place) : nullptr;
  return task ? task->GetButton() : nullptr;
}

bool CLayoutExecuteScene::_IsOnCheck(int place) {
  GameBase::IButton* button = _ButtonAt(place);
  return button && button->IsOnCheck();
}

bool CLayoutExecuteScene::_IsOnUncheck(int place) {
  GameBase::IButton* button = _ButtonAt(place);
  return button && button->IsOnUncheck();
}

void CLayoutExecuteScene::_Check(int place) {
  if (GameBase::IButton* button = _ButtonAt(place)) button->Check();
}

void CLayoutExecuteScene::_Uncheck(int place) {
  if (GameBase::IButton* button = _ButtonAt(place)) button->Uncheck();
}

void CLayoutExecuteScene::_Ask(int question) {
  m_pMessageBox->Open(question);
  m_pMessageBox->Show();
}

void CLayoutExecuteScene::_DrawCaptions() {
  if (_CaptionsShown()) m_pLayout->DrawCaptions();
}

// The fade is drawn after the box so that it covers the box too.
void CLayoutExecuteScene::_DrawMessageBoxAndFade() {
  m_pMessageBox->Draw();
  m_QuitFade.Draw(*GetOwner());
}

}  // namespace VostGameSDK4th::GameFrameWithScript
