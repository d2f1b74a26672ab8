// Inside the kernel layer: the cross-process half of a named mutex, made of lock files.
#pragma once

#include <cstdint>
#include <string>

namespace vost::kernel {

// A hash of a name's bytes, for lock-file and shared-memory names (names may hold any bytes).
uint64_t NameHash(const std::string& name);
// The folder that holds every named object's files (lock files and shared memory), so that
// processes of one runtime folder share their names and no others see them:
// $XDG_RUNTIME_DIR, else this user's own "vost-runtime-UID" below $TMPDIR or /tmp, made with mode
// 0700. When that name is not this user's private folder (a link, another owner, open to others),
// "vost-runtime-HOST" in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache), which then
// stays the place of every later copy. Empty when neither can be had: named objects then fail to
// open rather than meet another user's, and VostRuntimeFolderProblem says why.
std::string RuntimeFolder();
int OpenLockFile(const std::string& path);

// An exclusive lock on a guard file that serialises opening and the last close of a name. The
// last user removes the file while holding it; a process that was waiting on the removed file
// takes the new one, so no file of a name outlives its last user.
class GuardFile {
 public:
  explicit GuardFile(std::string path);
  ~GuardFile();
  GuardFile(const GuardFile&) = delete;
  GuardFile& operator=(const GuardFile&) = delete;
  void Remove();

 private:
  std::string m_Path;
  int m_Fd = -1;
};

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

 private:
  std::string m_Stem;
  int m_OpenFd = -1;
  int m_OwnFd = -1;
  bool m_Existed = false;
  bool m_Locked = false;
};

}  // namespace vost::kernel
