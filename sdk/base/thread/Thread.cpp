#include "sdk/base/thread/Thread.h"

#include "sdk/base/thread/ThreadManager.h"

namespace VostGameSDK4th::Base::Thread {
namespace {
constexpr unsigned kStackSize = 0x100000;
constexpr unsigned kNoThread = 0xFFFFFFFF;
}  // namespace

CThread::CThread() : m_Thread(nullptr), m_ThreadId(kNoThread), m_Running(false) {}

CThread::~CThread() = default;

bool CThread::Start(int priority) {
  // The last run is joined before the lock is taken: its routine may still call into this object.
  Stop();
  CCriticalLock lock(&m_Lock);
  m_StartEvent.Reset();
  m_StopEvent.Reset();
  m_Running = true;
  const unsigned flags = priority == 0 ? 0 : CREATE_SUSPENDED;
  unsigned threadId = 0;
  m_Thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, kStackSize, _ThreadEntry, this, flags, &threadId));
  m_ThreadId = threadId;  // 0 when the thread could not be made
  if (!m_Thread) return false;
  if (priority != 0) {
    SetPriority(priority);
    Resume();
  }
  m_StartEvent.Wait(INFINITE);
  return true;
}

unsigned WINAPI CThread::_ThreadEntry(void* argument) {
  auto* thread = static_cast<CThread*>(argument);
  // The creator stores the id only once the thread may already be running.
  thread->m_ThreadId = GetCurrentThreadId();
  CThreadManager::GetInstance()->Add(thread);
  thread->m_StartEvent.Set();
  if (thread->m_Callback.Get()) {
    thread->m_Callback.Call();
  } else {
    thread->ThreadProc();
  }
  thread->RequestStop();
  CThreadManager::GetInstance()->Remove(thread);
  _endthreadex(0);
}

void CThread::Stop() {
  RequestStop();
  // The id stays until the join is done, so that the ending thread still knows itself.
  if (GetCurrentThreadId() == m_ThreadId) return;
  // A second caller waits for the first one's join: every Stop returns with the thread ended.
  std::lock_guard<std::mutex> join(m_JoinLock);
  HANDLE thread;
  {
    CCriticalLock lock(&m_Lock);
    thread = m_Thread;
    m_Thread = nullptr;
  }
  if (!thread) return;
  // Without the lock: the ending thread may still call into this object.
  WaitForSingleObject(thread, INFINITE);
  m_ThreadId = kNoThread;
  CloseHandle(thread);
}

void CThread::RequestStop() {
  m_Running = false;
  m_StopEvent.Set();
  OnStopRequest();
}

DWORD CThread::Suspend() {
  CCriticalLock lock(&m_Lock);
  return m_Thread ? SuspendThread(m_Thread) : 0;
}

DWORD CThread::Resume() {
  CCriticalLock lock(&m_Lock);
  return m_Thread ? ResumeThread(m_Thread) : 0;
}

bool CThread::IsRunning() { return m_Running; }

int CThread::GetPriority() {
  CCriticalLock lock(&m_Lock);
  return m_Thread ? GetThreadPriority(m_Thread) : 0;
}

bool CThread::SetPriority(int priority) {
  CCriticalLock lock(&m_Lock);
  return m_Thread && SetThreadPriority(m_Thread, priority);
}

DWORD CThread::GetThreadId() { return m_ThreadId; }

void CThread::Sleep(DWORD milliseconds) {
  if (milliseconds != 0 && GetCurrentThreadId() == m_ThreadId) m_StopEvent.Wait(milliseconds);
}

void CThread::OnStopRequest() {}

bool CThread::StartCallback(Template::function_callback* callback, int priority) {
  // The running callback is not replaced under the thread that calls it.
  Stop();
  {
    CCriticalLock lock(&m_Lock);
    m_Callback.Replace(callback);
  }
  return Start(priority);
}

void CThread::SetCallback(Template::function_callback* callback) {
  CCriticalLock lock(&m_Lock);
  m_Callback.Replace(callback);
}

}  // namespace VostGameSDK4th::Base::Thread
