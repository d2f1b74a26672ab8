/*
 * Runs the game from start-up to the last saved settings. The constructor loads the settings and
 * registers the handlers, and Main then fits the window to the desktop, queues the first scene and
 * repeats _RunFrame until the message pump ends. Each iteration settles a requested window size
 * first, then updates and draws the scenes, or only draws them while the window is inactive. A
 * size change deletes the talk managers and normally remakes Direct3D; if that fails,
 * m_ChangePending holds the scenes back until a retry succeeds. The settings array is the shared
 * state: window type, size classes and screen mode have to agree in it.
 */
#include "game/app/App.h"

#include "game/widget/ScenePictureFiles.h"
#include "platform/win32/Owner.h"
#include "platform/win32/kernel/ConsoleApi.h"
#include "platform/win32/user/Paint.h"
#include "platform/win32/user/WorkArea.h"

#include "game/core/ChangeWindow.h"
#include "game/core/GameKey.h"
#include "game/app/GameTask.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/debug/StartUpTimes.h"
#include "sdk/base/file/InitializerScript.h"
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"
#include "sdk/sound/WaveSound.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>

namespace Velmora {

using namespace VostGameSDK4th;
using Base::AppFrame::CInitializerScript;
using Base::Graphics::Graphics3D::CD3DDevice;
using Base::Graphics::Graphics3D::CTrans3DFactory;
using Base::Graphics::Graphics3D::Trans_Fade;
using Base::Graphics::Graphics3D::Trans_None;

namespace {

constexpr DWORD kDeviceRetryMs = 1000;
constexpr DWORD kCaretColor = 0xFFFFFFFF;
constexpr int kEditFontHeights[] = {16, 12, 10};  // by size class: 1280, 1024, 800 wide
constexpr int kLeastScaledDownCommentLetters = 12;
const char* const kSystemSoundFiles[3] = {"sys\\001.ogg", "sys\\002.ogg", "sys\\004.ogg"};

// Null while there is no Direct3D object, as between a failed window change and its retry, so
// callers test the result.
CD3DDevice* DeviceOf(Base::Graphics::Graphics3D::CDirect3DDrawFrame& frame) {
  return frame.GetDirect3D8() ? frame.GetDirect3D8()->m_Device : nullptr;
}

// The application base of the running game, for the console control thread, which the manager's
// per-thread lookup does not know; the base outlives the application object.
std::atomic<Base::AppFrame::IAppBase*> g_SessionEndTarget{nullptr};

// The end of the session (shutdown, logout, the terminal's closing) ends the game as a close of
// its window does, without the question: the settings and read marks are saved on the way out.
BOOL OnSessionEnd(DWORD) {
  // Read once, so the test and the call see the same pointer. FALSE passes the event on to the
  // next console handler.
  Base::AppFrame::IAppBase* appBase = g_SessionEndTarget.load();
  if (!appBase) return FALSE;
  appBase->ForceClose();
  return TRUE;
}

}  // namespace

// The order matters: the settings are loaded before _BindKeys reads the key swap from them, and
// the session-end target is stored before the handler that reads it on another thread is
// registered.
CApp::CApp(ISceneFactory* sceneFactory, int frameLimit)
    : m_pSceneFactory(sceneFactory), m_FrameLimit(frameLimit) {
  m_FPSTimer.SetFPS(DWORD(CInitializerScript::GetInt("FPS")));
  m_ConfigData.Load();
  g_SessionEndTarget = Base::AppFrame::CAppManager::GetInstance()->GetAppBase();
  SetConsoleCtrlHandler(OnSessionEnd, TRUE);
  m_ConfigData.SetScreenSize();
  _BindKeys();
  Base::AppFrame::CAppManager::GetInstance()->AddWinMsgHook(this);
  CreateTalkManager();
  m_EditText.Initialize();
  m_EditText.SetCaretColor(kCaretColor);
  Base::Auxiliary::CStartUpTimes::GetInstance()->Mark("Direct3D、サウンド、設定の準備");
}

// The talk managers go first, since they were given pointers to the settings, the texture pool,
// the input and the draw frame. The console handler stays registered until the save is over, so a
// session end arriving during it is still answered by the game.
CApp::~CApp() {
  _DeleteTalkManagers();
  Base::AppFrame::CAppManager::GetInstance()->RemoveWinMsgHook(this);
  const bool saved = m_ConfigData.Save();
  if (m_pSessionSaved) *m_pSessionSaved = saved;
  SetConsoleCtrlHandler(OnSessionEnd, FALSE);
  m_DrawFrame.ReleaseDirect3D();
}

Base::AppFrame::IWindow* CApp::_Window() { return GetAppBase() ? GetAppBase()->GetWindow() : nullptr; }

void CApp::_BindKeys() {
  using namespace Base::Input;
  // Without the swap Space confirms and Return cancels; with it the two change places. The mouse
  // buttons keep their roles either way.
  const bool swapped = m_ConfigData.ConfigData[CONFIG_KEY_SWAP] != 0;
  m_VirtualKey.Bind(GK_OK, &m_Mouse, MOUSE_L);
  m_VirtualKey.Bind(GK_OK, &m_Keyboard, swapped ? VK_RETURN : VK_SPACE);
  m_VirtualKey.Bind(GK_NO, &m_Mouse, MOUSE_R);
  m_VirtualKey.Bind(GK_NO, &m_Keyboard, swapped ? VK_SPACE : VK_RETURN);
  // Refused by Bind: GK_NO already has a keyboard key, so Escape is not a second one.
  m_VirtualKey.Bind(GK_NO, &m_Keyboard, VK_ESCAPE);
  m_VirtualKey.Bind(GK_SKIP, &m_Keyboard, VK_CONTROL);
  m_VirtualKey.Bind(GK_PAGEUP, &m_Keyboard, VK_PRIOR);
  m_VirtualKey.Bind(GK_PAGEDOWN, &m_Keyboard, VK_NEXT);
}

// Needs a scene factory, which is used without a test. The overlay and the scene control live on
// this function's stack; the members only point at them and are cleared before they are destroyed,
// so code asking later finds null.
void CApp::Main() {
  const bool debugMode = CInitializerScript::GetInt("DebugMode") != 0;
  _StartUp();
  Base::Auxiliary::CStartUpTimes::GetInstance()->Mark("起動時のウィンドウ設定");
  std::unique_ptr<Base::Auxiliary::CDebugStringLayer3D> overlay;
  if (debugMode) overlay = std::make_unique<Base::Auxiliary::CDebugStringLayer3D>();
  m_pDebugOverlay = overlay.get();
  m_pSceneFactory->SetOwner(this);
  CTrans3DFactory transitions;
  GameBase::CSceneTaskControl sceneControl;
  sceneControl.SetSceneFactory(m_pSceneFactory);
  sceneControl.SetScenePictureList(m_pSceneFactory);
  // The scenes' own way of loading, so their loads share the pictures made ahead, and its form,
  // which the reader converts them into.
  sceneControl.GetPicturePrefetch().SetSharedMaker(
      [](Base::Graphics::Graphics3D::CTextureMulti& picture, const std::string& file) {
        return LoadScenePicture(picture, file.c_str());
      });
  sceneControl.GetPicturePrefetch().SetSharedForm(kScenePictureFormat, kScenePicturePool);
  sceneControl.GetTaskControl().SetTransFactory(&transitions);
  m_pSceneControl = &sceneControl;
  _QueueFirstScene();
  if (HWND window = GetHWnd()) BringWindowToTop(window);
  // m_NextWindowType starts at 0 while start-up may have settled on another type. Taking that type
  // over here keeps the first _RunFrame from reading the difference as a request and changing the
  // window back to type 0.
  if (m_ConfigData.ConfigData[CONFIG_WINDOW_TYPE] != m_NextWindowType) {
    m_NextWindowType = m_ConfigData.ConfigData[CONFIG_WINDOW_TYPE];
    m_ConfigData.ConfigData[CONFIG_SCREEN_MODE] = 0;
  }
  while (PumpMessage()) {
    _RunFrame();
    // Counts before comparing: a limit of 3 closes after the third iteration, while the default 0
    // does not match the first count, 1.
    if (++m_Frames == m_FrameLimit) ForceClose();
  }
  m_pSceneControl = nullptr;
  m_pDebugOverlay = nullptr;
}

// Brings the window to its starting size before any scene exists. The desktop is probed before
// _FitSavedWindowType, which chooses by the probe's results, and ApplyConfig comes last so that it
// announces the settled values.
void CApp::_StartUp() {
  for (int i = 0; i < 3; ++i) m_SystemSound[i].Open(kSystemSoundFiles[i]);
  auto& config = m_ConfigData.ConfigData;
  if (config[CONFIG_WINDOW_TYPE] < 0) config[CONFIG_WINDOW_TYPE] = 0;
  // The same two conditions under which _QueueFirstScene picks the start-up scene, unless the
  // script tool is connected, so that scene opens in the 800 x 600 window set here.
  const bool firstStartScreen = config[CONFIG_START_SCREEN] == 0 || m_ConfigData.GlobalData[GLOBAL_FIRST_START_DONE] == 0;
  if (firstStartScreen) {
    // A saved full-screen mode is dropped before ChangeWindowType, whose last step would otherwise
    // enter it again.
    if (config[CONFIG_SCREEN_MODE] == 16 || config[CONFIG_SCREEN_MODE] == 32) config[CONFIG_SCREEN_MODE] = 0;
    config[CONFIG_WINDOW_TYPE] = WINDOW_800x600;
    config[CONFIG_ASPECT_CLASS] = 1;
    config[CONFIG_SIZE_CLASS] = 2;
    config[CONFIG_CHOSEN_WINDOW_TYPE] = WINDOW_800x600;
    ChangeWindowType();
  }
  _ProbeWindowSizes();
  if (!firstStartScreen) _FitSavedWindowType();
  m_ConfigData.SetSoundViewed("bgm\\M01.ogg");
  ApplyConfig();
}

// Refreshes the size tables from the current desktop. The two probes have opposite senses: in the
// desktop probe 0 means the size can be offered, in the mode probe 1 means the display has that
// mode. Without Direct3D every mode counts as absent.
void CApp::_ProbeWindowSizes() {
  // What fits is measured against the room a window has on the desktop, beside the window
  // manager's panels and its frame, not the whole screen.
  bool usable[kWindowSizeCount];
  const int roomWidth = GetSystemMetrics(SM_CXFULLSCREEN), roomHeight = GetSystemMetrics(SM_CYFULLSCREEN);
  UsableWindowSizes(roomWidth, roomHeight, usable);
  auto* direct3D = m_DrawFrame.GetDirect3D8();
  ++m_DesktopMeasure;
  for (int i = 0; i < kWindowSizeCount; ++i) {
    m_ShownSmaller[i] = !CChangeWindowManager::IsEnableWindowSize(roomWidth, i, roomHeight);
    m_ConfigData.GlobalData[GLOBAL_DESKTOP_PROBE + i] = usable[i] ? 0 : 1;
    m_ConfigData.GlobalData[GLOBAL_MODE_PROBE + i] =
        direct3D && direct3D->IsDisplayMode(UINT(kWindowSizes[i].width), UINT(kWindowSizes[i].height)) ? 1 : 0;
  }
}

// CONFIG_CHOSEN_WINDOW_TYPE is left as it is, so the player's choice survives a start on a small
// desktop. If the type to show is already the saved one, the device is not made again.
void CApp::_FitSavedWindowType() {
  auto& config = m_ConfigData.ConfigData;
  const int chosen = SavedWindowChoice(config[CONFIG_CHOSEN_WINDOW_TYPE], config[CONFIG_WINDOW_TYPE]);
  const int shown = _FitToDesktop(chosen);
  if (shown == config[CONFIG_WINDOW_TYPE]) return;
  config[CONFIG_WINDOW_TYPE] = shown;
  // _FitToDesktop sets the classes only when it replaces a size. This covers a chosen size that
  // fits but differs from the type saved as shown.
  _SetSizeClasses(shown);
  ChangeWindowType();
}

int CApp::FittingWindowType(int type) {
  bool fits[kWindowSizeCount];
  for (int i = 0; i < kWindowSizeCount; ++i) fits[i] = m_ConfigData.GlobalData[GLOBAL_DESKTOP_PROBE + i] == 0;
  // The qualified name reaches the free function; unqualified, the member would call itself.
  return Velmora::FittingWindowType(type, fits);
}

// Returns the type to show, and changes the size classes only when that differs from the request.
// The caller still has to store the type and change the window.
int CApp::_FitToDesktop(int type) {
  const int shown = FittingWindowType(type);
  if (shown == type) return type;
  int width = 0, height = 0, shownWidth = 0, shownHeight = 0;
  GetWindowTypeSize(type, width, height);
  GetWindowTypeSize(shown, shownWidth, shownHeight);
  DebugLog("CApp::_FitToDesktop() 画面サイズ%dx%dはデスクトップに収まらないため%dx%dにする", width, height, shownWidth,
           shownHeight);
  _SetSizeClasses(shown);
  return shown;
}

// Sizes are indexed in groups of three, one group per aspect: index 5 gives aspect class 5 / 3 = 1
// and size class 5 % 3 = 2. A type without an index leaves both classes alone.
void CApp::_SetSizeClasses(int type) {
  const int index = WindowSizeIndex(type);
  if (index < 0) return;
  m_ConfigData.ConfigData[CONFIG_ASPECT_CLASS] = index / 3;
  m_ConfigData.ConfigData[CONFIG_SIZE_CLASS] = index % 3;
}

// The first matching case wins: a connected script tool, then a first start, which alone fades in,
// then the start-screen setting.
void CApp::_QueueFirstScene() {
  int kind = SCENE_LOGO, transition = Trans_None;
  if (GameLibrary::CScriptToolHelper::GetInstance()->IsConnected()) {
    kind = SCENE_BEGIN_SCRIPT;
  } else if (m_ConfigData.GlobalData[GLOBAL_FIRST_START_DONE] == 0) {
    kind = SCENE_START_UP;
    transition = Trans_Fade;
  } else if (m_ConfigData.ConfigData[CONFIG_START_SCREEN] == 0) {
    kind = SCENE_START_UP;
  }
  m_pSceneControl->JumpScene(kind);
  m_pSceneControl->SetTrans(transition, 0);
}

void CApp::_RunFrame() {
  auto& config = m_ConfigData.ConfigData;
  // Fitting can turn a request back into the current type. The second comparison then finds
  // nothing to do and the device is kept.
  if (m_NextWindowType != config[CONFIG_WINDOW_TYPE]) m_NextWindowType = _FitToDesktop(m_NextWindowType);
  if (m_NextWindowType != config[CONFIG_WINDOW_TYPE]) {
    config[CONFIG_WINDOW_TYPE] = m_NextWindowType;
    ChangeWindowType();
    m_ConfigData.GlobalData[GLOBAL_MOVIE_LOADED] = 0;
  }
  // Nothing may update or draw while a change is pending: the talk managers are deleted and the
  // device is missing.
  if (m_ChangePending) {
    _RetryPendingChange();
    return;
  }
  // The actual screen mode wins over the setting here, so ApplyConfig finds them equal and does
  // not switch the mode back.
  if (config[CONFIG_SCREEN_MODE] != GetFullScreenBitDepth()) {
    config[CONFIG_SCREEN_MODE] = GetFullScreenBitDepth();
    ApplyConfig();
  }
  Base::AppFrame::IWindow* window = _Window();
  const bool minimised = window && window->IsIconic();
  // A minimised window's client area is not that of its window type; comparing it would resize the
  // window and restore the device in every iteration.
  if (!minimised) _FitClientSize();
  if (window && window->IsActive() && !minimised) {
    _ActiveFrame();
  } else {
    _InactiveFrame();
  }
  CD3DDevice* device = DeviceOf(m_DrawFrame);
  // With vertical sync, presenting paces the loop. Otherwise, and without a device, the timer has
  // to wait or the loop would spin.
  if (!device || !device->IsVSync()) m_FPSTimer.Wait();
}

// Input and a lost device are dealt with before the scenes update, so they see this frame's keys
// and restored pictures. The edit field is sized every frame, which lets it follow a window change
// without being told.
void CApp::_ActiveFrame() {
  if (m_pDebugOverlay) m_pDebugOverlay->Start();
  Base::Sound::ResumeAllSoundVolume();
  m_Keyboard.Update();
  m_Mouse.Update();
  if (m_DrawFrame.IsDeviceLost() && m_DrawFrame.RestoreDevice()) _RestoreScenes();
  m_EditText.Update();
  if (m_EditText.IsInputActive()) m_EditText.UpdateCaret();
  _SizeEditField();
  m_FPSTimer.BeginFrame();
  m_pSceneControl->Update();
  if (!m_StartUpLogged) Base::Auxiliary::CStartUpTimes::GetInstance()->Mark("最初のシーンの更新");
  m_FPSTimer.CheckFrame();
  _Draw(true);
}

// In class 2 the letters are 10 high, or max(10, 12) = 12 if the window is shown smaller; class 0
// keeps 16 in both cases. A class outside the table counts as class 0.
int CApp::CommentLetters() {
  const int sizeClass = m_ConfigData.ConfigData[CONFIG_SIZE_CLASS];
  const int height = kEditFontHeights[sizeClass >= 0 && sizeClass < int(std::size(kEditFontHeights)) ? sizeClass : 0];
  const int shown = WindowSizeIndex(m_ConfigData.ConfigData[CONFIG_WINDOW_TYPE]);
  return shown >= 0 && m_ShownSmaller[shown] ? std::max(height, kLeastScaledDownCommentLetters) : height;
}

void CApp::_SizeEditField() {
  const int height = CommentLetters();
  for (GameBase::CStringTexture* texture : {&m_EditText.GetTextTexture(), &m_EditText.GetCompositionTexture()}) {
    texture->GetFont()->m_Height = height;
    texture->GetFont()->m_Width = 0;
  }
}

// Scenes are drawn but not updated, so the game stands still. The input guards are renewed in
// every inactive frame and so are still at their full count when the window becomes active again.
void CApp::_InactiveFrame() {
  Base::Sound::SilenceAllSoundVolume();
  m_Keyboard.SetGuardFrame(2);
  m_Mouse.SetGuardFrame(2);
  Base::AppFrame::IWindow* window = _Window();
  if (m_DrawFrame.IsDeviceLost() && !(window && window->IsIconic()) && m_DrawFrame.RestoreDevice()) _RestoreScenes();
  _Draw(false);
}

// A skipped draw, a lost device or a refused BeginScene leaves the previous picture standing. Only
// a presented frame sets m_FramePresented and ends the start-up log.
void CApp::_Draw(bool withOverlay) {
  if (m_FPSTimer.IsSkipDraw() || m_DrawFrame.IsDeviceLost()) return;
  if (!m_DrawFrame.BeginScene()) return;
  m_pSceneControl->Draw();
  Base::Auxiliary::CDebugStringLayer3D* overlay = withOverlay ? m_pDebugOverlay : nullptr;
  if (overlay) overlay->Update();
  m_DrawFrame.EndScene();
  m_DrawFrame.Present();
  m_FramePresented = true;
  if (!m_StartUpLogged) {
    auto* times = Base::Auxiliary::CStartUpTimes::GetInstance();
    times->Mark("最初の表示");
    times->Log();
    m_StartUpLogged = true;
  }
  if (overlay) overlay->AddFrameTime();
}

void CApp::_RestoreScenes() {
  if (m_pSceneControl) m_pSceneControl->Restore();
  if (m_pTalkManager) m_pTalkManager->Restore();
  if (m_pPlayViewTalkManager) m_pPlayViewTalkManager->Restore();
}

// Replaces whatever the member owns; a null one is fine to delete. Pointers to the former manager
// taken earlier are dead afterwards.
void CApp::_NewTalkManager(gsl::owner<GameLibrary::CTalkManager*>& manager, bool playView) {
  delete manager;
  manager = new GameLibrary::CTalkManager(&m_ConfigData, &m_TexturePool, &m_VirtualKey, &m_Mouse, playView);
  manager->SetDrawFrame(&m_DrawFrame);
}

void CApp::CreateTalkManager() { _NewTalkManager(m_pTalkManager, false); }

void CApp::CreatePlayViewTalkManager() { _NewTalkManager(m_pPlayViewTalkManager, true); }

void CApp::_DeleteTalkManagers() {
  delete m_pTalkManager;
  delete m_pPlayViewTalkManager;
  // The nulls matter while a change is pending: _RestoreScenes skips the missing managers, and
  // _NewTalkManager does not delete them a second time.
  m_pTalkManager = m_pPlayViewTalkManager = nullptr;
}

void CApp::_FitClientSize() {
  Base::AppFrame::IWindow* window = _Window();
  int width = 0, height = 0;
  if (!window || !GetWindowTypeSize(m_ConfigData.ConfigData[CONFIG_WINDOW_TYPE], width, height)) return;
  int clientWidth = 0, clientHeight = 0;
  window->GetClientSize(clientWidth, clientHeight);
  if (clientWidth == width && clientHeight == height) return;
  window->SetPosition(0, 0);
  window->SetClientSize(width, height);
  m_DrawFrame.RestoreDevice();
  _RestoreScenes();
}

// The shown window keeps showing while it changes size and its device is made again: hiding
// and showing it again flickers, and the window system may report the hidden window's lost focus
// after it is back, which left the game counting itself inactive.
void CApp::ChangeWindowType() {
  Base::AppFrame::IWindow* window = _Window();
  // Read before SetFullScreen(0), after which a window leaving full screen could no longer be told
  // from one that was windowed all along.
  const bool windowed = !IsFullScreen();
  SetFullScreen(0);
  // Listeners hear of the change while the talk managers and the device still exist. The matching
  // NotifyPostChange and NotifyReload come from _FinishWindowChange, perhaps only after several
  // retries.
  CChangeWindowManager::GetInstance().NotifyPreChange();
  _DeleteTalkManagers();
  int width = 0, height = 0;
  const bool sized = window && GetWindowTypeSize(m_ConfigData.ConfigData[CONFIG_WINDOW_TYPE], width, height);
  // A windowed device already at the new size is kept: the first start's change to 800 x 600
  // finds the window opened at that size, and made the device again before the first picture.
  if (windowed && sized && _DeviceAndWindowAre(*window, width, height)) {
    _FinishWindowChange();
    return;
  }
  m_DrawFrame.ReleaseDirect3D();
  // Resized between release and creation, so the new device is made on a window already at its new
  // size.
  if (sized) window->SetClientSize(width, height);
  if (!m_DrawFrame.CreateDirect3D()) {
    // Direct3D refused: the rest waits for a later retry.
    m_ChangePending = true;
    m_LastRetry = timeGetTime();
    return;
  }
  _FinishWindowChange();
}

bool CApp::_DeviceAndWindowAre(Base::AppFrame::IWindow& window, int width, int height) {
  CD3DDevice* device = DeviceOf(m_DrawFrame);
  if (!device || m_DrawFrame.IsDeviceLost()) return false;
  int clientWidth = 0, clientHeight = 0;
  window.GetClientSize(clientWidth, clientHeight);
  const SIZE screen = device->GetScreenSize();
  return clientWidth == width && clientHeight == height && screen.cx == width && screen.cy == height;
}

void CApp::_RetryPendingChange() {
  // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFF00 to
  // 0x00000100 gives 512, still under 1000. The wait is needed here because _RunFrame returns
  // before its own.
  if (timeGetTime() - m_LastRetry < kDeviceRetryMs) {
    m_FPSTimer.Wait();
    return;
  }
  // Renewed before the attempt, so a failure also waits the full interval.
  m_LastRetry = timeGetTime();
  m_DrawFrame.ReleaseDirect3D();
  if (!m_DrawFrame.CreateDirect3D()) return;
  m_ChangePending = false;
  _FinishWindowChange();
}

// The new talk manager exists before the listeners are told, so they can use it. Only the main one
// is made again; the play view's stays null until CreatePlayViewTalkManager is called.
void CApp::_FinishWindowChange() {
  m_ConfigData.SetScreenSize();
  // The window manager's frame may be known only since the window was last shown.
  _ProbeWindowSizes();
  CreateTalkManager();
  CChangeWindowManager::GetInstance().NotifyPostChange();
  CChangeWindowManager::GetInstance().NotifyReload();
  // Enters the saved mode again, since ChangeWindowType left full screen without touching the
  // setting. Other values are ignored.
  const int mode = m_ConfigData.ConfigData[CONFIG_SCREEN_MODE];
  if (mode == 0 || mode == 16 || mode == 32) SetFullScreen(mode);
}

LRESULT CApp::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA) {
    _ProbeWindowSizes();
    return 0;
  }
  if (message != WM_PAINT) return 0;
  PAINTSTRUCT paint;
  // BeginPaint and EndPaint mark the area as painted even if nothing is presented; otherwise
  // Windows would keep sending WM_PAINT.
  BeginPaint(window, &paint);
  const RECT area = paint.rcPaint;
  EndPaint(window, &paint);
  if (m_FramePresented && !m_DrawFrame.IsDeviceLost())
    m_DrawFrame.PresentRect(area.left, area.top, area.right, area.bottom);
  return 1;
}

