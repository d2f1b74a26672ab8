#include "sdk/base/file/ZipArchiveFile.h"

#include <vector>

#include "sdk/base/file/FindFile.h"
#include "sdk/base/file/PakFileSource.h"
#include "sdk/base/util/PathUtil.h"

namespace VostGameSDK4th::Base::File {

int CZipArchiveFile::_FindEntry(IPakSource& archive, const std::string& relativeName, PakEntry& match) {
  const std::string backslashName = ToLowerPath(CollapseBackslashes(ToBackslashPath(relativeName)));
  const std::string slashName = ToSlashPath(backslashName);
  uint32_t directorySize = 0;
  if (!ReadPakHeader(archive, kDirectoryArchiveMagic, directorySize)) return 0;
  if (directorySize > archive.GetSize() - kPakHeaderBytes) return -1;
  std::vector<uint8_t> directory(directorySize);
  if (!archive.ReadAt(kPakHeaderBytes, directory.data(), directorySize)) return -1;
  // The whole directory must be well formed, its end entry included, and every entry's block
  // inside the archive; the first match wins.
  CPakDirectory walker(directory.data(), directorySize, archive.GetSize());
  PakEntry entry;
  bool found = false;
  CPakDirectory::Step step;
  while ((step = walker.Next(entry)) == CPakDirectory::Step::Entry) {
    if (found) continue;
    const std::string stored = ToLowerPath(entry.name);
    found = stored == backslashName || stored == slashName;
    if (found) match = entry;
  }
  return step == CPakDirectory::Step::End && found ? 1 : -1;
}

int CZipArchiveFile::LoadFromArchive(IPakSource& archive, const std::string& relativeName,
                                     const std::string& path) {
  PakEntry match;
  const int found = _FindEntry(archive, relativeName, match);
  if (found != 1) return found;
  return _DecodeEntry(archive, match, "CZipArchiveFile::_Load() メモリ割り当てに失敗！[%s][src_size:%dbyte]", path)
             ? 1
             : -1;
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
  std::string archivePath, relativeName;
  CPakFileSource archive;
  PakEntry match;
  return _FindArchive(GetFullPath(path), archivePath, relativeName) && archive.Open(archivePath) &&
         _FindEntry(archive, relativeName, match) == 1;
}

int CZipArchiveFile::_Load(const std::string& path) {
  std::string archivePath, relativeName;
  CPakFileSource archive;
  if (!_FindArchive(path, archivePath, relativeName) || !archive.Open(archivePath)) return 0;
  return LoadFromArchive(archive, relativeName, path);
}

}  // namespace VostGameSDK4th::Base::File
