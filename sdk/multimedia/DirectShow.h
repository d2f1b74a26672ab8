// COM kept initialised for movies: one record per window, created by the first movie texture of
// a window's thread and kept until the process ends.
#pragma once

#include "platform/dshow/DShow.h"
#include "platform/win32/WinTypes.h"
#include "sdk/base/thread/CriticalSection.h"

#include <memory>
#include <vector>

namespace VostGameSDK4th::Base::Multimedia {

class CDirectShow {
 public:
  explicit CDirectShow(HWND window);
  virtual ~CDirectShow();
  CDirectShow(const CDirectShow&) = delete;
  CDirectShow& operator=(const CDirectShow&) = delete;

  HWND GetHWnd() const { return m_Window; }
  // A new filter of the class, or null.
  IBaseFilter* CreateFilter(REFCLSID classId);

 private:
  HWND m_Window;
};

class CDirectShowManager {
 public:
  static CDirectShowManager* GetInstance();
  bool Initialize(HWND window);
  CDirectShow* Find(HWND window);

 private:
  std::vector<std::unique_ptr<CDirectShow>> m_Records;
  Thread::CCriticalSection m_Lock;
};

}  // namespace VostGameSDK4th::Base::Multimedia
