// Re-entrant critical sections with their scope lock, and the lock that guards the creation
// of every function-static singleton.
#pragma once

#include "platform/win32/Windows.h"

#include <atomic>
#include <cstdint>

namespace VostGameSDK4th::Base::Thread {

class ICriticalSection {
 public:
  virtual void Enter() = 0;
  virtual void Leave() = 0;
  virtual ~ICriticalSection() = default;
};

class CCriticalSection : public ICriticalSection {
 public:
  CCriticalSection();
  void Enter() override;
  void Leave() override;
  ~CCriticalSection() override;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  // Enter calls not yet matched by Leave (one number for the object, changed by its holder).
  int GetEntryCount() const { return m_EntryCount; }

 private:
  void _LeaveOnce();

  CRITICAL_SECTION m_Section;
  // The holding thread's number (0: none). Only the holder writes it, so a thread reads its own
  // number there only while it holds the section: its entries again then only count, without
  // the system lock.
  std::atomic<uint64_t> m_Holder{0};
  int m_EntryCount;
};

// Takes a section for one scope and leaves whatever it still holds at the end.
class CCriticalLock {
 public:
  explicit CCriticalLock(ICriticalSection* target);
  virtual void Enter();
  virtual void Leave();
  virtual ~CCriticalLock();
  CCriticalLock(const CCriticalLock&) = delete;
  CCriticalLock& operator=(const CCriticalLock&) = delete;

 private:
  bool _LeaveOnce();

  ICriticalSection* m_Target;
  int m_Count;
};

// The program's static-init lock, built by the first call.
CCriticalSection* GetStaticInitLock();

}  // namespace VostGameSDK4th::Base::Thread
