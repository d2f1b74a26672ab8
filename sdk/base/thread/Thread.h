// Framework threads: a 1 MiB stack, a start handshake, a stop request made of a flag and an
// event, and registration with the thread manager while the routine runs.
#pragma once

#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/Event.h"
#include "sdk/base/thread/FunctionCallback.h"

#include <atomic>
#include <mutex>

namespace VostGameSDK4th::Base::Thread {

class IThread {
 public:
  virtual void ThreadProc() = 0;
  virtual bool Start(int priority) = 0;
  virtual void Stop() = 0;
  virtual void RequestStop() = 0;
  virtual DWORD Suspend() = 0;
  virtual DWORD Resume() = 0;
  virtual bool IsRunning() = 0;
  virtual int GetPriority() = 0;
  virtual bool SetPriority(int priority) = 0;
  virtual DWORD GetThreadId() = 0;
  virtual void Sleep(DWORD milliseconds) = 0;
  virtual ~IThread() = default;
};

class CThread : public IThread {
 public:
  CThread();
  // 0 is normal priority, other values Win32 thread priorities (applied before the first
  // instruction). Returns once the new thread is registered with the thread manager.
  bool Start(int priority) override;
  // Requests the stop and joins the thread (from the thread itself: only requests it).
  void Stop() override;
  void RequestStop() override;
  DWORD Suspend() override;
  DWORD Resume() override;
  bool IsRunning() override;
  int GetPriority() override;
  bool SetPriority(int priority) override;
  DWORD GetThreadId() override;
  // On the thread itself: waits on the stop event for that time; elsewhere returns at once.
  void Sleep(DWORD milliseconds) override;
  // Derived classes call RequestStop and Stop in their own destructors.
  ~CThread() override;
  virtual void OnStopRequest();
  // The thread takes ownership of the callback and runs it in place of ThreadProc.
  virtual bool StartCallback(Template::function_callback* callback, int priority);
  virtual void SetCallback(Template::function_callback* callback);
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

 private:
  static unsigned WINAPI _ThreadEntry(void* argument);

  HANDLE m_Thread;
  std::atomic<unsigned> m_ThreadId;  // set by the thread itself too, so Sleep sees it from its first line
  std::atomic<bool> m_Running;  // read by IsRunning on any thread
  CEvent m_StartEvent;
  CEventManual m_StopEvent;
  Template::function_callback_obj<void> m_Callback;
  CCriticalSection m_Lock;
  std::mutex m_JoinLock;  // held through a join
};

}  // namespace VostGameSDK4th::Base::Thread
