// The game's root object: every long-lived service, the start-up, the first scene and the main
// loop over the scene stack, with window-size changes between frames.
#pragma once

#include "game/app/StoryScene.h"
#include "game/core/ChangeWindow.h"
#include "game/widget/MenuApp.h"
#include "platform/win32/Owner.h"
#include "sdk/base/app/AppBase.h"
#include "sdk/base/input/Keyboard.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/input/VirtualKey.h"
#include "sdk/base/timer/FPSTimer.h"
#include "sdk/base/window/WinMsgHook.h"
#include "sdk/gamebase/task/SceneTaskControl.h"
#include "sdk/gamebase/text/EditTextTexture.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/talk/GameData.h"
#include "sdk/gamelibrary/talk/TalkManager.h"
#include "sdk/graphics3d/DebugStringLayer3D.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/sound/SoundEx.h"

#include <atomic>

namespace Velmora {

class ISceneFactory;

class CApp : public VostGameSDK4th::Base::AppFrame::CAppFrame,
             public VostGameSDK4th::Base::AppFrame::IWinMsgHook,
             public IMenuApp {
 public:
  // `sceneFactory` makes the scenes Main runs (it is given this object as owner): the game's
  // CSceneFactory, or a test's. Only an object whose scenes are driven from outside, which never
  // runs Main, is made without one. `frameLimit` > 0 ends the game after that many loop
  // iterations, as a force-close does.
  explicit CApp(ISceneFactory* sceneFactory = nullptr, int frameLimit = 0);
  ~CApp() override;
  CApp(const CApp&) = delete;
  CApp& operator=(const CApp&) = delete;

  void Main() override;
  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  SIZE GetScreenSize();
  void JumpScene(int kind, int transition, int frames) override;
  virtual void PushScene(int kind, int frames);
  void PopScene() override;
  bool IsSceneBusy() override;
  void PlaySystemSound0() override { _PlaySystemSound(0); }
  void PlaySystemSound1() override { _PlaySystemSound(1); }
  void PlaySystemSound2() override { _PlaySystemSound(2); }
  bool HasStoryToSave() override { return m_pStoryScene != nullptr; }
  void ApplyConfig();
  void CreateTalkManager();
  void CreatePlayViewTalkManager();
  void ChangeWindowType();
  // The window type shown for `type`: the largest size that fits the desktop where it does not
  // (as probed at the start).
  int FittingWindowType(int type);
  // Moves each time the window sizes that fit the desktop were measured again (the room a window
  // has changed, as when a window manager starts and frames the window): screens that offer sizes
  // offer them anew.
  int GetDesktopMeasure() const { return m_DesktopMeasure; }
  void _FitClientSize();
  void _BindKeys();
  // The edit field's font height follows the window's size class (a step of every frame); its
  // caret keeps the field's own width, 2 pixels, beside the characters rather than over them.
  void _SizeEditField();
  // The height of a comment's letters, typed or shown: the window's size class's, and in a window
  // shown smaller than the game draws it (it fits no desktop, as on a 640 x 480 screen) at least
  // the 1024-pixel class's, so that they still show about 10 pixels tall.
  int CommentLetters();

  VostGameSDK4th::GameLibrary::CConfigData& GetConfigData() override { return m_ConfigData; }
  VostGameSDK4th::Base::Input::CVirtualKey& GetVirtualKey() override { return m_VirtualKey; }
  VostGameSDK4th::Base::Input::IMouse& GetMouse() override { return m_Mouse; }
  VostGameSDK4th::Base::Graphics::Graphics3D::CDirect3DDrawFrame& GetDrawFrame() { return m_DrawFrame; }
  VostGameSDK4th::GameBase::CSceneTaskControl* GetSceneControl() { return m_pSceneControl; }
  // Where the destructor tells whether the session (cfg.sav and read.sav) was saved at the end.
  void ReportSessionSaveTo(bool* saved) { m_pSessionSaved = saved; }
  // Main-loop iterations so far; any thread may ask.
  int GetFrameCount() const { return m_Frames; }
  // The diagnostics overlay while the main loop runs with DebugMode on, else null.
  VostGameSDK4th::Base::Auxiliary::CDebugStringLayer3D* GetDebugOverlay() { return m_pDebugOverlay; }

  VostGameSDK4th::Base::Sound::CSoundEx m_BgmSound;
  int m_BgmVolumeScale = 0;
  int m_GameMainSceneCount = 0;
  int m_PlayViewSceneCount = 0;
  VostGameSDK4th::Base::Timer::CFPSTimer m_FPSTimer;
  VostGameSDK4th::Base::Input::CKeyboard m_Keyboard;
  VostGameSDK4th::Base::Input::CMouse m_Mouse;
  VostGameSDK4th::Base::Input::CVirtualKey m_VirtualKey;
  VostGameSDK4th::GameBase::CSceneTaskControl* m_pSceneControl = nullptr;
  VostGameSDK4th::GameLibrary::CConfigData m_ConfigData;
  VostGameSDK4th::GameLibrary::CGameData m_GameData;
  VostGameSDK4th::GameLibrary::CGameData m_SceneStartGameData;
  gsl::owner<VostGameSDK4th::GameLibrary::CTalkManager*> m_pTalkManager = nullptr;
  gsl::owner<VostGameSDK4th::GameLibrary::CTalkManager*> m_pPlayViewTalkManager = nullptr;
  VostGameSDK4th::GameBase::CTexturePool m_TexturePool;
  VostGameSDK4th::Base::Sound::CSoundEx m_SystemSound[3];
  // The running story scene (not a replay); null while none runs.
  IStoryScene* m_pStoryScene = nullptr;
  VostGameSDK4th::GameBase::CEditTextTexture m_EditText;
  VostGameSDK4th::Base::Graphics::Graphics3D::CDirect3DDrawFrame m_DrawFrame;
  int m_ViewReturnState = 0;
  // The CG the gallery opened the viewer on and the viewer shows now; set while the gallery
  // still has to follow it.
  bool m_CgViewReturn = false;
  int m_CgViewCategory = 0;
  int m_CgViewIndex = 0;
  int m_NextWindowType = 0;

 private:
  void _StartUp();
  void _QueueFirstScene();
  void _ProbeWindowSizes();
  int m_DesktopMeasure = 0;
  // By window size, as last measured: larger than the desktop's room, so shown scaled down (the
  // desktop probe offers the smallest sizes where none fits, shown scaled down as well).
  bool m_ShownSmaller[kWindowSizeCount] = {};
  // A start shows the player's window size where it fits the desktop, else the largest that does,
  // keeping the choice for a start on a larger desktop.
  void _FitSavedWindowType();
  // A window type asked for that does not fit the desktop gives way to the largest that does,
  // with the classes of that size; logged.
  int _FitToDesktop(int type);
  // The aspect and size classes of the window type shown.
  void _SetSizeClasses(int type);
  void _RunFrame();
  void _ActiveFrame();
  void _InactiveFrame();
  // After a lost device came back, or the back buffer changed size.
  void _RestoreScenes();
  void _Draw(bool withOverlay);
  void _PlaySystemSound(int index);
  VostGameSDK4th::Base::AppFrame::IWindow* _Window();
  // A window change whose Direct3D could not be made waits, shown, for a retry.
  void _RetryPendingChange();
  // The device is there, not lost, and it and the window's client area are width x height.
  bool _DeviceAndWindowAre(VostGameSDK4th::Base::AppFrame::IWindow& window, int width, int height);
  void _FinishWindowChange();
  void _DeleteTalkManagers();
  void _NewTalkManager(gsl::owner<VostGameSDK4th::GameLibrary::CTalkManager*>& manager, bool playView);

  ISceneFactory* m_pSceneFactory;
  int m_FrameLimit;
  bool* m_pSessionSaved = nullptr;
  VostGameSDK4th::Base::Auxiliary::CDebugStringLayer3D* m_pDebugOverlay = nullptr;
  std::atomic<int> m_Frames{0};  // read by other threads (tests, benchmarks)
  bool m_ChangePending = false;
  bool m_StartUpLogged = false;
  // Until then the window shows the black it was filled with when shown, as does the device's
  // front buffer: a paint has nothing to show again.
  bool m_FramePresented = false;
  DWORD m_LastRetry = 0;
};

// The application thread's stack holds the object (at least 8 MiB here).
static_assert(sizeof(CApp) < 2 * 1024 * 1024, "CApp lives on the application thread's stack");

}  // namespace Velmora
