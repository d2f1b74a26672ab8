#include "sdk/base/file/SafeFileWrite.h"

#include "sdk/base/file/FileWin32.h"

namespace VostGameSDK4th::Base::File {

bool WriteFileReplacing(const std::string& path, const void* data, uint32_t size) {
  const std::string temporary = path + ".tmp";
  CFileWin32 file;
  if (!file.Create(true, temporary)) return false;
  const bool written = file.Write(data, size) && file.Flush();
  file.Close();
  if (written && MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileA(temporary.c_str());
  return false;
}

}  // namespace VostGameSDK4th::Base::File
