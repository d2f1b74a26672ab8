// Archive bytes read from the archive file on disk.
#pragma once

#include <string>

#include "sdk/base/file/FileWin32.h"
#include "sdk/base/file/PakFormat.h"

namespace VostGameSDK4th::Base::File {

class CPakFileSource : public IPakSource {
 public:
  // Opens the archive read-only and shared for reading.
  bool Open(const std::string& path) { return m_File.Open(path); }
  uint64_t GetSize() override;
  bool ReadAt(uint64_t offset, void* buffer, uint32_t n) override;

 private:
  CFileWin32 m_File;
};

}  // namespace VostGameSDK4th::Base::File
