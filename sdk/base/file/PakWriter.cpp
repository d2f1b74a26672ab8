/*
 * Builds either archive layout in memory, then hands the finished bytes to WriteFileReplacing.
 * Names are checked and blocks compressed before anything is put in the archive, because the
 * references written ahead of the blocks hold their offsets and compressed sizes. Each reference
 * is masked with its own name, the reverse of what the readers do.
 */
#include "sdk/base/file/PakWriter.h"

#include "sdk/base/file/SafeFileWrite.h"
#include "sdk/base/file/Zip.h"

namespace VostGameSDK4th::Base::File {
namespace {

void AppendLittleEndian32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void AppendBytes(std::vector<uint8_t>& out, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  out.insert(out.end(), p, p + n);
}

// An inner NUL is refused because the readers end the name there, which would change both the name
// and its mask.
bool IsStorableName(const std::string& name) {
  return !name.empty() && name.size() < kPakMaxStoredName && name.find('\0') == std::string::npos;
}

// The name with its NUL, then offset and size under the name's mask.
void AppendNamedBlockReference(std::vector<uint8_t>& out, const std::string& name, uint32_t offset,
                               uint32_t size) {
  const uint32_t mask = GetPakNameMask(name);
  AppendLittleEndian32(out, static_cast<uint32_t>(name.size() + 1));
  AppendBytes(out, name.c_str(), name.size() + 1);
  AppendLittleEndian32(out, offset ^ mask);
  AppendLittleEndian32(out, size ^ mask);
}

// The codec is given a pointer into data, so data must stay unchanged until Compress returns.
bool EncodeBlock(const std::vector<uint8_t>& data, CZip& codec) {
  if (data.size() > UINT32_MAX) return false;
  codec.m_pCompressSource = data.data();
  codec.m_CompressSourceSize = static_cast<uint32_t>(data.size());
  return codec.Compress();
}

PakWrite WriteBuilt(const std::string& path, bool built, const std::vector<uint8_t>& archive) {
  if (!built) return PakWrite::kUnstorable;
  // The size fits 32 bits, as both builders refuse an archive whose last block would end past
  // UINT32_MAX.
  return WriteFileReplacing(path, archive.data(), static_cast<uint32_t>(archive.size())) ? PakWrite::kWritten
                                                                                         : PakWrite::kCannotWrite;
}

}  // namespace

bool BuildDirectoryArchive(const std::vector<PakFile>& files, std::vector<uint8_t>& archive) {
  archive.clear();
  // Directory size is worked out from the names alone, as the first block's offset depends on it.
  // One file named bg01.bmp takes 4 + 8 + 1 + 8 = 21 bytes, 25 with the closing entry, so its
  // block starts at 14 + 25 = 39.
  uint64_t directorySize = 4;  // the closing entry
  for (const PakFile& file : files) {
    if (!IsStorableName(file.name)) return false;
    directorySize += 4 + file.name.size() + 1 + 8;
  }
  std::vector<uint8_t> directory;
  std::vector<uint8_t> blocks;
  uint64_t offset = kPakHeaderBytes + directorySize;
  for (const PakFile& file : files) {
    CZip codec;
    // Testing the block's end also covers the narrowing of its offset below.
    if (!EncodeBlock(file.data, codec) || offset + codec.m_CompressedSize > UINT32_MAX) return false;
    AppendNamedBlockReference(directory, file.name, static_cast<uint32_t>(offset), codec.m_CompressedSize);
    AppendBytes(blocks, codec.m_pCompressed, codec.m_CompressedSize);
    // Blocks lie back to back in file order, so this sum has to match the order of the appends to
    // blocks.
    offset += codec.m_CompressedSize;
  }
  AppendLittleEndian32(directory, 0);
  AppendBytes(archive, kDirectoryArchiveMagic, kPakMagicBytes);
  AppendLittleEndian32(archive, static_cast<uint32_t>(directory.size()));
  AppendBytes(archive, directory.data(), directory.size());
  AppendBytes(archive, blocks.data(), blocks.size());
  return true;
}

bool BuildSingleFileArchive(const PakFile& file, std::vector<uint8_t>& archive) {
  archive.clear();
  CZip codec;
  if (!IsStorableName(file.name) || !EncodeBlock(file.data, codec)) return false;
  // The 14 header bytes already include the name length, so it is not added again: for bg01.bmp
  // the block starts at 14 + 8 + 1 + 8 = 31.
  const uint64_t offset = kPakHeaderBytes + file.name.size() + 1 + 8;
  if (offset + codec.m_CompressedSize > UINT32_MAX) return false;
  AppendBytes(archive, kSingleFileArchiveMagic, kPakMagicBytes);
  std::vector<uint8_t> reference;
  AppendNamedBlockReference(reference, file.name, static_cast<uint32_t>(offset), codec.m_CompressedSize);
  // The reference opens with the name length, which lands right after the magic and so becomes the
  // header's value field.
  AppendBytes(archive, reference.data(), reference.size());
  AppendBytes(archive, codec.m_pCompressed, codec.m_CompressedSize);
  return true;
}

PakWrite WriteDirectoryArchive(const std::string& path, const std::vector<PakFile>& files) {
  std::vector<uint8_t> archive;
  const bool built = BuildDirectoryArchive(files, archive);
  return WriteBuilt(path, built, archive);
}

PakWrite WriteSingleFileArchive(const std::string& path, const PakFile& file) {
  std::vector<uint8_t> archive;
  const bool built = BuildSingleFileArchive(file, archive);
  return WriteBuilt(path, built, archive);
}

}  // namespace VostGameSDK4th::Base::File
