// An application whose window is a real one of the window layer, opened on the calling thread:
// what the graphics layer needs to find its device in tests and benchmarks.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/window/Window.h"

namespace Graphics3DTesting {

class WindowApp : public VostGameSDK4th::Base::AppFrame::IAppBase {
 public:
  void Main() override {}
  bool Run() override { return true; }
  void Close() override {}
  void ForceClose() override { ++forceCloses; }
  bool PumpMessage() override { return true; }
  void RequestQuit() override {}
  VostGameSDK4th::Base::AppFrame::IWindow* GetWindow() override { return &window; }
  HWND GetHWnd() override { return window.GetHWnd(); }
  VostGameSDK4th::Base::Timer::CIntervalTimer* GetIntervalTimer() override { return intervalTimer; }

  // Opens a borderless window with the given client size and registers the application for
  // the calling thread.
  bool Open(const char* className, int width, int height) {
    VostGameSDK4th::Base::AppFrame::CWindowInfo info;
    info.m_WndClass.lpszClassName = className;
    info.m_Width = width;
    info.m_Height = height;
    info.m_Style = WS_POPUP | WS_VISIBLE;
    if (!window.Create(&info)) return false;
    VostGameSDK4th::Base::AppFrame::CAppManager::GetInstance()->RegisterAppBase(this);
    return true;
  }

  VostGameSDK4th::Base::AppFrame::CWindow window;
  int forceCloses = 0;  // close requests that skip the question
  // What the application's sounds fade on; none (fades end at once) unless a test sets one.
  VostGameSDK4th::Base::Timer::CIntervalTimer* intervalTimer = nullptr;
};

}  // namespace Graphics3DTesting
