// An archive entry decoded whole into memory and served from there; writing is refused.
#pragma once

#include <cstdint>
#include <string>

#include "sdk/base/file/IFile.h"
#include "sdk/base/file/PakFormat.h"
#include "sdk/base/file/Zip.h"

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
  ~CCompressFileBase() override;

 protected:
  virtual int _Load(const std::string& path) = 0;
  virtual void _Release();
  // Reads and decodes a stored block and serves it from position 0; on failure the entry is
  // closed, and a failed allocation is logged with outOfMemoryFormat (path, stored size).
  bool _DecodeEntry(IPakSource& archive, const PakEntry& entry, const char* outOfMemoryFormat,
                    const std::string& path);

  uint8_t* m_pData = nullptr;
  uint32_t m_Size = 0;
  uint8_t* m_pCurrent = nullptr;
  int64_t m_Position = 0;
  CZip m_Zip;
};

}  // namespace VostGameSDK4th::Base::File
