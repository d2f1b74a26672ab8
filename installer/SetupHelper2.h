// The installer's engine: copies a list of files into the game folder on its own thread with
// progress counters the user-interface thread polls, undoes a cancelled or failed copy, and keeps
// the install record file and the uninstall lists.
//
// Nothing the installer did not create is lost: an existing destination is moved into a work
// folder of the installer's own inside the game folder (never beside the installed files, whose
// names the update decides) before the new file, written there first, takes its place; a
// folder where the update has a file moves there whole; a rollback puts every backup back and
// deletes only the files and folders the copy created; backups go once the whole copy has
// succeeded and one flush has put it on disk. A journal in the work folder, on disk before the
// first change, lets a later run put back what a killed run or a power cut left half done.
#pragma once

#include "installer/CopyJournal.h"
#include "installer/InstallRecord.h"
#include "platform/win32/kernel/MadeFolders.h"
#include "sdk/base/file/FileWin32.h"
#include "sdk/base/file/InstallLock.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/Thread.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace VostGameSDK4th::Base::Auxiliary {

class CSetupHelper2 : public Thread::CThread {
 public:
  // Opens (or creates) the install record file exclusively for the object's life; an empty one is
  // removed again as it is closed (no record is left that holds nothing).
  CSetupHelper2();
  ~CSetupHelper2() override;

  void Reset();
  void SetOwnerWindow(HWND window);
  void SetAppName(const std::string& name);
  void SetSourceDirectory(const std::string& folder);
  void SetInstallDirectory(const std::string& folder);
  void AddCopyFile(const std::string& relativePath);
  void SetTotalSize(uint64_t total);
  std::string GetSourcePath(const std::string& relativePath);
  std::string GetInstallPath(const std::string& relativePath);

  // Fills the uninstall lists and starts the copy; false when the thread cannot start.
  bool Start();
  bool IsFinished();
  bool IsError();
  uint64_t GetTotalSize();
  uint64_t GetCopiedSize();
  std::string GetCurrentFileName();
  // Stops the copy and undoes it (user-interface thread). A copy that found its game folder
  // displaced is left as it stopped.
  void Rollback();
  // After a rollback: the files it could not put back as they were (a new one it could not
  // remove, an old one it could not bring back), empty when the game folder is as it was; the old
  // files then wait in the work folder, with the journal the next run puts them back by.
  std::vector<std::string> NotPutBack();
  // The install record and the uninstall list as they were before this run wrote them (the list
  // only while the game folder is in place); false when one could not be put back. The rollback
  // does it; a run that stops displaced, whose folders are left alone, puts its record back so.
  bool PutBackRecordFiles();
  // Once a put-back failed: for each of the record and the list it could not put back, a line
  // naming it and a line of the system's reason (it holds this run's entries, or is cut short
  // where the write failed; its earlier content is kept nowhere); empty while both are as they were.
  std::string RecordFilesNotPutBack();
  std::string WorkDirectory();
  // Once the copy has finished and the record and the uninstall list are written: the journal is
  // marked complete and the replaced files go. Until then a rollback puts everything back. False
  // when the game folder was displaced first (nothing was done then) or the user cancelled a
  // failed write of the mark (the copy is undone then).
  bool Commit();
  // Every step that changes the game folder first makes sure that its path still leads to the
  // folder `lock` holds. Once it leads elsewhere (the folder renamed away, another or a link put
  // in its place) the copy stops where it is and touches neither folder again.
  void GuardInstallFolder(const File::CInstallLock* lock);
  // Whether the game folder's path no longer led to the held folder at some step.
  bool IsDisplaced();
  // Whether it still leads there now (once it did not, never again).
  bool IsInPlace();
  // While the user is asked whether to cancel, the copy waits before its next chunk: true when it
  // is held, false once it can no longer be undone (its last step has begun), when nothing should
  // be asked. A confirmed cancel keeps the hold until the rollback; otherwise `ReleaseHold`.
  bool HoldForQuestion();
  void ReleaseHold();
  // The folders the caller made for the game folder before the copy (`count` of them, named by
  // VostMadeFolders::Text): the journal names them, so that a recovery of a killed copy takes
  // them back by their identity. The caller removes them itself when the copy is undone.
  void SetMadeGameFolders(uint32_t count, const std::string& text);
  // Puts back (or finishes, where it was complete) every copy that a killed run left in
  // `installFolder`, each logged on standard error, and answers what was done with each. Only
  // while the caller holds the game folder (CInstallLock), which no live run then holds. With
  // `keepGameFolder` the held game folder stays, though a killed first install made it: the
  // caller installs into it.
  std::vector<CCopyJournal::Recovery> RecoverInterruptedCopies(const std::string& installFolder, bool keepGameFolder = false);
  // Tests stop the copy at a chosen point: called after each step that changes the disk.
  typedef void (*StepHook)();
  static void SetStepHook(StepHook hook);

