/*
 * Serves a folder search from a list made once. FindFirstFileA gathers the matching entries, sorts
 * them and keeps them in a FindObject behind a handle, and FindNextFileA moves that object's
 * cursor one entry on. Names and order are therefore fixed at the first call, while attributes,
 * times and size are read from disk as each entry is handed out. FindClose drops the handle and
 * with it the list.
 */
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/FileAttributes.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/Paths.h"
#include "platform/win32/kernel/Text.h"
#include "platform/win32/kernel/Wildcard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

using namespace vost::kernel;

namespace {

struct FoundEntry {
  std::string name;  // Shift-JIS
  std::string linux;
};

class FindObject : public KernelObject {
 public:
  explicit FindObject(std::vector<FoundEntry> entries) : m_Entries(std::move(entries)) {}
  // The pointer goes into m_Entries, so it holds only while the object lives. At the end the
  // cursor stays put, which keeps Last() on the final entry. Last() needs one successful Next()
  // before it; FindFirstFileA makes that call before a handle exists.
  const FoundEntry* Next() { return m_Next < m_Entries.size() ? &m_Entries[m_Next++] : nullptr; }
  // The entry the last FindFirstFileA or FindNextFileA gave.
  const FoundEntry& Last() const { return m_Entries[m_Next - 1]; }

 private:
  std::vector<FoundEntry> m_Entries;
  size_t m_Next = 0;
};

// Counts 100-nanosecond ticks from 1601. One second and 250 ns after the start of 1970 gives
// 11644473601 * 10000000 + 2 = 116444736010000002, then split into two 32-bit halves.
FILETIME FileTimeOf(const timespec& time) {
  constexpr ULONGLONG kSecondsFrom1601To1970 = 11644473600ull;
  ULONGLONG ticks = (ULONGLONG(time.tv_sec) + kSecondsFrom1601To1970) * 10000000ull + ULONGLONG(time.tv_nsec) / 100u;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

void Describe(const FoundEntry& entry, WIN32_FIND_DATAA* data) {
  std::memset(data, 0, sizeof *data);
  // Zeroed first, so an entry that has gone since the listing is still described, with size 0 and
  // times at the start of 1970.
  struct stat info{};
  stat(entry.linux.c_str(), &info);
  data->dwFileAttributes = AttributesOf(entry.linux, info);
  data->ftCreationTime = FileTimeOf(info.st_ctim);
  data->ftLastAccessTime = FileTimeOf(info.st_atim);
  data->ftLastWriteTime = FileTimeOf(info.st_mtim);
  ULONGLONG size = S_ISDIR(info.st_mode) ? 0 : ULONGLONG(info.st_size);
  // A file of 5368709120 bytes (5 GiB) gives high 1 and low 1073741824.
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  // Copies at most MAX_PATH - 1 bytes; the memset above supplies the terminator for a name cut
  // there.
  std::strncpy(data->cFileName, entry.name.c_str(), MAX_PATH - 1);
}

// Compares bytes with ASCII letters folded to lower case, so "a.txt" comes before "B.txt" and "ab"
// before "abc". Names equal but for case fall back to their raw bytes, which keeps the order the
// same on each run.
bool ComesBefore(const FoundEntry& a, const FoundEntry& b) {
  auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
  const size_t length = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < length; ++i) {
    int x = fold(static_cast<unsigned char>(a.name[i])), y = fold(static_cast<unsigned char>(b.name[i]));
    if (x != y) return x < y;
  }
  return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
}

// The entries of a folder whose names match the pattern, in order.
std::vector<FoundEntry> MatchingEntries(const std::string& folder, const std::string& pattern) {
  std::vector<FoundEntry> entries;
  DIR* dir = opendir(folder.c_str());
  // An unreadable folder looks like one without matches, and FindFirstFileA then reports
  // ERROR_FILE_NOT_FOUND.
  if (!dir) return entries;
  while (dirent* entry = readdir(dir)) {
    bool dots = !std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..");
    if (dots && folder == "/") continue;
    const std::string name = Cp932OfFoundName(entry->d_name);
    // The match uses the converted name, but the path keeps the bytes on disk, because later stat
    // calls need those.
    if (MatchesWildcard(pattern, name)) entries.push_back({name, (folder == "/" ? "" : folder) + "/" + entry->d_name});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), ComesBefore);
  return entries;
}

// A name without wildcards, which a search finds as the path lookup does, without reading its
// whole folder: "*" and "?", and a final "." (which also matches names without a dot), are
// wildcards.
bool IsExactName(const std::string& pattern) {
  return pattern.find_first_of("*?") == std::string::npos && pattern.back() != '.';
}

// The entry a name without wildcards names, when there is one.
std::vector<FoundEntry> ExactEntry(const std::string& full) {
  const ResolvedPath resolved = ResolvePath(full.c_str());
  if (resolved.error) return {};
  return {{Cp932OfFoundName(resolved.linux.substr(resolved.linux.rfind('/') + 1)), resolved.linux}};
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  std::string full;
  if (!data || !FullWindowsPath(pattern, full)) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  std::vector<std::string> components = SplitComponents(full);
  // A byte 0x5C at the end can also be the second half of a Shift-JIS character, such as 0x95
  // 0x5C, so comparing the last byte alone would not do.
  if (components.empty() || EndsWithSingleByte(full, '\\')) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  const std::string namePattern = components.back();
  // For "C:\DATA\*.TXT" the last 5 bytes are cut and "." added: "C:\DATA\." names the folder
  // itself.
  ResolvedPath folder = ResolvePath((full.substr(0, full.size() - namePattern.size()) + ".").c_str());
  if (folder.error) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  auto find = std::make_shared<FindObject>(IsExactName(namePattern) ? ExactEntry(full)
                                                                      : MatchingEntries(folder.linux, namePattern));
  const FoundEntry* first = find->Next();
  if (!first) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  Describe(*first, data);
  return AddHandle(find);
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) {
  std::shared_ptr<FindObject> object = FindHandleAs<FindObject>(find);
  if (!object || !data) return Fail(ERROR_INVALID_HANDLE, FALSE);
  const FoundEntry* next = object->Next();
  if (!next) return Fail(ERROR_NO_MORE_FILES, FALSE);
  Describe(*next, data);
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  // The type check keeps a handle of another kind, such as a file's, from being closed here.
  if (!FindHandleAs<FindObject>(find)) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return CloseHandle(find);
}

DWORD VostFoundNameForPerson(HANDLE find, LPSTR buffer, DWORD size) {
  std::shared_ptr<FindObject> object = FindHandleAs<FindObject>(find);
  if (!object) return Fail(ERROR_INVALID_HANDLE, DWORD(0));
  const std::string& linux = object->Last().linux;
  return CopyOut(PersonFormOfDiskName(std::string_view(linux).substr(linux.rfind('/') + 1)), buffer, size);
}
