#include "installer/CopyJournal.h"

#include "installer/InstallerUtil.h"
#include "installer/UpdateCheck.h"
#include "platform/win32/Windows.h"
#include "platform/win32/kernel/MadeFolders.h"
#include "sdk/base/util/PathUtil.h"

#include <algorithm>

namespace VostGameSDK4th::Base::Auxiliary {

namespace {

// The journal: this text, then per change its kind, entry number (u32), name length (u32) and
// name, then kEnd once every change is written; kComplete follows once the copy is on disk.
constexpr char kMagic[] = "VOSTCOPYJOURNAL1\n";
constexpr char kEnd = 'E';
constexpr char kComplete = 'K';

void AppendU32(std::string& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

// Reads a u32 at `at`, moving past it; false when the bytes run out.
bool TakeU32(const std::string& bytes, size_t& at, uint32_t& value) {
  if (bytes.size() - at < 4) return false;
  value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  at += 4;
  return true;
}

std::string ReadWhole(const std::string& path) {
  File::CFileWin32 file;
  if (!file.Open(path)) return "";
  const DWORD size = file.GetSize();
  std::string bytes(size == INVALID_FILE_SIZE ? 0 : size, '\0');
  return bytes.empty() || file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) ? bytes : "";
}

// The changes of a journal written whole; false for a missing or torn one (the run then had
// changed nothing, as the journal is on disk before the first change).
bool ParseJournal(const std::string& bytes, std::vector<CCopyJournal::Change>& changes, bool& complete) {
  const size_t magic = sizeof kMagic - 1;
  if (bytes.compare(0, magic, kMagic) != 0) return false;
  for (size_t at = magic; at < bytes.size();) {
    const char kind = bytes[at++];
    if (kind == kEnd) {
      complete = at < bytes.size() && bytes[at] == kComplete;
      return true;
    }
    if (kind != CCopyJournal::Change::kFolder && kind != CCopyJournal::Change::kReplaced &&
        kind != CCopyJournal::Change::kCreated && kind != CCopyJournal::Change::kGameFolder)
      return false;
    CCopyJournal::Change change{static_cast<CCopyJournal::Change::Kind>(kind), 0, ""};
    uint32_t length = 0;
    if (!TakeU32(bytes, at, change.entry) || !TakeU32(bytes, at, length) || bytes.size() - at < length) return false;
    change.relative = bytes.substr(at, length);
    at += length;
    changes.push_back(change);
  }
  return false;
}

bool IsThere(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsPlainFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> Backups(const std::string& workFolder) {
  return Installer::FindEntries(workFolder + "\\*", [](const WIN32_FIND_DATAA& data) { return IsBackupName(data.cFileName); });
}

// Puts every replaced file back and deletes what the run created, newest change first, then the
// folders it made, deepest first (only empty ones go). kKept when a file could not be put back.
CCopyJournal::Recovery RollBack(const std::string& installFolder, const std::string& workFolder,
                                const std::vector<CCopyJournal::Change>& changes, const std::function<bool()>& inPlace) {
  bool whole = true;
  std::vector<std::string> folders;
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    if (!inPlace()) return CCopyJournal::Recovery::kDisplaced;
    // A journal names places below the game folder only; anything else was not written by a copy.
    if (change->kind != CCopyJournal::Change::kGameFolder && !Installer::IsRelativeBelow(change->relative)) {
      whole = false;
      continue;
    }
    const std::string destination = CollapseBackslashes(installFolder + "\\" + change->relative);
    const std::string backup = workFolder + "\\" + std::to_string(change->entry);
    switch (change->kind) {
      case CCopyJournal::Change::kGameFolder: break;  // once the work folder is gone
      case CCopyJournal::Change::kFolder: folders.push_back(destination); break;
      case CCopyJournal::Change::kCreated:
        if (IsPlainFile(destination)) whole = DeleteFileA(destination.c_str()) && whole;
        break;
      case CCopyJournal::Change::kReplaced:
        // Without its backup the file was never moved: it is still the one from before.
        if (!IsThere(backup)) break;
        if (IsPlainFile(destination)) DeleteFileA(destination.c_str());
        whole = MoveFileA(backup.c_str(), destination.c_str()) && whole;
        break;
    }
  }
  std::stable_sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& folder : folders) {
    if (!inPlace()) return CCopyJournal::Recovery::kDisplaced;
    Installer::RemoveDirectoryPath(folder);
  }
  return whole ? CCopyJournal::Recovery::kRolledBack : CCopyJournal::Recovery::kKept;
}

// The folders a first install made for the game folder (it and the missing ones above it), by
// their identity wherever the game folder is now, each only when it is empty: what anyone else
// put there keeps it. A journal of an older installer, which counted them, removes none.
std::vector<std::string> RemoveMadeGameFolders(const std::vector<CCopyJournal::Change>& changes, HANDLE spare) {
  const auto made = std::find_if(changes.begin(), changes.end(),
                                 [](const CCopyJournal::Change& change) { return change.kind == CCopyJournal::Change::kGameFolder; });
  VostMadeFolders folders;
  if (made == changes.end() || !folders.FromText(made->relative)) return {};
  return folders.Remove(spare);
}

}  // namespace

