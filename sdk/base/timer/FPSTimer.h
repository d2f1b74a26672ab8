// Frame pacing: holds the main loop at a fixed rate, tells it when to skip drawing a frame and
// sleeps out the rest of each frame period.
#pragma once

#include "sdk/base/timer/Timer.h"

namespace VostGameSDK4th::Base::Timer {

class IFPSTimer {
 public:
  virtual void BeginFrame() = 0;
  virtual void CheckFrame() = 0;
  virtual void Wait() = 0;
  virtual bool IsSkipDraw() = 0;
  virtual void Reset() = 0;
  virtual void SetFPS(DWORD fps) = 0;
  virtual DWORD GetFPS() = 0;
  virtual ~IFPSTimer() = default;
};

class CFPSTimer : public IFPSTimer {
 public:
  CFPSTimer();
  // At the start of a frame's work.
  void BeginFrame() override;
  // After the update: an update of two periods or more abandons catching up.
  void CheckFrame() override;
  // At the end of the frame: sleeps to the next deadline, or notes lateness and skipping.
  void Wait() override;
  bool IsSkipDraw() override;
  // Restarts the timeline from now.
  void Reset() override;
  void SetFPS(DWORD fps) override;
  DWORD GetFPS() override;

 private:
  DWORD m_FPS;
  DWORD m_BaseTime;
  DWORD m_Period;  // milliseconds per frame, 16.16 fixed point
  DWORD m_Fraction;
  bool m_SkipDraw;
  CTimer m_FrameTimer;
};

}  // namespace VostGameSDK4th::Base::Timer
