// Stand-ins for the application-frame services the sound layer uses that the framework does
// not offer yet (window hooks, the application's window and interval timer); same behaviour.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/timer/IntervalTimer.h"

namespace VostGameSDK4th::Base::Sound::Interim {

class IWinMsgHook {
 public:
  virtual LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual ~IWinMsgHook() = default;
};

// The window of the calling thread's application; none until the application frame exists.
HWND GetAppWindow();

// The interval timer of the calling thread's application (null without one); the application
// frame sets it.
Timer::IIntervalTimer* GetAppIntervalTimer();
void SetAppIntervalTimer(Timer::IIntervalTimer* timer);

}  // namespace VostGameSDK4th::Base::Sound::Interim
