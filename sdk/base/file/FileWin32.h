// A loose file on its platform handle: all-or-nothing reads and writes with retries.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/Windows.h"

namespace VostGameSDK4th::Base::File {

class CFileWin32 {
 public:
  CFileWin32() = default;
  CFileWin32(const CFileWin32&) = delete;
  CFileWin32& operator=(const CFileWin32&) = delete;
  virtual ~CFileWin32();

  // Read-only, shared for reading.
  bool Open(const std::string& path);
  // Read-write, not shared; truncating, or appending to what is there. A symbolic link in the
  // file's place, dangling or not, is refused (ERROR_STOPPED_ON_SYMLINK), never followed.
  bool Create(bool truncate, const std::string& path);
  // Read-write, not shared; fails (ERROR_FILE_EXISTS) when anything has the name already.
  bool CreateNew(const std::string& path);
  void Close();
  // All n bytes or false; a failed call leaves the position where it was (see the .cpp).
  bool Read(void* buffer, uint32_t n);
  bool Write(const void* buffer, uint32_t n);
  bool Seek(int offset, DWORD method);
  // 0 when closed or failing.
  int Tell();
  // INVALID_FILE_SIZE when closed or failing.
  DWORD GetSize();
  bool Flush();
  bool IsOpen() const { return m_hFile != nullptr; }

  HANDLE m_hFile = nullptr;

 private:
  bool _ReachedEnd();
};

}  // namespace VostGameSDK4th::Base::File
