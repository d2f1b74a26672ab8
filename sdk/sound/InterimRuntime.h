// Stand-ins for base-runtime services the sound layer uses that the base runtime does not
// offer yet (stopwatch, counted COM initialisation, window hooks, the application's window);
// same names and behaviour.
#pragma once

#include "platform/win32/Windows.h"

namespace VostGameSDK4th::Base::Sound::Interim {

// Whole milliseconds since Start, on the process clock (which tests may drive).
class CTimer {
 public:
  void Start() { started = GetTickCount(); }
  DWORD GetTime() const { return GetTickCount() - started; }

 private:
  DWORD started = GetTickCount();
};

bool ComInitialize();
void ComUninitialize();

class IWinMsgHook {
 public:
  virtual LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual ~IWinMsgHook() = default;
};

// The window of the calling thread's application; none until the application frame exists.
HWND GetAppWindow();

}  // namespace VostGameSDK4th::Base::Sound::Interim
