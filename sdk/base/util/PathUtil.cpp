/*
 * Works on paths as Shift-JIS strings; only the full path, module, shell folder and folder
 * creation routines ask the system. SplitPath and BackslashesAfterLeadingRun do the cutting: the
 * first separates drive, folder, name and extension, the second finds where a parent folder ends.
 * GetParentDirectory hands back an unchanged path at the top, and CreateAncestors relies on that
 * to end its recursion. The routines that fetch a path from the system report failure as an empty
 * string.
 */
#include "sdk/base/util/PathUtil.h"

#include "platform/win32/Windows.h"
#include "platform/win32/kernel/ShiftJis.h"
#include "sdk/base/util/TextScan.h"

#include <cctype>
#include <vector>

namespace {

using vost::kernel::ShiftJisCharacter;
using vost::kernel::ShiftJisCharacters;

// The parts of a path as the C runtime's _splitpath gives them (extension with its dot).
struct PathParts {
  std::string drive, folder, name, extension;
};

// One pass remembers the position after the last separator and the last dot behind it.
// "C:\game\data.tar.gz" gives "C:", "\game\", "data.tar" and ".gz"; the four parts joined always
// give the path back.
PathParts SplitPath(const std::string& path) {
  PathParts parts;
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    start = 2;
  }
  size_t nameStart = start, dot = std::string::npos;
  for (const ShiftJisCharacter c : ShiftJisCharacters(path, start)) {
    if (c.Is('\\') || c.Is('/')) {
      nameStart = c.End();
      // A dot in a folder name must not count: "a.b\c" has the name "c" and no extension.
      dot = std::string::npos;
    } else if (c.Is('.')) {
      dot = c.at;
    }
  }
  parts.folder = path.substr(start, nameStart - start);
  if (dot == std::string::npos) dot = path.size();
  parts.name = path.substr(nameStart, dot - nameStart);
  parts.extension = path.substr(dot);
  return parts;
}

