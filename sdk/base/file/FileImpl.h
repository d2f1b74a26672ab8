// The chooser: finds a name as a loose file, a single-file archive or an entry of the nearest
// enclosing directory archive, and forwards every operation to the reader it chose.
#pragma once

#include "sdk/base/file/ForwardingFile.h"

namespace VostGameSDK4th::Base::File {

// Holds its reader (a CNormalFile, CZipSingleFile or CZipArchiveFile) while open.
class CFileImpl : public CForwardingFile {
 public:
  bool Create(const std::string& path, bool truncate) override;
  // 1 found and opened, else 0.
  int Load(const std::string& name) override;

  // The installer retries a relative name that nothing here serves on every CD-ROM drive.
  static void SetCdRomFallback(bool enabled);

 private:
  void _CreateReader(const std::string& fullPath);
  int _LoadFromCdRom(const std::string& name);
};

}  // namespace VostGameSDK4th::Base::File
