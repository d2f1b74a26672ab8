// Whether an update may be installed, decided before anything is copied: the whole update is
// walked once, and the places its files would take in the game folder are looked at. An update
// that holds a name the game folder cannot take, a name without a Shift-JIS form or with a control
// character, the mark of the installer's own work folder, something that
// is neither a file nor a folder, a link leading out of the update or round in a loop, two names
// that differ only in case (one file in the game folder), whose files would be written through
// a link in the game folder (dangling or not), or that has a file where the game folder has a
// folder, a FIFO or a socket, or a folder where it has a file, is refused as a whole.
#pragma once

#include <string>

namespace VostGameSDK4th::Installer {

// What stops an update: the entry, as a person finds it on this system (its Linux path), and why;
// no reason when nothing does.
struct UpdateRefusal {
  std::string path;
  std::string reason;

  bool IsRefused() const { return !reason.empty(); }
  // The message box's text: the entry, then the reason.
  std::string Text() const { return path + "\n" + reason; }
};

// What is wrong with the update's folder itself (a full path), said as the cause before the
// refusal ("アップデートのフォルダ「<shown>」が見つからない"): missing, not a folder, or no file at
// any depth below it; empty when the update can be installed from it.
std::string UpdateFolderProblem(const std::string& folder, const std::string& shown);

// Whether the installer can work in the game folder `installFolder` (a full path; empty when it
// had none): every path of its own there, its work folder's among them, fits a full path.
bool IsShortEnoughGameFolder(const std::string& installFolder);
// The refusal of a path longer than the installer takes (259 bytes in Shift-JIS), after the path.
extern const char* const kPathTooLongReason;
// The game folder up to its first name longer than a file system takes (255 bytes on disk: a
// name can pass the Shift-JIS limit and be longer in UTF-8); empty when none is.
std::string OverlongName(const std::string& installFolder);
// The refusal of such a name, after the path.
extern const char* const kNameTooLongReason;
// The file that stands where `installFolder` or a folder above it would be (the nearest of them
// that exists, when it is not a folder); empty when there is none.
std::string FileInTheWay(const std::string& installFolder);
// The refusal of a file that stands where the update has a folder, after the file's path.
extern const char* const kFileInTheWayReason;

// Walks every entry below `sourceFolder` (a full path) and the destinations below `installFolder`
// of its files and of the uninstall list.
UpdateRefusal CheckUpdate(const std::string& sourceFolder, const std::string& installFolder);

// Whether `relative` names a place below a folder: not absolute or drive-qualified, and no
// component empty, "." or "..".
bool IsRelativeBelow(const std::string& relative);

}  // namespace VostGameSDK4th::Installer
