#include "platform/win32/kernel/ProcessLock.h"

#include "platform/win32/kernel/Paths.h"
#include "platform/win32/kernel/Readable.h"
#include "platform/win32/kernel/Text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Why `folder` is not a folder only this user can have made and can use (a folder, not a link,
// its own, closed to others); empty when it is.
std::string WhyNotPrivate(const std::string& folder) {
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0) return std::string("cannot be made (") + std::strerror(errno) + ")";
  if (S_ISLNK(status.st_mode)) return "is a link";
  if (!S_ISDIR(status.st_mode)) return "is not a folder";
  if (status.st_uid != getuid()) return "belongs to another user (uid " + std::to_string(status.st_uid) + ")";
  if (status.st_mode & 077) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    return std::string("is open to other users (mode ") + mode + ")";
  }
  return "";
}

// Makes `folder` (mode 0700) and why it cannot be used; empty when it can.
std::string MakePrivate(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string("cannot be made (") + std::strerror(errno) + ")";
  return WhyNotPrivate(folder);
}

// The second place for this user's named objects, in their own cache folder, which no other user
// can write: "vost-runtime-HOST" (a home shared between machines holds one a machine). Empty
// without a home.
std::string HomeRuntimeFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string folder;
  if (cache && cache[0] == '/')
    folder = cache;
  else if (home && home[0] == '/')
    folder = std::string(home) + "/.cache";
  else
    return "";
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || !host[0]) std::strcpy(host, "localhost");
  return folder + "/vost-runtime-" + host;
}

// What was told of the runtime folder, and what stops named objects from having one (empty
// while they have one).
struct RuntimeReport {
  std::mutex lock;
  std::string told;
  std::string problem;
};

RuntimeReport& Report() {
  static RuntimeReport report;
  return report;
}

// Says `text` on stderr once (nothing when empty); `none`: no folder could be had.
void TellRuntimeFolder(const std::string& text, bool none) {
  RuntimeReport& report = Report();
  std::lock_guard<std::mutex> guard(report.lock);
  report.problem = none ? text : "";
  if (text.empty() || text == report.told) return;
  report.told = text;
  std::fprintf(stderr, "runtime folder: %s\n", text.c_str());
}

// Without a session's runtime folder, one of this user's own: "vost-runtime-UID" in the temporary
// folder, which every user of the machine shares. When another user holds that name, another
// user must not be able to stop this one's programs: the folder in this user's cache folder
// instead, which every later copy of theirs then uses too, so that copies still meet.
std::string PrivateRuntimeFolder() {
  const char* temporary = std::getenv("TMPDIR");
  const std::string shared = std::string(temporary && temporary[0] == '/' ? temporary : "/tmp") + "/vost-runtime-" + std::to_string(getuid());
  const std::string own = HomeRuntimeFolder();
  if (!own.empty() && WhyNotPrivate(own).empty()) return own;
  const std::string sharedWhy = MakePrivate(shared);
  if (sharedWhy.empty()) {
    TellRuntimeFolder("", false);
    return shared;
  }
  if (!own.empty()) mkdir(own.substr(0, own.rfind('/')).c_str(), 0700);  // a cache folder not made yet
  const std::string ownWhy = own.empty() ? "" : MakePrivate(own);
  if (!own.empty() && ownWhy.empty()) {
    TellRuntimeFolder(shared + " " + sharedWhy + "; using " + own, false);
    return own;
  }
  TellRuntimeFolder(shared + " " + sharedWhy + "; " + (own.empty() ? std::string("no home folder (HOME)") : own + " " + ownWhy), true);
  return "";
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

DWORD VostRuntimeFolderProblem(LPSTR buffer, DWORD size) {
  vost::kernel::RuntimeReport& report = vost::kernel::Report();
  std::lock_guard<std::mutex> guard(report.lock);
  return vost::kernel::CopyOut(vost::kernel::Cp932OfDiskName(report.problem), buffer, size);
}
