// The copy worker: copying with progress, refusals, Retry and Cancel, a rollback that loses
// nothing the copy did not create, and the install record and uninstall list it keeps.
#include "installer/SetupHelper2.h"
#include "installer/tests/InstallerFixture.h"
#include "sdk/base/file/InstallLock.h"

#include <sys/mount.h>
#include <thread>

namespace {

using namespace VostGameSDK4th::Base;
using Auxiliary::CSetupHelper2;
using Auxiliary::InstallRecord;

class CopyWorkerTest : public vost::test::InstallerFixture {
 protected:
  void SetUp() override {
    InstallerFixture::SetUp();
    m_Big = std::string(40000, '\0');
    for (size_t i = 0; i < m_Big.size(); ++i) m_Big[i] = static_cast<char>(i * 7 + i / 251);
    Write("source/a.bin", m_Big);
    Write("source/sub/b.bin", "new b");
    Write("source/data/config.ini", "[new]");
    Write("game/a.bin", "old a");  // replaced by the copy
    Write("game/keep.txt", "mine");
  }
  // Configures the worker for `entries` (below source) into the game folder, written with a
  // trailing backslash as a user may type it.
  void Configure(CSetupHelper2& helper, const std::vector<std::string>& entries) {
    helper.SetAppName("Velmora");
    helper.SetSourceDirectory(Win("source"));
    helper.SetInstallDirectory(Win("game") + "\\");
    uint64_t total = 0;
    for (const std::string& entry : entries) {
      helper.AddCopyFile(entry);
      std::string linux = entry;
      std::replace(linux.begin(), linux.end(), '\\', '/');
      total += Read("source/" + linux).size();
    }
    helper.SetTotalSize(total);
  }
  // Runs the worker until it has ended, and makes a copy that succeeded final, as the installer
  // does once the record and the list are written.
  static void Run(CSetupHelper2& helper) {
    ASSERT_TRUE(helper.Start());
    WaitForEnd(helper);
    if (helper.IsFinished() && !helper.IsError()) { EXPECT_TRUE(helper.Commit()); }
  }
  // Runs a copy that completes or, where `completes` is false, one that fails at a file gone
  // since its size was taken (its box cancelled) and is rolled back.
  static void RunCompletedOrRolledBack(CSetupHelper2& helper, bool completes) {
    if (!completes) {
      helper.AddCopyFile("gone.bin");
      VostPushMessageBoxAnswer(IDCANCEL);
    }
    Run(helper);
    EXPECT_EQ(helper.IsError(), !completes);
    if (!completes) helper.Rollback();
  }
  static void WaitForEnd(CSetupHelper2& helper) {
    while (!helper.IsFinished() && !(helper.IsError() && !helper.IsRunning())) std::this_thread::yield();
    helper.Stop();
  }

