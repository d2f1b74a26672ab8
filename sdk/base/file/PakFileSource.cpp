/*
 * Serves archive bytes by offset from an open file, remembering where the last read ended.
 */
#include "sdk/base/file/PakFileSource.h"

namespace VostGameSDK4th::Base::File {

bool CPakFileSource::Open(const std::string& path) {
  m_Size = 0;
  m_Position = kUnknownPosition;
  if (!m_File.Open(path)) return false;
  const DWORD size = m_File.GetSize();
  m_Size = size == INVALID_FILE_SIZE ? 0 : size;
  m_Position = 0;
  return true;
}

uint64_t CPakFileSource::GetSize() { return m_Size; }

bool CPakFileSource::ReadAt(uint64_t offset, void* buffer, uint32_t n) {
  if (offset > UINT32_MAX || !m_File.IsOpen()) return false;
  if (offset != m_Position) {
    m_Position = kUnknownPosition;
    LONG high = 0;
    // Passing a high half makes the low half unsigned, so offsets from 2 GiB up do not turn
    // negative. The invalid value is also a valid low half, so the last error decides.
    if (SetFilePointer(m_File.m_hFile, static_cast<LONG>(static_cast<uint32_t>(offset)), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != 0)
      return false;
  }
  const bool read = m_File.Read(buffer, n);
  m_Position = read ? offset + n : kUnknownPosition;
  return read;
}

}  // namespace VostGameSDK4th::Base::File
