/*
 * Tracks running threads in a list under m_ListLock, and lets a caller block until the list has
 * emptied. Add and Remove signal the change; StopAll and WaitAll check the list again after every
 * wake-up.
 */
#include "sdk/base/thread/ThreadManager.h"

#include "sdk/base/thread/StaticInstance.h"
#include "sdk/base/thread/Thread.h"

#include <algorithm>

namespace VostGameSDK4th::Base::Thread {

CThreadManager::CThreadManager() : m_Stopping(false) {
  m_StopperChanged.Reset();
  m_WaiterChanged.Reset();
}

CThreadManager* CThreadManager::GetInstance() { return StaticInstance<CThreadManager>::Get(); }

void CThreadManager::Add(IThread* thread) {
  CCriticalLock lock(&m_ListLock);
  m_Threads.push_back(thread);
  _Changed();
}

void CThreadManager::Remove(IThread* thread) {
  CCriticalLock lock(&m_ListLock);
  auto it = std::find(m_Threads.begin(), m_Threads.end(), thread);
  if (it != m_Threads.end()) m_Threads.erase(it);
  _Changed();
}

int CThreadManager::CountOf(IThread* thread) {
  CCriticalLock lock(&m_ListLock);
  return static_cast<int>(std::count(m_Threads.begin(), m_Threads.end(), thread));
}

// An auto-reset event releases one waiter per Set, so StopAll and WaitAll each have their own.
void CThreadManager::_Changed() {
  m_StopperChanged.Set();
  m_WaiterChanged.Set();
}

bool CThreadManager::_OnlyCallerLeft() {
  // A registered thread that calls StopAll cannot remove itself while it waits here, so its own
  // entry is allowed to remain.
  return m_Threads.empty() || (m_Threads.size() == 1 && m_Threads.front()->GetThreadId() == GetCurrentThreadId());
}

bool CThreadManager::StopAll() {
  {
    CCriticalLock lock(&m_StoppingLock);
    if (m_Stopping) return false;
    m_Stopping = true;
  }
  CCriticalLock lock(&m_ListLock);
  while (!_OnlyCallerLeft()) {
    // Repeated in each round, so threads added since the last one are asked too.
    for (IThread* thread : m_Threads) thread->RequestStop();
    // Ending threads need the lock for Remove. A change made before the wait begins is not lost,
    // as the event stays set until a wait takes it.
    lock.Leave();
    m_StopperChanged.Wait(INFINITE);
    lock.Enter();
  }
  return true;
}

void CThreadManager::WaitAll() {
  CCriticalLock lock(&m_ListLock);
  while (!m_Threads.empty()) {
    lock.Leave();
    m_WaiterChanged.Wait(INFINITE);
    lock.Enter();
  }
}

}  // namespace VostGameSDK4th::Base::Thread
