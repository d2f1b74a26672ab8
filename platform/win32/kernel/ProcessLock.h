// Inside the kernel layer: the cross-process half of a named mutex, made of lock files.
#pragma once

#include <string>

namespace vost::kernel {

// Every process with a handle to the name holds a shared lock on its ".open" file; the owning
// process holds an exclusive lock on its ".own" file. The kernel drops both when a process dies.
class ProcessLock {
 public:
  explicit ProcessLock(const std::string& name);
  ~ProcessLock();
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;

  bool IsOpen() const { return m_OpenFd >= 0 && m_OwnFd >= 0; }
  // Whether another process had the name open when this one opened it.
  bool Existed() const { return m_Existed; }
  bool TryLock();
  void Unlock();
  bool IsLocked() const { return m_Locked; }

  // The folder that holds the lock files: $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.
  static std::string Folder();

 private:
  std::string m_Stem;
  int m_OpenFd = -1;
  int m_OwnFd = -1;
  bool m_Existed = false;
  bool m_Locked = false;
};

}  // namespace vost::kernel
