/*
 * Finds the work folders directly inside a game folder by a wildcard search, then keeps those
 * whose name, directory attribute and marker file all fit.
 */
#include "sdk/base/file/InstallerWorkFolder.h"

#include "platform/win32/Windows.h"
#include "sdk/base/file/FindFile.h"

namespace VostGameSDK4th::Base::File {

bool IsInstallerWorkFolderName(const std::string& name) {
  const size_t prefix = sizeof kInstallerWorkFolderName - 1;
  // With nothing after the prefix the search finds no non-digit either, so the bare name passes;
  // "~installer-backup2" passes too, "~installer-backup-old" does not.
  return name.compare(0, prefix, kInstallerWorkFolderName) == 0 && name.find_first_not_of("0123456789", prefix) == std::string::npos;
}

std::vector<std::string> FindInstallerWorkFolders(const std::string& gameFolder) {
  std::vector<std::string> folders;
  CFindFile finder;
  WIN32_FIND_DATAA data;
  for (bool found = finder.Find(gameFolder + "\\" + kInstallerWorkFolderName + "*", data); found; found = finder.FindNext(data)) {
    const std::string path = gameFolder + "\\" + data.cFileName;
    const std::string marker = path + "\\" + kInstallerWorkMarkerName;
    // The wildcard also matches plain files and longer names, hence the further tests.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsInstallerWorkFolderName(data.cFileName) &&
        GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES)
      folders.push_back(path);
  }
  return folders;
}

}  // namespace VostGameSDK4th::Base::File
