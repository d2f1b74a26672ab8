// VostWriteFileBelow: writing a file named by untrusted data (an archive entry) below a folder.
// Every folder on the way is opened from the one before it without following links, so a link
// already in the folder cannot lead the write elsewhere; the bytes go to a new file under a
// name of their own, created exclusively, which is then renamed over the entry's name (a link of
// that name is replaced, never followed).
#include "platform/win32/kernel/Descriptor.h"
#include "platform/win32/kernel/DiskPath.h"
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/Paths.h"
#include "platform/win32/kernel/Text.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vost::kernel;

namespace {

constexpr int kNameAttempts = 100;
std::atomic<unsigned> g_Writes{0};

// The folder's child folder, made when missing; never through a link.
int OpenChildFolder(int folder, const std::string& name) {
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int child = openat(folder, name.c_str(), flags);
  if (child < 0 && errno == ENOENT && (mkdirat(folder, name.c_str(), 0777) == 0 || errno == EEXIST))
    child = openat(folder, name.c_str(), flags);
  return child;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t step = write(fd, data, size);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) return false;
    data += step;
    size -= static_cast<size_t>(step);
  }
  return true;
}

// The components of a relative name as names on disk, each crossed as every program's path
// crosses; empty when one is not a plain name or not Shift-JIS.
std::vector<std::string> DiskComponents(std::string relative) {
  for (char& c : relative)
    if (c == '/') c = '\\';  // never a Shift-JIS trail byte
  std::vector<std::string> names;
  for (const std::string& component : SplitComponents("Z:\\" + relative)) {
    std::string name;
    if (component == "." || component == ".." || !VostDiskName(component, name)) return {};
    names.push_back(name);
  }
  return names;
}

}  // namespace

BOOL VostWriteFileBelow(LPCSTR folder, LPCSTR relative, LPCVOID data, DWORD size) {
  const std::vector<std::string> names = DiskComponents(relative ? relative : "");
  if (names.empty()) return Fail(ERROR_INVALID_NAME, FALSE);
  const ResolvedPath root = ResolvePath(folder);
  if (root.error) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
  Descriptor current(open(root.linux.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (size_t i = 0; current.Get() >= 0 && i + 1 < names.size(); ++i)
    current.Reset(OpenChildFolder(current.Get(), names[i]));
  // A link (or a file) where a folder should be is refused as access to it would be.
  if (current.Get() < 0) return Fail(errno == ELOOP || errno == ENOTDIR ? ERROR_ACCESS_DENIED : ErrorOfErrno(errno), FALSE);

  char temporary[48];
  Descriptor file;
  for (int attempt = 0; attempt < kNameAttempts && file.Get() < 0; ++attempt) {
    std::snprintf(temporary, sizeof temporary, ".vost%x-%x.tmp", static_cast<unsigned>(getpid()), g_Writes.fetch_add(1));
    file.Reset(openat(current.Get(), temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.Get() < 0 && errno != EEXIST) return Fail(ErrorOfErrno(errno), FALSE);
  }
  if (file.Get() < 0) return Fail(ERROR_FILE_EXISTS, FALSE);
  bool written = WriteAll(file.Get(), static_cast<const char*>(data), size) && fsync(file.Get()) == 0;
  int error = errno;
  file.Reset(-1);
  if (written && renameat(current.Get(), temporary, current.Get(), names.back().c_str()) == 0) return TRUE;
  if (written) error = errno;
  unlinkat(current.Get(), temporary, 0);
  return Fail(ErrorOfErrno(error), FALSE);
}
