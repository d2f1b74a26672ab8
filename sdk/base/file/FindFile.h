// Whether a name exists on disk (a file or a folder).
#pragma once

#include <string>

#include "platform/win32/Windows.h"

namespace VostGameSDK4th::Base::File {

class CFindFile {
 public:
  CFindFile() = default;
  CFindFile(const CFindFile&) = delete;
  CFindFile& operator=(const CFindFile&) = delete;
  virtual ~CFindFile();

  // Keeps the search open until the next Find or the destructor.
  bool Find(const std::string& path, WIN32_FIND_DATAA& data);

 private:
  void _Close();
  HANDLE m_hFind = nullptr;
};

bool IsFileExist(const std::string& path);

}  // namespace VostGameSDK4th::Base::File
