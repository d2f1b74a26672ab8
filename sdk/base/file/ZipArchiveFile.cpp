#include "sdk/base/file/ZipArchiveFile.h"

#include <vector>

#include "sdk/base/file/Interim.h"

namespace VostGameSDK4th::Base::File {

using Interim::CollapseBackslashes;
using Interim::ToBackslashPath;
using Interim::ToLowerPath;
using Interim::ToSlashPath;

int CZipArchiveFile::LoadFromArchive(IPakSource& archive, const std::string& relativeName,
                                     const std::string& path) {
  const std::string backslashName = ToLowerPath(CollapseBackslashes(ToBackslashPath(relativeName)));
  const std::string slashName = ToSlashPath(backslashName);
  uint32_t directorySize = 0;
  if (!ReadPakHeader(archive, kDirectoryArchiveMagic, directorySize)) return 0;
  if (directorySize > archive.GetSize() - kPakHeaderBytes) return -1;
  std::vector<uint8_t> directory(directorySize);
  if (!archive.ReadAt(kPakHeaderBytes, directory.data(), directorySize)) return -1;
  // The whole directory must be well formed, its end entry included; the first match wins.
  CPakDirectory walker(directory.data(), directorySize);
  PakEntry entry, match;
  bool found = false;
  CPakDirectory::Step step;
  while ((step = walker.Next(entry)) == CPakDirectory::Step::Entry) {
    if (found) continue;
    const std::string stored = ToLowerPath(entry.name);
    found = stored == backslashName || stored == slashName;
    if (found) match = entry;
  }
  if (step != CPakDirectory::Step::End || !found) return -1;
  return _DecodeEntry(archive, match, "CZipArchiveFile::_Load() メモリ割り当てに失敗！[%s][src_size:%dbyte]", path)
             ? 1
             : -1;
}

int CZipArchiveFile::_Load(const std::string&) { return 0; }

}  // namespace VostGameSDK4th::Base::File