// Indexes of the single-byte backslashes outside the leading run of backslashes (which ends at
// the first single-byte character that is not a backslash).
std::vector<size_t> BackslashesAfterLeadingRun(const std::string& path) {
  std::vector<size_t> found;
  bool leadingEnded = false;
  for (const ShiftJisCharacter c : ShiftJisCharacters(path)) {
    if (!c.IsSingle()) {
      continue;
    } else if (!c.Is('\\')) {
      leadingEnded = true;
    } else if (leadingEnded) {
      found.push_back(c.at);
    }
  }
  return found;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool CreateOneDirectory(const std::string& path) {
  if (path.empty()) return false;
  // ERROR_ALREADY_EXISTS is also what Windows reports when a file of that name is in the way.
  return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Goes up first and creates on the way back, so each folder's parent is tried before it. For
// "C:\a\b" it tries "C:" and then "C:\a". Results are ignored, since a drive or share cannot be
// created this way; the caller judges by the last folder alone.
void CreateAncestors(const std::string& path) {
  std::string parent = GetParentDirectory(path);
  if (parent == path) return;
  CreateAncestors(parent);
  CreateOneDirectory(parent);
}

}  // namespace

std::string ToLowerPath(const std::string& path) {
  return MapSingleBytes(path, [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
}

std::string ToUpperPath(const std::string& path) {
  return MapSingleBytes(path, [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
}

std::string ToBackslashPath(const std::string& path) {
  return MapSingleBytes(path, [](char c) { return c == '/' ? '\\' : c; });
}

std::string ToSlashPath(const std::string& path) {
  return MapSingleBytes(path, [](char c) { return c == '\\' ? '/' : c; });
}

bool EndsWithSeparator(const std::string& path) {
  const size_t last = vost::kernel::LastShiftJisCharacter(path);
  // For a two-byte character the index is that of its first byte: with the bytes 83 5C, last is 0
  // and 0 + 1 is not 2, so the 5C is not taken for a separator.
  return last != std::string::npos && last + 1 == path.size() && IsSeparator(path[last]);
}

std::string WithoutTrailingSeparator(const std::string& path) {
  // "C:\" must keep its backslash, because "C:" alone means the current folder of that drive.
  const bool root = path.size() <= 2 || (path.size() == 3 && path[1] == ':');
  return !root && EndsWithSeparator(path) ? path.substr(0, path.size() - 1) : path;
}

std::string WithSeparator(const std::string& folder) {
  return folder.empty() || EndsWithSeparator(folder) ? folder : folder + "\\";
}

size_t FindLastSeparator(const std::string& path) {
  size_t found = std::string::npos;
  for (const ShiftJisCharacter c : ShiftJisCharacters(path))
    if (c.IsSingle() && IsSeparator(c.bytes[0])) found = c.at;
  return found;
}

std::vector<std::string> SplitPathNames(const std::string& path) {
  return vost::kernel::SplitShiftJis(path, IsSeparator);
}

std::string CollapseBackslashes(const std::string& path) {
  return EraseAndPassOver(path, [](char c, size_t index, bool previousBackslash) {
    // The index condition keeps the two leading backslashes of a network path. In "C:\\a" the
    // second backslash stands at index 3 after another one and is dropped, giving "C:\a".
    return c == '\\' && previousBackslash && index >= 2;
  });
}

bool IsAbsolutePath(const std::string& path) {
  if (path.size() < 2) return false;
  if (path[0] == '\\' && path[1] == '\\') return true;
  return path.find(':') != std::string::npos;  // a colon is never a second byte
}

std::string GetFullPath(const std::string& path) {
  if (path.empty()) return path;
  // An absolute path only has its notation tidied: "." and ".." stay in it, and the system is not
  // asked.
  if (IsAbsolutePath(path)) return CollapseBackslashes(ToBackslashPath(path));
  char buffer[MAX_PATH];
  DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
  // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
  // more means there is no usable text.
  return (length == 0 || length >= MAX_PATH) ? std::string() : std::string(buffer, length);
}

std::string GetModulePath() {
  char buffer[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  // A length equal to MAX_PATH means the path was cut off; it is dropped and the result is empty.
  return GetFullPath(std::string(buffer, length < MAX_PATH ? length : 0));
}

std::string GetModuleDirectory() {
  PathParts parts = SplitPath(GetModulePath());
  return WithoutTrailingSeparator(parts.drive + parts.folder);
}

std::string GetSpecialFolderPath() { return GetSpecialFolderPath(CSIDL_APPDATA); }

std::string GetSpecialFolderPath(int folder) {
  LPMALLOC allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator))) return {};
  std::string path;
  LPITEMIDLIST list = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, folder, &list))) {
    // Any length: a home folder deep enough must not lose the player's folder.
    std::string buffer(MAX_PATH, '\0');
    DWORD length = VostGetPathFromIDListA(list, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A length that does not fit becomes the new buffer size for a second try. The result is taken
    // only if it is then shorter than the buffer.
    if (length >= buffer.size()) {
      buffer.resize(length);
      length = VostGetPathFromIDListA(list, buffer.data(), length);
    }
    if (length > 0 && length < buffer.size()) path.assign(buffer.data(), length);
    // The shell allocated the list, so it must go back through the shell's allocator, before that
    // is released.
    allocator->Free(list);
  }
  allocator->Release();
  return path;
}

std::string GetParentDirectory(const std::string& path) {
  std::string converted = CollapseBackslashes(ToBackslashPath(path));
  std::vector<size_t> cuts = BackslashesAfterLeadingRun(converted);
  while (!cuts.empty() && cuts.back() + 1 == converted.size()) cuts.pop_back();
  // "C:\a\b\" has cuts at 2, 4 and 6; the one at 6 ends the text and is dropped, so the result is
  // "C:\a". A further call gives "C:", which has no cut and comes back as it is.
  return cuts.empty() ? converted : converted.substr(0, cuts.back());
}

void SplitExtension(const std::string& path, std::string& name, std::string& extension) {
  PathParts parts = SplitPath(path);
  name = parts.name;
  extension = parts.extension.empty() ? std::string() : parts.extension.substr(1);
}

void SplitDirectoryAndName(const std::string& path, std::string& folder, std::string& name) {
  PathParts parts = SplitPath(path);
  folder = parts.drive + parts.folder;
  std::vector<size_t> cuts = BackslashesAfterLeadingRun(folder);
  // "C:\a.txt" gives the folder "C:", while for "\a.txt" the folder stays "\", as that backslash
  // belongs to the leading run.
  if (!cuts.empty() && cuts.back() + 1 == folder.size()) folder.pop_back();
  name = parts.name + parts.extension;
}

bool CreateDirectoryRecursive(const std::string& path) {
  CreateAncestors(path);
  return CreateOneDirectory(path);
}