  // Install record, uninstall list and shortcuts.
  // Before any work: the install record file is open, no link, folder, FIFO or read-only file,
  // and can be read (one cut before the end of its count holds nothing readable and is emptied);
  // the uninstall list `uninstallIni` (a full path) is none of those either and can be read when
  // it is there. Empty when so; otherwise the refusal's text, naming the file and why.
  std::string PrepareRecordFiles(const std::string& uninstallIni);
  bool OpenInstallRecordFile();
  void CloseInstallRecordFile();
  // True when the record file could not be opened because another run holds it (an
  // installation holds it exclusively while it runs).
  bool IsInstallRecordBusy();
  bool WriteInstallRecord(InstallRecord record);
  bool FindInstallRecord(InstallRecord& record, const std::string& name);
  bool WriteUninstallIni(const std::string& fileName);
  bool CreateDesktopShortcut(const std::string& target, const std::string& name);
  bool CreateProgramsFolder(const std::string& relativeFolder);
  bool CreateProgramsShortcut(const std::string& target, const std::string& relativeName);
  void AddDesktopShortcutToUninstall(const std::string& name);
  void AddProgramsShortcutToUninstall(const std::string& relativeName);
  void AddProgramsFolderToUninstall(const std::string& relativeFolder);

  void ThreadProc() override;

  // Shortcut files are desktop entries.
  static constexpr const char* kShortcutExtension = ".desktop";

 private:
  // A file or folder as the system knows it, whatever its name: its device and its number there.
  struct Identity {
    ULONGLONG device = 0;
    ULONGLONG index = 0;
    bool operator==(const Identity&) const = default;
  };
  // What the copy did to one destination.
  struct Outcome {
    // kSetAside: the earlier file moved into the work folder, no new one in its place (it could
    // not be placed, nor the earlier one brought back).
    enum Kind { kUntouched, kCreated, kReplaced, kSetAside } kind = kUntouched;
    std::string backup;  // kReplaced, kSetAside: where the earlier file waits
    Identity placed;     // the new file put there
  };
  // The record file or the list a put-back failed on, and why.
  struct RecordFileLeft {
    std::string path;
    const char* subject;
    DWORD error;
  };
  enum class Answer { kRetry, kCancel };
  // The steps of one entry's copy; a failed step asks Retry (back to kOpen) or Cancel.
  enum class Step { kOpen, kMeasure, kCopy, kPlace, kDone, kAbandoned };
  struct EntryCopy {
    size_t index = 0;
    uint64_t base = 0;  // progress of the entries before this one
    Step step = Step::kOpen;
    std::string sourcePath;
    std::string destinationPath;
    std::string temporary;  // the new content until it takes the destination's name
    File::CFileWin32 source;
    File::CFileWin32 destination;
    uint64_t size = 0;  // the bytes the entry counts for in the progress
    Identity identity;  // the new content's file
  };

  // Paths in the order added, each once.
  class PathList {
   public:
    // False when the path is there already.
    bool Add(const std::string& path);
    const std::vector<std::string>& Paths() const { return m_Paths; }
    void Clear();

   private:
    std::vector<std::string> m_Paths;
    std::unordered_set<std::string> m_Seen;
  };

