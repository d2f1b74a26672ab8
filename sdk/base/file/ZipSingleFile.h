// A file stored alone in its single-file archive, named after the file.
#pragma once

#include <string>

#include "sdk/base/file/CompressFileBase.h"
#include "sdk/base/file/PakFormat.h"

namespace VostGameSDK4th::Base::File {

class CZipSingleFile : public CCompressFileBase {
 public:
  // The archive file that stands for the file at path.
  static std::string GetArchivePath(const std::string& path);
  // True when that archive exists and stores the file's name.
  static bool IsExist(const std::string& path);
  // True when the archive stores fileName (name and extension), case-insensitively.
  static bool Holds(IPakSource& archive, const std::string& fileName);
  // 1 loaded; 0 when the archive is not usable for fileName. path is only quoted in logs.
  int LoadFromArchive(IPakSource& archive, const std::string& fileName, const std::string& path);

 protected:
  int _Load(const std::string& path) override;
};

}  // namespace VostGameSDK4th::Base::File
