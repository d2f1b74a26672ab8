#include "platform/win32/kernel/ProcessLock.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <utility>

namespace vost::kernel {
namespace {

// Names may hold any bytes (paths, Shift-JIS): keep a readable part and add a hash of the whole.
std::string LockFileStem(const std::string& name) {
  std::string readable;
  for (unsigned char c : name) {
    bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_' || c == '-';
    if (readable.size() < 64) readable += plain ? static_cast<char>(c) : '_';
  }
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "-%016llx", static_cast<unsigned long long>(NameHash(name)));
  const std::string folder = RuntimeFolder();
  return folder.empty() ? std::string() : folder + "/vost-mutex-" + readable + suffix;
}

bool StillNamed(int fd, const std::string& path) {
  struct stat held {}, named {};
  return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

uint64_t NameHash(const std::string& name) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

int OpenLockFile(const std::string& path) { return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }

GuardFile::GuardFile(std::string path) : m_Path(std::move(path)) {
  for (;;) {
    m_Fd = OpenLockFile(m_Path);
    if (m_Fd < 0) return;
    if (flock(m_Fd, LOCK_EX) != 0 || StillNamed(m_Fd, m_Path)) return;
    close(m_Fd);  // the last user removed it while this process waited
  }
}

GuardFile::~GuardFile() {
  if (m_Fd >= 0) close(m_Fd);
}

void GuardFile::Remove() {
  if (m_Fd >= 0) unlink(m_Path.c_str());
}

namespace {

// A runtime folder the session names but that cannot hold the named objects (a file, a folder
// of someone else's) is told once, with the folder used instead: a player whose game will not
// start, or a second copy of it that does, finds why.
void TellUnusableRuntimeFolder(const char* runtime, const std::string& instead) {
  static std::mutex lock;
  static std::string told;
  std::lock_guard<std::mutex> guard(lock);
  if (told == runtime) return;
  told = runtime;
  std::fprintf(stderr, "runtime folder: XDG_RUNTIME_DIR=%s is not a folder this user can write in; using %s\n", runtime,
               instead.empty() ? "none (no named objects)" : instead.c_str());
}

bool IsWritableFolder(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode) && access(path, W_OK | X_OK) == 0;
}

// Without a session's runtime folder, one of this user's own in the temporary folder: the
// temporary folder itself is shared by every user of the machine.
std::string PrivateRuntimeFolder() {
  const char* temporary = std::getenv("TMPDIR");
  const uid_t user = getuid();
  const std::string folder = std::string(temporary && temporary[0] == '/' ? temporary : "/tmp") + "/vost-runtime-" + std::to_string(user);
  mkdir(folder.c_str(), 0700);
  struct stat status {};
  const bool own = lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == user && (status.st_mode & 077) == 0;
  return own ? folder : std::string();
}

}  // namespace

std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && IsWritableFolder(runtime)) return runtime;
  const std::string folder = PrivateRuntimeFolder();
  if (runtime && runtime[0] == '/') TellUnusableRuntimeFolder(runtime, folder);
  return folder;
}

ProcessLock::ProcessLock(const std::string& name) : m_Stem(LockFileStem(name)) {
  const std::string& stem = m_Stem;
  if (stem.empty()) return;
  GuardFile guard(stem + ".guard");
  m_OpenFd = OpenLockFile(stem + ".open");
  m_OwnFd = OpenLockFile(stem + ".own");
  if (!IsOpen()) return;
  m_Existed = flock(m_OpenFd, LOCK_EX | LOCK_NB) != 0;
  flock(m_OpenFd, LOCK_SH);
}

// The last process to close the name removes its files.
ProcessLock::~ProcessLock() {
  if (m_Stem.empty()) return;
  GuardFile guard(m_Stem + ".guard");
  if (m_OwnFd >= 0) close(m_OwnFd);
  if (m_OpenFd < 0) return;
  bool last = flock(m_OpenFd, LOCK_EX | LOCK_NB) == 0;
  if (last) {
    unlink((m_Stem + ".open").c_str());
    unlink((m_Stem + ".own").c_str());
    guard.Remove();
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
