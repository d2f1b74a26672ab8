// A loose-file reader with the file facade's interface, used by the sound readers until
// the framework's file facade is available.
#pragma once

#include "sdk/base/file/IFile.h"

#include <cstdio>
#include <string>

namespace VostGameSDK4th::Base::Sound::Interim {

class CFile : public File::IFile {
 public:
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
  ~CFile() override;

 private:
  std::FILE* file = nullptr;
};

}  // namespace VostGameSDK4th::Base::Sound::Interim
