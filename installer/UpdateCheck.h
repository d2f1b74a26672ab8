// Whether an update may be installed, decided before anything is copied: the whole update is
// walked once, and the places its files would take in the game folder are looked at. An update
// that holds a name the game folder cannot take, a name without a Shift-JIS form, something that
// is neither a file nor a folder, a link leading out of the update or round in a loop, two names
// that differ only in case (one file in the game folder), whose files would be written through
// a link in the game folder, or that has a file where the game folder has a folder, is refused
// as a whole.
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

// Walks every entry below `sourceFolder` (a full path) and the destinations below `installFolder`
// of its files and of the uninstall list.
UpdateRefusal CheckUpdate(const std::string& sourceFolder, const std::string& installFolder);

// Whether `relative` names a place below a folder: not absolute or drive-qualified, and no
// component empty, "." or "..".
bool IsRelativeBelow(const std::string& relative);

}  // namespace VostGameSDK4th::Installer
