// The folders a program makes for a folder of its own (a game folder and the missing folders
// above it), made and removed relative to held folders, never by a path. From the nearest folder
// that existed before (held open), each name is made in the folder above it, opened without
// following a link, and known by its identity (device and inode). Removing them takes only those
// that are still the very folders made, and empty, each in the folder above it: a link or another
// folder put at a name meanwhile is left as it is, and nothing is ever reached through it.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class VostMadeFolders {
 public:
  VostMadeFolders() = default;
  ~VostMadeFolders();
  VostMadeFolders(const VostMadeFolders&) = delete;
  VostMadeFolders& operator=(const VostMadeFolders&) = delete;

  // Makes the folders of `folder` (a program path) that are missing, parents first. False with
  // the error set when one cannot be made, or a link or a file stands on the way; what was made
  // until then stays known (Remove takes it back).
  bool Make(const std::string& folder);
  size_t Count() const;
  // After Make succeeded: the folder it was asked for, when it made that folder (or met it made
  // by another meanwhile), opened again by its name in the folder above it as held since Make,
  // never through a link, and only while that name is still the very folder met then; as
  // CreateFileA opens a folder with FILE_FLAG_BACKUP_SEMANTICS and `share` (0: the exclusive
  // lock every other such open meets). Null when the folder was there before (nothing to go
  // through); INVALID_HANDLE_VALUE with the error set otherwise: ERROR_SHARING_VIOLATION while
  // another holds it, ERROR_FILE_NOT_FOUND when a link or another folder stands at its name now.
  HANDLE OpenMade(DWORD share) const;
  // Lets them go: nothing is known, nothing removed.
  void Forget();
  // A line naming them for a journal, and the reading of one (false for a text that is none:
  // nothing is known then, and nothing is removed).
  std::string Text() const;
  bool FromText(const std::string& text);
  // Removes the folders made, deepest first, each only while it is still the folder made and
  // empty, by its name in the folder above it: that folder held since Make, or (read from a
  // journal) reached from the nearest folder that existed before, opened by its path and known by
  // its identity, name by name without following a link. A folder not found as made is passed
  // over; one that stays (not empty) keeps the folders above it. `spare`, an open folder, is never
  // removed. Answers the program paths of the folders removed, deepest first.
  std::vector<std::string> Remove(HANDLE spare = nullptr);

 private:
  struct Level {
    std::string name;
    uint64_t device = 0;
    uint64_t inode = 0;
    bool made = false;  // false: another made it first, between this run's look and its making
    int fd = -1;        // held since Make; -1 when read from a journal
  };

  std::string m_Anchor;  // the Linux path of the nearest folder that existed
  uint64_t m_AnchorDevice = 0;
  uint64_t m_AnchorInode = 0;
  int m_AnchorFd = -1;
  std::vector<Level> m_Levels;
};
