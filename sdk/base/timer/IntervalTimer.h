// Periodic callbacks on a thread of their own at the highest priority, run one after another
// in registration order, outside the timer's lock.
#pragma once

#include "sdk/base/thread/Thread.h"

#include <vector>

namespace VostGameSDK4th::Base::Timer {

class IIntervalTimer {
 public:
  // Takes ownership of the callback; 0 when refused.
  virtual DWORD Add(Template::function_callback* callback, DWORD firstDelay, DWORD interval, DWORD callLimit) = 0;
  virtual void Remove(DWORD id) = 0;
  virtual void RemoveAll() = 0;
  virtual void Pause(DWORD id) = 0;
  virtual void Resume(DWORD id) = 0;
  // Returns once the timer thread has dropped the entry (never from one of its callbacks).
  virtual void WaitRemoved(DWORD id) = 0;
  virtual ~IIntervalTimer() = default;
};

class CIntervalTimer : public IIntervalTimer, public Thread::CThread {
 public:
  CIntervalTimer();
  DWORD Add(Template::function_callback* callback, DWORD firstDelay, DWORD interval, DWORD callLimit) override;
  void Remove(DWORD id) override;
  void RemoveAll() override;
  void Pause(DWORD id) override;
  void Resume(DWORD id) override;
  void WaitRemoved(DWORD id) override;
  ~CIntervalTimer() override;
  void ThreadProc() override;
  // Wakes the thread so that a stop takes effect at once.
  void OnStopRequest() override;

 private:
  struct Entry {
    bool m_Alive;
    DWORD m_Id;
    Template::function_callback_obj<void> m_Callback;
    DWORD m_FirstDelay;
    DWORD m_Interval;
    DWORD m_CallLimit;
    DWORD m_LastTime;
    DWORD m_CallCount;
    bool m_Paused;
    DWORD m_PauseTime;
  };

  template <class Visit>
  void _ForEachEntry(Visit visit);
  bool _HasEntry(DWORD id);
  void _Merge();
  DWORD _RunDueEntries();

  std::vector<Entry*> m_Running;
  std::vector<Entry*> m_Added;
  DWORD m_LastId;
  Thread::CEvent m_WakeUp;
  Thread::CCriticalSection m_Lock;
};

}  // namespace VostGameSDK4th::Base::Timer
