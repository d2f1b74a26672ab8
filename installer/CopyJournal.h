// The journal of one copy into the game folder, kept in the copy's work folder: every change the
// copy is about to make, written and flushed to disk before the game folder is touched, and a
// mark once the whole copy is on disk. From it a later start puts back a folder that a killed
// run or a power cut left half updated, or finishes an update that was already complete.
#pragma once

#include "sdk/base/file/FileWin32.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VostGameSDK4th::Base::Auxiliary {

class CCopyJournal {
 public:
  // One change, by its name relative to the game folder. A replaced destination waits in the
  // work folder under the number of its copy-list entry. A first install that made the game
  // folder itself says so in one kGameFolder change: `entry` counts the folders it made, the
  // game folder and those above it that were missing, and `relative` names them by identity
  // (VostMadeFolders::Text).
  struct Change {
    enum Kind : char { kFolder = 'D', kReplaced = 'R', kCreated = 'C', kGameFolder = 'G' } kind;
    uint32_t entry = 0;
    std::string relative;
  };
  // What a recovery did with a work folder.
  enum class Recovery {
    kDiscarded,   // the run had changed nothing yet
    kRolledBack,  // the game folder is as it was before the run
    kFinished,    // the run was complete: its backups went
    kKept,        // something could not be put back (or the folder holds no journal but backups): left as it is
    kDisplaced,   // the game folder's path led elsewhere: nothing more was touched
  };

  static constexpr const char* kFileName = "~installer-journal";

  // Writes the changes into `workFolder` and makes them durable; false when that failed.
  bool Begin(const std::string& workFolder, const std::vector<Change>& changes);
  // Marks the copy complete and makes the mark durable.
  bool Complete();
  // Closes the journal and deletes it.
  void Discard();

  // Uses the journal in `workFolder` (a work folder below `installFolder`) to roll the game
  // folder back, or to finish the copy when it was marked complete; the work folder goes unless
  // kept. A rolled-back first install takes the folders it made with it (the game folder and the
  // missing ones above it), known by their identity wherever the game folder is now, each only
  // when it is empty, but the open folder `spare` (the game folder a run is about to install
  // into); `removed` receives the paths of those that went. `inPlace` is asked before each change
  // whether the game folder's path still leads to the folder the caller holds; once it does not,
  // the recovery stops there.
  static Recovery Recover(const std::string& installFolder, const std::string& workFolder,
                          const std::function<bool()>& inPlace, HANDLE spare = nullptr,
                          std::vector<std::string>* removed = nullptr);
  // What the log says of a recovery, before the work folder's path.
  static const char* Describe(Recovery recovery);

 private:
  File::CFileWin32 m_File;
  std::string m_Path;
};

// Whether a work folder's entry is a backup (named by a number).
bool IsBackupName(const std::string& name);

}  // namespace VostGameSDK4th::Base::Auxiliary
