// The process-wide register of running framework threads, which can ask them all to stop and
// wait until they have all ended.
#pragma once

#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/Event.h"

#include <vector>

namespace VostGameSDK4th::Base::Thread {

class IThread;

class IThreadManager {
 public:
  virtual bool StopAll() = 0;
  virtual void WaitAll() = 0;
  virtual void Add(IThread* thread) = 0;
  virtual void Remove(IThread* thread) = 0;
  virtual ~IThreadManager() = default;
};

class CThreadManager : public IThreadManager {
 public:
  static CThreadManager* GetInstance();
  // Only the first call of the process acts: asks every registered thread to stop and waits
  // until none is left but the caller.
  bool StopAll() override;
  // Returns when every registered thread has removed itself (called by the main thread).
  void WaitAll() override;
  void Add(IThread* thread) override;
  void Remove(IThread* thread) override;

  // How often the thread is registered now.
  int CountOf(IThread* thread);

  CThreadManager();
  ~CThreadManager() override = default;

 private:
  void _Changed();
  bool _OnlyCallerLeft();

  std::vector<IThread*> m_Threads;
  CEvent m_StopperChanged;
  CEvent m_WaiterChanged;
  CCriticalSection m_ListLock;
  bool m_Stopping;
  CCriticalSection m_StoppingLock;
};

}  // namespace VostGameSDK4th::Base::Thread
