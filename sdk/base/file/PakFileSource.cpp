#include "sdk/base/file/PakFileSource.h"

namespace VostGameSDK4th::Base::File {

uint64_t CPakFileSource::GetSize() {
  const DWORD size = m_File.GetSize();
  return size == INVALID_FILE_SIZE ? 0 : size;
}

bool CPakFileSource::ReadAt(uint64_t offset, void* buffer, uint32_t n) {
  if (offset > UINT32_MAX || !m_File.IsOpen()) return false;
  LONG high = 0;
  if (SetFilePointer(m_File.m_hFile, static_cast<LONG>(static_cast<uint32_t>(offset)), &high, FILE_BEGIN) ==
          INVALID_SET_FILE_POINTER &&
      GetLastError() != 0)
    return false;
  return m_File.Read(buffer, n);
}

}  // namespace VostGameSDK4th::Base::File
