#include "sdk/base/file/ZipSingleFile.h"

#include "sdk/base/file/Interim.h"

namespace VostGameSDK4th::Base::File {

using Interim::ToLowerPath;

namespace {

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

int CZipSingleFile::_Load(const std::string&) { return 0; }

}  // namespace VostGameSDK4th::Base::File