bool IsBackupName(const std::string& name) {
  return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

bool CCopyJournal::Begin(const std::string& workFolder, const std::vector<Change>& changes) {
  m_Path = workFolder + "\\" + kFileName;
  std::string bytes = kMagic;
  for (const Change& change : changes) {
    bytes += change.kind;
    AppendU32(bytes, change.entry);
    AppendU32(bytes, static_cast<uint32_t>(change.relative.size()));
    bytes += change.relative;
  }
  bytes += kEnd;
  m_File.Close();
  // The journal's own name in the new work folder must survive a power cut too.
  const LPCSTR folder = workFolder.c_str();
  return m_File.Create(true, m_Path) && m_File.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) &&
         m_File.Flush() && VostFlushFileSystems(&folder, 1);
}

// A copy that had no work folder changed nothing and began no journal.
bool CCopyJournal::Complete() { return !m_File.IsOpen() || (m_File.Write(&kComplete, 1) && m_File.Flush()); }

void CCopyJournal::Discard() {
  m_File.Close();
  if (!m_Path.empty()) DeleteFileA(m_Path.c_str());
  m_Path.clear();
}

CCopyJournal::Recovery CCopyJournal::Recover(const std::string& installFolder, const std::string& workFolder,
                                             const std::function<bool()>& inPlace, HANDLE spare,
                                             std::vector<std::string>* removed) {
  if (!inPlace()) return Recovery::kDisplaced;
  std::vector<Change> changes;
  bool complete = false;
  const bool journaled = ParseJournal(ReadWhole(workFolder + "\\" + kFileName), changes, complete);
  const std::vector<std::string> backups = Backups(workFolder);
  Recovery recovery;
  if (!journaled) {
    // Backups without a journal cannot be told where they belong: they are never deleted.
    if (!backups.empty()) return Recovery::kKept;
    recovery = Recovery::kDiscarded;
  } else if (complete) {
    // Every new file was on disk before the mark: only the backups are left to go.
    for (const std::string& backup : backups) {
      if (!inPlace()) return Recovery::kDisplaced;
      if (!Installer::DeleteTree(backup)) return Recovery::kKept;
    }
    recovery = Recovery::kFinished;
  } else {
    recovery = RollBack(installFolder, workFolder, changes, inPlace);
    if (recovery != Recovery::kRolledBack) return recovery;
  }
  if (!inPlace()) return Recovery::kDisplaced;
  if (!Installer::DeleteTree(workFolder)) return Recovery::kKept;
  if (recovery == Recovery::kRolledBack && inPlace()) {
    const std::vector<std::string> gone = RemoveMadeGameFolders(changes, spare);
    if (removed) removed->insert(removed->end(), gone.begin(), gone.end());
  }
  return recovery;
}

const char* CCopyJournal::Describe(Recovery recovery) {
  switch (recovery) {
    case Recovery::kDiscarded: return "中断されたインストールは何も変更していませんでした。作業フォルダを削除しました:";
    case Recovery::kRolledBack: return "中断されたインストールを取り消し、インストール先を元に戻しました:";
    case Recovery::kFinished: return "中断されたインストールは完了していました。残りの後処理を済ませました:";
    case Recovery::kDisplaced:
      return "インストール先が別のフォルダに置き換えられたため、中断されたインストールに手を付けずに残しました:";
    case Recovery::kKept: break;
  }
  return "中断されたインストールを元に戻せないため、作業フォルダを残しました:";
}

}  // namespace VostGameSDK4th::Base::Auxiliary
