// Stand-ins for base-runtime services the sound layer uses that the base runtime does not
// offer yet (stopwatch, counted COM initialisation, window hooks, the application's window);
// same names and behaviour.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/thread/FunctionCallback.h"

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

// The application's interval timer: callbacks run on the timer's thread, first after the
// first delay, then every interval; a call limit of 0 runs until Remove.
class IIntervalTimer {
 public:
  virtual unsigned Add(Template::function_callback* callback, DWORD firstDelay, DWORD interval, DWORD limit) = 0;
  virtual void Remove(unsigned id) = 0;
  virtual void RemoveAll() = 0;
  virtual void Pause(unsigned id) = 0;
  virtual void Resume(unsigned id) = 0;
  virtual void WaitRemoved(unsigned id) = 0;
  virtual ~IIntervalTimer() = default;
};

// The interval timer of the calling thread's application (null without one); the application
// frame sets it.
IIntervalTimer* GetAppIntervalTimer();
void SetAppIntervalTimer(IIntervalTimer* timer);

// Integer counters over a number of steps: linear, and logarithmic (mirrored for negative steps).
class CLinearCounter {
 public:
  void Set(int start, int end, int steps);
  void SetPosition(int position);
  int GetPosition() const { return position; }
  int GetValue() const { return value; }
  void Increment();
  bool IsStart() const { return position == 0; }
  bool IsEnd() const { return position == steps; }
  int GetEnd() const { return end; }

 private:
  void _Update();
  int start = 0, end = 0, position = 0, steps = 0, value = 0;
};

class CLogCounter {
 public:
  void Set(int start, int end, int steps);
  void SetPosition(int position);
  int GetValue() const;

 private:
  int start = 0, end = 0, position = 0, steps = 1;
  bool mirrored = false;
  double base = 0.0, factor = 0.0;
};

}  // namespace VostGameSDK4th::Base::Sound::Interim
