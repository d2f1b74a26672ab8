// An application object: one top-level window created, pumped and destroyed on a thread of its
// own, the application thread. The frame object binds the application thread's game loop to
// its application and window.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/app/AppInterface.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/Thread.h"
#include "sdk/base/thread/ThreadManager.h"
#include "sdk/base/timer/IntervalTimer.h"
#include "sdk/base/window/WinMsgHook.h"

namespace VostGameSDK4th::Base::AppFrame {

class CAppBase : public IAppBase, public IWinMsgHook, public Thread::CThread {
 public:
  CAppBase();
  ~CAppBase() override;

  void Main() override;
  bool Run() override;
  void Close() override;
  void ForceClose() override;
  bool PumpMessage() override;
  void RequestQuit() override;
  IWindow* GetWindow() override { return m_pWindow; }
  HWND GetHWnd() override;
  Timer::CIntervalTimer* GetIntervalTimer() override { return &m_IntervalTimer; }

  virtual void SetQuitOnDestroy(bool quit) { m_IsQuitOnDestroy = quit; }
  virtual bool IsQuitOnDestroy() { return m_IsQuitOnDestroy; }
  virtual void OnCreateWindowBefore() {}
  virtual void GetWindowInfo(CWindowInfo*) {}
  virtual void OnMainEnd() {}
  virtual bool ConfirmClose() { return true; }
  virtual void PumpWindowMessage();
  virtual void CreateWindowObject();
  virtual void DeleteWindowObject();

  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void ThreadProc() override;
  // Hands the application a new window object, which it owns from then on.
  void SetWindowObject(IWindow* window) { m_pWindow = window; }

 private:
  LRESULT OnClose();

  IWindow* m_pWindow;
  Timer::CIntervalTimer m_IntervalTimer;
  Thread::CEvent m_CreateWndEvent;
  bool m_IsForceClose;
  bool m_IsQuitOnDestroy;
  Thread::CCriticalSection m_CloseLock;
};

// A frame object lives on the application thread's stack while the game loop runs.
class CAppFrame : public IAppFrame {
 public:
  CAppFrame();
  ~CAppFrame() override;

  void Main() override;
  void Run() override;
  void Close() override;
  void ForceClose() override;
  bool PumpMessage() override;
  void RequestQuit() override;
  IAppBase* GetAppBase() override { return m_pAppBase; }
  HWND GetHWnd() override { return m_hWnd; }
  bool SetFullScreen(int bitDepth) override;
  bool IsSupportedBitDepth(int bitDepth) override;
  bool IsFullScreen() override;
  int GetFullScreenBitDepth() override;

  // The sound layer, above this library, opens and closes the window's sound device here.
  typedef void (*WindowDeviceHook)(HWND window);
  static void SetSoundDeviceHooks(WindowDeviceHook open, WindowDeviceHook close);

 private:
  IWindow* Window() { return m_pAppBase ? m_pAppBase->GetWindow() : nullptr; }

  IAppBase* m_pAppBase;
  HWND m_hWnd;
  bool m_IsSupported16;
  bool m_IsSupported24;
  bool m_IsSupported32;
  HWND m_hSoundWnd;  // the window whose sound device this frame opened
};

}  // namespace VostGameSDK4th::Base::AppFrame
