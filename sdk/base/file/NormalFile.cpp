#include "sdk/base/file/NormalFile.h"

namespace VostGameSDK4th::Base::File {
namespace {

// size x count in bytes, or false when that does not fit a single call.
bool ByteCount(unsigned itemSize, unsigned itemCount, uint32_t& bytes) {
  const uint64_t n = uint64_t(itemSize) * itemCount;
  bytes = static_cast<uint32_t>(n);
  return n != 0 && n <= UINT32_MAX;
}

}  // namespace

bool CNormalFile::Create(const std::string& path, bool truncate) { return m_File.Create(truncate, path); }

int CNormalFile::Load(const std::string& path) { return m_File.Open(path) ? 1 : 0; }

void CNormalFile::Close() { m_File.Close(); }

// A read that runs past the end copies what remains and counts the whole items in it.
unsigned CNormalFile::Read(void* buffer, unsigned itemSize, unsigned itemCount) {
  uint32_t n = 0;
  if (!ByteCount(itemSize, itemCount, n)) return 0;
  if (m_File.Read(buffer, n)) return itemCount;
  const uint32_t remaining = m_File.GetSize() - static_cast<uint32_t>(m_File.Tell());
  if (remaining < n && m_File.Read(buffer, remaining)) return remaining / itemSize;
  return 0;
}

unsigned CNormalFile::Write(const void* buffer, unsigned itemSize, unsigned itemCount) {
  uint32_t n = 0;
  return ByteCount(itemSize, itemCount, n) && m_File.Write(buffer, n) ? itemCount : 0;
}

int CNormalFile::GetSize() {
  const DWORD size = m_File.GetSize();
  return size == INVALID_FILE_SIZE ? -1 : static_cast<int>(size);
}

bool CNormalFile::Seek(int offset, int origin) {
  static const DWORD kMethods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  return origin >= 0 && origin <= 2 && m_File.Seek(offset, kMethods[origin]);
}

int CNormalFile::Tell() { return m_File.Tell(); }

void CNormalFile::Rewind() { m_File.Seek(0, FILE_BEGIN); }

bool CNormalFile::IsOpen() { return m_File.IsOpen(); }

}  // namespace VostGameSDK4th::Base::File
