// An archive entry decoded whole into memory and served from there; writing is refused.
#pragma once

#include <cstdint>
#include <string>

#include "sdk/base/file/IFile.h"
#include "sdk/base/file/PakFormat.h"

namespace VostGameSDK4th::Base::File {

class CCompressFileBase : public IFile {
 public:
  CCompressFileBase() = default;
  CCompressFileBase(const CCompressFileBase&) = delete;
  CCompressFileBase& operator=(const CCompressFileBase&) = delete;

  bool Create(const std::string& path, bool truncate) override;
  int Load(const std::string& path) override;
  void Close() override;
  unsigned Read(void* buffer, unsigned itemSize, unsigned itemCount) override;
  unsigned Write(const void* buffer, unsigned itemSize, unsigned itemCount) override;
  int GetSize() override;
  bool Seek(int offset, int origin) override;
  int Tell() override;
  void Rewind() override;
  bool IsOpen() override;
  // Hands over the decoded bytes and closes the entry.
  bool TakeWhole(ByteBuffer& bytes) override;
  ~CCompressFileBase() override;

 protected:
  virtual int _Load(const std::string& path) = 0;
  virtual void _Release();
  // Reads and decodes a stored block and serves it from position 0; on failure the entry is
  // closed, and a failed allocation is logged with outOfMemoryFormat (path, stored size).
  bool _DecodeEntry(IPakSource& archive, const PakEntry& entry, const char* outOfMemoryFormat,
                    const std::string& path);

  // Open while m_pData is set: the decoded bytes always have room for one more, so even an
  // empty entry has storage.
  ByteBuffer m_Decoded;
  uint8_t* m_pData = nullptr;
  uint32_t m_Size = 0;
  uint8_t* m_pCurrent = nullptr;
  int64_t m_Position = 0;
};

}  // namespace VostGameSDK4th::Base::File
