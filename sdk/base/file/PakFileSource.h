// Archive bytes read from the archive file on disk.
#pragma once

#include <cstdint>
#include <string>

#include "sdk/base/file/FileWin32.h"
#include "sdk/base/file/PakFormat.h"

namespace VostGameSDK4th::Base::File {

class CPakFileSource : public IPakSource {
 public:
  // Opens the archive read-only and shared for reading. Its size is asked once, here: a lookup
  // asks it for every block, and each asking is a system call.
  bool Open(const std::string& path);
  uint64_t GetSize() override;
  bool ReadAt(uint64_t offset, void* buffer, uint32_t n) override;

 private:
  CFileWin32 m_File;
  uint64_t m_Size = 0;
  // Where the file stands after the last read (reads that follow each other need no seek);
  // unknown after a failed one.
  static constexpr uint64_t kUnknownPosition = UINT64_MAX;
  uint64_t m_Position = kUnknownPosition;
};

}  // namespace VostGameSDK4th::Base::File
