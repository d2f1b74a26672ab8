#include "sdk/base/file/SafeFileWrite.h"

#include <atomic>
#include <cstdio>

#include "sdk/base/file/FileWin32.h"

namespace VostGameSDK4th::Base::File {
namespace {

// Names already taken (by a crashed writer of an earlier process with the same id) are skipped.
constexpr int kNameAttempts = 100;
std::atomic<uint32_t> g_Writes{0};

// A short name in the target's folder, unique to this process and write: two writers of one
// file never share it, and a target name near the length limit still leaves room for it.
std::string TemporaryNameBeside(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  char name[48];
  std::snprintf(name, sizeof name, "~vost%lx-%x.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
                static_cast<unsigned>(g_Writes.fetch_add(1)));
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, const void* data, uint32_t size) {
  CFileWin32 file;
  std::string temporary;
  for (int attempt = 0; attempt < kNameAttempts && !file.IsOpen(); ++attempt) {
    temporary = TemporaryNameBeside(path);
    if (!file.CreateNew(temporary) && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (!file.IsOpen()) return false;
  const bool written = file.Write(data, size) && file.Flush();
  file.Close();
  if (written && MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileA(temporary.c_str());
  return false;
}

}  // namespace VostGameSDK4th::Base::File
