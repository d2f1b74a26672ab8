#include "sdk/base/thread/CriticalSection.h"

#include "sdk/base/debug/DebugLog.h"

namespace VostGameSDK4th::Base::Thread {

CCriticalSection::CCriticalSection() : m_EntryCount(0) { InitializeCriticalSection(&m_Section); }

void CCriticalSection::Enter() {
  EnterCriticalSection(&m_Section);
  ++m_EntryCount;
}

void CCriticalSection::Leave() {
  if (m_EntryCount == 0) {
    DebugLog("CCriticalSection::Leave() Enter()されていないのにLeave()が呼び出された。");
    return;
  }
  _LeaveOnce();
}

void CCriticalSection::_LeaveOnce() {
  --m_EntryCount;
  LeaveCriticalSection(&m_Section);
}

CCriticalSection::~CCriticalSection() {
  if (m_EntryCount > 0) {
    DebugLog("CCriticalSection::~CCriticalSection() Leave()されていないまま解放されようとしている。");
    while (m_EntryCount > 0) _LeaveOnce();
  }
  DeleteCriticalSection(&m_Section);
}

CCriticalLock::CCriticalLock(ICriticalSection* target) : m_Target(target), m_Count(0) {
  if (m_Target) {
    m_Target->Enter();
  } else {
    DebugLog("CCriticalLock::CCriticalLock() 無効なクリティカルセクションが渡された。");
  }
  m_Count = 1;
}

void CCriticalLock::Enter() {
  if (m_Target) m_Target->Enter();
  ++m_Count;
}

void CCriticalLock::Leave() {
  if (!_LeaveOnce()) DebugLog("CCriticalLock::Leave() Enter()されていないのにLeaveが呼び出された。");
}

bool CCriticalLock::_LeaveOnce() {
  if (m_Count == 0) return false;
  --m_Count;
  if (m_Target) m_Target->Leave();
  return true;
}

CCriticalLock::~CCriticalLock() {
  while (_LeaveOnce()) {
  }
}

CCriticalSection* GetStaticInitLock() {
  // Built on the first call, during static initialisation, before a second thread exists;
  // kept to the very end so that destructors running at exit can still take it.
  static CCriticalSection* lock = new CCriticalSection;
  return lock;
}

}  // namespace VostGameSDK4th::Base::Thread
