#include "platform/win32/kernel/Paths.h"

#include "platform/win32/kernel/DiskPath.h"
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/MountedDiscs.h"
#include "platform/win32/kernel/Readable.h"
#include "platform/win32/kernel/ShiftJis.h"
#include "platform/win32/kernel/Text.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace vost::kernel {
namespace {

constexpr char kDrive = 'Z';

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldCase(const std::string& name) {
  std::string folded(name);
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}

// Splits at single-byte backslashes, passing over the second byte of each two-byte character.
std::vector<std::string> SplitAtBackslashes(const std::string& text, bool& trailingSeparator) {
  std::vector<std::string> parts = SplitShiftJis(text, [](char c) { return c == '\\'; });
  trailingSeparator = parts.size() > 1 && parts.back().empty();
  return parts;
}

// Applies components to a stack of folders: "." stays, ".." goes up (never above the root).
void ApplyComponents(std::vector<std::string>& stack, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    stack.push_back(part);
  }
}

std::string Join(const std::string& root, const std::vector<std::string>& parts) {
  std::string joined = root;
  for (size_t i = 0; i < parts.size(); ++i) joined += (i ? "\\" : "") + parts[i];
  return joined;
}

// The current folder as a full Windows path, taken from the process on first use.
struct CurrentFolder {
  std::mutex lock;
  std::string path;
};
CurrentFolder& Current() {
  static auto* current = new CurrentFolder;
  return *current;
}

std::string CurrentFolderPath() {
  CurrentFolder& current = Current();
  std::lock_guard<std::mutex> guard(current.lock);
  if (current.path.empty()) {
    char buffer[4096];
    current.path = getcwd(buffer, sizeof buffer) ? WindowsPathOf(buffer) : std::string("Z:\\");
  }
  return current.path;
}

std::string ChildPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// A folder's names by their case-folded form, read again when the folder changed since.
struct Listing {
  timespec modified{};
  timespec read{};
  // Kept up to date through this process's own changes since the folder was last read: a miss
  // needs no new read however recently the folder changed.
  bool followed = false;
  std::unordered_map<std::string, std::string> byFoldedName;
};

class ListingCache {
 public:
  // The name on disk that matches `name` without regard to case, or empty. `known` is the
  // folder's status when the caller has just read it.
  std::string Find(const std::string& folder, const std::string& name, const struct stat* known = nullptr) {
    struct stat info;
    if (known)
      info = *known;
    else if (stat(folder.c_str(), &info) != 0)
      return {};
    const std::string folded = FoldCase(name);
    std::lock_guard<std::mutex> guard(m_Lock);
    Listing& listing = m_Listings[folder];
    if (!IsCurrent(listing, info.st_mtim)) Read(folder, info.st_mtim, listing);
    auto it = listing.byFoldedName.find(folded);
    if (it != listing.byFoldedName.end() && StillThere(folder, it->second)) return it->second;
    // A folder changed within the clock's resolution after it was read may hold names the
    // listing lacks although its time looks unchanged: read it again.
    if (!(listing.followed || IsSettled(listing)) || it != listing.byFoldedName.end()) {
      Read(folder, info.st_mtim, listing);
      it = listing.byFoldedName.find(folded);
      if (it != listing.byFoldedName.end()) return it->second;
    }
    return {};
  }

