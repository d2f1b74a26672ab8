// A loose file on disk behind the file interface.
#pragma once

#include "sdk/base/file/FileWin32.h"
#include "sdk/base/file/IFile.h"

namespace VostGameSDK4th::Base::File {

class CNormalFile : public IFile {
 public:
  bool Create(const std::string& path, bool truncate) override;
  // 1 opened, else 0: a loose file is never found but unusable.
  int Load(const std::string& path) override;
  void Close() override;
  unsigned Read(void* buffer, unsigned itemSize, unsigned itemCount) override;
  unsigned Write(const void* buffer, unsigned itemSize, unsigned itemCount) override;
  int GetSize() override;
  bool Seek(int offset, int origin) override;
  int Tell() override;
  void Rewind() override;
  bool IsOpen() override;

 private:
  CFileWin32 m_File;
};

}  // namespace VostGameSDK4th::Base::File
