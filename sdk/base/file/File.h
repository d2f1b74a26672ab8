// The facade every component opens data files through: a name resolves to a loose file, a
// single-file archive or an entry of the nearest enclosing directory archive.
#pragma once

#include "sdk/base/file/FileImpl.h"
#include "sdk/base/file/ForwardingFile.h"

namespace VostGameSDK4th::Base::File {

// Holds its CFileImpl (the implementation) while open.
class CFile : public CForwardingFile {
 public:
  CFile() = default;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  ~CFile() override { Close(); }

  bool Create(const std::string& path, bool truncate) override;
  // 1 opened, else 0 (the file is then closed).
  int Load(const std::string& name) override;
};

}  // namespace VostGameSDK4th::Base::File
