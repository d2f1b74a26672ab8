// The one read/write interface behind which loose files and archive entries look alike.
#pragma once

#include <string>

namespace VostGameSDK4th::Base::File {

class IFile {
 public:
  virtual bool Create(const std::string& path, bool truncate) = 0;
  // 1 opened; 0 not found; -1 found but unusable.
  virtual int Load(const std::string& path) = 0;
  virtual void Close() = 0;
  // Number of whole items read or written.
  virtual unsigned Read(void* buffer, unsigned itemSize, unsigned itemCount) = 0;
  virtual unsigned Write(const void* buffer, unsigned itemSize, unsigned itemCount) = 0;
  virtual int GetSize() = 0;
  // origin: 0 beginning, 1 current position, 2 end.
  virtual bool Seek(int offset, int origin) = 0;
  virtual int Tell() = 0;
  virtual void Rewind() = 0;
  virtual bool IsOpen() = 0;
  virtual ~IFile() = default;
};

}  // namespace VostGameSDK4th::Base::File
