#include "installer/UpdateCheck.h"

#include "installer/InstallerUtil.h"
#include "platform/win32/Windows.h"
#include "platform/win32/kernel/DiskPath.h"
#include "platform/win32/kernel/Readable.h"
#include "sdk/base/file/InstallerWorkFolder.h"
#include "sdk/base/file/FindFile.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/StringUtil.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace VostGameSDK4th::Installer {

namespace {

constexpr const char* kBadName = "ファイル名に使用できない名前が含まれているため、インストールできません。";
constexpr const char* kBadCharacter = "ファイル名に使用できない文字が含まれているため、インストールできません。";
constexpr const char* kNotFileOrFolder = "ファイルでもフォルダでもないため、インストールできません。";
constexpr const char* kLinkOutside = "インストール元のフォルダの外を指すリンクのため、インストールできません。";
constexpr const char* kLinkLoop = "リンクが循環しているため、インストールできません。";
constexpr const char* kLinkInGameFolder = "インストール先にリンクが含まれているため、インストールできません。";
constexpr const char* kSameNameByCase = "大文字と小文字だけが異なる名前が含まれているため、インストールできません。";
constexpr const char* kFolderInTheWay = "インストール先に同じ名前のフォルダがあるため、ファイルをインストールできません。";
constexpr const char* kNotAFileInTheWay = "インストール先にファイルでもフォルダでもないものがあるため、インストールできません。";
constexpr const char* kWorkFolderMark = "インストーラが作業中の印に使う名前のため、インストールできません。";
constexpr size_t kLongestName = 255;  // bytes of one name on disk

// Whether a name holds a control character (a line end among them), which no file list could
// carry as one line.
bool HoldsControlCharacter(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The bytes the last name of `path` takes on disk: the name the program's path crosses to,
// whether it is there yet or not.
size_t NameBytesOnDisk(const std::string& path) {
  const std::string onDisk = VostDiskPath(path);
  return onDisk.size() - onDisk.rfind('/') - 1;
}

// Whether `relative` is the mark of an installer's work folder at the top of the game folder,
// which the game and the installer would take for an install cut short.
bool IsWorkFolderMark(const std::string& relative) {
  const std::vector<std::string> parts = SplitPathNames(ToLowerPath(relative));
  return parts.size() == 2 && Base::File::IsInstallerWorkFolderName(parts[0]) && parts[1] == Base::File::kInstallerWorkMarkerName;
}

bool IsAtOrBelow(const std::string& path, const std::string& folder) {
  const std::string prefix = EndsWithSeparator(folder) ? folder : folder + "\\";
  return path == folder || path.compare(0, prefix.size(), prefix) == 0;
}

class CUpdateCheck {
 public:
  CUpdateCheck(const std::string& sourceFolder, const std::string& installFolder)
      : m_Source(WithoutTrailingSeparator(CollapseBackslashes(ToBackslashPath(sourceFolder)))),
        m_Install(WithoutTrailingSeparator(CollapseBackslashes(ToBackslashPath(installFolder)))) {}

  UpdateRefusal Run() {
    const std::string root = FinalPath(m_Source);
    m_Walked.push_back(root);
    // A source folder that cannot be walked lists nothing, as the enumeration then finds nothing.
    if (root.empty() || !_Walk(m_Source, "")) return m_Refusal;
    m_Files.push_back("uninstall.ini");
    for (const std::string& file : m_Files) {
      const std::string destination = m_Install + "\\" + file;
      if (!_Fits(destination, destination) || !_CheckDestination(file)) break;
    }
    return m_Refusal;
  }

 private:
  bool _Refuse(const std::string& shownPath, const char* reason) {
    m_Refusal = UpdateRefusal{shownPath, reason};
    return false;
  }

  // Every path the installer writes goes through full paths of at most MAX_PATH - 1 bytes; the
  // refusal names `shown`.
  bool _Fits(const std::string& path, const std::string& shown) {
    return path.size() < MAX_PATH || _Refuse(VostReadablePath(shown), kPathTooLongReason);
  }

  // Walks the entries of `folder`, whose name in the update is `relative`; false once refused.
  bool _Walk(const std::string& folder, const std::string& relative) {
    Base::File::CFindFile finder;
    WIN32_FIND_DATAA data;
    for (bool found = finder.Find(folder + "\\*.*", data); found; found = finder.FindNext(data)) {
      const std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      // The find calls show a character without a Shift-JIS form that reads back as itself as
      // "?", which no name may hold; the refusal shows the name's bytes, so that the user can find it.
      if (name.find('?') != std::string::npos || HoldsControlCharacter(name))
        return _Refuse(VostReadablePath(folder) + "/" + finder.FoundNameForPerson(), kBadCharacter);
      if (!_CheckEntry(folder + "\\" + name, relative.empty() ? name : relative + "\\" + name, name,
                       data.dwFileAttributes))
        return false;
    }
    return true;
  }

  // `name` is the entry's name in its folder (a real backslash in it comes escaped from the find calls).
  bool _CheckEntry(const std::string& path, const std::string& relative, const std::string& name, DWORD attributes) {
    const std::string shown = VostReadablePath(path);
    if (SplitPathNames(name).size() != 1 || !IsRelativeBelow(relative)) return _Refuse(shown, kBadName);
    const std::string final = FinalPath(path);
    if (final.empty()) return _Refuse(shown, GetLastError() == ERROR_CANT_RESOLVE_FILENAME ? kLinkLoop : kNotFileOrFolder);
    if (!IsAtOrBelow(final, m_Walked.front())) return _Refuse(shown, kLinkOutside);
    if (attributes & FILE_ATTRIBUTE_DEVICE) return _Refuse(shown, kNotFileOrFolder);
    // The game folder knows names without regard to case: two files, or a file and a folder, of
    // one name would meet there and one would be lost. Folders of one name merge.
    const bool isFolder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    const auto [place, isNew] = m_Places.emplace(ToLowerPath(relative), isFolder);
    if (!isNew && !(isFolder && place->second)) return _Refuse(shown, kSameNameByCase);
    if (!isFolder) {
      if (IsWorkFolderMark(relative)) return _Refuse(shown, kWorkFolderMark);
      m_Files.push_back(relative);
      return true;
    }
    // A folder that is being walked already: a link back into it would be walked without end.
    if (std::find(m_Walked.begin(), m_Walked.end(), final) != m_Walked.end()) return _Refuse(shown, kLinkLoop);
    m_Walked.push_back(final);
    const bool walked = _Walk(path, relative);
    m_Walked.pop_back();
    return walked;
  }

  // The copy of the file `relative` is written below the game folder, never through a link: no
  // existing part of its path is one, whether or not it leads anywhere (a write through a link to
  // nothing would make its target, wherever that is). It never takes the place of a folder, which
  // would go with everything in it, nor of a FIFO or socket.
  bool _CheckDestination(const std::string& relative) {
    std::string path = m_Install;
    if (FinalPath(path).empty()) return true;  // nothing there yet
    const std::vector<std::string> parts = SplitPathNames(relative);
    for (size_t i = 0; i < parts.size(); ++i) {
      path += "\\" + parts[i];
      if (VostIsSymbolicLink(path.c_str())) return _Refuse(VostReadablePath(path), kLinkInGameFolder);
      const DWORD attributes = GetFileAttributesA(path.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // nothing there yet
      const bool isLast = i + 1 == parts.size(), isFolder = attributes & FILE_ATTRIBUTE_DIRECTORY;
      if (isLast && isFolder) return _Refuse(VostReadablePath(path), kFolderInTheWay);
      if (isLast && (attributes & FILE_ATTRIBUTE_DEVICE)) return _Refuse(VostReadablePath(path), kNotAFileInTheWay);
      if (!isLast && !isFolder) return _Refuse(VostReadablePath(path), kFileInTheWayReason);
    }
    return true;
  }

  const std::string m_Source;
  const std::string m_Install;
  std::vector<std::string> m_Walked;  // final paths of the folders being walked, the update's first
  std::vector<std::string> m_Files;   // relative names of the update's files
  std::unordered_map<std::string, bool> m_Places;  // the update's names without case: a folder?
  UpdateRefusal m_Refusal;
};

// Whether `folder` holds a file, at any depth.
bool HoldsAFile(const std::string& folder) {
  Base::File::CFindFile finder;
  WIN32_FIND_DATAA data;
  for (bool found = finder.Find(folder + "\\*.*", data); found; found = finder.FindNext(data)) {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || HoldsAFile(folder + "\\" + name)) return true;
  }
  return false;
}

}  // namespace

bool IsShortEnoughGameFolder(const std::string& installFolder) {
  // The longest path of the installer's own: the journal in its work folder.
  const std::string longest = installFolder + "\\" + Base::File::kInstallerWorkFolderName + "99\\~installer-journal";
  return !installFolder.empty() && longest.size() < MAX_PATH;
}

std::string OverlongName(const std::string& installFolder) {
  // Outer folders first, each up to the name that may be too long.
  std::vector<std::string> prefixes;
  for (std::string at = installFolder; !at.empty();) {
    prefixes.insert(prefixes.begin(), at);
    const std::string parent = GetParentDirectory(at);
    if (parent == at) break;
    at = parent;
  }
  for (const std::string& prefix : prefixes)
    if (NameBytesOnDisk(prefix) > kLongestName) return prefix;
  return "";
}

const char* const kNameTooLongReason =
    "インストール先のフォルダ名が長すぎるため、インストールできません。\n名前はディスク上で 255 バイトまでです。";

std::string FileInTheWay(const std::string& installFolder) {
  std::string at = installFolder;
  for (DWORD attributes; (attributes = GetFileAttributesA(at.c_str())) == INVALID_FILE_ATTRIBUTES;) {
    const std::string parent = GetParentDirectory(at);
    if (parent.empty() || parent == at) return "";
    at = parent;
  }
  return GetFileAttributesA(at.c_str()) & FILE_ATTRIBUTE_DIRECTORY ? "" : at;
}

const char* const kFileInTheWayReason = "インストール先に同じ名前のファイルがあるため、フォルダをインストールできません。";

const char* const kPathTooLongReason =
    "インストール先のパスが長すぎるため、インストールできません。\nパスは Shift-JIS で 259 バイトまでです。";

std::string UpdateFolderProblem(const std::string& folder, const std::string& shown) {
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "アップデートのフォルダ「" + shown + "」が見つからない";
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return "アップデートのフォルダ「" + shown + "」がフォルダでなくファイルの";
  if (!HoldsAFile(folder)) return "アップデートのフォルダ「" + shown + "」にファイルがない";
  return "";
}

bool IsRelativeBelow(const std::string& relative) {
  if (relative.size() >= 2 && relative[1] == ':') return false;
  const std::vector<std::string> parts = SplitPathNames(relative);
  return std::none_of(parts.begin(), parts.end(),
                      [](const std::string& part) { return part.empty() || part == "." || part == ".."; });
}

UpdateRefusal CheckUpdate(const std::string& sourceFolder, const std::string& installFolder) {
  return CUpdateCheck(sourceFolder, installFolder).Run();
}

}  // namespace VostGameSDK4th::Installer
