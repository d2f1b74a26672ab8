// The two .pak layouts (directory archive and single-file archive), shared by the readers and
// the writer (PakWriter.h); docs/formats.md describes the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/base/file/IFile.h"

namespace VostGameSDK4th::Base::File {

constexpr uint32_t kPakMagicBytes = 10;
constexpr uint32_t kPakHeaderBytes = 14;
// A stored name holds at most this many bytes, its NUL included.
constexpr uint32_t kPakMaxStoredName = 260;
extern const char kDirectoryArchiveMagic[kPakMagicBytes];
extern const char kSingleFileArchiveMagic[kPakMagicBytes];

// The XOR mask of a name: its bytes, taken as signed 8-bit values, summed with 32-bit wrap.
uint32_t GetPakNameMask(const std::string& name);

// The single-file archive that stands for a file name (no folder): the stem, then each byte of
// the extension as a signed decimal number, then ".pak" (bg01.bmp gives bg0198109112.pak).
std::string GetSingleFileArchiveName(const std::string& fileName);

// Where archive bytes come from: the archive file for the readers, memory for tools and tests.
class IPakSource {
 public:
  virtual ~IPakSource() = default;
  virtual uint64_t GetSize() = 0;
  // All n bytes at offset, or false.
  virtual bool ReadAt(uint64_t offset, void* buffer, uint32_t n) = 0;
};

class CMemoryPakSource : public IPakSource {
 public:
  CMemoryPakSource(const void* data, size_t size);
  uint64_t GetSize() override;
  bool ReadAt(uint64_t offset, void* buffer, uint32_t n) override;

 private:
  const uint8_t* m_pData;
  size_t m_Size;
};

struct PakEntry {
  std::string name;
  uint32_t offset = 0;
  uint32_t size = 0;
};

// Whether an entry's block lies inside an archive of archiveSize bytes.
bool IsBlockInside(const PakEntry& entry, uint64_t archiveSize);

// Walks a directory read whole into memory. An entry whose block does not lie inside the
// archive is malformed, so one bad entry refuses the whole archive, whichever entry is asked.
class CPakDirectory {
 public:
  enum class Step { kEntry, kEnd, kMalformed };
  CPakDirectory(const uint8_t* data, uint32_t size, uint64_t archiveSize)
      : m_pData(data), m_Size(size), m_ArchiveSize(archiveSize) {}
  Step Next(PakEntry& entry);

 private:
  bool _Take(void* out, uint32_t n);
  const uint8_t* m_pData;
  uint32_t m_Size;
  uint64_t m_ArchiveSize;
  uint32_t m_Position = 0;
};

// Reads the 14-byte header: false unless it starts with the magic; value = the field after it.
bool ReadPakHeader(IPakSource& source, const char (&magic)[kPakMagicBytes], uint32_t& value);
// Reads and decodes a stored block straight into decoded (empty unless Decoded). A block outside
// the source, or one that does not decode, is damaged.
enum class PakBlock { kDecoded, kOutOfMemory, kDamaged };
PakBlock DecodePakBlock(IPakSource& source, uint32_t offset, uint32_t size, ByteBuffer& decoded);

// Reading whole archives (tools): every entry in directory order, or the one stored file.
bool ReadDirectoryArchive(IPakSource& source, std::vector<PakEntry>& entries);
bool ReadSingleFileArchive(IPakSource& source, PakEntry& entry);

}  // namespace VostGameSDK4th::Base::File
