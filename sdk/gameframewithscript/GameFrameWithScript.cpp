/*
 * Keeps two stacks in step: the scene control holds the live scenes, while the game data holds a
 * record of kind, script file and function for each, which can be saved. Jumps and calls funnel
 * into _Enter, which changes the record and queues the matching command with its transition;
 * _ReturnScene pops both sides, and LoadGame rebuilds the live side from loaded records. The inner
 * factory makes the scenes and owns them until released. The host hands over the window, draw
 * frame and input devices before Start, since the talk managers need mouse and virtual key. Update
 * then runs the queued commands and follows the window's screen depth.
 */
#include "sdk/gameframewithscript/GameFrameWithScript.h"

#include "sdk/base/file/ScriptReader.h"
#include "sdk/gameframewithscript/ExecuteCgViewInnerScene.h"
#include "sdk/gameframewithscript/ExecuteCgViewScene.h"
#include "sdk/gameframewithscript/ExecuteDataScene.h"
#include "sdk/gameframewithscript/ExecuteClearAndJumpScene.h"
#include "sdk/gameframewithscript/ExecutePlayViewScene.h"
#include "sdk/gameframewithscript/ExecuteConfigScene.h"
#include "sdk/gameframewithscript/ExecuteScriptScene.h"
#include "sdk/gameframewithscript/ExecuteScriptToolScene.h"
#include "sdk/gameframewithscript/ExecuteSoundViewScene.h"
#include "sdk/gameframewithscript/ExecuteTalkScene.h"
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"
#include "sdk/graphics2d/kernels/BltSurface.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Direct3D8.h"

#include <cstdio>
#include <cstring>

