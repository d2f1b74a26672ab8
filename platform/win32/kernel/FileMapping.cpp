#include "platform/win32/kernel/FileMapping.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/win32/kernel/Errors.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/ProcessLock.h"

namespace {

using vost::kernel::Fail;
using vost::kernel::GuardFile;
using vost::kernel::OpenLockFile;

// The memory and lock files of a mapping name in the runtime folder (names may hold any bytes);
// empty when there is no runtime folder to hold them.
std::string NameStem(const std::string& name) {
  const std::string folder = vost::kernel::RuntimeFolder();
  if (folder.empty()) return folder;
  char text[48];
  std::snprintf(text, sizeof text, "/vost-mapping-%016llx", static_cast<unsigned long long>(vost::kernel::NameHash(name)));
  return folder + text;
}

// Every process with the name open holds a shared lock on its holders file; opening and the
// last close run under the guard file, so that the last holder can remove the memory.
class Holders {
 public:
  explicit Holders(const std::string& name) : m_Stem(NameStem(name)) {}
  ~Holders() { Leave(); }
  Holders(const Holders&) = delete;
  Holders& operator=(const Holders&) = delete;

  // Joins the holders; first is true when nobody else held the name.
  bool Join(bool& first) {
    if (m_Stem.empty()) return false;
    GuardFile guard(m_Stem + ".guard");
    m_Fd = OpenLockFile(m_Stem + ".open");
    if (m_Fd >= 0) {
      first = flock(m_Fd, LOCK_EX | LOCK_NB) == 0;
      flock(m_Fd, LOCK_SH);
    }
    return m_Fd >= 0;
  }
  // The last holder to leave removes the shared memory, as the mapping goes with it, and the
  // lock files.
  void Leave() {
    if (m_Fd < 0) return;
    GuardFile guard(m_Stem + ".guard");
    flock(m_Fd, LOCK_UN);
    if (flock(m_Fd, LOCK_EX | LOCK_NB) == 0) {
      unlink(MemoryPath().c_str());
      unlink((m_Stem + ".open").c_str());
      guard.Remove();
    }
    close(m_Fd);
    m_Fd = -1;
  }
  // The memory is a file beside the lock files, scoped as they are (a session's runtime folder is
  // a memory file system).
  std::string MemoryPath() const { return m_Stem + ".memory"; }

 private:
  std::string m_Stem;
  int m_Fd = -1;
};

class FileMappingObject : public vost::kernel::KernelObject {
 public:
  FileMappingObject(int fd, uint64_t size, std::unique_ptr<Holders> holders)
      : m_Fd(fd), m_Size(size), m_Holders(std::move(holders)) {}
  ~FileMappingObject() override { close(m_Fd); }
  int Fd() const { return m_Fd; }
  uint64_t Size() const { return m_Size; }

 private:
  int m_Fd;
  uint64_t m_Size;
  std::unique_ptr<Holders> m_Holders;
};

// Views by address, for UnmapViewOfFile.
std::mutex& ViewLock() {
  static std::mutex lock;
  return lock;
}
std::map<const void*, size_t>& Views() {
  static auto* views = new std::map<const void*, size_t>;
  return *views;
}

int OpenSharedMemory(const std::string& path, uint64_t size, bool fresh) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  // Contents left by holders that died are dropped, as the mapping went with them.
  struct stat status {};
  if ((fresh && ftruncate(fd, 0) != 0) || fstat(fd, &status) != 0 || (static_cast<uint64_t>(status.st_size) < size && ftruncate(fd, size) != 0)) {
    close(fd);
    return -1;
  }
  return fd;
}

int OpenAnonymousMemory(uint64_t size) {
  const int fd = memfd_create("vost-mapping", MFD_CLOEXEC);
  if (fd >= 0 && ftruncate(fd, size) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD, DWORD sizeHigh, DWORD sizeLow, LPCSTR name) {
  const uint64_t size = (uint64_t(sizeHigh) << 32) | sizeLow;
  if (file != INVALID_HANDLE_VALUE || size == 0) return Fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  std::unique_ptr<Holders> holders;
  bool existed = false;
  int fd = -1;
  if (name && *name) {
    holders = std::make_unique<Holders>(name);
    bool first = false;
    if (holders->Join(first)) fd = OpenSharedMemory(holders->MemoryPath(), size, first);
    existed = !first;
  } else {
    fd = OpenAnonymousMemory(size);
  }
  if (fd < 0) return Fail(ERROR_NOT_ENOUGH_MEMORY, HANDLE(nullptr));
  struct stat status {};
  fstat(fd, &status);
  HANDLE handle = vost::kernel::AddHandle(
      std::make_shared<FileMappingObject>(fd, static_cast<uint64_t>(status.st_size), std::move(holders)));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : 0);
  return handle;
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  const auto object = vost::kernel::FindHandleAs<FileMappingObject>(mapping);
  if (!object) return Fail(ERROR_INVALID_HANDLE, LPVOID(nullptr));
  const uint64_t offset = (uint64_t(offsetHigh) << 32) | offsetLow;
  if (offset >= object->Size() || offset % sysconf(_SC_PAGESIZE) != 0) return Fail(ERROR_INVALID_PARAMETER, LPVOID(nullptr));
  const size_t length = bytes ? bytes : static_cast<size_t>(object->Size() - offset);
  if (length > object->Size() - offset) return Fail(ERROR_INVALID_PARAMETER, LPVOID(nullptr));
  const int protection = access & FILE_MAP_WRITE ? PROT_READ | PROT_WRITE : PROT_READ;
  void* view = mmap(nullptr, length, protection, MAP_SHARED, object->Fd(), static_cast<off_t>(offset));
  if (view == MAP_FAILED) return Fail(ERROR_NOT_ENOUGH_MEMORY, LPVOID(nullptr));
  std::lock_guard<std::mutex> lock(ViewLock());
  Views()[view] = length;
  return view;
}

BOOL UnmapViewOfFile(LPCVOID view) {
  size_t length = 0;
  {
    std::lock_guard<std::mutex> lock(ViewLock());
    const auto found = Views().find(view);
    if (found == Views().end()) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    length = found->second;
    Views().erase(found);
  }
  return munmap(const_cast<void*>(view), length) == 0;
}
