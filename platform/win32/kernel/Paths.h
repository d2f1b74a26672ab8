// Inside the kernel layer: Windows paths of drive Z: and of the discs' letters, and their files on disk.
#pragma once

#include "platform/win32/WinTypes.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace vost::kernel {

// The full Windows path ("Z:\a\b") of a path, as GetFullPathNameA forms it. False for an empty path.
bool FullWindowsPath(const char* path, std::string& full);

// The components of a full path after its root ("Z:\a\b" gives a, b); Shift-JIS aware.
std::vector<std::string> SplitComponents(const std::string& full);

struct ResolvedPath {
  std::string linux;  // the path on disk (for a missing name: its folder's path + the name)
  DWORD error = 0;    // 0, ERROR_FILE_NOT_FOUND (only the name is missing), ERROR_PATH_NOT_FOUND, ERROR_INVALID_NAME
  bool statusKnown = false;  // `status` is the lstat of `linux`, taken on the way
  struct stat status{};
};
// Resolves any Windows path against the current folder to its file on disk: a disc's letter
// stands for its mount point.
ResolvedPath ResolvePath(const char* path);

// A name this process is about to make or remove in its folder (by its Linux path): taken
// before the change, told after it succeeded, so the folder's cached listing follows the change
// rather than reading the folder again.
class FolderChange {
 public:
  explicit FolderChange(const std::string& linux);
  // The name is there now (`present`) or gone.
  void Done(bool present) const;

 private:
  std::string m_Folder;
  std::string m_Name;
  bool m_Known = false;
  timespec m_Before{};
};

// The Windows path (Z:\..., Shift-JIS) of a Linux path.
std::string WindowsPathOf(const std::string& linux);

// The Win32 error of a failed system call.
DWORD ErrorOfErrno(int error);

// Copies a result string into a caller's buffer by the Win32 rules: the length without the
// terminating zero when it fits, else the size needed with it.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size);

}  // namespace vost::kernel
