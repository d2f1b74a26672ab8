// The application object and the frame object as the rest of the framework sees them.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/window/WindowInterface.h"

namespace VostGameSDK4th::Base::Timer {
// A forward declaration is enough for the pointer returned below; code that uses the timer needs
// its full definition.
class CIntervalTimer;
}

namespace VostGameSDK4th::Base::AppFrame {

class IAppBase {
 public:
  virtual void Main() = 0;
  // CAppBase returns from this while its thread goes on running, whereas the frame's Run blocks
  // until its Main ends.
  virtual bool Run() = 0;
  virtual void Close() = 0;
  virtual void ForceClose() = 0;
  // False tells the main loop to end.
  virtual bool PumpMessage() = 0;
  virtual void RequestQuit() = 0;
  virtual IWindow* GetWindow() = 0;
  virtual HWND GetHWnd() = 0;
  virtual Timer::CIntervalTimer* GetIntervalTimer() = 0;
  // Virtual, so deleting through the interface runs the implementing class's destructor.
  virtual ~IAppBase() = default;
};

class IAppFrame {
 public:
  virtual void Main() = 0;
  virtual void Run() = 0;
  virtual void Close() = 0;
  virtual void ForceClose() = 0;
  virtual bool PumpMessage() = 0;
  virtual void RequestQuit() = 0;
  virtual IAppBase* GetAppBase() = 0;
  virtual HWND GetHWnd() = 0;
  virtual bool SetFullScreen(int bitDepth) = 0;
  virtual bool IsSupportedBitDepth(int bitDepth) = 0;
  virtual bool IsFullScreen() = 0;
  virtual int GetFullScreenBitDepth() = 0;
  virtual ~IAppFrame() = default;
};

}  // namespace VostGameSDK4th::Base::AppFrame
