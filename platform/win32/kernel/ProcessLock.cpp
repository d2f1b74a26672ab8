#include "platform/win32/kernel/ProcessLock.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vost::kernel {
namespace {

// Names may hold any bytes (paths, Shift-JIS): keep a readable part and add a hash of the whole.
std::string LockFileStem(const std::string& name) {
  uint64_t hash = 1469598103934665603ull;
  std::string readable;
  for (unsigned char c : name) {
    hash = (hash ^ c) * 1099511628211ull;
    bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_' || c == '-';
    if (readable.size() < 64) readable += plain ? static_cast<char>(c) : '_';
  }
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "-%016llx", static_cast<unsigned long long>(hash));
  return ProcessLock::Folder() + "/vost-mutex-" + readable + suffix;
}

int OpenLockFile(const std::string& path) { return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }

// Serialises the creation test of one name between processes.
class GuardLock {
 public:
  explicit GuardLock(const std::string& path) : m_Fd(OpenLockFile(path)) {
    if (m_Fd >= 0) flock(m_Fd, LOCK_EX);
  }
  ~GuardLock() {
    if (m_Fd >= 0) close(m_Fd);
  }

 private:
  int m_Fd;
};

}  // namespace

std::string ProcessLock::Folder() {
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value && *value && access(value, W_OK) == 0) return value;
  }
  return "/tmp";
}

ProcessLock::ProcessLock(const std::string& name) : m_Stem(LockFileStem(name)) {
  const std::string& stem = m_Stem;
  GuardLock guard(stem + ".guard");
  m_OpenFd = OpenLockFile(stem + ".open");
  m_OwnFd = OpenLockFile(stem + ".own");
  if (!IsOpen()) return;
  m_Existed = flock(m_OpenFd, LOCK_EX | LOCK_NB) != 0;
  flock(m_OpenFd, LOCK_SH);
}

// The last process to close the name removes its files (the guard file stays: a process may be
// waiting on it).
ProcessLock::~ProcessLock() {
  GuardLock guard(m_Stem + ".guard");
  if (m_OwnFd >= 0) close(m_OwnFd);
  if (m_OpenFd < 0) return;
  bool last = flock(m_OpenFd, LOCK_EX | LOCK_NB) == 0;
  if (last) {
    unlink((m_Stem + ".open").c_str());
    unlink((m_Stem + ".own").c_str());
  }
  close(m_OpenFd);
}

bool ProcessLock::TryLock() {
  if (!m_Locked && m_OwnFd >= 0) m_Locked = flock(m_OwnFd, LOCK_EX | LOCK_NB) == 0;
  return m_Locked;
}

void ProcessLock::Unlock() {
  if (m_Locked) flock(m_OwnFd, LOCK_UN);
  m_Locked = false;
}

}  // namespace vost::kernel
