/*
 * Shares the player's input out between the yes/no question, the talk manager and the message
 * window's buttons, and moves the story on when a script ends. A question that is not closed comes
 * first: the talk manager then gets neutral input and the route waits. The config entry
 * CONFIG_STORY_LEAVE links a yes to the title, the route's step and the end-of-script test. The
 * talk manager is fetched from the owner at each use, by m_PlayView. For a window change the data
 * is written to two files first and read back afterwards, which enters the saved scene again.
 */
#include "game/scene/StorySubScene.h"

#include "game/app/App.h"
#include "game/core/GameKey.h"
#include "platform/win32/kernel/FileApi.h"

namespace Velmora {

using namespace VostGameSDK4th;
using GameLibrary::CTalkManager;
using namespace GameLibrary;
using GameLibrary::CTalkMessageManager;
using GameLibrary::CTalkMsgWinTask;
using Base::Graphics::Graphics3D::Trans_Fade;

namespace {

constexpr int kNoCursor = -9999;
const char* const kChangeWindowFiles[2] = {"save00.sav", "save00s.sav"};

}  // namespace

CApp& CStorySubScene::_App() { return *GetOwner()->GetOwner(); }

CTalkManager* CStorySubScene::_Talk() { return GetOwner()->GetTalkManager(m_PlayView); }

int& CStorySubScene::_Config(int index) { return _App().m_ConfigData.ConfigData[size_t(index)]; }

// The hidden state alone is not enough: with a show or hide request pending, a window in state
// kHidden still counts as not fully hidden.
bool CStorySubScene::_IsWindowFullyHidden() {
  CTalkMessageManager& message = _Talk()->GetMessageManager();
  const int request = message.windowRequest;
  return message.GetWinTask().GetState() == CTalkMsgWinTask::kHidden && request != CTalkMessageManager::kWindowShow &&
         request != CTalkMessageManager::kWindowShowAtOnce && request != CTalkMessageManager::kWindowHide;
}

void CStorySubScene::_UncheckQuestionButtons() {
  CTalkManager* talk = _Talk();
  for (int action : {kMsgActionTitle, kMsgActionExit, kMsgActionBackSelection}) talk->UncheckMsgWinButton(action);
}

void CStorySubScene::_UpdateQuestion(bool busy) {
  CApp& app = _App();
  if (!busy) {
    const POINT mouse = app.m_Mouse.GetPos();
    m_pConfirmation->UpdateCursor(app.m_VirtualKey.IsPush(GK_OK), int(mouse.x), int(mouse.y));
  } else {
    m_pConfirmation->UpdateCursor(false, kNoCursor, kNoCursor);
  }
  m_pConfirmation->Update();
}

// Answer 0 is yes and 1 is no; with other values the question stays open unless the cancel key
// closes it.
void CStorySubScene::_AnswerQuestion(const StoryQuestionRule& rule) {
  if (m_pConfirmation->m_State != CONFIRMATION_OPEN || GetOwner()->IsBusy()) return;
  CApp& app = _App();
  // The return leaves only the lambda: the answer is looked at in the same frame either way.
  auto cancel = [&] {
    if (!app.m_VirtualKey.IsPush(GK_NO)) return;
    app.PlaySystemSound1();
    m_pConfirmation->Close();
    _UncheckQuestionButtons();
  };
  if (rule.cancelFirst) cancel();
  if (m_pConfirmation->m_Answer == 0) {
    switch (m_pConfirmation->m_Message) {
      case kQuestionTitle:
        // _EndOfScript holds back while this flag is set, so the route does not advance during the
        // fade; the title scene clears it.
        if (rule.titleLeavesStory) _Config(CONFIG_STORY_LEAVE) = 1;
        app.JumpScene(SCENE_JUMP_TO_TITLE, Trans_Fade, 60);
        break;
      case kQuestionExit: app.JumpScene(SCENE_JUMP_TO_EXIT, Trans_Fade, 60); break;
      case kQuestionBackSelection:
        app.JumpScene(SCENE_JUMP_TO_GAME_MAIN_RESTORE_SELECTION, Trans_Fade, rule.backSelectionFrames);
        break;
      default: break;
    }
    // A yes does not close the question, which keeps talk input cut off while the jump fades.
    _UncheckQuestionButtons();
  } else if (m_pConfirmation->m_Answer == 1) {
    m_pConfirmation->Close();
    _UncheckQuestionButtons();
  }
  if (!rule.cancelFirst) cancel();
}

bool CStorySubScene::_FeedTalkInput(bool busy, bool logByKeys) {
  CApp& app = _App();
  CTalkManager* talk = _Talk();
  bool consumed = false;
  if (_IsConfirmationClosed() && !busy) {
    const POINT mouse = app.m_Mouse.GetPos();
    consumed = talk->UpdateInput(app.m_VirtualKey.IsPush(GK_OK), app.m_VirtualKey.IsPush(GK_NO), logByKeys,
                                 int(mouse.x), int(mouse.y));
    talk->SetScreenOffset(int(mouse.x), int(mouse.y));
  } else {
    // The call is still made, but without keys and with the pointer off screen, so a click meant
    // for the question does not also reach the text.
    talk->UpdateInput(false, false, true, kNoCursor, kNoCursor);
    talk->SetScreenOffset(kNoCursor, kNoCursor);
  }
  // Tested after the input, which may have opened the backlog in this very frame.
  if (talk->GetMessageManager().GetLogTask().IsOpen() && _IsWindowFullyHidden()) talk->ShowMsgWindowImmediately();
  return consumed;
}

void CStorySubScene::_StopVoices() {
  _Talk()->StopMessageVoices();
  _Talk()->StopMultiVoice();
}

void CStorySubScene::_PushMenu(int kind) {
  _StopVoices();
  _App().PushScene(kind, 30);
}

// Settings other than 1, 3 and 4 open nothing here.
void CStorySubScene::_PushRightClickMenu() {
  switch (_Config(CONFIG_RIGHT_CLICK)) {
    case 1: _PushMenu(SCENE_SETTINGS); break;
    case 3: _PushMenu(SCENE_DATA_SAVE); break;
    case 4: _PushMenu(SCENE_DATA_LOAD); break;
    default: break;
  }
}

void CStorySubScene::_PlayHoverSounds() {
  CTalkManager* talk = _Talk();
  for (int action = 0; action < kMsgActionCount; ++action) {
    GameBase::IButton* b = talk->GetMsgWinButton(action);
    if (b && b->IsEnter()) _App().PlaySystemSound2();
  }
}

bool CStorySubScene::_IsOnCheck(int action) {
  GameBase::IButton* b = _Talk()->GetMsgWinButton(action);
  return b && b->IsOnCheck();
}

bool CStorySubScene::_IsOnUncheck(int action) {
  GameBase::IButton* b = _Talk()->GetMsgWinButton(action);
  return b && b->IsOnUncheck();
}

void CStorySubScene::_DataButtonActions() {
  for (auto [action, kind] : {std::pair{kMsgActionSave, SCENE_DATA_SAVE}, {kMsgActionLoad, SCENE_DATA_LOAD}}) {
    if (!_IsOnCheck(action)) continue;
    _App().PlaySystemSound0();
    _PushMenu(kind);
  }
}

// The check only sounds here; the uncheck sets windowVisible before the sync that applies it.
void CStorySubScene::_HideWinButtonActions() {
  if (_IsOnCheck(kMsgActionHideWin)) _App().PlaySystemSound0();
  if (_IsOnUncheck(kMsgActionHideWin)) {
    _Talk()->windowVisible = true;
    _Talk()->SyncMsgWindowVisible();
  }
}

void CStorySubScene::_ConfigButtonAction() {
  if (!_IsOnCheck(kMsgActionConfig)) return;
  _App().PlaySystemSound0();
  _PushMenu(SCENE_SETTINGS);
}

void CStorySubScene::_ModeButtonActions() {
  CApp& app = _App();
  CTalkManager* talk = _Talk();
  if (_IsOnCheck(kMsgActionSkip)) {
    app.PlaySystemSound0();
    talk->SetSkipMode(true);
  } else if (_IsOnUncheck(kMsgActionSkip)) {
    app.PlaySystemSound1();
    talk->SetSkipMode(false);
  }
  if (_IsOnCheck(kMsgActionAuto)) {
    app.PlaySystemSound0();
    talk->SetAutoMode(true);
  } else if (_IsOnUncheck(kMsgActionAuto)) {
    app.PlaySystemSound1();
    talk->SetAutoMode(false);
  }
}

// Message, backlog and multi voice are all silenced before the backlog moves or a voice is
// replayed, so two do not overlap.
void CStorySubScene::_StopForLog() {
  CTalkManager* talk = _Talk();
  CTalkMessageManager& message = talk->GetMessageManager();
  message.GetMsgTask().StopVoice();
  message.voiceStarted = true;
  message.GetLogTask().GetVoice().Stop();
  talk->StopMultiVoice();
}

void CStorySubScene::_Ask(int message) {
  _App().PlaySystemSound0();
  _StopVoices();
  m_pConfirmation->Open(message);
}

void CStorySubScene::_EndReplay() {
  _App().PlaySystemSound0();
  _StopVoices();
  GetOwner()->_LoadPlayViewData();
}

// Title comes first and asks even in a replay; with both checked in one frame, Exit is not looked
// at.
bool CStorySubScene::_TitleExitButtonActions() {
  if (_IsOnCheck(kMsgActionTitle)) {
    _Ask(kQuestionTitle);
    return false;
  }
  if (!_IsOnCheck(kMsgActionExit)) return true;
  if (m_PlayView) {
    _EndReplay();
  } else {
    _Ask(kQuestionExit);
  }
  return false;
}

void CStorySubScene::_LogButtonActions() {
  CApp& app = _App();
  CTalkMessageManager& message = _Talk()->GetMessageManager();
  if (_IsOnCheck(kMsgActionBackText)) {
    app.PlaySystemSound0();
    _StopForLog();
    message.ShowOlderLog();
  }
  if (_IsOnCheck(kMsgActionNextText)) {
    app.PlaySystemSound0();
    _StopForLog();
    message.GetLogTask().ShowNewer();
    // Stopped again after the move, so the newer entry comes up silent.
    message.GetLogTask().GetVoice().Stop();
  }
  if (_IsOnCheck(kMsgActionVoice)) {
    _StopForLog();
    if (message.GetLogTask().IsOpen()) {
      message.GetLogTask().PlayVoice();
    } else {
      message.GetMsgTask().PlayVoice();
    }
  }
}

// The guard finds the leave flag at 0, so a value other than 0 after _ExecuteStory comes from that
// step; it is used once and cleared.
void CStorySubScene::_EndOfScript(bool answeredYes) {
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
    _StopVoicesOnLeave();
    _Config(CONFIG_STORY_LEAVE) = 0;
  }
  // Set whatever the step did: without it the counters and the step could run again on the next
  // frame.
  m_Ended = true;
}

