#include "sdk/base/app/AppManager.h"

#include "sdk/base/window/WinMsgHook.h"

#include <algorithm>

namespace VostGameSDK4th::Base::AppFrame {

// Never destroyed: application threads may still be leaving it while the process exits.
CAppManager* CAppManager::GetInstance() {
  static CAppManager* instance = [] {
    Thread::CCriticalLock init(Thread::GetStaticInitLock());
    return new CAppManager();
  }();
  return instance;
}

CAppManager::Entry* CAppManager::FindEntry(DWORD thread) {
  for (Entry& entry : m_Entries)
    if (entry.owner == thread || std::find(entry.attached.begin(), entry.attached.end(), thread) != entry.attached.end())
      return &entry;
  return nullptr;
}

CAppManager::Entry* CAppManager::FindOrAddEntry() {
  DWORD thread = GetCurrentThreadId();
  if (Entry* entry = FindEntry(thread)) return entry;
  m_Entries.push_back(Entry{thread, nullptr, nullptr, {}});
  return &m_Entries.back();
}

// The entry goes when neither its application nor its frame is registered any more.
template <typename T>
void CAppManager::Unregister(T* Entry::*field, T* value) {
  Thread::CCriticalLock lock(&m_Lock);
  auto entry = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.*field == value; });
  if (entry == m_Entries.end()) return;
  (*entry).*field = nullptr;
  if (!entry->app && !entry->frame) m_Entries.erase(entry);
}

HWND CAppManager::GetHWnd() {
  Thread::CCriticalLock lock(&m_Lock);
  Entry* entry = FindEntry(GetCurrentThreadId());
  return entry && entry->app ? entry->app->GetHWnd() : nullptr;
}

IAppBase* CAppManager::GetAppBase() {
  Thread::CCriticalLock lock(&m_Lock);
  Entry* entry = FindEntry(GetCurrentThreadId());
  return entry ? entry->app : nullptr;
}

void CAppManager::RegisterAppBase(IAppBase* app) {
  Thread::CCriticalLock lock(&m_Lock);
  FindOrAddEntry()->app = app;
}

void CAppManager::UnregisterAppBase(IAppBase* app) { Unregister(&Entry::app, app); }

void CAppManager::RegisterAppFrame(CAppFrame* frame) {
  Thread::CCriticalLock lock(&m_Lock);
  FindOrAddEntry()->frame = frame;
}

void CAppManager::UnregisterAppFrame(CAppFrame* frame) { Unregister(&Entry::frame, frame); }

void CAppManager::AttachThread(DWORD owner) {
  Thread::CCriticalLock lock(&m_Lock);
  DWORD thread = GetCurrentThreadId();
  for (Entry& entry : m_Entries)
    if (entry.owner == owner) entry.attached.push_back(thread);
}

// The window's hook list is changed outside this manager's lock: the window calls its hooks
// holding the list's lock, and a hook may ask this manager for the application.
IWindow* CAppManager::CurrentWindow() {
  Thread::CCriticalLock lock(&m_Lock);
  IAppBase* app = GetAppBase();
  return app ? app->GetWindow() : nullptr;
}

void CAppManager::AddWinMsgHook(IWinMsgHook* hook) {
  if (IWindow* window = CurrentWindow()) window->AddMsgHook(hook);
}

void CAppManager::RemoveWinMsgHook(IWinMsgHook* hook) {
  if (IWindow* window = CurrentWindow()) window->RemoveMsgHook(hook);
}

HWND GetCurrentAppHWnd() { return CAppManager::GetInstance()->GetHWnd(); }
IAppBase* GetCurrentAppBase() { return CAppManager::GetInstance()->GetAppBase(); }

}  // namespace VostGameSDK4th::Base::AppFrame
