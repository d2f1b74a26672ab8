#include "sdk/base/file/SafeFileWrite.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32/kernel/Readable.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/FileWin32.h"
#include "sdk/base/file/FindFile.h"
#include "sdk/base/util/PathUtil.h"

namespace VostGameSDK4th::Base::File {
namespace {

// Names already taken (by a crashed writer of an earlier process with the same id) are skipped.
constexpr int kNameAttempts = 100;
constexpr char kTemporaryName[] = "~vost%lx-%x.tmp";  // process id, write count
std::atomic<uint32_t> g_Writes{0};

std::string FolderOf(const std::string& path) {
  const size_t slash = FindLastSeparator(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A short name in the target's folder, unique to this process and write: two writers of one
// file never share it, and a target name near the length limit still leaves room for it.
std::string TemporaryNameBeside(const std::string& path) {
  char name[48];
  std::snprintf(name, sizeof name, kTemporaryName, static_cast<unsigned long>(GetCurrentProcessId()),
                static_cast<unsigned>(g_Writes.fetch_add(1)));
  return FolderOf(path) + name;
}

// A name WriteFileReplacing gives, read back, and not of this process.
bool IsOtherWritersTemporary(const char* name) {
  unsigned long process = 0;
  return ReadTemporaryFileName(name, process) && process != GetCurrentProcessId();
}

}  // namespace

bool ReadTemporaryFileName(const std::string& name, unsigned long& process) {
  unsigned count = 0;
  if (std::sscanf(name.c_str(), "~vost%lx-%x", &process, &count) != 2) return false;
  char again[48];
  std::snprintf(again, sizeof again, kTemporaryName, process, count);
  return name == again;
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
  const std::string prefix = WithSeparator(folder);
  std::vector<std::string> stale;
  CFindFile find;
  WIN32_FIND_DATAA data;
  for (bool found = find.Find(prefix + "~vost*.tmp", data); found; found = find.FindNext(data))
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsOtherWritersTemporary(data.cFileName))
      stale.push_back(prefix + data.cFileName);
  find.Close();
  for (const std::string& path : stale) DeleteFileA(path.c_str());
}

bool WriteFileReplacing(const std::string& path, const void* data, uint32_t size) {
  CFileWin32 file;
  std::string temporary;
  for (int attempt = 0; attempt < kNameAttempts && !file.IsOpen(); ++attempt) {
    temporary = TemporaryNameBeside(path);
    if (!file.CreateNew(temporary) && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (!file.IsOpen()) return false;
  const bool written = file.Write(data, size) && file.Flush();
  DWORD error = GetLastError();  // why it failed, for the caller to tell
  file.Close();
  if (written) {
    // A link at the path is replaced, never written through: said, as the user put it there.
    const bool link = VostIsSymbolicLink(path.c_str()) != FALSE;
    if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      if (link) DebugLog("%s was a symbolic link: replaced by a file of its own", VostReadablePath(path).c_str());
      return true;
    }
    error = GetLastError();
  }
  DeleteFileA(temporary.c_str());
  SetLastError(error);
  return false;
}

}  // namespace VostGameSDK4th::Base::File