namespace VostGameSDK4th::GameFrameWithScript {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

namespace G3D = Base::Graphics::Graphics3D;
using GameLibrary::SceneStackEntry;

// Lookups go by the kind stored in each row, so row order is free. A new kind needs
// kExecuteSceneCount raised with it: an excess row does not compile, and a missing one would be
// zero-filled, letting an empty name match kind 0.
const std::array<EXECUTE_SCENE_NAME, kExecuteSceneCount> kExecuteSceneNameTable = {{
    {ExecuteScene_Normal, "Normal"},
    {ExecuteScene_Talk, "Talk"},
    {ExecuteScene_Talk_PlayView, "Talk_PlayView"},
    {ExecuteScene_Config, "Config"},
    {ExecuteScene_CgView, "CgView"},
    {ExecuteScene_PlayView, "PlayView"},
    {ExecuteScene_SoundView, "SoundView"},
    {ExecuteScene_Save, "Save"},
    {ExecuteScene_Load, "Load"},
    {ExecuteScene_CgView_Inner, "CgView_Inner"},
    {ExecuteScene_ScriptTool, "ScriptTool"},
    {ExecuteScene_Clear_JumpInitScene, "Clear_JumpInitScene"},
    {ExecuteScene_Clear_JumpTitleScene, "Clear_JumpTitleScene"},
}};

int32_t FindExecuteSceneKind(const std::string& name) {
  for (const EXECUTE_SCENE_NAME& entry : kExecuteSceneNameTable)
    if (name == entry.name) return entry.kind;
  // Callers must test for -1 before using it as a kind: negative numbers are user kinds, and
  // _JumpUserScene(1) also arrives as -1.
  return -1;
}

int32_t FindTransitionKind(const std::string& name) {
  for (const G3D::TransitionName& entry : G3D::TransitionNameTable)
    if (name == entry.name) return entry.id;
  // An unknown name and a real "no transition" give the same result, so a caller that must tell
  // them apart cannot do it from this value.
  return G3D::Trans_None;
}

namespace {

constexpr char kInitFile[] = "cfg\\init.ini";
constexpr char kDefaultStartScript[] = "scene\\main.txt";
constexpr char kDefaultStartFunction[] = "main";
constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr int kLoadFadeFrames = 40;
constexpr int kTitleFadeFrames = 60;
constexpr int kTalkMuteMs = 1000;
// Configuration ints: the full-screen depth, the sound-effect volume.
// Game data system int: the phase window's index.
constexpr int kPhaseIndex = 6;

// Leading blanks are skipped and reading stops at the first character that is no digit: "120px"
// gives 120, while "" or "abc" gives 0.
int ReadNumber(const std::string& text) {
  int value = 0;
  return std::sscanf(text.c_str(), "%d", &value) == 1 ? value : 0;
}

// Accepts null, so the top of an empty stack can be passed straight in.
bool IsSavedMenuRecord(const SceneStackEntry* entry) {
  return entry && (entry->kind == ExecuteScene_Save || entry->kind == ExecuteScene_Load);
}

}  // namespace

// --- inner task factory ---

CGameFrameWithScript_InnerTaskFactory::~CGameFrameWithScript_InnerTaskFactory() {
  // Whatever was never handed back through Release is still listed here and is deleted with the
  // factory.
  for (GameBase::ITask* task : m_Tasks) delete task;
}

// Scenes of the kinds still to come are not made: the scene control then shows none.
IExecuteScene* CGameFrameWithScript_InnerTaskFactory::_NewScene(int32_t kind) {
  // A script scene takes its file and function from the frame at the moment it is made, which is
  // why every move to one sets the current script before queuing the command.
  CGameFrameWithScript* frame = GetOwner();
  switch (kind) {
    case ExecuteScene_Normal:
      return new CExecuteScriptScene(frame->GetCurrentScriptFilename(), frame->GetCurrentFunctionName());
    case ExecuteScene_Talk: return new CExecuteTalkScene(false);
    case ExecuteScene_Talk_PlayView: return new CExecuteTalkScene(true);
    case ExecuteScene_PlayView: return new CExecutePlayViewScene;
    case ExecuteScene_SoundView: return new CExecuteSoundViewScene;
    case ExecuteScene_Config: return new CExecuteConfigScene;
    case ExecuteScene_CgView: return new CExecuteCgViewScene;
    case ExecuteScene_Save: return new CExecuteDataScene(false);
    case ExecuteScene_Load: return new CExecuteDataScene(true);
    case ExecuteScene_CgView_Inner: return new CExecuteCgViewInnerScene;
    case ExecuteScene_ScriptTool: return new CExecuteScriptToolScene;
    case ExecuteScene_Clear_JumpInitScene: return new CExecuteClearAndJumpInitScene;
    case ExecuteScene_Clear_JumpTitleScene: return new CExecuteClearAndJumpTitleScene;
    default: return nullptr;
  }
}

GameBase::ITask* CGameFrameWithScript_InnerTaskFactory::Create(int32_t kind) {
  if (kind < 0) return nullptr;  // a user kind; the frame has no user factory
  IExecuteScene* scene = _NewScene(kind);
  if (!scene) return nullptr;
  // Scenes are constructed with a null owner, so their constructors cannot reach the frame; what
  // they need that early has to come as an argument, as the script scene's names do.
  scene->SetOwner(GetOwner());
  m_Tasks.push_back(scene);
  return scene;
}

// Deletes only tasks this factory listed; null or a foreign pointer falls through untouched. The
// entry is erased before the delete, and the loop must end there because erase invalidates the
// iterator.
void CGameFrameWithScript_InnerTaskFactory::Release(GameBase::ITask* task) {
  for (auto it = m_Tasks.begin(); it != m_Tasks.end(); ++it) {
    if (*it != task) continue;
    m_Tasks.erase(it);
    delete task;
    return;
  }
}

// --- the frame ---

CGameFrameWithScript::CGameFrameWithScript() {
  _ReadInitFile();
  // Made whatever the file held: every scene operation needs them.
  m_pInnerTaskFactory = std::make_unique<CGameFrameWithScript_InnerTaskFactory>(this);
  m_pSceneControl = std::make_unique<GameBase::CSceneTaskControl>();
  // The control and its task control get raw pointers to both factories, so the factories have to
  // outlive it.
  m_pSceneControl->SetSceneFactory(m_pInnerTaskFactory.get());
  m_pTransFactory = std::make_unique<G3D::CTrans3DFactory>();
  m_pSceneControl->GetTaskControl().SetTransFactory(m_pTransFactory.get());
  m_StartScriptFile = kDefaultStartScript;
  m_StartFunction = kDefaultStartFunction;
  m_ConfigData.Load();
}

CGameFrameWithScript::~CGameFrameWithScript() {
  m_ConfigData.Save();
  // The scenes go before the factory that made them and the talk managers they drive.
  m_pSceneControl.reset();
  // Scenes the control did not release are deleted here, while the transition factory and the talk
  // managers still exist.
  m_pInnerTaskFactory.reset();
  m_pTransFactory.reset();
  m_pTalkManager.reset();
  m_pPlayViewTalkManager.reset();
}

// Reads key and value pairs, ignoring unknown keys. Without the file the names stay empty and the
// sizes 0, which also turns the thumbnail off. "#PhaseWinFilename" opens a list, one name a line,
// that runs to "##" or the end of the file.
void CGameFrameWithScript::_ReadInitFile() {
  Base::File::CScriptReader reader;
  if (!reader.Load(kInitFile)) return;
  std::string tokens[2];
  while (reader.ReadLine(tokens, 2)) {
    // A reference into tokens, not a copy: the phase window branch reads further lines into the
    // same array and so changes key. Nothing may test key after that branch.
    const std::string& key = tokens[0];
    if (key == "EntryPointScriptFilename") {
      m_EntryPointScriptFile = tokens[1];
      m_EntryPointFunction = kSceneFunction;
    } else if (key == "TitleSceneScriptFilename") {
      m_TitleSceneScriptFile = tokens[1];
      m_TitleSceneFunction = kSceneFunction;
    } else if (key == "SaveSmallImageSizeW") {
      m_SaveSmallImageWidth = ReadNumber(tokens[1]);
    } else if (key == "SaveSmallImageSizeH") {
      m_SaveSmallImageHeight = ReadNumber(tokens[1]);
    } else if (key == "PhaseWinPosX") {
      m_PhaseWinX = ReadNumber(tokens[1]);
    } else if (key == "PhaseWinPosY") {
      m_PhaseWinY = ReadNumber(tokens[1]);
    } else if (key == "#PhaseWinFilename") {
      // Names past the 200th are read over and dropped.
      for (int index = 0; reader.ReadLine(tokens, 2) && tokens[0] != "##"; ++index)
        if (index < kPhaseWindowCount) m_PhaseWinFiles[size_t(index)] = tokens[0];
    }
  }
}

// Null until the host has set an application base, so each caller checks the result.
Base::AppFrame::IWindow* CGameFrameWithScript::_Window() {
  return m_pAppBase ? m_pAppBase->GetWindow() : nullptr;
}

void CGameFrameWithScript::SetAppBase(Base::AppFrame::IAppBase* appBase) {
  m_pAppBase = appBase;
  if (Base::AppFrame::IWindow* window = _Window()) {
    int width = 0, height = 0;
    window->GetClientSize(width, height);
    m_ConfigData.m_ScreenWidth = width;
    m_ConfigData.m_ScreenHeight = height;
  }
}

void CGameFrameWithScript::SetMouse(Base::Input::IMouse* mouse) {
  m_pMouse = mouse;
  _CreateTalkManagers();
}

void CGameFrameWithScript::SetVirtualKey(Base::Input::CVirtualKey* virtualKey) {
  m_pVirtualKey = virtualKey;
  _CreateTalkManagers();
}

// Both setters call this, so they may come in either order. Calling one again with both devices
// present replaces the two managers and loses the state they held.
void CGameFrameWithScript::_CreateTalkManagers() {
  if (!m_pMouse || !m_pVirtualKey) return;
  for (bool playView : {false, true}) {
    auto manager = std::make_unique<GameLibrary::CTalkManager>(&m_ConfigData, &m_TexturePool, m_pVirtualKey,
                                                               m_pMouse, playView);
    // The draw frame is passed on only here; SetDrawFrame just stores it, so it belongs before the
    // second of the two input setters.
    manager->SetDrawFrame(m_pDrawFrame);
    (playView ? m_pPlayViewTalkManager : m_pTalkManager) = std::move(manager);
  }
  _ApplyPhaseWindow();
}

bool CGameFrameWithScript::OpenSystemSound(int channel, const std::string& file) {
  if (channel < 0 || channel >= kSystemSoundCount) return false;
  return m_SystemSound[channel].Open(file);
}

// Start reads these names once, so a change after it does not move the running game.
void CGameFrameWithScript::SetStartScript(const std::string& file, const std::string& function) {
  m_StartScriptFile = file;
  m_StartFunction = function;
}

GameLibrary::CScriptToolHelper* CGameFrameWithScript::GetScriptTool() {
  return m_pScriptTool ? m_pScriptTool : GameLibrary::CScriptToolHelper::GetInstance();
}

void CGameFrameWithScript::Start() {
  // A connected script editor takes precedence: its tool scene is entered in place of the start
  // script.
  if (GetScriptTool()->IsConnected()) {
    _Enter(&GameBase::CSceneTaskControl::JumpScene, SceneStackEntry{ExecuteScene_ScriptTool, "", ""}, G3D::Trans_None,
           0);
    return;
  }
  _JumpScriptScene(m_StartScriptFile, m_StartFunction, G3D::Trans_None, 0);
}

void CGameFrameWithScript::Update() {
  m_pSceneControl->Update();
  Base::AppFrame::IWindow* window = _Window();
  if (!window) return;
  const int depth = window->GetFullScreenBitDepth();
  // The window's depth wins here: if it changed outside the configuration, the new value is stored
  // first, so ApplyConfig finds both equal, leaves the window alone and only notifies.
  if (depth == m_ConfigData.ConfigData[CONFIG_SCREEN_MODE]) return;
  m_ConfigData.ConfigData[CONFIG_SCREEN_MODE] = depth;
  ApplyConfig();
}

// When a scene has changed the stored mode, the difference is pushed to the window. The listeners
// are notified in either case, even without a window.
void CGameFrameWithScript::ApplyConfig() {
  Base::AppFrame::IWindow* window = _Window();
  if (window && m_ConfigData.ConfigData[CONFIG_SCREEN_MODE] != window->GetFullScreenBitDepth())
    window->SetFullScreen(m_ConfigData.ConfigData[CONFIG_SCREEN_MODE]);
  m_ConfigData.NotifyUpdateConfig();
}

void CGameFrameWithScript::_PlaySystemSound(int channel) {
  Base::Sound::CSoundEx& sound = m_SystemSound[channel];
  // Multiplying first keeps the integer division exact enough: 80 gives 400 and 33 gives 165,
  // where 33 / 100 first would give 0. The setting is read at each play, so a change is heard from
  // the next sound on.
  sound.SetVolumeLinear(m_ConfigData.ConfigData[CONFIG_SE_VOLUME] * 500 / 100);
  sound.SetPan(0);
  sound.Play(false, 0.0);
}

// --- scene-stack operations ---

void CGameFrameWithScript::_SetCurrentScript(const std::string& file, const std::string& function) {
  m_CurrentScriptFile = file;
  m_CurrentFunction = function;
}

void CGameFrameWithScript::_CaptureBeforeMenu(int32_t kind) {
  // Must run before the move is recorded and queued. Going from Normal (0) to Save (7) takes the
  // picture; from Config (3) to Save (7) does not, so the thumbnail still shows the game and not
  // the menu.
  const int32_t current = m_pSceneControl->GetCurrentKind();
  if (!IsMenuSceneKind(current) && IsMenuSceneKind(kind)) CreateSaveSmallImage();
}

// A jump replaces the top record, a call or a fast call pushes one; the scene control then
// queues the command and the transition that shows it.
void CGameFrameWithScript::_Enter(SceneCommand command, const SceneStackEntry& record, int32_t trans,
                                  int32_t frames) {
  // The command pointer selects both the record change and the control call. Any command other
  // than JumpScene is recorded as a push, so a new kind of command needs its own case here.
  if (command == &GameBase::CSceneTaskControl::JumpScene)
    m_GameData.SetSceneStackTop(record);
  else
    m_GameData.PushSceneStack(record);
  ((*m_pSceneControl).*command)(record.kind);
  m_pSceneControl->SetTrans(trans, frames);
}

void CGameFrameWithScript::_EnterScriptScene(SceneCommand command, const std::string& file,
                                             const std::string& function, int32_t trans, int32_t frames) {
  _SetCurrentScript(file, function);
  _Enter(command, SceneStackEntry{ExecuteScene_Normal, file, function}, trans, frames);
}

void CGameFrameWithScript::_EnterScene(SceneCommand command, int32_t kind, int32_t trans, int32_t frames) {
  _CaptureBeforeMenu(kind);
  _Enter(command, SceneStackEntry{kind, "", ""}, trans, frames);
}

void CGameFrameWithScript::_EnterTalkScene(SceneCommand command, const std::string& file, bool playView,
                                           int32_t trans, int32_t frames) {
  // Without a manager the talk scene is still entered, only no script is started. The file name
  // goes to the manager alone; the record below leaves it empty.
  if (GameLibrary::CTalkManager* manager = playView ? GetPlayViewTalkManager() : GetTalkManager())
    manager->PlayScript(file);
  _Enter(command, SceneStackEntry{playView ? ExecuteScene_Talk_PlayView : ExecuteScene_Talk, "", ""}, trans, frames);
}

void CGameFrameWithScript::_ReturnScene(int32_t trans, int32_t frames) {
  // The record goes first, so that the new top names the scene being returned to and its script is
  // current before the control pops. With an empty stack the current names stay as they were.
  m_GameData.PopSceneStack();
  if (const SceneStackEntry* top = m_GameData.GetSceneStackTop()) _SetCurrentScript(top->scriptFile, top->functionName);
  m_pSceneControl->PopScene();
  m_pSceneControl->SetTrans(trans, frames);
}

void CGameFrameWithScript::ClearAndJumpTitle() {
  _Enter(&GameBase::CSceneTaskControl::JumpScene, SceneStackEntry{ExecuteScene_Clear_JumpTitleScene, "", ""},
         G3D::Trans_Fade, kTitleFadeFrames);
}

void CGameFrameWithScript::ResetTalkManagers() {
  for (GameLibrary::CTalkManager* manager : {GetTalkManager(), GetPlayViewTalkManager()}) {
    if (!manager) continue;
    manager->GetSoundManager().MuteAll(kTalkMuteMs);
    manager->StopVoice();
    manager->StopMultiVoice();
  }
}

// --- load and save ---

bool CGameFrameWithScript::SaveGame(const std::string& path) {
  // The talk state lives in the manager while the game runs, so it is copied into the game data
  // just before writing.
  if (GameLibrary::CTalkManager* manager = GetTalkManager()) manager->GetSaveData(*m_GameData.m_pTalk);
  return m_GameData.Save(path, true);
}

bool CGameFrameWithScript::LoadGame(const std::string& path) {
  // Read apart from the live data: a slot that cannot be read leaves the running game alone.
  GameLibrary::CGameData loaded;
  if (!loaded.Load(path)) return false;
  m_GameData.Assign(loaded);
  if (GameLibrary::CTalkManager* manager = GetTalkManager()) manager->SetSaveData(*m_GameData.m_pTalk);
  // A save made from the save menu has that menu on top; dropping the record makes the load resume
  // beneath it. Stored Normal, Save becomes Normal.
  if (IsSavedMenuRecord(m_GameData.GetSceneStackTop())) m_GameData.PopSceneStack();
  if (const SceneStackEntry* top = m_GameData.GetSceneStackTop()) _SetCurrentScript(top->scriptFile, top->functionName);
  // With no records there is nothing to rebuild: the data is loaded, the live scenes stay, and the
  // load still counts as done.
  if (m_GameData.m_SceneStack.empty()) return true;
  std::vector<int32_t> kinds;
  for (const SceneStackEntry& entry : m_GameData.m_SceneStack) kinds.push_back(entry.kind);
  // Pending commands and old scenes go first, so only the loaded list remains. The control is
  // driven directly because the records already exist; going through _Enter would push them a
  // second time.
  m_pSceneControl->ClearCommand();
  m_pSceneControl->ClearSceneStack();
  m_pSceneControl->CallSceneList(int32_t(kinds.size()), kinds.data());
  m_pSceneControl->SetTrans(G3D::Trans_Fade, kLoadFadeFrames);
  return true;
}

// --- the save thumbnail ---

bool CGameFrameWithScript::CreateSaveSmallImage() {
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  if (!device || m_SaveSmallImageWidth <= 0 || m_SaveSmallImageHeight <= 0) return false;
  // Works both inside and outside a frame being drawn: a scene is begun only when none is open,
  // and only one begun here is ended, so a caller's open scene is left open.
  const bool began = !device->IsBeginScene() && device->BeginScene();
  const bool made = _RenderSmallImage(device);
  if (began) device->EndScene();
  return made;
}

// Draws the capture at full size on the current target, copies it to a texture, draws that back
// scaled into the top left corner, and copies the corner out through a surface into the bitmap.
// The target's former content is lost.
bool CGameFrameWithScript::_RenderSmallImage(G3D::CD3DDevice* device) {
  G3D::CD3DSurface target;
  if (!target.Attach(device->GetRenderTargetSurface()) && !target.Attach(device->GetBackBuffer())) return false;
  const SIZE screen = device->GetScreenSize();
  G3D::CD3DTexture* picture = device->CreatePoolTexture(G3D::kDisplayFormat, screen.cx, screen.cy);
  if (!picture) return false;
  if (m_pDrawFrame) m_pDrawFrame->Clear(kBlack);
  DrawCapture();
  const int width = m_SaveSmallImageWidth, height = m_SaveSmallImageHeight;
  bool made = picture->CopyFromD3DSurface(&target, 0, 0, 0, 0, screen.cx, screen.cy);
  if (made) {
    device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
    made = picture->DrawRect(G3D::RECTF{0, 0, float(width), float(height)},
                             G3D::RECTF{0, 0, float(screen.cx), float(screen.cy)}, 0xFFFFFFFF);
  }
  G3D::CD3DSurface small;
  // Each step runs only if those before it succeeded, so a failure skips the rest but still
  // reaches the release below.
  made = made && small.Create(G3D::kDisplayFormat, width, height) &&
         G3D::CopyD3DSurface(0, 0, 0, 0, width, height, &target, &small) &&
         m_SaveSmallImage.Create(width, height, false, false, G3D::kDisplayFormat, 0) &&
         Base::Graphics::Graphics2D::BlendBltSurfaceAt(&m_SaveSmallImage, &small, 255, 0, 0);
  // The picture comes from the device's pool, so no path may return between its creation and this
  // line.
  device->ReleasePoolTexture(picture);
  return made;
}

// --- the phase window ---

void CGameFrameWithScript::_ApplyPhaseWindow() {
  const int index = m_GameData.LocalSystemData[kPhaseIndex];
  // An index outside the list (a script or a save can set it) leaves the windows as they are.
  if (index < 0 || index >= kPhaseWindowCount) return;
  // All 200 entries exist from construction, so an index in range but past the names listed in the
  // init file yields an empty name.
  const std::string& file = m_PhaseWinFiles[size_t(index)];
  for (GameLibrary::CTalkManager* manager : {GetTalkManager(), GetPlayViewTalkManager()}) {
    if (!manager || manager->GetMsgWindowFile() == file) continue;
    manager->GetMessageManager().GetWinTask().SetPhaseImage(file, m_PhaseWinX, m_PhaseWinY);
  }
}

}  // namespace VostGameSDK4th::GameFrameWithScript
