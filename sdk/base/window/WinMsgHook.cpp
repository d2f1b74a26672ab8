/*
 * Keeps an ordered list of message hooks and offers each message to them before it falls through
 * to a window procedure.
 */
#include "sdk/base/window/WinMsgHook.h"

#include <algorithm>

namespace VostGameSDK4th::Base::AppFrame {

// The list does not own its hooks, so one must be removed before it is destroyed.
void CWinMsgHookList::Add(IWinMsgHook* hook) {
  Thread::CCriticalLock lock(&m_Lock);
  m_Hooks.push_back(hook);
}

void CWinMsgHookList::Remove(IWinMsgHook* hook) {
  Thread::CCriticalLock lock(&m_Lock);
  m_Hooks.erase(std::remove(m_Hooks.begin(), m_Hooks.end(), hook), m_Hooks.end());
}

void CWinMsgHookList::Clear() {
  Thread::CCriticalLock lock(&m_Lock);
  m_Hooks.clear();
}

LRESULT CWinMsgHookList::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC previous,
                                  bool callDefault) {
  {
    // The lock stays held while hooks run; a hook that calls Add or Remove takes it again on the
    // same thread.
    Thread::CCriticalLock lock(&m_Lock);
    // A hook may add or remove hooks while it runs: the walk goes over the list as it was.
    const std::vector<IWinMsgHook*> hooks = m_Hooks;
    for (IWinMsgHook* hook : hooks)
      if (LRESULT result = hook->OnWindowMessage(window, message, wParam, lParam)) return result;
  }
  if (!callDefault) return 0;
  if (previous) return CallWindowProcA(previous, window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace VostGameSDK4th::Base::AppFrame
