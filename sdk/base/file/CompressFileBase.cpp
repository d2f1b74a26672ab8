/*
 * Serves an archive entry from memory as if it were an open file. Load closes the previous entry
 * and leaves the opening to the subclass's _Load, for which _DecodeEntry fills m_Decoded and
 * points the read state at it. Read and Seek keep m_Position and m_pCurrent in step, and m_pData
 * alone decides whether the entry is open.
 */
#include "sdk/base/file/CompressFileBase.h"

#include <cstring>
#include <utility>

#include "platform/win32/kernel/Readable.h"
#include "sdk/base/debug/DebugLog.h"

namespace VostGameSDK4th::Base::File {

// In a destructor the virtual _Release reached through Close is this class's version, so an
// override in a subclass does not run here.
CCompressFileBase::~CCompressFileBase() { Close(); }

bool CCompressFileBase::Create(const std::string&, bool) {
  Close();
  DebugLog("CCompressFileBase::Create() 圧縮ファイルの作成には対応していません。");
  return false;
}

int CCompressFileBase::Load(const std::string& path) {
  Close();
  const int result = _Load(path);
  Rewind();
  return result;
}

void CCompressFileBase::Close() {
  _Release();
  m_pData = nullptr;
  m_Size = 0;
  m_pCurrent = nullptr;
  m_Position = 0;
}

unsigned CCompressFileBase::Read(void* buffer, unsigned itemSize, unsigned itemCount) {
  if (itemSize == 0 || itemCount == 0) return 0;
  // Outside the decoded data (a Seek may put the position anywhere) nothing is copied.
  if (!m_pData || m_Position < 0 || m_Position >= m_Size) return 0;
  // Multiplied in 64 bits, since 65536 items of 65536 bytes would wrap to 0 in 32.
  const uint64_t wanted = uint64_t(itemSize) * itemCount;
  const uint64_t remaining = m_Size - m_Position;
  const uint64_t n = wanted <= remaining ? wanted : remaining;
  std::memcpy(buffer, m_pCurrent, n);
  m_pCurrent += n;
  m_Position += n;
  // A short read also consumes a trailing partial item: with 10 bytes left, 3 items of 4 bytes
  // copy 10, move to the end and return 2.
  return n == wanted ? itemCount : static_cast<unsigned>(n / itemSize);
}

unsigned CCompressFileBase::Write(const void*, unsigned, unsigned) {
  DebugLog("CCompressFileBase::Write() 圧縮ファイル書き出しには対応していません。");
  return 0;
}

int CCompressFileBase::GetSize() { return static_cast<int>(m_Size); }

bool CCompressFileBase::Seek(int offset, int origin) {
  switch (origin) {
    case 0: m_Position = offset; break;
    case 1: m_Position += offset; break;
    // Signed 64-bit arithmetic makes -12 from the end of 10 bytes come out as -2, not as a huge
    // unsigned position.
    case 2: m_Position = int64_t(m_Size) + offset; break;
    default: return false;
  }
  // Only a position inside the data is ever dereferenced (see Read).
  m_pCurrent = m_pData && m_Position >= 0 && m_Position <= m_Size ? m_pData + m_Position : nullptr;
  return true;
}

int CCompressFileBase::Tell() { return static_cast<int>(m_Position); }

void CCompressFileBase::Rewind() { Seek(0, 0); }

bool CCompressFileBase::IsOpen() { return m_pData != nullptr; }

bool CCompressFileBase::TakeWhole(ByteBuffer& bytes) {
  if (!m_pData) return false;
  // Moved out before Close, whose _Release frees whatever m_Decoded still holds.
  bytes = std::move(m_Decoded);
  Close();
  return true;
}

// Swapping with a temporary gives the storage back; clear() would keep the capacity.
void CCompressFileBase::_Release() { ByteBuffer().swap(m_Decoded); }

bool CCompressFileBase::_DecodeEntry(IPakSource& archive, const PakEntry& entry,
                                     const char* outOfMemoryFormat, const std::string& path) {
  switch (DecodePakBlock(archive, entry.offset, entry.size, m_Decoded)) {
    case PakBlock::kDecoded:
      m_pData = m_Decoded.data();
      m_Size = static_cast<uint32_t>(m_Decoded.size());
      m_pCurrent = m_pData;
      m_Position = 0;
      return true;
    case PakBlock::kOutOfMemory:
      DebugLog(outOfMemoryFormat, VostReadablePath(path).c_str(), static_cast<int>(entry.size));
      break;
    case PakBlock::kDamaged: break;
  }
  Close();
  return false;
}

}  // namespace VostGameSDK4th::Base::File
