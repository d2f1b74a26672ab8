// The folder the installer works in inside a game folder while it updates it. One that is there
// marks an update cut short (or running): the installer puts it right at its next start, and
// the game will not play the folder meanwhile.
#pragma once

#include <string>
#include <vector>

namespace VostGameSDK4th::Base::File {

// "~installer-backup", with a number after it when the game or the update uses that name.
constexpr char kInstallerWorkFolderName[] = "~installer-backup";
// The file that marks such a folder as the installer's, told apart from a game's folder of that name.
constexpr char kInstallerWorkMarkerName[] = "~installer-work";

// Whether `name` is one a work folder takes: "~installer-backup" and a number or none.
bool IsInstallerWorkFolderName(const std::string& name);

// The installer's work folders in `gameFolder` (a Windows path), as paths below it: folders of
// that name holding the mark.
std::vector<std::string> FindInstallerWorkFolders(const std::string& gameFolder);

}  // namespace VostGameSDK4th::Base::File