  void _AddUninstallFile(const std::string& path);
  bool _AddUninstallDirectory(const std::string& path);
  // Copies one entry; false when the user cancelled or a stop was requested.
  // `size` receives the bytes the entry counts for in the progress.
  bool _CopyEntry(size_t index, uint64_t base, std::vector<char>& buffer, uint64_t& size);
  Step _Open(EntryCopy& copy);
  Step _Measure(EntryCopy& copy);
  Step _CopyContents(EntryCopy& copy, std::vector<char>& buffer);
  Step _PutInPlace(EntryCopy& copy);
  Step _Failed(EntryCopy& copy, const std::string& text, const char* caption);
  bool _Replace(size_t index, const std::string& temporary, const std::string& destination, const Identity& identity);
  // The work folder, marked, and the game folder first when nobody made it; false when one cannot
  // be made and the user cancelled (the rollback takes back what was made), or when the game
  // folder was displaced.
  bool _MakeWorkDirectory();
  bool _MakeOwnGameFolder();
  bool _MarkWorkDirectory();
  // The journal of every change the copy is about to make; false when the user cancelled.
  bool _BeginJournal();
  std::vector<CCopyJournal::Change> _PlannedChanges();
  // False, with the error set, when `folder` is no folder afterwards.
  bool _CreateFolder(const std::string& folder);
  void _CreateFolderOf(const std::string& path);
  Answer _Ask(const std::string& text, const char* caption);
  // Waits while the copy is held; false when a stop was requested. With `last`, the copy can no
  // longer be held or cancelled once this returns true.
  bool _Proceed(bool last = false);
  void _RemoveWorkMarker();
  bool _IsWrittenByCopy(const std::string& name);
  void _SetError();
  // Whether the game folder's path still leads to the held folder; false (and the copy stopped
  // for good) once it does not.
  bool _InPlace();
  bool _LeadsToHeldFolder(const std::string& folder);
  std::string _RecordRefusal();
  std::vector<std::string> _InstalledFolders();
  bool _MakeInstalledFilesDurable();
  // Every folder that received a file is still the one it was written in, and every file placed
  // the one written, by kind and identity (none swapped since for a link, a mount, another folder
  // or a file); asks Retry or Cancel naming one that is not.
  bool _InstalledUnchanged();
  // Asks Retry or Cancel while `step` fails on `path`, the box saying `failure` with the system's
  // reason under `caption`; false after a cancel.
  bool _DoOrAsk(const std::function<bool()>& step, const std::string& path, const char* failure, const char* caption);
  bool _WriteOrAsk(const std::function<bool()>& write, const std::string& path);
  void _DeleteBackups();

  // False when a replaced file could not be put back.
  bool _UndoOutcomes();

  HWND m_hOwnerWindow = nullptr;
  std::string m_AppName;
  std::string m_SourceDirectory;
  std::string m_InstallDirectory;
  std::vector<std::string> m_CopyList;
  uint64_t m_TotalSize = 0;
  std::string m_CurrentSourcePath;
  std::string m_CurrentDestinationPath;
  uint64_t m_CopiedSize = 0;
  bool m_Finished = false;
  bool m_Error = false;
  PathList m_UninstallFiles;
  PathList m_UninstallDirectories;
  File::CFileWin32 m_InstallRecordFile;
  // What the record file and the uninstall list held before this run wrote them, for an undo.
  std::optional<std::string> m_RecordBefore;
  std::optional<std::string> m_ListBefore;
  DWORD m_ListAttributesBefore = INVALID_FILE_ATTRIBUTES;  // none: there was no list
  std::string m_ListPath;
  DWORD m_InstallRecordError = 0;  // why the record file could not be opened
  std::vector<Outcome> m_Outcomes;               // one per copy-list entry
  std::vector<std::string> m_NotPutBack;         // what the last rollback could not put back
  std::vector<RecordFileLeft> m_RecordFilesLeft;  // what the put-backs could not put back
  std::unordered_map<std::string, Identity> m_FolderIdentities;  // each folder that received a file, as first written in
  std::string m_WorkDirectory;                   // the installer's own, in the game folder
  std::vector<std::string> m_CreatedDirectories;  // below the game folder, in creation order
  uint32_t m_MadeGameFolders = 0;                 // made for the game folder, by the caller or the copy
  std::string m_MadeGameFoldersText;              // and their names by identity, for the journal
  VostMadeFolders m_OwnGameFolders;               // the game folder the copy made itself, with those above
  CCopyJournal m_Journal;
  bool m_Held = false;   // the user is being asked whether to cancel
  bool m_Final = false;  // the copy's last step has begun: nothing can be held or cancelled
  const File::CInstallLock* m_Guard = nullptr;  // the hold on the game folder, when there is one
  bool m_Displaced = false;  // the game folder's path led elsewhere: nothing more is touched
  Thread::CCriticalSection m_Lock;
};

}  // namespace VostGameSDK4th::Base::Auxiliary
