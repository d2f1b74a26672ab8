/*
 * Reads both archive layouts through IPakSource, so the same code works on a disk file or on
 * memory. A reader checks the header, takes the stored name, sums it into a mask and XORs the
 * offset and size with it, so the name has to be read before its block can be found. CPakDirectory
 * repeats this over a directory in memory, while a single-file archive has one such record.
 * DecodePakBlock then turns an offset and size into the file's bytes.
 */
#include "sdk/base/file/PakFormat.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "sdk/base/file/Zip.h"
#include "sdk/base/util/LittleEndian.h"

namespace VostGameSDK4th::Base::File {

const char kDirectoryArchiveMagic[kPakMagicBytes] = {'V', 'O', 'S', 'T', 'P', 'A', 'C', 'K', '4', 'A'};
const char kSingleFileArchiveMagic[kPakMagicBytes] = {'V', 'O', 'S', 'T', 'P', 'A', 'C', 'K', '4', 'S'};

namespace {

// The text before the first NUL of a stored name; false when the name has no room for its
// NUL within the limit.
bool TakeStoredName(const uint8_t* bytes, uint32_t n, bool nulRequired, std::string& name) {
  const void* nul = std::memchr(bytes, 0, n);
  if (!nul && nulRequired) return false;
  const size_t length = nul ? static_cast<const uint8_t*>(nul) - bytes : n;
  // A single-file name may fill its field with no NUL, but 260 bytes of text are still refused.
  if (length >= kPakMaxStoredName) return false;
  name.assign(reinterpret_cast<const char*>(bytes), length);
  return true;
}

}  // namespace

uint32_t GetPakNameMask(const std::string& name) {
  uint32_t mask = 0;
  for (char c : name) {
    if (c == '\0') break;
    // The casts keep the sign whatever the compiler's plain char is: byte 0x83 adds -125, not 131,
    // so 0x83 0x41 sums to -60, which wraps to 0xFFFFFFC4. Another sum would unmask a wrong offset
    // and size.
    mask += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
  }
  return mask;
}

std::string GetSingleFileArchiveName(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return fileName + ".pak";
  // Only the last dot splits the name: a.b.c keeps the stem a.b and gives a.b99.pak.
  std::string name = fileName.substr(0, dot);
  for (size_t i = dot + 1; i < fileName.size(); ++i)
    name += std::to_string(static_cast<int>(static_cast<int8_t>(fileName[i])));
  return name + ".pak";
}

CMemoryPakSource::CMemoryPakSource(const void* data, size_t size)
    : m_pData(static_cast<const uint8_t*>(data)), m_Size(size) {}

uint64_t CMemoryPakSource::GetSize() { return m_Size; }

bool CMemoryPakSource::ReadAt(uint64_t offset, void* buffer, uint32_t n) {
  // offset + n could wrap, so the room left is compared instead; the first test keeps that
  // subtraction from wrapping.
  if (offset > m_Size || n > m_Size - offset) return false;
  if (n) std::memcpy(buffer, m_pData + offset, n);
  return true;
}

bool IsBlockInside(const PakEntry& entry, uint64_t archiveSize) {
  // Added in 64 bits: in 32, 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass.
  return uint64_t(entry.offset) + entry.size <= archiveSize;
}

bool CPakDirectory::_Take(void* out, uint32_t n) {
  // m_Position never passes m_Size, so the subtraction cannot wrap.
  if (n > m_Size - m_Position) return false;
  std::memcpy(out, m_pData + m_Position, n);
  m_Position += n;
  return true;
}

// A zero name length is the only proper end; running out of bytes before it is malformed.
CPakDirectory::Step CPakDirectory::Next(PakEntry& entry) {
  uint8_t field[4];
  if (!_Take(field, 4)) return Step::kMalformed;
  const uint32_t nameBytes = ReadLittleEndian32(field);
  if (nameBytes == 0) return Step::kEnd;
  uint8_t name[kPakMaxStoredName];
  uint8_t masked[8];
  // The length is tested before _Take copies that many bytes into the fixed name buffer.
  if (nameBytes > kPakMaxStoredName || !_Take(name, nameBytes) || !_Take(masked, 8) ||
      !TakeStoredName(name, nameBytes, true, entry.name))
    return Step::kMalformed;
  const uint32_t mask = GetPakNameMask(entry.name);
  entry.offset = ReadLittleEndian32(masked) ^ mask;
  entry.size = ReadLittleEndian32(masked + 4) ^ mask;
  return IsBlockInside(entry, m_ArchiveSize) ? Step::kEntry : Step::kMalformed;
}

bool ReadPakHeader(IPakSource& source, const char (&magic)[kPakMagicBytes], uint32_t& value) {
  uint8_t header[kPakHeaderBytes];
  if (!source.ReadAt(0, header, kPakHeaderBytes) || std::memcmp(header, magic, kPakMagicBytes) != 0)
    return false;
  value = ReadLittleEndian32(header + kPakMagicBytes);
  return true;
}

PakBlock DecodePakBlock(IPakSource& source, uint32_t offset, uint32_t size, ByteBuffer& decoded) {
  decoded.clear();
  if (!IsBlockInside({{}, offset, size}, source.GetSize())) return PakBlock::kDamaged;
  // One byte is asked for when size is 0, as malloc(0) may return null and would be taken for lack
  // of memory.
  std::unique_ptr<uint8_t, decltype(&std::free)> block(static_cast<uint8_t*>(std::malloc(size ? size : 1)),
                                                       &std::free);
  if (!block) return PakBlock::kOutOfMemory;
  if (!source.ReadAt(offset, block.get(), size)) return PakBlock::kDamaged;
  // A codec of this call's own: it ends before the block it points to.
  CZip codec;
  codec.SetSource(block.get(), size);
  return codec.DecompressInto(decoded) ? PakBlock::kDecoded : PakBlock::kDamaged;
}

bool ReadDirectoryArchive(IPakSource& source, std::vector<PakEntry>& entries) {
  entries.clear();
  uint32_t directorySize = 0;
  // The header was read, so the source has at least 14 bytes and the subtraction cannot wrap. The
  // test also comes before the directory is allocated at that size.
  if (!ReadPakHeader(source, kDirectoryArchiveMagic, directorySize) ||
      directorySize > source.GetSize() - kPakHeaderBytes)
    return false;
  std::vector<uint8_t> directory(directorySize);
  if (!source.ReadAt(kPakHeaderBytes, directory.data(), directorySize)) return false;
  CPakDirectory walker(directory.data(), directorySize, source.GetSize());
  PakEntry entry;
  for (;;) {
    switch (walker.Next(entry)) {
      case CPakDirectory::Step::kEnd: return true;
      // Entries taken before the bad one stay in the vector, so its contents count only when the
      // result is true.
      case CPakDirectory::Step::kMalformed: return false;
      case CPakDirectory::Step::kEntry: entries.push_back(entry); break;
    }
  }
}

bool ReadSingleFileArchive(IPakSource& source, PakEntry& entry) {
  uint32_t nameBytes = 0;
  if (!ReadPakHeader(source, kSingleFileArchiveMagic, nameBytes) || nameBytes > kPakMaxStoredName)
    return false;
  uint8_t fields[kPakMaxStoredName + 8];
  if (!source.ReadAt(kPakHeaderBytes, fields, nameBytes + 8) ||
      !TakeStoredName(fields, nameBytes, false, entry.name))
    return false;
  const uint32_t mask = GetPakNameMask(entry.name);
  entry.offset = ReadLittleEndian32(fields + nameBytes) ^ mask;
  entry.size = ReadLittleEndian32(fields + nameBytes + 4) ^ mask;
  return IsBlockInside(entry, source.GetSize());
}

}  // namespace VostGameSDK4th::Base::File