  // This process made (`present`) or removed `name` in `folder`, whose change time was `before`
  // just before. A listing that was current then takes the change instead of a new read, so a
  // folder that only this process writes is not read again after every change. (Another
  // process's change within the same clock tick as this one goes unseen until the folder
  // changes again.)
  void Changed(const std::string& folder, const std::string& name, const timespec& before, bool present) {
    struct stat info;
    const bool known = stat(folder.c_str(), &info) == 0;
    std::lock_guard<std::mutex> guard(m_Lock);
    auto found = m_Listings.find(folder);
    if (found == m_Listings.end()) return;
    Listing& listing = found->second;
    // Current before this change, or already following this process's changes up to now (a
    // rename within the folder tells two).
    const bool followedToNow = listing.followed && known && SameTime(listing.modified, info.st_mtim);
    if (!known || !(IsCurrent(listing, before) || followedToNow)) {
      m_Listings.erase(found);
      return;
    }
    const std::string folded = FoldCase(name);
    if (present) {
      listing.byFoldedName.emplace(folded, name);
    } else {
      auto entry = listing.byFoldedName.find(folded);
      if (entry != listing.byFoldedName.end() && entry->second == name) listing.byFoldedName.erase(entry);
    }
    listing.modified = info.st_mtim;
    listing.followed = true;
  }

 private:
  static bool StillThere(const std::string& folder, const std::string& name) {
    struct stat info;
    return lstat(ChildPath(folder, name).c_str(), &info) == 0;
  }
  static bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
  static bool IsCurrent(const Listing& listing, const timespec& modified) {
    return SameTime(listing.modified, modified) && (listing.read.tv_sec != 0 || listing.read.tv_nsec != 0);
  }
  static bool IsSettled(const Listing& listing) {
    long long readNs = listing.read.tv_sec * 1000000000LL + listing.read.tv_nsec;
    long long modifiedNs = listing.modified.tv_sec * 1000000000LL + listing.modified.tv_nsec;
    return readNs - modifiedNs > 100000000LL;
  }
  static void Read(const std::string& folder, const timespec& modified, Listing& listing) {
    listing.byFoldedName.clear();
    listing.followed = false;
    clock_gettime(CLOCK_REALTIME, &listing.read);
    listing.modified = modified;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) listing.byFoldedName.emplace(FoldCase(entry->d_name), entry->d_name);
    closedir(dir);
  }

  std::mutex m_Lock;
  std::unordered_map<std::string, Listing> m_Listings;
};

ListingCache& Listings() {
  static auto* cache = new ListingCache;
  return *cache;
}

}  // namespace

FolderChange::FolderChange(const std::string& linux) : m_Folder(linux.substr(0, linux.rfind('/'))),
                                                      m_Name(linux.substr(linux.rfind('/') + 1)) {
  if (m_Folder.empty()) m_Folder = "/";
  struct stat info;
  m_Known = stat(m_Folder.c_str(), &info) == 0;
  if (m_Known) m_Before = info.st_mtim;
}

void FolderChange::Done(bool present) const {
  if (m_Known) Listings().Changed(m_Folder, m_Name, m_Before, present);
}

bool FullWindowsPath(const char* path, std::string& full) {
  if (!path || !*path) return false;
  std::string text(path);
  for (char& c : text)
    if (c == '/') c = '\\';  // '/' is never the second byte of a Shift-JIS character
  std::string root;
  std::vector<std::string> stack;
  std::string rest;
  const bool hasDrive = text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
  const std::string current = CurrentFolderPath();
  if (text.rfind("\\\\", 0) == 0) {
    root = "\\\\";
    rest = text.substr(2);
  } else if (hasDrive) {
    root = std::string(1, UpperAscii(text[0])) + ":\\";
    rest = text.substr(2);
    if (!(rest.size() && rest[0] == '\\') && root[0] == current[0]) ApplyComponents(stack, SplitComponents(current));
  } else if (text[0] == '\\') {
    root = current.substr(0, 3);
    rest = text;
  } else {
    root = current.substr(0, 3);
    ApplyComponents(stack, SplitComponents(current));
    rest = text;
  }
  bool trailing = false;
  ApplyComponents(stack, SplitAtBackslashes(rest, trailing));
  full = Join(root, stack);
  if (trailing && !stack.empty()) full += "\\";
  return true;
}

