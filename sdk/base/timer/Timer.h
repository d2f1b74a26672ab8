// Millisecond stopwatches over the multimedia clock or the tick count.
#pragma once

#include "platform/win32/Windows.h"

namespace VostGameSDK4th::Base::Timer {

class ITimer {
 public:
  virtual void Clear() = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // The accumulated milliseconds; the stopwatch keeps running.
  virtual DWORD GetTime() = 0;
  virtual void SetTime(DWORD milliseconds) = 0;
  virtual ~ITimer() = default;
};

// One stopwatch over the clock `Now`: running while its start reading is not 0.
template <DWORD (*Now)()>
class CClockTimer : public ITimer {
 public:
  void Clear() override { m_Accumulated = 0, m_StartTime = 0; }
  void Start() override { m_Accumulated = 0, m_StartTime = Now(); }
  void Stop() override { Pause(); }
  void Pause() override { m_Accumulated += Now() - m_StartTime, m_StartTime = 0; }
  void Resume() override { m_StartTime = Now(); }
  DWORD GetTime() override {
    Pause();
    Resume();
    return m_Accumulated;
  }
  void SetTime(DWORD milliseconds) override { m_Accumulated = milliseconds, m_StartTime = Now(); }

 private:
  DWORD m_Accumulated = 0;
  DWORD m_StartTime = 0;
};

class CNormalTimer : public CClockTimer<timeGetTime> {
 public:
  CNormalTimer();
};

class CTickTimer : public CClockTimer<GetTickCount> {};

// The stopwatch every part of the system creates: over the multimedia clock when the timer
// resolution could be raised, else over the tick count.
class CTimer : public ITimer {
 public:
  CTimer();
  void Clear() override;
  void Start() override;
  void Stop() override;
  void Pause() override;
  void Resume() override;
  DWORD GetTime() override;
  void SetTime(DWORD milliseconds) override;
  ~CTimer() override;
  CTimer(const CTimer&) = delete;
  CTimer& operator=(const CTimer&) = delete;

 private:
  ITimer* m_Impl;
};

}  // namespace VostGameSDK4th::Base::Timer
