// Objects that see a window's messages before its default procedure does.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/thread/CriticalSection.h"

#include <vector>

namespace VostGameSDK4th::Base::AppFrame {

class IWinMsgHook {
 public:
  // 0: not handled, the message goes on; anything else ends the dispatch and is the result.
  virtual LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual ~IWinMsgHook() = default;
};

class CWinMsgHookList {
 public:
  CWinMsgHookList() = default;
  virtual void Add(IWinMsgHook* hook);
  // Takes out every entry of the hook.
  virtual void Remove(IWinMsgHook* hook);
  virtual void Clear();
  // Asks the hooks in the order they were added; when none answers, the previous procedure
  // or the default one (unless callDefault is false, which gives 0).
  virtual LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC previous,
                           bool callDefault);
  virtual ~CWinMsgHookList() = default;

 private:
  std::vector<IWinMsgHook*> m_Hooks;
  Thread::CCriticalSection m_Lock;
};

}  // namespace VostGameSDK4th::Base::AppFrame
