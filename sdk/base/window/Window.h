// A top-level window (or a subclassed standard control) of the application thread: creation
// from a CWindowInfo, one static procedure routing messages to the object and its hooks,
// full screen through a display-mode changer, and the input method kept off while it lives.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/window/ChangeDisplay.h"
#include "sdk/base/window/WinMsgHook.h"
#include "sdk/base/window/WindowInterface.h"

#include <string>

namespace VostGameSDK4th::Base::AppFrame {

// Switches the input method off for a window and gives the window its old context back later.
class CIME {
 public:
  explicit CIME(HWND window);
  virtual ~CIME();

  HWND GetHWnd() const { return m_hWnd; }
  // The input context kept while the window runs without one; null when none is kept.
  HIMC GetSavedContext() const { return m_hIMC; }
  void SetSavedContext(HIMC context) { m_hIMC = context; }

 private:
  HWND m_hWnd;
  HIMC m_hIMC;
};

class CWindow : public IWindow {
 public:
  CWindow();
  ~CWindow() override;

  bool Create(CWindowInfo* info) override;
  void Destroy() override;
  bool ShowAnimate(DWORD milliseconds) override;
  bool Show() override;
  bool HideAnimate(DWORD milliseconds) override;
  bool Hide() override;
  bool SetStyle(DWORD style) override;
  bool SetExStyle(DWORD exStyle) override;
  bool SetPosition(int x, int y) override;
  bool SetClientSize(int width, int height) override;
  bool SetSize(int width, int height) override;
  bool SetTitle(const char* title) override;
  std::string GetTitle() override;
  void ResetStyle() override;
  void ResetExStyle() override;
  bool ResetPosition() override;
  void ResetClientSize() override;
  HWND GetHWnd() override { return m_hWnd; }
  void GetClientSize(int& width, int& height) override;
  bool IsActive() override;
  bool IsIconic() override;
  bool HasMenu() override;
  bool SetFocus() override;
  CIME* GetIME() override { return m_pIME; }
  void AddMsgHook(IWinMsgHook* hook) override;
  void RemoveMsgHook(IWinMsgHook* hook) override;
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool SetFullScreen(int bitDepth) override;
  bool IsSupportedBitDepth(int bitDepth) override;
  void SetChangeDisplayType(int type) override;
  bool IsFullScreen() override;
  int GetFullScreenBitDepth() override { return m_FullScreenBitDepth; }

  virtual LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void _CreateChangeDisplay(int type);
  virtual void _ReleaseChangeDisplay();

  static LRESULT CALLBACK _WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The DirectDraw layer, which sits above this library, supplies its changer here.
  typedef IChangeDisplay* (*ChangeDisplayFactory)();
  static void SetDirectDrawChangerFactory(ChangeDisplayFactory factory);

 protected:
  // A full-screen window's style: no frame, no caption.
  static constexpr DWORD kFullScreenStyle = WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX;

  bool _Create(CWindowInfo* info);
  void _Destroy();
  // The outer rectangle of the stored client size under the stored styles.
  RECT StoredOuterRect();
  // Where a window of `outer` size goes: the stored position, or centred.
  POINT PlacementOf(const RECT& outer);
  HMENU GetMenuHandle() { return m_hMenu; }
  const CWindowInfo& GetInfo() { return m_Info; }
  IChangeDisplay* GetChangeDisplay() { return m_pChangeDisplay; }
  WNDPROC GetPrevWndProc() { return m_PrevWndProc; }
  CWinMsgHookList& GetHookList() { return m_HookList; }
  void SetFullScreenBitDepth(int bitDepth) { m_FullScreenBitDepth = bitDepth; }
  Thread::CCriticalSection& GetWindowLock() { return m_Lock; }

 private:
  void ClearInfo();

  HWND m_hWnd;
  HMENU m_hMenu;
  CWindowInfo m_Info;
  std::string m_ClassName;  // the stored record's class and menu names point here
  std::string m_MenuName;
  CIME* m_pIME;
  CWinMsgHookList m_HookList;
  WNDPROC m_PrevWndProc;
  IChangeDisplay* m_pChangeDisplay;
  int m_FullScreenBitDepth;
  Thread::CCriticalSection m_Lock;
};

bool IsStandardControlClass(const char* className);

}  // namespace VostGameSDK4th::Base::AppFrame
