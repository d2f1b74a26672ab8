/*
 * Shows the replay list and launches the replay of a clicked entry. Initialize reads the rooms and
 * builds the sheet, Update turns input into page changes or a replay, and _UpdatePage maps the
 * current room's entries onto the slots. _StartReplay writes the running game to two files before
 * it sets the replay flags and pushes the replay scene. m_ViewReturnState follows the round trip:
 * 0 at rest, 1 once a replay is started, and at 2 the sheet drops its cursor.
 */
#include "game/menu/PlayViewScene.h"

#include "game/app/App.h"
#include "game/core/GameConfigSlot.h"
#include "game/menu/MenuMusic.h"
#include "game/widget/MenuScreen.h"
#include "platform/win32/Owner.h"
#include "platform/win32/kernel/Readable.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/util/PathUtil.h"

using Velmora::CApp;

namespace {

using enum Velmora::GameGlobalSlot;

constexpr int kReplayBarEntry = 3;
constexpr float kReplayPageStep = 64;

}  // namespace

std::string PlayViewStashFolder() {
  return CollapseBackslashes(VostGameSDK4th::Base::AppFrame::GetUserDataDirectory() + "\\save");
}

CPlayViewScene::~CPlayViewScene() {
  CApp* app = GetOwner();
  if (!app) return;
  // Through an owner of its own: the check of owners reads the pointer a delete names.
  const gsl::owner<VostGameSDK4th::GameLibrary::CTalkManager*> replay = app->m_pPlayViewTalkManager;
  delete replay;
  // The music room tests this pointer before it mutes the talk sounds, so it must not outlive the
  // object.
  app->m_pPlayViewTalkManager = nullptr;
  app->GetConfigData().GlobalData[GLOBAL_REPLAY_RUNNING] = 0;
}

void CPlayViewScene::Initialize() {
  CApp* app = GetOwner();
  m_MenuMusic = app->m_BgmSound.IsPlay();
  app->CreatePlayViewTalkManager();
  // The rooms have to be read before _ChangePage, which fills the slots from m_Rooms through
  // _UpdatePage; the sheet must exist by then too.
  m_Rooms = ReadPlayViewList("cfg\\play_view.ini");
  _CreateSheetScene(kReplayBarEntry, kHeaderPicture);
  _ChangePage(0);
  app->m_ViewReturnState = 0;
}

void CPlayViewScene::_UpdatePage(int subPage) {
  auto& read = GetOwner()->GetConfigData().GetReadChecker();
  const float s = GetMenuScale();
  const auto& entries = m_Rooms[m_Sheet.m_Category];
  const int size = int(entries.size());
  // An empty room still gets one page; 30 entries give 30 / 12 + 1 = 3.
  m_Sheet.ShowPages(size / 12 + 1, subPage, kReplayPageStep, s);
  for (int slot = 0; slot < CThumbnailSheet::kSlotCount; ++slot) {
    const int n = subPage * CThumbnailSheet::kSlotCount + slot;
    if (n >= size) {
      m_Sheet.SetSlot(slot, SlotState::Parked, "", s);
      continue;
    }
    const bool unlocked = IsPlayViewUnlocked(entries[n], read);
    m_Sheet.SetSlot(slot, unlocked ? SlotState::Unlocked : SlotState::Locked, entries[n].thumbnail, s);
  }
}

void CPlayViewScene::_RestartMenuMusic() {
  CApp* app = GetOwner();
  if (m_MenuMusic && !app->m_BgmSound.IsPlay()) StartMenuMusic(*app);
}

void CPlayViewScene::Update() {
  CApp* app = GetOwner();
  m_Chrome.UpdateBarAndStrip();
  // Done before the busy check, so the hover is dropped even while the scene change still runs.
  if (app->m_ViewReturnState == 2) m_Sheet.ForgetCursor();
  if (app->IsSceneBusy()) return;
  app->m_ViewReturnState = 0;
  _RestartMenuMusic();
  if (_UpdateSheetInput([app] { app->GetConfigData().NotifyUpdateConfig(); })) return;
  const int slot = _ReadSheetButtons();
  // Category and sub-page are looked up only after the buttons were read, since that call may just
  // have changed both.
  const auto& entries = m_Rooms[m_Sheet.m_Category];
  const size_t n = size_t(m_Sheet.m_SubPage * CThumbnailSheet::kSlotCount + slot);
  if (slot >= 0 && n < entries.size()) _StartReplay(entries[n]);
}

bool CPlayViewScene::_StartReplay(const PLAY_VIEW_ENTRY& entry) {
  CApp* app = GetOwner();
  app->PlaySystemSound0();
  const std::string folder = PlayViewStashFolder();
  // The talk manager holds the live talk state; it goes into m_GameData first, so that the copy
  // taken below includes it.
  if (app->m_pTalkManager) {
    VostGameSDK4th::GameLibrary::TalkManagerData talk;
    app->m_pTalkManager->GetSaveData(talk);
    *app->m_GameData.m_pTalk = talk;
  }
  // A copy: the stash's time stamp must not reach the running game.
  VostGameSDK4th::GameLibrary::CGameData stashed(app->m_GameData);
  // The end of the replay reads both files back over the running game: without them it must
  // not start.
  const bool saved = stashed.Save(folder + "\\play_view.sav", true) &&
                     app->m_SceneStartGameData.Save(folder + "\\play_view2.sav", true);
  if (!saved) {
    DebugLog("CPlayViewScene::_StartReplay() 退避ファイルを書けないため回想を開始しない[%s]", VostReadablePath(folder).c_str());
    return false;
  }
  // Set only once both files are written; the destructor clears the running flag again.
  auto& global = app->GetConfigData().GlobalData;
  global[GLOBAL_REPLAY_RUNNING] = 1;
  global[GLOBAL_REPLAY_START] = entry.position;
  app->m_ViewReturnState = 1;
  app->PushScene(Velmora::SCENE_JUMP_TO_GAME_MAIN_PLAY_VIEW, 30);
  return true;
}

void CPlayViewScene::Draw() { _DrawSheetScene(nullptr); }
