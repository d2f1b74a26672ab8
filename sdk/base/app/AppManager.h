// Which application (and so which window) the calling thread belongs to.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/app/AppInterface.h"
#include "sdk/base/thread/CriticalSection.h"

#include <list>
#include <vector>

namespace VostGameSDK4th::Base::AppFrame {

class CAppFrame;
class IWinMsgHook;
class IWindow;

class CAppManager {
 public:
  static CAppManager* GetInstance();
  virtual ~CAppManager() = default;

  HWND GetHWnd();
  IAppBase* GetAppBase();
  void RegisterAppBase(IAppBase* app);
  void UnregisterAppBase(IAppBase* app);
  void RegisterAppFrame(CAppFrame* frame);
  void UnregisterAppFrame(CAppFrame* frame);
  // Lets the calling (worker) thread answer as the application thread `owner`.
  void AttachThread(DWORD owner);
  void AddWinMsgHook(IWinMsgHook* hook);
  void RemoveWinMsgHook(IWinMsgHook* hook);

 private:
  struct Entry {
    DWORD owner;
    IAppBase* app;
    CAppFrame* frame;
    std::vector<DWORD> attached;
  };
  CAppManager() = default;
  Entry* FindEntry(DWORD thread);
  IWindow* CurrentWindow();
  Entry* FindOrAddEntry();
  template <typename T>
  void Unregister(T* Entry::*field, T* value);

  std::list<Entry> m_Entries;
  Thread::CCriticalSection m_Lock;
};

HWND GetCurrentAppHWnd();
IAppBase* GetCurrentAppBase();

}  // namespace VostGameSDK4th::Base::AppFrame
