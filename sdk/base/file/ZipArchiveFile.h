// An entry of the nearest directory archive (<folder>.pak) that encloses the file's folder.
#pragma once

#include <string>

#include "sdk/base/file/CompressFileBase.h"
#include "sdk/base/file/PakFormat.h"

namespace VostGameSDK4th::Base::File {

class CZipArchiveFile : public CCompressFileBase {
 public:
  // The nearest <folder>.pak enclosing path, and path relative to that folder.
  static bool _FindArchive(const std::string& path, std::string& archivePath, std::string& relativeName);
  // True when an enclosing directory archive exists (whether it holds the name or not).
  static bool IsExist(const std::string& path);
  // True when the nearest enclosing directory archive holds an entry of that name.
  static bool IsEntryExist(const std::string& path);
  // Loads the entry of relative name from an opened directory archive: 1 loaded; 0 not a
  // directory archive; -1 the archive lacks the entry, is malformed, or the entry is damaged.
  // path is only quoted in log messages.
  int LoadFromArchive(IPakSource& archive, const std::string& relativeName, const std::string& path);

 protected:
  int _Load(const std::string& path) override;

 private:
  // Looks the relative name up in an opened directory archive, with the codes of LoadFromArchive;
  // damage says what is wrong with an archive that is damaged (not one that lacks the name).
  static int _FindEntry(IPakSource& archive, const std::string& relativeName, PakEntry& match, std::string& damage);
  int _LoadFromArchive(IPakSource& archive, const std::string& relativeName, const std::string& path,
                       std::string& damage);
};

}  // namespace VostGameSDK4th::Base::File
