// Tells a program whether another copy of it runs: a mutex named after the executable's path
// (slashes, upper case), held until this object goes.
#pragma once

#include "platform/win32/Windows.h"

namespace VostGameSDK4th::Base::AppFrame {

class CSingleApp {
 public:
  CSingleApp() : m_Mutex(nullptr), m_First(false) {}
  // Whether this is the first running copy.
  bool Create();
  bool IsFirstInstance() const { return m_First; }
  // Closes the mutex without releasing it: the system ends the ownership with the handle.
  virtual ~CSingleApp();
  CSingleApp(const CSingleApp&) = delete;
  CSingleApp& operator=(const CSingleApp&) = delete;

 private:
  HANDLE m_Mutex;
  bool m_First;
};

}  // namespace VostGameSDK4th::Base::AppFrame