void CStorySubScene::DrawCapture() {
  CTalkManager* talk = _Talk();
  _App().m_DrawFrame.Clear(0xFF000000);
  if (!talk) return;
  talk->GetCgManager().DrawCaptureSmall();
  talk->GetSelectionManager().Draw();
  talk->GetMessageManager().Draw();
}

void CStorySubScene::Restore() {
  if (CTalkManager* talk = _Talk()) talk->Restore();
  if (m_pConfirmation) m_pConfirmation->Restore();
}

void CStorySubScene::Suspend() {
  if (CTalkManager* talk = _Talk()) talk->Suspend();
  if (m_pConfirmation) m_pConfirmation->Suspend();
}

void CStorySubScene::Resume() {
  if (CTalkManager* talk = _Talk()) talk->Resume();
  if (m_pConfirmation) m_pConfirmation->Resume();
}

// StoreTalkData comes before the save, so the file holds the talk as it stands now. The comment is
// cleared in the live data itself, not just in the file.
void CStorySubScene::_WriteChangeWindowData() {
  CApp& app = _App();
  if (IStoryScene* story = app.m_pStoryScene) {
    story->StoreTalkData();
    app.m_GameData.m_Comment.clear();
    app.m_GameData.Save(SaveFolderFile(kChangeWindowFiles[0]), true);
  }
  app.m_SceneStartGameData.Save(SaveFolderFile(kChangeWindowFiles[1]), true);
}

void CStorySubScene::_ReadBackChangeWindowData() {
  CApp& app = _App();
  bool whole = true;
  for (int i = 0; i < 2; ++i) {
    m_ChangeWindowData[i].Clear();
    // Load stands left of &&, so the second file is read even when the first has failed; one
    // failure makes the whole pair count as failed.
    whole = m_ChangeWindowData[i].Load(SaveFolderFile(kChangeWindowFiles[i])) && whole;
  }
  // A snapshot that did not come back whole would wipe the story: the data in memory stays.
  if (whole) {
    app.m_GameData.Assign(m_ChangeWindowData[0]);
    app.m_SceneStartGameData.Assign(m_ChangeWindowData[1]);
  }
  // Deleted after a failed load too, so a later change does not pick up an old pair.
  for (const char* file : kChangeWindowFiles) DeleteFileA(SaveFolderFile(file).c_str());
  if (IStoryScene* story = app.m_pStoryScene) story->_RestoreAfterLoad();
}

}  // namespace Velmora
