/*
 * Serves a file from an archive in the file's own folder that stores just that one entry. IsExist
 * and _Load both derive the archive path from the requested path, open the archive and accept it
 * only when the stored name equals the requested one, ignoring case. Loading then decodes the
 * entry. A wrong name, an unreadable archive and a failed decode all give 0, so there is no -1 as
 * in CZipArchiveFile.
 */
#include "sdk/base/file/ZipSingleFile.h"

#include "sdk/base/file/FindFile.h"
#include "sdk/base/file/PakFileSource.h"
#include "sdk/base/util/PathUtil.h"

namespace VostGameSDK4th::Base::File {

namespace {

std::string FileNameOf(const std::string& path) {
  std::string folder, name;
  SplitDirectoryAndName(GetFullPath(path), folder, name);
  return name;
}

bool ReadMatchingEntry(IPakSource& archive, const std::string& fileName, PakEntry& entry) {
  return ReadSingleFileArchive(archive, entry) && ToLowerPath(entry.name) == ToLowerPath(fileName);
}

}  // namespace

bool CZipSingleFile::Holds(IPakSource& archive, const std::string& fileName) {
  PakEntry entry;
  return ReadMatchingEntry(archive, fileName, entry);
}

int CZipSingleFile::LoadFromArchive(IPakSource& archive, const std::string& fileName,
                                    const std::string& path) {
  PakEntry entry;
  if (!ReadMatchingEntry(archive, fileName, entry)) return 0;
  return _DecodeEntry(archive, entry, "CZipSingleFile::_Load() メモリ割り当てに失敗！[%s][src_size:%dbyte]", path)
             ? 1
             : 0;
}

std::string CZipSingleFile::GetArchivePath(const std::string& path) {
  std::string folder, name;
  SplitDirectoryAndName(GetFullPath(path), folder, name);
  return CollapseBackslashes(folder + "\\" + GetSingleFileArchiveName(name));
}

bool CZipSingleFile::IsExist(const std::string& path) {
  const std::string archivePath = GetArchivePath(path);
  CPakFileSource archive;
  // Holds never reaches _DecodeEntry, so true here does not promise that a load succeeds.
  return IsFileExist(archivePath) && archive.Open(archivePath) && Holds(archive, FileNameOf(path));
}

int CZipSingleFile::_Load(const std::string& path) {
  CPakFileSource archive;
  if (!archive.Open(GetArchivePath(path))) return 0;
  return LoadFromArchive(archive, FileNameOf(path), path);
}

}  // namespace VostGameSDK4th::Base::File