  const std::vector<std::string> m_Entries = {"a.bin", "data\\config.ini", "sub\\b.bin"};
  std::string m_Big;
};

TEST_F(CopyWorkerTest, CopiesEveryFileAndListsThemForTheUninstaller) {
  CSetupHelper2 helper;
  Configure(helper, m_Entries);
  Run(helper);
  EXPECT_TRUE(helper.IsFinished());
  EXPECT_FALSE(helper.IsError());
  EXPECT_EQ(helper.GetCopiedSize(), helper.GetTotalSize());
  EXPECT_EQ(helper.GetCurrentFileName(), Win("source\\sub\\b.bin"));
  EXPECT_EQ(Read("game/a.bin"), m_Big);
  EXPECT_EQ(Read("game/sub/b.bin"), "new b");
  EXPECT_EQ(Read("game/data/config.ini"), "[new]");
  EXPECT_EQ(BoxesShown(), 0);
  // No backup and no work folder is left once the copy has succeeded.
  EXPECT_EQ(Snapshot("game").find("~installer-backup"), std::string::npos);

  ASSERT_TRUE(helper.WriteUninstallIni("uninstall.ini"));
  ASSERT_TRUE(helper.WriteUninstallIni("uninstall.ini"));  // the block replaces itself
  const std::string game = Win("game");
  const std::string block = "#AppName,Velmora\r\n#UninstallFile\r\n" + game + "\\a.bin\r\n" + game + "\\data\\config.ini\r\n" +
                            game + "\\sub\\b.bin\r\n" + game + "\\uninstall.ini\r\n##\r\n#UninstallDirectory\r\n" + game +
                            "\\data\r\n" + game + "\\sub\r\n" + game + "\r\n##\r\n";
  EXPECT_EQ(Read("game/uninstall.ini"), block);
  EXPECT_TRUE(IsHidden("game/uninstall.ini"));
}

// uninstall.ini holds one block per application: an installation replaces its application's
// blocks (at the first one's place) by one that keeps what they listed and it does not, earlier
// entries first; other applications' blocks stay as they were. A file that is not such a list
// stays whole, the block after it.
TEST_F(CopyWorkerTest, OneUninstallBlockPerApplication) {
  const std::string game = Win("game");
  auto block = [](const std::string& name, const std::vector<std::string>& files, const std::vector<std::string>& folders) {
    std::string text = "#AppName," + name + "\r\n#UninstallFile\r\n";
    for (const std::string& file : files) text += file + "\r\n";
    text += "##\r\n#UninstallDirectory\r\n";
    for (const std::string& folder : folders) text += folder + "\r\n";
    return text + "##\r\n";
  };
  const std::string other = block("Other", {game + "\\o.bin"}, {game});
  const std::string earlier = block("Velmora", {game + "\\old\\x.bin", game + "\\a.bin"}, {game + "\\old", game});
  const std::string mine = block("Velmora",
                                 {game + "\\old\\x.bin", game + "\\a.bin", game + "\\data\\config.ini", game + "\\sub\\b.bin",
                                  game + "\\uninstall.ini"},
                                 {game + "\\old", game + "\\data", game + "\\sub", game});
  const std::string alone = block("Velmora",
                                  {game + "\\a.bin", game + "\\data\\config.ini", game + "\\sub\\b.bin", game + "\\uninstall.ini"},
                                  {game + "\\data", game + "\\sub", game});
  const struct {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"earlier blocks around another's", earlier + other + earlier, mine + other},
      {"another application's only", other, other + alone},
      {"not a list", "; written by hand\r\n", "; written by hand\r\n" + alone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("game/uninstall.ini", c.before);
    CSetupHelper2 helper;
    Configure(helper, m_Entries);
    Run(helper);
    ASSERT_TRUE(helper.WriteUninstallIni("uninstall.ini"));
    EXPECT_EQ(Read("game/uninstall.ini"), c.after);
  }
}

// The list is written beside the old one and renamed over it: a write that fails (a full disk)
// says why and leaves the old list whole, with nothing of the attempt beside it; the next write
// that can goes through.
TEST_F(CopyWorkerTest, AFailedListWriteLeavesTheOldListWhole) {
  const std::string old = "#AppName,Other\r\n#UninstallFile\r\n" + Win("game") + "\\o.bin\r\n##\r\n#UninstallDirectory\r\n##\r\n";
  Write("game/uninstall.ini", old);
  CSetupHelper2 helper;
  Configure(helper, m_Entries);
  Run(helper);
  const std::vector<std::string> before = vost::test::PathsBelow(m_Linux + "/game");
  VostSetDiskFull(TRUE);
  EXPECT_FALSE(helper.WriteUninstallIni("uninstall.ini"));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  VostSetDiskFull(FALSE);
  EXPECT_EQ(Read("game/uninstall.ini"), old);
  EXPECT_EQ(vost::test::PathsBelow(m_Linux + "/game"), before);
  ASSERT_TRUE(helper.WriteUninstallIni("uninstall.ini"));
  EXPECT_EQ(Read("game/uninstall.ini").rfind(old + "#AppName,Velmora\r\n", 0), 0u);
  EXPECT_TRUE(IsHidden("game/uninstall.ini"));
}

TEST_F(CopyWorkerTest, TooLittleSpaceIsRefusedBeforeAnythingIsTouched) {
  const std::string before = Snapshot("game");
  CSetupHelper2 helper;
  Configure(helper, m_Entries);
  // The copy needs strictly more, where the game folder is (not at the drive's root).
  const ULONGLONG free = helper.GetTotalSize();
  VostPinDiskFreeSpace(Win("game").c_str(), &free);
  Run(helper);
  EXPECT_TRUE(helper.IsError());
  EXPECT_FALSE(helper.IsFinished());
  EXPECT_EQ(LastBox().second, "容量不足");
  helper.Rollback();
  EXPECT_EQ(Snapshot("game"), before);
}

TEST_F(CopyWorkerTest, AnEmptyListFinishesAtOnce) {
  CSetupHelper2 helper;
  Configure(helper, {});
  Run(helper);
  EXPECT_TRUE(helper.IsFinished());
  EXPECT_FALSE(helper.IsError());
  EXPECT_EQ(BoxesShown(), 0);
}

// A cancel midway: what the copy replaced comes back byte for byte, what it created goes with
// the folders it made, and nothing else changes.
TEST_F(CopyWorkerTest, CancelledCopyRollsBackWithoutLosingAnything) {
  Write("source/x/y/deep.bin", "deep");
  Write("game/data/other.txt", "was here");
  Write("game/data/config.ini", "[old]");
  SetFileAttributesA(Win("game/data/config.ini").c_str(), FILE_ATTRIBUTE_HIDDEN);
  const std::string before = Snapshot("game");
  CSetupHelper2 helper;
  Configure(helper, {"a.bin", "data\\config.ini", "x\\y\\deep.bin", "sub\\b.bin"});
  helper.AddCopyFile("gone.bin");  // vanished after the size was taken
  helper.AddCopyFile("sub\\c.bin");
  VostPushMessageBoxAnswer(IDRETRY);
  VostPushMessageBoxAnswer(IDCANCEL);
  Run(helper);
  EXPECT_TRUE(helper.IsError());
  EXPECT_TRUE(helper.IsFinished());
  EXPECT_EQ(BoxesShown(), 2);
  EXPECT_EQ(LastBox().second, "FileLoadError");
  EXPECT_EQ(LastBox().first.rfind(m_Linux + "/source/gone.bin\nファイル読み込みに失敗しました。[Error::CreateFile]\nWindowsError:", 0),
            0u);
  EXPECT_EQ(Read("game/x/y/deep.bin"), "deep");  // copied before the cancel
  helper.Rollback();
  EXPECT_EQ(Snapshot("game"), before);
  EXPECT_TRUE(IsHidden("game/data/config.ini"));
}

// What a flush of the file systems saw of the game folder, from a hook in its place.
struct FlushSeen {
  std::vector<std::string> folders;
  bool backupKept = false;    // the replaced file still waited under its backup name
  bool newFilesIn = false;    // every new file had its content under its own name
};
std::vector<FlushSeen> g_Flushes;
std::vector<BOOL> g_FlushResults;  // answered in turn; TRUE once they run out
std::string g_GameFolder;          // Linux path

BOOL RecordFlush(const LPCSTR* paths, DWORD count) {
  // The journal's flush, before the copy begins, is not the copy's.
  if (count == 1 && std::string(paths[0]).ends_with("~installer-backup")) return TRUE;
  auto read = [](const std::string& name) {
    std::ifstream file(g_GameFolder + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  FlushSeen seen;
  seen.folders.assign(paths, paths + count);
  seen.backupKept = read("~installer-backup/0") == "old a";
  seen.newFilesIn = read("a.bin").size() == 40000 && read("sub/b.bin") == "new b" && read("data/config.ini") == "[new]";
  g_Flushes.push_back(seen);
  const size_t answered = g_Flushes.size() - 1;
  return answered < g_FlushResults.size() ? g_FlushResults[answered] : TRUE;
}

// The copy is made durable by one flush for all its files, after the last file is in place and
// before the backup of the file it replaced is deleted; a failed flush asks Retry or Cancel, and
// a cancel keeps the backup for the rollback.
class DurableCopyTest : public CopyWorkerTest {
 protected:
  void SetUp() override {
    CopyWorkerTest::SetUp();
    g_Flushes.clear();
    g_FlushResults.clear();
    g_GameFolder = m_Linux + "/game";
    VostSetFileSystemFlushHook(&RecordFlush);
  }
  void TearDown() override {
    VostSetFileSystemFlushHook(nullptr);
    CopyWorkerTest::TearDown();
  }
};

TEST_F(DurableCopyTest, OneFlushForTheWholeCopyBeforeAnyBackupGoes) {
  const std::string game = Win("game");
  const struct {
    std::vector<BOOL> results;
    int answer;  // to the failed flush's box; 0 when none shows
    bool finished;
  } cases[] = {{{}, 0, true}, {{FALSE}, IDRETRY, true}, {{FALSE}, IDCANCEL, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Write("game/a.bin", "old a");
    std::system(("rm -rf '" + m_Linux + "/game/sub' '" + m_Linux + "/game/data'").c_str());
    const std::string before = Snapshot("game");
    g_Flushes.clear();
    g_FlushResults = c.results;
    const int boxes = BoxesShown();
    if (c.answer) VostPushMessageBoxAnswer(c.answer);
    CSetupHelper2 helper;
    Configure(helper, m_Entries);
    Run(helper);
    ASSERT_EQ(g_Flushes.size(), c.results.size() + (c.finished ? 1 : 0));
    for (const FlushSeen& seen : g_Flushes) {
      EXPECT_EQ(seen.folders, (std::vector<std::string>{game, game + "\\data", game + "\\sub"}));
      EXPECT_TRUE(seen.backupKept);
      EXPECT_TRUE(seen.newFilesIn);
    }
    EXPECT_EQ(BoxesShown() - boxes, c.answer ? 1 : 0);
    if (c.answer) {
      EXPECT_EQ(LastBox().second, "WriteFileError");
    }
    EXPECT_EQ(helper.IsError(), !c.finished);
    EXPECT_EQ(ExistsOnDisk("game/~installer-backup/0"), !c.finished);
    if (c.finished) continue;
    helper.Rollback();
    EXPECT_EQ(Snapshot("game"), before);
  }
}

// Backups live in the installer's own folder, never among the installed names: an update that
// holds both X and X.bak, and one that holds a folder named like the work folder, install whole,
// and a cancel gives the game folder back as it was.
TEST_F(CopyWorkerTest, BackupsNeverMeetTheUpdatesNames) {
  Write("source/x.txt", "new x");
  Write("source/x.txt.bak", "new bak");
  Write("source/~installer-backup/0", "new zero");
  Write("game/x.txt", "old x");
  Write("game/~installer-backup/0", "old zero");
  const std::vector<std::string> entries = {"x.txt", "x.txt.bak", "~installer-backup\\0"};
  const std::string before = Snapshot("game");
  {
    CSetupHelper2 helper;
    Configure(helper, entries);
    RunCompletedOrRolledBack(helper, false);
    EXPECT_EQ(Snapshot("game"), before);
  }
  CSetupHelper2 helper;
  Configure(helper, entries);
  Run(helper);
  EXPECT_FALSE(helper.IsError());
  EXPECT_EQ(Read("game/x.txt"), "new x");
  EXPECT_EQ(Read("game/x.txt.bak"), "new bak");
  EXPECT_EQ(Read("game/~installer-backup/0"), "new zero");
  EXPECT_FALSE(ExistsOnDisk("game/~installer-backup1"));
  EXPECT_EQ(BoxesShown(), 1);
}

// While the user is asked whether to cancel, the copy waits short of its end: a confirmed cancel
// always finds it undoable, however long the answer takes; once the copy has ended nothing is asked.
TEST_F(CopyWorkerTest, HeldCopyWaitsForTheAnswer) {
  const std::string before = Snapshot("game");
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel);
    CSetupHelper2 helper;
    Configure(helper, m_Entries);
    ASSERT_TRUE(helper.HoldForQuestion());
    ASSERT_TRUE(helper.Start());
    for (int i = 0; i < 50; ++i) {
      EXPECT_FALSE(helper.IsFinished());
      Sleep(2);
    }
    if (cancel) {
      helper.Rollback();
      EXPECT_EQ(Snapshot("game"), before);
      continue;
    }
    helper.ReleaseHold();
    WaitForEnd(helper);
    EXPECT_FALSE(helper.IsError());
    EXPECT_EQ(Read("game/sub/b.bin"), "new b");
    EXPECT_FALSE(helper.HoldForQuestion());
  }
  EXPECT_EQ(BoxesShown(), 0);
}

// The work folder of a run that was killed before it changed anything is recovered (it goes)
// as the next run starts, before it copies, whether that run completes or fails; a game
// folder that only shares its name stays.
TEST_F(CopyWorkerTest, LeftoverWorkFolderGoesWhenTheNextRunStarts) {
  Write("game/~installer-backup7/readme.txt", "the game's own");
  for (const bool completes : {false, true}) {
    SCOPED_TRACE(completes);
    {
      CSetupHelper2 killed;  // ends before its first file, as a killed run would
      Configure(killed, m_Entries);
      ASSERT_TRUE(killed.HoldForQuestion());
      ASSERT_TRUE(killed.Start());
      while (!ExistsOnDisk("game/~installer-backup/~installer-journal")) std::this_thread::yield();
    }
    ASSERT_TRUE(ExistsOnDisk("game/~installer-backup"));
    CSetupHelper2 helper;
    helper.RecoverInterruptedCopies(Win("game"));
    Configure(helper, m_Entries);
    RunCompletedOrRolledBack(helper, completes);
    EXPECT_FALSE(ExistsOnDisk("game/~installer-backup"));
    EXPECT_FALSE(ExistsOnDisk("game/~installer-backup1"));
  }
  EXPECT_EQ(Read("game/~installer-backup7/readme.txt"), "the game's own");
}

// The worker given a file where the game had a folder (the installer refuses such an update
// before it starts the worker): a completed copy leaves the file and no work folder (the folder,
// moved there whole, goes with it); a cancelled one gives the game folder back as it was, the
// folder with everything in it.
TEST_F(CopyWorkerTest, FileInPlaceOfAFolder) {
  Write("source/manual", "now one file");
  const std::vector<std::string> entries = {"manual", "sub\\b.bin"};
  for (const bool completes : {false, true}) {
    SCOPED_TRACE(completes);
    Write("game/manual/page.txt", "page");
    Write("game/manual/pictures/cover.bmp", "cover");
    const std::string before = Snapshot("game");
    CSetupHelper2 helper;
    Configure(helper, entries);
    RunCompletedOrRolledBack(helper, completes);
    if (!completes) {
      EXPECT_EQ(Snapshot("game"), before);
      continue;
    }
    EXPECT_EQ(Read("game/manual"), "now one file");
    EXPECT_EQ(Read("game/sub/b.bin"), "new b");
    EXPECT_EQ(Snapshot("game").find("~installer"), std::string::npos);
  }
  EXPECT_EQ(BoxesShown(), 1);
}

// A folder put at the work folder's marker name, once the work folder is there without it (at
// the check of the game folder's place before the marker is made).
std::string g_WorkFolder;

void TakeTheMarkersName() {
  struct stat info;
  const std::string marker = g_WorkFolder + "/~installer-work";
  if (stat(g_WorkFolder.c_str(), &info) == 0 && lstat(marker.c_str(), &info) != 0) mkdir(marker.c_str(), 0755);
}

// The game folder, the work folder in it or the work folder's marker cannot be made: the copy
// stops before it changes anything, its box naming what could not be made and why, and the
// rollback leaves nothing of the run (the folder put at the marker's name stays, in the work
// folder that holds it).
TEST_F(CopyWorkerTest, AFolderOrMarkerThatCannotBeMadeStopsTheCopyBeforeAnyChange) {
  Write("blocked", "the user's file");
  mkdir((m_Linux + "/ro").c_str(), 0755);
  const std::string work = m_Linux + "/game/~installer-backup";
  const char* folderFailure = "フォルダの作成に失敗しました。[Error::CreateDirectory]";
  struct Case {
    const char* what;
    std::string game;       // the game folder, below the temporary folder
    std::string readOnly;   // a folder mounted read-only for the case
    bool markerTaken;       // a folder takes the marker's name
    std::string shown;      // what the box names
    const char* failure;
    const char* caption;
  };
  const Case cases[] = {
      {"a file where the game folder goes", "blocked/game", "", false, m_Linux + "/blocked/game", folderFailure,
       "DirectoryCreateError"},
      {"a read-only folder above the game folder", "ro/new/game", "ro", false, m_Linux + "/ro/new/game", folderFailure,
       "DirectoryCreateError"},
      {"a read-only game folder", "game", "game", false, work, folderFailure, "DirectoryCreateError"},
      {"a folder at the marker's name", "game", "", true, work + "/~installer-work",
       "ファイルの作成に失敗しました。[Error::CreateFile]", "FileCreateError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string readOnly = m_Linux + "/" + c.readOnly;
    if (!c.readOnly.empty() && !vost::test::MakeReadOnly(readOnly)) {
      std::printf("mounts refused here: %s is skipped\n", c.what);
      continue;
    }
    const std::string top = c.game.substr(0, c.game.find('/'));
    const std::string before = Snapshot(top), blocked = Read("blocked");
    File::CInstallLock lock;
    g_WorkFolder = work;
    if (c.markerTaken) {
      ASSERT_EQ(lock.Take(Win(c.game)), File::CInstallLock::Result::kTaken);
      File::CInstallLock::SetCheckHook(&TakeTheMarkersName);
    }
    {
      CSetupHelper2 helper;
      Configure(helper, m_Entries);
      helper.SetInstallDirectory(Win(c.game));
      if (c.markerTaken) helper.GuardInstallFolder(&lock);
      const int boxes = BoxesShown();
      VostPushMessageBoxAnswer(IDCANCEL);
      Run(helper);
      EXPECT_TRUE(helper.IsError());
      helper.Rollback();
      EXPECT_EQ(BoxesShown(), boxes + 1);
      const std::string shown = c.shown + "\n" + c.failure + "\nWindowsError:";
      EXPECT_EQ(LastBox().first.substr(0, shown.size()), shown);
      EXPECT_GT(LastBox().first.size(), shown.size()) << "the cause is told";
      EXPECT_EQ(LastBox().second, c.caption);
    }
    File::CInstallLock::SetCheckHook(nullptr);
    lock.Release();
    if (!c.readOnly.empty()) umount2(readOnly.c_str(), MNT_DETACH);
    // The folder at the marker's name is the user's: it stays, with the work folder holding it
    // and nothing else.
    if (c.markerTaken) {
      EXPECT_EQ(rmdir((work + "/~installer-work").c_str()), 0);
      EXPECT_EQ(rmdir(work.c_str()), 0);
    }
    EXPECT_EQ(Snapshot(top), before);
    EXPECT_EQ(Read("blocked"), blocked);
    EXPECT_EQ(Read("game/a.bin"), "old a");
  }
}

// A hidden file from an earlier installation is replaced, not refused.
TEST_F(CopyWorkerTest, SecondRunReplacesHiddenFiles) {
  for (const char* content : {"[first]", "[second]"}) {
    Write("source/data/config.ini", content);
    CSetupHelper2 helper;
    Configure(helper, {"data\\config.ini"});
    Run(helper);
    EXPECT_FALSE(helper.IsError());
    EXPECT_EQ(Read("game/data/config.ini"), content);
    SetFileAttributesA(Win("game/data/config.ini").c_str(), FILE_ATTRIBUTE_HIDDEN);
  }
  EXPECT_EQ(BoxesShown(), 0);
}

TEST_F(CopyWorkerTest, InstallRecordsAreMergedByNameAndLockedWhileOpen) {
  Write("game/velmora", "x");
  {
    CSetupHelper2 helper;
    EXPECT_TRUE(IsHidden("data/Tolbin/SetupInformation"));
    EXPECT_TRUE(IsHidden("data/Tolbin/SetupInformation/Information.reg"));
    EXPECT_EQ(Read("data/Tolbin/SetupInformation/Information.reg"), "");
    File::CFileWin32 other;
    EXPECT_FALSE(other.Create(false, Win("data/Tolbin/SetupInformation/Information.reg")));  // held exclusively
    const InstallRecord first{"Velmora", Win("game"), Win("game\\velmora"), Win("game\\uninstall"), true};
    EXPECT_TRUE(helper.WriteInstallRecord(first));
    EXPECT_TRUE(helper.WriteInstallRecord(InstallRecord{"Other", "Z:\\o", "Z:\\o\\gone", "Z:\\o\\u", false}));
    InstallRecord again = first;
    again.uninstaller = Win("game\\remove");
    EXPECT_TRUE(helper.WriteInstallRecord(again));
    EXPECT_FALSE(helper.WriteInstallRecord(InstallRecord{std::string(260, 'x'), "", "", "", false}));
    InstallRecord found;
    ASSERT_TRUE(helper.FindInstallRecord(found, "Velmora"));
    EXPECT_EQ(found.uninstaller, Win("game\\remove"));
    EXPECT_FALSE(helper.FindInstallRecord(found, "velmora"));  // names compare by bytes
    EXPECT_FALSE(helper.FindInstallRecord(found, "Other"));    // its program is gone
  }
  const std::string bytes = Read("data/Tolbin/SetupInformation/Information.reg");
  ASSERT_EQ(bytes.size(), 4 + 2 * 1044u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\2\0\0\0", 4));
  EXPECT_EQ(bytes.substr(4, 8), std::string("Velmora\0", 8));  // replaced in place, still first
  File::CFileWin32 other;
  EXPECT_TRUE(other.Create(false, Win("data/Tolbin/SetupInformation/Information.reg")));
}

}  // namespace
