// Both .pak readers on arbitrary archive bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/base/file/PakFormat.h"
#include "sdk/base/file/ZipArchiveFile.h"
#include "sdk/base/file/ZipSingleFile.h"

using namespace VostGameSDK4th::Base::File;

namespace {

// Each byte pair drives one seek and one read, up to eight pairs. Offsets run from -384 to 381 and
// the origin from 0 to 3, so seeks also land outside the entry. The read factors are at most 7 and
// 9, and 7 * 9 = 63 fits the 64-byte buffer.
void ReadAround(IFile& file, const uint8_t* data, size_t size) {
  char buffer[64];
  for (size_t i = 0; i + 1 < size && i < 16; i += 2) {
    file.Seek(static_cast<int8_t>(data[i]) * 3, data[i + 1] % 4);
    file.Read(buffer, 1 + data[i] % 7, 1 + data[i + 1] % 9);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMemoryPakSource source(data, size);
  std::vector<PakEntry> entries;
  ReadDirectoryArchive(source, entries);
  PakEntry entry;
  ReadSingleFileArchive(source, entry);
  CZipArchiveFile directoryEntry;
  // The archive bytes double as the seek and read plan, used only once a load has returned 1.
  if (directoryEntry.LoadFromArchive(source, "a\\B.txt", "fuzz") == 1) ReadAround(directoryEntry, data, size);
  CZipSingleFile singleEntry;
  if (singleEntry.LoadFromArchive(source, "a.txt", "fuzz") == 1) ReadAround(singleEntry, data, size);
  return 0;
}
