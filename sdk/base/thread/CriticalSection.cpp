#include "sdk/base/thread/CriticalSection.h"

#include "sdk/base/debug/DebugLog.h"

namespace VostGameSDK4th::Base::Thread {
namespace {

// The calling thread's number, never given to another thread (a thread's address could be).
uint64_t ThisThread() {
  static std::atomic<uint64_t> last{0};
  thread_local uint64_t number = 0;
  if (number == 0) number = last.fetch_add(1, std::memory_order_relaxed) + 1;
  return number;
}

}  // namespace

CCriticalSection::CCriticalSection() : m_EntryCount(0) { InitializeCriticalSection(&m_Section); }

void CCriticalSection::Enter() {
  const uint64_t self = ThisThread();
  if (m_Holder.load(std::memory_order_relaxed) != self) {
    EnterCriticalSection(&m_Section);
    m_Holder.store(self, std::memory_order_relaxed);
  }
  ++m_EntryCount;
}

void CCriticalSection::Leave() {
  // Not held by this thread (entered by none, or by another thread, which alone may leave it).
  if (m_Holder.load(std::memory_order_relaxed) != ThisThread()) {
    DebugLog("CCriticalSection::Leave() Enter()されていないのにLeave()が呼び出された。");
    return;
  }
  _LeaveOnce();
}

void CCriticalSection::_LeaveOnce() {
  if (--m_EntryCount > 0) return;
  m_Holder.store(0, std::memory_order_relaxed);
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
