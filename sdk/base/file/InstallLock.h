// Only one installation works on a game folder at a time, whoever runs it and whatever install
// record it keeps: the run holds an exclusive lock on the game folder itself (the folder opened
// with sharing refused), which another run meets by whatever path it names the folder. The
// kernel drops the lock when the run ends, however it ends; a work folder left in a game folder
// nobody holds is therefore never a live run's.
#pragma once

#include "platform/win32/WinTypes.h"

#include <string>

class VostMadeFolders;

namespace VostGameSDK4th::Base::File {

class CInstallLock {
 public:
  enum class Result { kTaken, kBusy, kNoFolder };

  CInstallLock() = default;
  ~CInstallLock();
  CInstallLock(const CInstallLock&) = delete;
  CInstallLock& operator=(const CInstallLock&) = delete;

  // Takes the lock on `gameFolder` (a Windows path; it must exist). kBusy when another run holds
  // it: asked again for a moment first, so that a look by the game (below) is ridden over. While
  // it is held, every change of this process below `gameFolder` is made through the held folder
  // (VostChangeOnlyThrough): no link or mount below it is followed, and a step after the folder
  // was renamed away still lands in it. With `made`, whose Make just made `gameFolder`
  // (succeeded), the folder locked is the one made, opened through the folder above it as held
  // since, never through a link put at its name meanwhile (kNoFolder then); a game folder that
  // was there is opened by its path.
  Result Take(const std::string& gameFolder, const VostMadeFolders* made = nullptr);
  void Release();
  bool IsHeld() const { return m_hFolder != nullptr; }
  // The open folder held; null when none is.
  HANDLE Folder() const { return m_hFolder; }
  // The path the folder is held by, each name as the disk spelled it when it was taken (a game
  // folder typed in another case of letters is the disk's): every later step goes by this path,
  // through the held folder, whatever stands at the path typed. Empty when nothing is held.
  std::string HeldByPath() const;
  // Whether `gameFolder` still leads to the folder held: a folder renamed away, with another put
  // at its path or a link to elsewhere, is held no more by that path, and nothing may be done
  // there in its name.
  bool LeadsToHeldFolder(const std::string& gameFolder) const;
  // Where the held folder is now, however it was renamed (a Windows path); empty once removed
  // or when no path leads to it (a folder mounted over it): `hidden` tells the latter.
  std::string HeldFolderPath(bool* hidden = nullptr) const;
  // Tests act between a check of LeadsToHeldFolder that passed and the step that follows it.
  typedef void (*CheckHook)();
  static void SetCheckHook(CheckHook hook);

  // Whether an installation works on `gameFolder` now (the lock is held by anyone).
  static bool IsInstalling(const std::string& gameFolder);

 private:
  HANDLE m_hFolder = nullptr;
};

}  // namespace VostGameSDK4th::Base::File
