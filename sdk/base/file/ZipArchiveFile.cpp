#include "sdk/base/file/ZipArchiveFile.h"

#include <mutex>
#include <set>
#include <vector>

#include "platform/win32/kernel/Readable.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/FindFile.h"
#include "sdk/base/file/PakFileSource.h"
#include "sdk/base/util/PathUtil.h"

namespace VostGameSDK4th::Base::File {

namespace {

// Each damaged archive once a run, with the first damage found: a black screen then has its
// reason in the log, and the reads that keep failing do not fill it.
void ReportDamage(const std::string& archivePath, const std::string& damage) {
  static std::mutex lock;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> guard(lock);
  if (reported.insert(ToLowerPath(GetFullPath(archivePath))).second)
    DebugLog("CZipArchiveFile::_Load() 壊れたアーカイブ[%s][%s]", VostReadablePath(archivePath).c_str(), damage.c_str());
}

}  // namespace

int CZipArchiveFile::_FindEntry(IPakSource& archive, const std::string& relativeName, PakEntry& match,
                                std::string& damage) {
  const std::string backslashName = ToLowerPath(CollapseBackslashes(ToBackslashPath(relativeName)));
  const std::string slashName = ToSlashPath(backslashName);
  uint32_t directorySize = 0;
  if (!ReadPakHeader(archive, kDirectoryArchiveMagic, directorySize)) {
    // A single-file archive may take the name of a folder's archive: that one is no damage.
    if (!ReadPakHeader(archive, kSingleFileArchiveMagic, directorySize)) damage = "ヘッダーが壊れている";
    return 0;
  }
  if (directorySize > archive.GetSize() - kPakHeaderBytes) {
    damage = "目録がファイルの外に及ぶ";
    return -1;
  }
  std::vector<uint8_t> directory(directorySize);
  if (!archive.ReadAt(kPakHeaderBytes, directory.data(), directorySize)) {
    damage = "目録を読めない";
    return -1;
  }
  // The whole directory must be well formed, its end entry included, and every entry's block
  // inside the archive; the first match wins.
  CPakDirectory walker(directory.data(), directorySize, archive.GetSize());
  PakEntry entry;
  bool found = false;
  CPakDirectory::Step step;
  while ((step = walker.Next(entry)) == CPakDirectory::Step::kEntry) {
    if (found) continue;
    const std::string stored = ToLowerPath(entry.name);
    found = stored == backslashName || stored == slashName;
    if (found) match = entry;
  }
  if (step != CPakDirectory::Step::kEnd) damage = "目録が壊れている";
  return step == CPakDirectory::Step::kEnd && found ? 1 : -1;
}

int CZipArchiveFile::LoadFromArchive(IPakSource& archive, const std::string& relativeName,
                                     const std::string& path) {
  std::string damage;
  return _LoadFromArchive(archive, relativeName, path, damage);
}

int CZipArchiveFile::_LoadFromArchive(IPakSource& archive, const std::string& relativeName, const std::string& path,
                                      std::string& damage) {
  PakEntry match;
  const int found = _FindEntry(archive, relativeName, match, damage);
  if (found != 1) return found;
  if (_DecodeEntry(archive, match, "CZipArchiveFile::_Load() メモリ割り当てに失敗！[%s][src_size:%dbyte]", path))
    return 1;
  damage = "項目が壊れている[" + match.name + "]";
  return -1;
}

// Walks up the folders: for C:\game\data\bg\a.bmp the candidates are C:\game\data\bg.pak,
// C:\game\data.pak, C:\game.pak and C:.pak; the first that exists is the one.
bool CZipArchiveFile::_FindArchive(const std::string& path, std::string& archivePath, std::string& relativeName) {
  const std::string full = GetFullPath(path);
  std::string current = path;
  for (;;) {
    const std::string parent = GetParentDirectory(current);
    if (parent == current) return false;
    const std::string candidate = parent + ".pak";
    if (IsFileExist(candidate)) {
      archivePath = candidate;
      relativeName = full.size() > parent.size() ? full.substr(parent.size() + 1) : std::string();
      return true;
    }
    current = candidate;
  }
}

bool CZipArchiveFile::IsExist(const std::string& path) {
  std::string archivePath, relativeName;
  return _FindArchive(path, archivePath, relativeName);
}

bool CZipArchiveFile::IsEntryExist(const std::string& path) {
  std::string archivePath, relativeName, damage;
  CPakFileSource archive;
  PakEntry match;
  if (!_FindArchive(GetFullPath(path), archivePath, relativeName) || !archive.Open(archivePath)) return false;
  const bool found = _FindEntry(archive, relativeName, match, damage) == 1;
  if (!damage.empty()) ReportDamage(archivePath, damage);
  return found;
}

int CZipArchiveFile::_Load(const std::string& path) {
  std::string archivePath, relativeName, damage;
  CPakFileSource archive;
  if (!_FindArchive(path, archivePath, relativeName)) return 0;
  if (!archive.Open(archivePath)) {
    ReportDamage(archivePath, "開けない");
    return 0;
  }
  const int result = _LoadFromArchive(archive, relativeName, path, damage);
  if (!damage.empty()) ReportDamage(archivePath, damage);
  return result;
}

}  // namespace VostGameSDK4th::Base::File
