// Win32 events with a remembered signalled state.
#pragma once

#include "sdk/base/thread/CriticalSection.h"

namespace VostGameSDK4th::Base::Thread {

class IEvent {
 public:
  virtual void Set() = 0;
  virtual void Reset() = 0;
  // WaitForSingleObject's result: 0 signalled, 258 time-out.
  virtual DWORD Wait(DWORD milliseconds) = 0;
  virtual bool IsSignaled() = 0;
  virtual ~IEvent() = default;
  virtual HANDLE GetHandle() = 0;
};

// Auto-reset: a Wait takes the signal, while IsSignaled keeps reporting it until Reset.
class CEvent : public IEvent {
 public:
  CEvent();
  void Set() override;
  void Reset() override;
  DWORD Wait(DWORD milliseconds) override;
  bool IsSignaled() override;
  ~CEvent() override;
  HANDLE GetHandle() override;
  virtual void _Create();
  virtual void _Close();
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

 protected:
  HANDLE m_Handle;

 private:
  bool m_Signaled;
  CCriticalSection m_Lock;
};

// Manual-reset: signalled until Reset.
class CEventManual : public CEvent {
 public:
  CEventManual();
  void _Create() override;
};

}  // namespace VostGameSDK4th::Base::Thread
