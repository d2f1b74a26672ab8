/*
 * Runs the story as a scene of the application. Initialize prepares the application's game data
 * for a replay, a restored selection, a loaded save or a new game; Update then drives the current
 * sub-scene and goes back to the story route once the sub-scene control is empty and no change is
 * pending. Starting a talk hands its script to a talk manager and queues a sub-scene that the
 * factory makes. Game data, scene-start snapshot, configuration and talk managers belong to the
 * application and are changed in place. The sub-scene kind kept in the game data is what lets a
 * restore return to the same place.
 */
#include "game/scene/GameMainScene.h"

#include "game/app/App.h"
#include "game/battle/GameRPGSelectionScene.h"
#include "game/scene/GameRPGTalkScene.h"
#include "game/scene/GameSelectionScene2.h"
#include "game/scene/GameTalkScene.h"
#include "game/staffroll/StaffRollScene.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/gamelibrary/talk/TalkImageCommands.h"
#include "sdk/graphics2d/Surface.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DTexture.h"

#include <algorithm>
#include <iterator>

namespace Velmora {

using namespace VostGameSDK4th;
using GameLibrary::CGameData;
using GameLibrary::CTalkManager;
using Base::Graphics::Graphics3D::Trans_Fade;
using Base::Graphics::Graphics3D::Trans_None;

namespace {

constexpr int L_RESTORE_MARK = 6;
constexpr int L_GLASSES_CONTENT = 61;
constexpr int L_EXTRA_CONTENT = 63;
constexpr int L_GLASSES_SETTING = 70;
constexpr int L_GLASSES_SETTING2 = 71;
// Route counters are 100 pairs in LocalSystemData: pending cell 300 + i feeds total cell 200 + i,
// so the totals have no room past 299.
constexpr int L_ROUTE_TOTAL = 200;
constexpr int L_ROUTE_PENDING = 300;
constexpr int S_SKIP_TITLE_START = 5000;
constexpr int kBackgroundLayer = 99;
constexpr int kMovieLayer = 102;
constexpr int kThumbWidth = 154;
constexpr int kThumbHeight = 86;
constexpr D3DCOLOR kBlack = 0xFF000000;

// The kinds CGameMainSceneFactory makes.
constexpr int kSubSceneKinds[] = {SUB_SCENE_TALK,        SUB_SCENE_TALK_PLAY_VIEW, SUB_SCENE_SELECTION,
                                  SUB_SCENE_STAFF_ROLL0, SUB_SCENE_STAFF_ROLL1,    SUB_SCENE_STAFF_ROLL2,
                                  SUB_SCENE_RPG_TALK,    SUB_SCENE_RPG_TALK_PLAY_VIEW, SUB_SCENE_RPG_SELECTION};

}  // namespace

std::string SaveFolderFile(const char* name) {
  return CollapseBackslashes(Base::AppFrame::GetUserDataDirectory() + "\\save") + "\\" + name;
}

// Returns null for a kind outside the switch. The first group gets its owner only after
// construction, so those constructors cannot use it; that is why the selection scene takes
// IsPlayView as an argument. A kind added here also belongs in kSubSceneKinds, or _EnterSubScene
// logs it as out of range.
GameBase::ITask* CGameMainSceneFactory::Create(int32_t kind) {
  CGameMainScene* owner = GetOwner();
  IGameMainTask* scene = nullptr;
  switch (kind) {
    case SUB_SCENE_TALK: scene = new CGameTalkScene(false); break;
    case SUB_SCENE_TALK_PLAY_VIEW: scene = new CGameTalkScene(true); break;
    case SUB_SCENE_SELECTION: scene = new CGameSelectionScene2("obj\\a003_003.bmp", 1, 5, owner->IsPlayView()); break;
    case SUB_SCENE_RPG_TALK: scene = new CGameRPGTalkScene(false); break;
    case SUB_SCENE_RPG_TALK_PLAY_VIEW: scene = new CGameRPGTalkScene(true); break;
    // Sub-scenes built on the host side take the story scene as they are made.
    case SUB_SCENE_STAFF_ROLL0:
    case SUB_SCENE_STAFF_ROLL1:
    // The subtraction gives 0, 1 or 2 only while the three staff roll kinds stay consecutive.
    case SUB_SCENE_STAFF_ROLL2: return new CGameStaffRollScene(kind - SUB_SCENE_STAFF_ROLL0, owner);
    case SUB_SCENE_RPG_SELECTION: return new CGameRPGSelectionScene(owner);
    default: break;
  }
  if (scene) scene->SetOwner(owner);
  return scene;
}

CGameMainScene::CGameMainScene(bool restore, bool restoreSelection, bool skipTitle, bool playView, bool trial)
    : m_IsPlayView(playView),
      m_IsRestore(restore),
      m_IsRestoreSelection(restoreSelection),
      m_IsSkipTitle(skipTitle),
      m_IsTrial(trial),
      m_pSubSceneControl(new GameBase::CSceneTaskControl),
      m_pSubSceneFactory(new CGameMainSceneFactory(this)) {
  m_pSubSceneControl->SetSceneFactory(m_pSubSceneFactory);
  m_pSubSceneControl->GetTaskControl().SetTransFactory(&m_Trans3DFactory);
}

// Undoes the count that Initialize added for this kind of scene; a replay also clears its running
// mark. The registration is cleared only if it still names this scene, so another scene registered
// in the meantime keeps its place.
CGameMainScene::~CGameMainScene() {
  CApp* app = GetOwner();
  if (app && m_IsPlayView) {
    --app->m_PlayViewSceneCount;
    app->m_ConfigData.GlobalData[GLOBAL_REPLAY_RUNNING] = 0;
  } else if (app) {
    --app->m_GameMainSceneCount;
  }
  // The sub-scenes may still reach this scene while they go.
  delete m_pSubSceneControl;
  // The control holds a plain pointer to the factory, so the factory has to outlive it.
  delete m_pSubSceneFactory;
  // Nothing may reach a story scene that is gone.
  if (app && app->m_pStoryScene == this) app->m_pStoryScene = nullptr;
}

CStoryRoute CGameMainScene::_Route() {
  CApp* app = GetOwner();
  return CStoryRoute(*this, app->m_GameData, app->m_ConfigData);
}

CTalkManager* CGameMainScene::GetTalkManager(bool playView) {
  // Lent, not handed over: the application keeps owning it.
  CTalkManager* const lent = playView ? GetOwner()->m_pPlayViewTalkManager : GetOwner()->m_pTalkManager;
  return lent;
}

void CGameMainScene::_ResetTalkManager(CTalkManager* manager) {
  if (!manager) return;
  manager->Reset();
  manager->SetSkipMode(false);
  manager->SetAutoMode(false);
}

// The mark is written after Clear, which would otherwise wipe it, and the story position is set
// last, on the emptied data.
void CGameMainScene::_NewGame(int position, int skipTitleMark) {
  CApp* app = GetOwner();
  app->m_GameData.Clear();
  app->m_SceneStartGameData.Clear();
  _ResetTalkManager(app->m_pTalkManager);
  app->m_GameData.LocalSenarioData[S_SKIP_TITLE_START] = skipTitleMark;
  _SetStory(position);
}

// The flags are tested in order: replay, selection, loaded save, trial, plain new game. A story
// scene registers itself before the restore branches because _RestoreAfterLoad does nothing
// without a registered scene. A replay does not register; it starts from GLOBAL_REPLAY_START, so a
// stored 17 begins the story at position 17.
void CGameMainScene::Initialize() {
  CApp* app = GetOwner();
  auto& live = app->m_GameData.LocalSystemData;
  if (!m_IsPlayView) {
    app->m_pStoryScene = this;
    ++app->m_GameMainSceneCount;
  }
  if (m_IsPlayView) {
    _ResetTalkManager(app->m_pTalkManager);
    if (CTalkManager* replay = app->m_pPlayViewTalkManager) {
      _ResetTalkManager(replay);
      replay->HideMsgWindowImmediately();
    }
    app->m_GameData.Clear();
    app->m_SceneStartGameData.Clear();
    _SetStory(app->m_ConfigData.GlobalData[GLOBAL_REPLAY_START]);
    ++app->m_PlayViewSceneCount;
  } else if (m_IsRestoreSelection) {
    _RestoreSelection();
  } else if (m_IsRestore) {
    _RestoreAfterLoad();
  } else if (m_IsTrial) {
    _NewGame(10, 0);
  } else {
    _NewGame(m_IsSkipTitle ? 5 : 0, m_IsSkipTitle ? 1 : 0);
    live[L_GLASSES_SETTING] = live[L_GLASSES_SETTING2] = live[L_GLASSES_ON] = 0;
  }
  // Applied after the branches, since clearing or restoring the game data would overwrite these
  // cells.
  const int content = app->m_ConfigData.GlobalData[GameLibrary::GLOBAL_CONTENT_FLAGS];
  if (content & CONTENT_GLASSES) live[L_GLASSES_CONTENT] = 1;
  if (content & CONTENT_EXTRA) live[L_EXTRA_CONTENT] = 1;
  _CopyContentValues();
}

// Runs at Initialize and again each Update, so a changed glasses setting reaches the configuration
// within a frame. Without the content flag both the copy and the live switch are forced to 0,
// whatever a save held.
void CGameMainScene::_CopyContentValues() {
  CApp* app = GetOwner();
  auto& live = app->m_GameData.LocalSystemData;
  if (app->m_ConfigData.GlobalData[GameLibrary::GLOBAL_CONTENT_FLAGS] & CONTENT_GLASSES) {
    app->m_ConfigData.ConfigData[CONFIG_GLASSES_COPY] = live[L_GLASSES_SETTING];
  } else {
    app->m_ConfigData.ConfigData[CONFIG_GLASSES_COPY] = 0;
    live[L_GLASSES_ON] = 0;
  }
}

void CGameMainScene::Update() {
  _CopyContentValues();
  m_pSubSceneControl->Update();
  // Kinds without a sub-scene leave the control empty: the route then runs again.
  if (!m_pSubSceneControl->GetTaskControl().IsEmpty()) return;
  // IsBusy also covers the application's own scene stack, so a queued PopScene, as from
  // _LoadPlayViewData, keeps the route from running on while this scene waits to go.
  if (!IsBusy()) _ExecuteStory();
}

void CGameMainScene::Draw() {
  GetOwner()->m_DrawFrame.Clear(kBlack);
  m_pSubSceneControl->Draw();
}

bool CGameMainScene::IsBusy() {
  return m_pSubSceneControl->IsBusy() || GetOwner()->IsSceneBusy();
}

CGameData& CGameMainScene::GetGameData() { return GetOwner()->m_GameData; }

IMenuApp& CGameMainScene::GetApp() { return *GetOwner(); }

Base::Input::IKeyboard& CGameMainScene::GetKeyboard() { return GetOwner()->m_Keyboard; }

// The kind is written to the live game data as well as queued, because a save made later needs it
// for _RestoreAfterLoad.
void CGameMainScene::ChangeSubScene(int kind) {
  GetOwner()->m_GameData.LocalSystemData[L_SUB_SCENE_KIND] = kind;
  m_pSubSceneControl->JumpScene(kind);
  m_pSubSceneControl->SetTrans(Trans_None, 0);
}

// The play-view flag picks both the talk manager and the sub-scene kind, so the two match. The
// script is handed over before the change is queued; with no manager, the sub-scene is still
// entered.
void CGameMainScene::_StartSubScene(int mainKind, int playViewKind, const std::string& script) {
  if (CTalkManager* manager = GetTalkManager(m_IsPlayView)) manager->PlayScript(script);
  ChangeSubScene(m_IsPlayView ? playViewKind : mainKind);
}

void CGameMainScene::StartTalkScene(const std::string& script) {
  _StartSubScene(SUB_SCENE_TALK, SUB_SCENE_TALK_PLAY_VIEW, script);
}

// The three battle values travel through the configuration, not as arguments, and are stored
// before the sub-scene is queued.
void CGameMainScene::StartRPGTalkScene(const std::string& script, int change1, int change2, int panel) {
  auto& config = GetOwner()->m_ConfigData.ConfigData;
  config[CONFIG_BATTLE_CHANGE1] = change1;
  config[CONFIG_BATTLE_CHANGE2] = change2;
  config[CONFIG_BATTLE_PANEL] = panel;
  _StartSubScene(SUB_SCENE_RPG_TALK, SUB_SCENE_RPG_TALK_PLAY_VIEW, script);
}

void CGameMainScene::JumpToTitle() {
  GetOwner()->JumpScene(SCENE_JUMP_TO_TITLE, Trans_Fade, 30);
  if (CTalkManager* manager = GetOwner()->m_pTalkManager) manager->StopMessageVoices();
}

// Moves pending amounts into the totals: a total of 5 with 3 pending becomes 8 and 0. Zeroing the
// pending cell means a second call adds nothing.
void CGameMainScene::_UpdateRouteCounters() {
  auto& live = GetOwner()->m_GameData.LocalSystemData;
  for (int i = 0; i < 100; ++i) {
    int& pending = live[size_t(L_ROUTE_PENDING + i)];
    if (pending == 0) continue;
    live[size_t(L_ROUTE_TOTAL + i)] += pending;
    pending = 0;
  }
}

void CGameMainScene::StoreTalkData() {
  CApp* app = GetOwner();
  if (!app->m_pTalkManager) return;
  GameLibrary::TalkManagerData talk;
  app->m_pTalkManager->GetSaveData(talk);
  app->m_GameData.m_pTalk->Assign(talk);
}

// The talk state is read from the manager after the general copy, so the snapshot holds the
// current one and not what the game data last stored. The two marks go on the snapshot only;
// _RestoreSelection takes them off again.
void CGameMainScene::StoreSceneStartData() {
  CApp* app = GetOwner();
  app->m_SceneStartGameData.Assign(app->m_GameData);
  if (app->m_pTalkManager) app->m_pTalkManager->GetSaveData(*app->m_SceneStartGameData.m_pTalk);
  app->m_SceneStartGameData.m_Saved = true;
  app->m_SceneStartGameData.LocalSystemData[L_SELECTION_SNAPSHOT] = 1;
}

// A slot's mark n sets GLOBAL_RESTORE_MARK + n; a slot holding a mark outside the table marks nothing, and
// says so.
void CGameMainScene::_MarkRestored(const CGameData& data) {
  auto& global = GetOwner()->m_ConfigData.GlobalData;
  const int mark = data.LocalSystemData[L_RESTORE_MARK];
  // The bound is the room left behind GLOBAL_RESTORE_MARK: with 1000 cells and marks starting at
  // 400, say, mark 599 is the last accepted.
  if (mark >= 0 && mark < int(global.size()) - GLOBAL_RESTORE_MARK) global[size_t(GLOBAL_RESTORE_MARK + mark)] = 1;
  else DebugLog("CGameMainScene::_MarkRestored() セーブデータの復元マーク%dが範囲外", mark);
}

void CGameMainScene::_RestoreTalkState(const CGameData& data) {
  CApp* app = GetOwner();
  CTalkManager* talk = app->m_pTalkManager;
  if (talk) talk->SetSaveData(*data.m_pTalk);
  // Listeners are told after the talk state is restored, so that current settings are applied on
  // top of the saved state, even when there is no talk manager.
  app->m_ConfigData.NotifyUpdateConfig();
  if (talk && talk->GetCgManager().IsMoviePlaying()) talk->GetCgManager().UpdateMovieLayer();
}

// The event picture's CG variant follows the setting, as the talk command that loads it does.
void CGameMainScene::_SwapBackgroundVariant() {
  CApp* app = GetOwner();
  CTalkManager* talk = app->m_pTalkManager;
  if (!talk) return;
  const auto* record = app->m_GameData.m_pTalk->m_Cg.Find(kBackgroundLayer);
  if (!record) return;
  const std::string name =
      GameLibrary::EventPictureVariant(record->m_FileName, app->m_ConfigData.ConfigData[CONFIG_CG_VARIANT]);
  if (name == record->m_FileName) return;
  // Position, brightness and motion are set again below because the image that carried them is
  // deleted; the position comes from the saved record.
  const int x = record->m_DesignPosX, y = record->m_DesignPosY;
  auto& cg = talk->GetCgManager();
  cg.DeleteImage(kBackgroundLayer, false);
  cg.LoadImage(kBackgroundLayer, false, name);
  cg.SetPosition(kBackgroundLayer, x, y);
  cg.SetBright(kBackgroundLayer, 256);
  cg.EndInMotion(kBackgroundLayer);
  talk->StartTrans(0, 0);
}

// A saved kind no sub-scene has leaves the story scene empty, a black screen: said in the log.
void CGameMainScene::_EnterSubScene(int kind) {
  // SUB_SCENE_NONE is a valid saved value and is not logged. An unknown kind is logged but still
  // requested, and the factory answers it with null.
  if (kind != SUB_SCENE_NONE && std::find(std::begin(kSubSceneKinds), std::end(kSubSceneKinds), kind) == std::end(kSubSceneKinds))
    DebugLog("CGameMainScene::_EnterSubScene() セーブデータのサブシーンの種類%dが範囲外", kind);
  m_pSubSceneControl->JumpScene(kind);
  m_pSubSceneControl->SetTrans(Trans_None, 0);
}

void CGameMainScene::_RestoreAfterLoad() {
  IStoryScene* registered = GetOwner()->m_pStoryScene;
  if (!registered) return;
  // A call on another story scene is passed to the registered one, which then finds itself
  // registered and does the work, so the forwarding ends after one step.
  if (registered != this) return registered->_RestoreAfterLoad();
  CApp* app = GetOwner();
  _MarkRestored(app->m_GameData);
  _RestoreTalkState(app->m_GameData);
  // Comes after the talk state is restored, since it replaces an image in the talk manager's CG
  // layers.
  _SwapBackgroundVariant();
  _EnterSubScene(app->m_GameData.LocalSystemData[L_SUB_SCENE_KIND]);
}

void CGameMainScene::_RestoreSelection() {
  CApp* app = GetOwner();
  CGameData& snapshot = app->m_SceneStartGameData;
  app->m_GameData.Assign(snapshot);
  _MarkRestored(snapshot);
  _RestoreTalkState(snapshot);
  const int kind = snapshot.LocalSystemData[L_SUB_SCENE_KIND];
  app->m_GameData.LocalSystemData[L_SUB_SCENE_KIND] = kind;
  _EnterSubScene(kind);
  // Copied a second time so that changes the restore steps made to the live data do not survive.
  app->m_GameData.Assign(snapshot);
  // The snapshot is used up by one restore; StoreSceneStartData has to mark it again.
  snapshot.m_Saved = false;
  snapshot.LocalSystemData[L_SELECTION_SNAPSHOT] = 0;
}

// Ends a replay by bringing back the game stashed before it. The files are loaded first because
// the main talk manager takes its state from the loaded game data.
void CGameMainScene::_LoadPlayViewData() {
  CApp* app = GetOwner();
  app->m_ConfigData.ConfigData[CONFIG_STORY_LEAVE] = 1;
  app->m_GameData.Load(SaveFolderFile("play_view.sav"));
  app->m_SceneStartGameData.Load(SaveFolderFile("play_view2.sav"));
  if (app->m_pTalkManager) app->m_pTalkManager->SetSaveData(*app->m_GameData.m_pTalk);
  if (app->m_pPlayViewTalkManager) app->m_pPlayViewTalkManager->Reset();
  // Tells the replay list that the replay has ended: the list sets 1 when it starts one, finds 2
  // here, and returns the value to 0.
  app->m_ViewReturnState = 2;
  app->PopScene();
}

// Draws the sub-scene, copies the frame into a texture, draws it back reduced into the target's
// top left corner, and saves that 154 x 86 area as a BMP. The target's picture is overwritten on
// the way. Returns false without a device, when a texture or surface cannot be made, or for an
// aspect class other than 0 and 1.
bool CGameMainScene::SaveSmallImage(const std::string& path) {
  using namespace Base::Graphics::Graphics3D;
  CApp* app = GetOwner();
  const int aspect = app->m_ConfigData.ConfigData[CONFIG_ASPECT_CLASS];
  CD3DDevice* device = CD3DDeviceReference::GetDevice();
  if (!device) return false;
  bool saved = false;
  // Opens a device scene only if none is open, and remembers it, so that a caller's scene is not
  // closed at the end.
  const bool began = !device->IsBeginScene() && device->BeginScene();
  CD3DSurface target;
  IDirect3DSurface8* surface = device->GetRenderTargetSurface();
  target.Attach(surface ? surface : device->GetBackBuffer());
  const SIZE screen = device->GetScreenSize();
  CD3DTexture* texture = device->CreatePoolTexture(D3DFORMAT(103), int(screen.cx), int(screen.cy));
  if (texture && target.IsCreated()) {
    app->m_DrawFrame.Clear(kBlack);
    m_pSubSceneControl->DrawCapture();
    D3DSURFACE_DESC desc{};
    target.GetDesc(&desc);
    texture->CopyFromD3DSurface(&target, 0, 0, 0, 0, int(desc.Width), int(desc.Height));
    device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
    if (aspect == 0 || aspect == 1) {
      // Aspect class 1 takes only the top three quarters: of a 1280 x 960 target, rows 0 to 719,
      // which gives the same 16:9 shape as a full 1280 x 720 one.
      const float height = aspect == 0 ? float(desc.Height) : float(int(float(desc.Height) * 0.75f));
      texture->DrawRect(RECTF{0, 0, float(kThumbWidth), float(kThumbHeight)}, RECTF{0, 0, float(desc.Width), height},
                        0xFFFFFFFF);
      CD3DSurface thumbnail;
      if (thumbnail.Create(desc.Format, kThumbWidth, kThumbHeight)) {
        CopyD3DSurface(0, 0, 0, 0, kThumbWidth, kThumbHeight, &target, &thumbnail);
        saved = Base::Graphics::Graphics2D::ISurface::SaveBmp(&thumbnail, path);
        thumbnail.Release();
      }
    }
  }
  // Reached on failure too once there is a device, so the pool texture goes back and a scene begun
  // here is ended.
  if (texture) device->ReleasePoolTexture(texture);
  if (began) device->EndScene();
  target.Release();
  return saved;
}

}  // namespace Velmora
