// Named mutexes (across processes) and a section guarded by one.
#pragma once

#include "platform/win32/Windows.h"

namespace VostGameSDK4th::Base::Thread {

class CMutex {
 public:
  CMutex() : m_Handle(nullptr) {}
  // 1 created and owned; 2 the name existed (the handle stays open, not owned); 0 failure.
  virtual int Create(const char* name);
  virtual void Wait(DWORD milliseconds);
  virtual void Release();
  virtual ~CMutex();
  CMutex(const CMutex&) = delete;
  CMutex& operator=(const CMutex&) = delete;

 private:
  HANDLE m_Handle;
};

class CMutexSection {
 public:
  CMutexSection() = default;
  // Owns the named mutex, waiting for it when another holds it; false when it cannot be had.
  virtual bool Enter(const char* name);
  virtual void Leave();
  virtual ~CMutexSection();

 private:
  CMutex m_Mutex;
};

}  // namespace VostGameSDK4th::Base::Thread
