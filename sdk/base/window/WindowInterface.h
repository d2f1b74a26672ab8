// The window of an application as the framework sees it, and the record that describes a
// window before it is created.
#pragma once

#include "platform/win32/Windows.h"

#include <string>

namespace VostGameSDK4th::Base::AppFrame {

class IWinMsgHook;
class CIME;

// Creation parameters of a window; the constructor sets the defaults.
struct CWindowInfo {
  CWindowInfo();
  virtual ~CWindowInfo() = default;

  WNDCLASSEXA m_WndClass;
  std::string m_Title;
  DWORD m_Style;
  DWORD m_ExStyle;
  int m_X;
  int m_Y;
  int m_Width;
  int m_Height;
  HWND m_hParent;
  bool m_IsCenter;      // x and y are computed to centre the window on the primary screen
  bool m_IsClientSize;  // width and height are those of the client area
  bool m_IsFocus;       // the window takes the keyboard focus after creation
  HMENU m_hMenu;        // menu handle, or the control id of a standard control
};

class IWindow {
 public:
  virtual bool Create(CWindowInfo* info) = 0;
  virtual void Destroy() = 0;
  virtual bool ShowAnimate(DWORD milliseconds) = 0;
  virtual bool Show() = 0;
  virtual bool HideAnimate(DWORD milliseconds) = 0;
  virtual bool Hide() = 0;
  virtual bool SetStyle(DWORD style) = 0;
  virtual bool SetExStyle(DWORD exStyle) = 0;
  virtual bool SetPosition(int x, int y) = 0;
  virtual bool SetClientSize(int width, int height) = 0;
  virtual bool SetSize(int width, int height) = 0;
  virtual bool SetTitle(const char* title) = 0;
  virtual std::string GetTitle() = 0;
  virtual void ResetStyle() = 0;
  virtual void ResetExStyle() = 0;
  virtual bool ResetPosition() = 0;
  virtual void ResetClientSize() = 0;
  virtual HWND GetHWnd() = 0;
  virtual void GetClientSize(int& width, int& height) = 0;
  virtual bool IsActive() = 0;
  virtual bool IsIconic() = 0;
  virtual bool HasMenu() = 0;
  virtual bool SetFocus() = 0;
  virtual CIME* GetIME() = 0;
  virtual void AddMsgHook(IWinMsgHook* hook) = 0;
  virtual void RemoveMsgHook(IWinMsgHook* hook) = 0;
  virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual bool SetFullScreen(int bitDepth) = 0;
  virtual bool IsSupportedBitDepth(int bitDepth) = 0;
  virtual void SetChangeDisplayType(int type) = 0;
  virtual bool IsFullScreen() = 0;
  virtual int GetFullScreenBitDepth() = 0;
  virtual ~IWindow() = default;
};

}  // namespace VostGameSDK4th::Base::AppFrame