std::vector<std::string> SplitComponents(const std::string& full) {
  bool trailing = false;
  std::vector<std::string> parts = SplitAtBackslashes(full.size() >= 2 && full[1] == ':' ? full.substr(2) : full, trailing);
  std::vector<std::string> components;
  for (std::string& part : parts)
    if (!part.empty()) components.push_back(std::move(part));
  return components;
}

namespace {

// A full path on drive Z of plain ASCII names, without "." or ".." or empty names, is its Linux
// path with the separators turned: no folder walk, no conversion.
bool PlainLinuxPath(const char* path, std::string& linux) {
  if ((path[0] != kDrive && path[0] != LowerAscii(kDrive)) || path[1] != ':' || (path[2] != '\\' && path[2] != '/'))
    return false;
  linux.assign(path + 2);
  size_t nameStart = 0;
  for (size_t i = 0; i <= linux.size(); ++i) {
    const char c = i < linux.size() ? linux[i] : '/';
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    if (c != '\\' && c != '/') continue;
    if (i < linux.size()) linux[i] = '/';
    const size_t length = i - nameStart;
    if (i > 0 && (length == 0 || (length == 1 && linux[nameStart] == '.') ||
                  (length == 2 && linux[nameStart] == '.' && linux[nameStart + 1] == '.')))
      return false;
    nameStart = i + 1;
  }
  return true;
}

// A plain path whose folder exists as spelled can differ from the disk only in its last name:
// one listing lookup instead of a walk from the root. False when the folder is not there as
// spelled (the walk decides then).
bool ResolveInSpelledFolder(const std::string& plain, ResolvedPath& result) {
  const size_t slash = plain.rfind('/');
  if (slash == std::string::npos || slash + 1 == plain.size()) return false;
  const std::string folder = slash == 0 ? std::string("/") : plain.substr(0, slash);
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  const std::string name = plain.substr(slash + 1);
  // A folder, not a link to one: its own status is the listing's.
  const std::string onDisk = Listings().Find(folder, name, &info);
  result.linux = ChildPath(folder, onDisk.empty() ? name : onDisk);
  if (onDisk.empty()) result.error = ERROR_FILE_NOT_FOUND;
  return true;
}

// How many leading names below the drive's folder `root` exist as spelled, looked for from the
// deepest folder upwards (the whole path is known not to): a miss under a missing folder looks at
// the folders up to one that is there, not at every folder from the root. `path` is that many
// names' path, `status` its lstat.
size_t SpelledFolders(const std::string& root, const std::vector<std::string>& names, std::string& path,
                      struct stat& status) {
  for (size_t count = names.empty() ? 0 : names.size() - 1; count > 0; --count) {
    path = root;
    for (size_t i = 0; i < count; ++i) path = ChildPath(path, names[i]);
    if (lstat(path.c_str(), &status) == 0) return count;
  }
  path = root;
  return 0;
}

// The Linux folder of a full path's drive (Z: or a disc); empty for a path on no drive.
std::string FolderOfDrive(const std::string& full) {
  return full.size() >= 3 && full[1] == ':' ? DriveFolder(full[0]) : std::string();
}

}  // namespace

