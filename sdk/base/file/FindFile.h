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

  // Keeps the search open until the next Find, Close or the destructor.
  bool Find(const std::string& path, WIN32_FIND_DATAA& data);
  // Whether anything matches the path or pattern; the search stays open as with Find.
  bool Exists(const std::string& path);
  // The next match of the open search; false with none open or nothing more.
  bool FindNext(WIN32_FIND_DATAA& data);
  // The name on disk of the last match, for a person: what cFileName shows as "?" escaped as
  // its bytes; empty with no search open.
  std::string FoundNameForPerson() const;
  void Close();

 private:
  HANDLE m_hFind = nullptr;
};

bool IsFileExist(const std::string& path);

}  // namespace VostGameSDK4th::Base::File