SIZE CApp::GetScreenSize() {
  CD3DDevice* device = DeviceOf(m_DrawFrame);
  return device ? device->GetScreenSize() : SIZE{0, 0};
}

// Like PushScene and PopScene, works only while Main runs, since the scene control is null outside
// it; IsSceneBusy alone tests for that. The transition is set after the scene change it belongs
// to.
void CApp::JumpScene(int kind, int transition, int frames) {
  m_pSceneControl->JumpScene(kind);
  m_pSceneControl->SetTrans(transition, frames);
}

void CApp::PushScene(int kind, int frames) {
  m_pSceneControl->PushScene(kind);
  m_pSceneControl->SetTrans(Trans_Fade, frames);
}

void CApp::PopScene() {
  m_pSceneControl->PopScene();
  m_pSceneControl->SetTrans(Trans_Fade, 30);
}

bool CApp::IsSceneBusy() { return m_pSceneControl && m_pSceneControl->IsBusy(); }

void CApp::_PlaySystemSound(int index) {
  // Multiplied before dividing, to keep the precision of whole numbers: a setting of 33 gives
  // 16500 / 100 = 165.
  m_SystemSound[index].SetVolumeLinear(m_ConfigData.ConfigData[CONFIG_SE_VOLUME] * 500 / 100);
  m_SystemSound[index].Play(false, 0.0);
}

// Switches the screen mode only when it differs from the actual one. The music volume is the
// setting times m_BgmVolumeScale over 100, so it is 0 until a scale is set. Listeners are notified
// last, after the mode and volume are in place.
void CApp::ApplyConfig() {
  const int mode = m_ConfigData.ConfigData[CONFIG_SCREEN_MODE];
  if (mode != GetFullScreenBitDepth()) SetFullScreen(mode);
  m_BgmSound.SetVolumeLinear(m_ConfigData.ConfigData[CONFIG_BGM_VOLUME] * m_BgmVolumeScale / 100);
  m_ConfigData.NotifyUpdateConfig();
}

}  // namespace Velmora