ResolvedPath ResolvePath(const char* path) {
  ResolvedPath result;
  std::string plain;
  if (path && PlainLinuxPath(path, plain)) {
    if (lstat(plain.c_str(), &result.status) == 0)
      return result.linux = std::move(plain), result.statusKnown = true, result;
    if (ResolveInSpelledFolder(plain, result)) return result;
  }
  std::string full;
  if (!FullWindowsPath(path, full)) return result.error = ERROR_PATH_NOT_FOUND, result;
  const std::string root = FolderOfDrive(full);
  if (root.empty()) return result.error = ERROR_PATH_NOT_FOUND, result;
  const std::vector<std::string> components = SplitComponents(full);
  std::vector<std::string> names(components.size());
  std::string whole = root;
  for (size_t i = 0; i < components.size(); ++i) {
    if (!DiskNameOfCp932(components[i], names[i])) return result.error = ERROR_INVALID_NAME, result;
    whole = ChildPath(whole, names[i]);
  }
  // Most paths are spelled as on disk: one lookup instead of one per component, or two when only
  // the last name is not (a path relative to the drive's current folder, one with Shift-JIS names).
  if (lstat(whole.c_str(), &result.status) == 0) return result.linux = whole, result.statusKnown = true, result;
  // A disc's mount point gone since the table was read.
  if (components.empty()) return result.error = ERROR_PATH_NOT_FOUND, result;
  if (plain.empty() && ResolveInSpelledFolder(whole, result)) return result;
  // Below the folders that are there as spelled, each name is looked up as spelled (the first is
  // known not to be), then in its folder's listing.
  struct stat spelledStatus;
  const size_t spelled = SpelledFolders(root, names, result.linux, spelledStatus);
  for (size_t i = spelled; i < components.size(); ++i) {
    const std::string& name = names[i];
    const std::string exact = ChildPath(result.linux, name);
    if (i > spelled && lstat(exact.c_str(), &result.status) == 0) {
      result.linux = exact;
      result.statusKnown = i + 1 == components.size();
      continue;
    }
    // A folder, not a link to one: its own status is the listing's.
    const bool folderKnown = i == spelled && spelled > 0 && S_ISDIR(spelledStatus.st_mode);
    std::string onDisk = Listings().Find(result.linux, name, folderKnown ? &spelledStatus : nullptr);
    if (!onDisk.empty()) {
      result.linux = ChildPath(result.linux, onDisk);
      continue;
    }
    result.linux = exact;
    for (size_t j = i + 1; j < components.size(); ++j) result.linux = ChildPath(result.linux, DiskNameOfCp932OrRaw(components[j]));
    result.error = i + 1 == components.size() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    return result;
  }
  return result;
}

std::string WindowsPathOf(const std::string& linux) {
  std::string windows = std::string(1, kDrive) + ":";
  std::string converted = Cp932OfDiskName(linux);
  for (char& c : converted)
    if (c == '/') c = '\\';
  if (converted.empty() || converted[0] != '\\') windows += "\\";
  windows += converted;
  if (windows.size() > 3 && EndsWithSingleByte(windows, '\\')) windows.pop_back();
  return windows;
}

DWORD ErrorOfErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ESTALE: return ERROR_FILE_INVALID;
    default: return ERROR_ACCESS_DENIED;  // EACCES, EPERM, EISDIR, EBUSY and the rest
  }
}

DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace vost::kernel

using namespace vost::kernel;

DWORD GetFullPathNameA(LPCSTR path, DWORD bufferLength, LPSTR buffer, LPSTR* filePart) {
  std::string full;
  if (!FullWindowsPath(path, full)) return Fail(ERROR_INVALID_NAME, DWORD(0));
  DWORD result = CopyOut(full, buffer, bufferLength);
  if (filePart && result < bufferLength) {
    std::vector<std::string> components = SplitComponents(full);
    bool isFolder = EndsWithSingleByte(full, '\\');
    *filePart = (components.empty() || isFolder) ? nullptr : buffer + full.size() - components.back().size();
  }
  return result;
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) { return CopyOut(CurrentFolderPath(), buffer, bufferLength); }

BOOL SetCurrentDirectoryA(LPCSTR path) {
  ResolvedPath resolved = ResolvePath(path);
  if (resolved.error) return Fail(resolved.error == ERROR_FILE_NOT_FOUND ? ERROR_FILE_NOT_FOUND : resolved.error, FALSE);
  struct stat info;
  if (stat(resolved.linux.c_str(), &info) != 0) return Fail(ErrorOfErrno(errno), FALSE);
  if (!S_ISDIR(info.st_mode)) return Fail(ERROR_DIRECTORY, FALSE);
  if (chdir(resolved.linux.c_str()) != 0) return Fail(ErrorOfErrno(errno), FALSE);
  std::string full;
  FullWindowsPath(path, full);
  if (full.size() > 3 && EndsWithSingleByte(full, '\\')) full.pop_back();
  CurrentFolder& current = Current();
  std::lock_guard<std::mutex> guard(current.lock);
  current.path = full;
  return TRUE;
}

namespace {

// A program's path on a drive as its Linux path, each name below the drive's folder as `nameForm`
// gives it; any other path as it is.
template <class NameForm>
std::string LinuxFormOf(std::string text, NameForm nameForm) {
  const bool onDrive = text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
                       (text[2] == '\\' || text[2] == '/');
  const std::string root = onDrive ? DriveFolder(UpperAscii(text[0])) : std::string();
  if (root.empty()) return text;
  for (char& c : text)
    if (c == '/') c = '\\';  // '/' is never the second byte of a Shift-JIS character
  bool trailing = false;
  const std::vector<std::string> parts = SplitAtBackslashes(text.substr(2), trailing);
  std::string linux = root == "/" ? std::string() : Cp932OfDiskName(root);  // Shift-JIS as the rest
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) linux += '/';
    linux += nameForm(parts[i]);
  }
  return linux;
}

}  // namespace

DWORD VostReadablePath(LPCSTR path, LPSTR buffer, DWORD size) {
  // Each name as it is on disk: a character the program carries escaped as its bytes, "\xNN".
  const auto personForm = [](const std::string& name) { return PersonFormOfDiskName(DiskNameOfCp932OrRaw(name)); };
  return CopyOut(LinuxFormOf(path ? path : "", personForm), buffer, size);
}

std::string VostProgramPath(std::string_view diskPath) {
  if (!diskPath.empty() && diskPath[0] == '/') return WindowsPathOf(std::string(diskPath));
  std::string program = Cp932OfDiskName(diskPath);
  for (char& c : program)
    if (c == '/') c = '\\';  // '/' is never a second byte, of a character or of an escape
  return program;
}

std::string VostDiskPath(std::string_view programPath) {
  // The names as the program spells them, each turned into the disk's bytes below.
  const std::string linux = LinuxFormOf(std::string(programPath), [](const std::string& name) { return name; });
  std::string disk;
  bool first = true;
  for (const std::string& name : SplitShiftJis(linux, [](char c) { return c == '\\' || c == '/'; })) {
    if (!first) disk += '/';
    disk += DiskNameOfCp932OrRaw(name);
    first = false;
  }
  return disk;
}

std::string VostDiskPathOfShown(std::string_view shown) {
  if (shown.empty() || shown[0] != '/') return VostDiskPath(shown);
  const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  std::string disk;
  size_t plain = 0;  // where the Shift-JIS text since the last escape starts
  for (const ShiftJisCharacter c : ShiftJisCharacters(shown)) {
    if (c.at < plain || !c.Is('\\') || c.at + 3 >= shown.size() || shown[c.at + 1] != 'x' || !isHex(shown[c.at + 2]) ||
        !isHex(shown[c.at + 3]))
      continue;
    disk += VostDiskPath(shown.substr(plain, c.at - plain));
    disk += static_cast<char>(std::stoi(std::string(shown.substr(c.at + 2, 2)), nullptr, 16));
    plain = c.at + 4;
  }
  return disk + VostDiskPath(shown.substr(plain));
}

bool VostDiskName(std::string_view programName, std::string& diskName) { return DiskNameOfCp932(programName, diskName); }

BOOL VostToLinuxPath(LPCSTR path, LPSTR buffer, DWORD size) {
  ResolvedPath resolved = ResolvePath(path);
  if (resolved.error && resolved.error != ERROR_FILE_NOT_FOUND) return Fail(resolved.error, FALSE);
  if (CopyOut(resolved.linux, buffer, size) >= size) return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  return TRUE;
}
