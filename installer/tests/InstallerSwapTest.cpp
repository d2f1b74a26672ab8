// A folder swapped under a running installer: below the game folder (for a link to a folder
// outside it, for another folder, or by a folder mounted over it) before each step of an install
// and of an undo, and the game folder itself between each check of its place and the step that
// follows. Nothing outside the game folder and nothing of the folder put in its place is ever
// created, changed or deleted, and no such run says it installed before its update was whole.
#include "installer/InstallerProgram.h"
#include "installer/SetupHelper2.h"
#include "installer/tests/InstallerFixture.h"
#include "platform/win32/kernel/DiskPath.h"
#include "platform/win32/kernel/MadeFolders.h"
#include "platform/win32/kernel/Text.h"
#include "platform/win32/tests/HelperProcess.h"
#include "sdk/base/file/InstallLock.h"
#include "sdk/base/util/StringUtil.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/mount.h>

namespace {

using namespace VostGameSDK4th;
namespace fs = std::filesystem;

enum class Swap { kLinkOutside, kOtherFolder, kMountOver, kPlainFile };
enum class Phase { kInstall, kUndo };

struct SwapCase {
  Swap swap;
  const char* what;
};
constexpr SwapCase kSwaps[] = {
    {Swap::kLinkOutside, "game/sub swapped for a link to a folder outside"},
    {Swap::kOtherFolder, "game/sub swapped for another folder of the user's"},
    {Swap::kMountOver, "a folder outside bind-mounted over game/sub"},
    {Swap::kPlainFile, "game/sub swapped for a plain file of the user's"},
};

// The copy's steps: the journal, f1 moved aside, f1, f2 and z.bin placed, the completion mark,
// the backup deleted. An undo begins after f2 is placed: z.bin's write then fails.
constexpr int kUndoAfterStep = 4;

std::atomic<int> g_Step{0};
std::atomic<int> g_SwapAtStep{0};
std::atomic<bool> g_Swapped{false};
Phase g_Phase;
Swap g_Swap;
std::string g_Root;  // the Linux folder holding game/ and outside/

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void SwapSubFolder() {
  const std::string sub = g_Root + "/game/sub";
  fs::rename(sub, g_Root + "/game/sub-away");
  switch (g_Swap) {
    case Swap::kLinkOutside: fs::create_directory_symlink(g_Root + "/outside", sub); break;
    case Swap::kOtherFolder: WriteFile(sub + "/f1.txt", "the user's f1"); break;
    case Swap::kMountOver:
      fs::create_directory(sub);
      if (mount((g_Root + "/outside").c_str(), sub.c_str(), nullptr, MS_BIND, nullptr) != 0)
        ADD_FAILURE() << "bind mount: " << std::strerror(errno);
      break;
    case Swap::kPlainFile: WriteFile(sub, "the user's file"); break;
  }
  g_Swapped = true;
}

void AtEachStep() {
  const int step = ++g_Step;
  if (g_Phase == Phase::kUndo && step == kUndoAfterStep) VostSetDiskFull(TRUE);
  if (step == g_SwapAtStep) SwapSubFolder();
}

// Another application's uninstall list, in the game folder before any run.
constexpr char kOtherList[] = "#AppName,Other\r\n#UninstallFile\r\nother.txt\r\n##\r\n#UninstallDirectory\r\n##\r\n";

// Whether this process may bind-mount (root, or a sandbox that lets it).
bool CanBindMount(const std::string& scratch) {
  fs::create_directories(scratch + "/from");
  fs::create_directories(scratch + "/to");
  const bool can = mount((scratch + "/from").c_str(), (scratch + "/to").c_str(), nullptr, MS_BIND, nullptr) == 0;
  if (can) umount2((scratch + "/to").c_str(), MNT_DETACH);
  fs::remove_all(scratch);
  return can;
}

class InstallerSwapTest : public vost::test::InstallerFixture {
 protected:
  void SetUp() override {
    InstallerFixture::SetUp();
    Write("source/sub/f1.txt", "new f1");
    Write("source/sub/f2.txt", "new f2");
    Write("source/z.bin", std::string(40000, 'z'));
    Write("game/velmora", "game");
    Write("game/sub/f1.txt", "old f1");
    Write("game/uninstall.ini", kOtherList);
    Write("run/cfg/init.ini", "DialogBitmap none.bmp\n");
    std::system(("cp -a '" + m_Linux + "/game' '" + m_Linux + "/old'").c_str());
    g_Root = m_Linux;
  }
  void TearDown() override {
    Base::Auxiliary::CSetupHelper2::SetStepHook(nullptr);
    Base::File::CInstallLock::SetCheckHook(nullptr);
    VostSetDiskFull(FALSE);
    umount2((m_Linux + "/game/sub").c_str(), MNT_DETACH);
    InstallerFixture::TearDown();
  }
  int RunInstaller(const std::string& game = "game", const std::string& source = "source") const {
    const std::vector<std::string> line = {"installer", "f", "Velmora", Win(source), Win(game), "velmora", "uninstall", "f", "f"};
    VostSetCommandLine(Base::Auxiliary::QuoteArguments(line).c_str());
    SetCurrentDirectoryA(Win("run").c_str());
    VostDriveClock(GetTickCount());
    const int status = Installer::InstallerMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
    VostReleaseClock();
    VostSetDiskFull(FALSE);
    return status;
  }
  // The game folder as before the run, the outside folder and the install record anew.
  void Restore() const {
    umount2((m_Linux + "/game/sub").c_str(), MNT_DETACH);
    std::system(("rm -rf '" + m_Linux + "/game' '" + m_Linux + "/GAME' '" + m_Linux + "/outside' '" + m_Linux + "/moved' '" +
                 m_Linux + "/data/Tolbin' && cp -a '" + m_Linux + "/old' '" + m_Linux + "/game'").c_str());
    Write("outside/f1.txt", "outside f1");
    Write("outside/keep.txt", "keep");
  }
};

TEST_F(InstallerSwapTest, AFolderBelowTheGameFolderSwappedBeforeAnyStepIsNeverFollowed) {
  const bool canMount = CanBindMount(m_Linux + "/mount-check");
  if (!canMount) std::printf("bind mounts refused here: the mount rows are skipped\n");
  Write("users/f1.txt", "the user's f1");
  Base::Auxiliary::CSetupHelper2::SetStepHook(&AtEachStep);
  int keptOld = 0;
  for (const Phase phase : {Phase::kInstall, Phase::kUndo}) {
    for (const SwapCase& swap : kSwaps) {
      if (swap.swap == Swap::kMountOver && !canMount) continue;
      // Another folder there before the run is the game's own folder.
      const int first = phase == Phase::kUndo ? kUndoAfterStep : swap.swap == Swap::kOtherFolder ? 1 : 0;
      bool swapped = true;
      for (int step = first; swapped; ++step) {
        SCOPED_TRACE(testing::Message() << swap.what << (phase == Phase::kUndo ? ", undo" : ", install") << ", after step " << step);
        Restore();
        const std::string outside = Snapshot("outside");
        g_Phase = phase;
        g_Swap = swap.swap;
        g_Step = 0;
        g_SwapAtStep = step == 0 ? -1 : step;
        g_Swapped = false;
        // Before the first step: swapped before the installer starts.
        if (step == 0) SwapSubFolder();
        const int status = RunInstaller();
        swapped = g_Swapped;
        if (!swapped) break;  // the run ended before this step
        // What was put at game/sub is as it was: the outside folder (through the link or the
        // mount), the user's folder or the user's file.
        if (swap.swap == Swap::kPlainFile)
          EXPECT_EQ(Read("game/sub"), "the user's file");
        else
          EXPECT_EQ(Snapshot("game/sub"), swap.swap == Swap::kOtherFolder ? Snapshot("users") : outside);
        umount2((m_Linux + "/game/sub").c_str(), MNT_DETACH);
        EXPECT_EQ(Snapshot("outside"), outside);
        // Once the journal says complete the update was whole in the folders it was written in.
        const bool whole = phase == Phase::kInstall && step > 5;
        if (whole) {
          EXPECT_EQ(status, Base::Auxiliary::kExitInstalled);
          EXPECT_EQ(Read("game/sub-away/f2.txt"), "new f2");
          continue;
        }
        // A link or a mount there before the run is refused before any work.
        EXPECT_EQ(status, step == 0 ? Base::Auxiliary::kExitRefused : Base::Auxiliary::kExitFailed);
        // Nothing of a failed run stays: the uninstall list as it was, no install record.
        EXPECT_EQ(Read("game/uninstall.ini"), kOtherList);
        EXPECT_FALSE(ExistsOnDisk("data/Tolbin/SetupInformation/Information.reg"));
        // The place is named.
        EXPECT_NE(LastBox().first.find(m_Linux + "/game"), std::string::npos) << LastBox().first;
        // So is an old file the undo could not put back, and where it waits, with the journal
        // the next run puts it back by.
        if (ExistsOnDisk("game/~installer-backup/0")) {
          ++keptOld;
          EXPECT_TRUE(ExistsOnDisk("game/~installer-backup/~installer-work"));
          EXPECT_TRUE(ExistsOnDisk("game/~installer-backup/~installer-journal"));
          EXPECT_NE(LastBox().first.find("インストールを取り消しましたが、次のファイルを元に戻せませんでした:\n" + m_Linux +
                                         "/game/sub/f1.txt\n元のファイルは「" + m_Linux + "/game/~installer-backup」に残してあります。"),
                    std::string::npos)
              << LastBox().first;
        }
      }
    }
  }
  EXPECT_GT(keptOld, 0);
}

// The game folder swapped for another folder of the user's right after a check found it in
// place, at each check of an install: the step that follows still lands in the folder held, and
// the folder put at the path is never touched.
std::atomic<int> g_ChecksBeforeSwap{0};

void SwapGameFolderAtChosenCheck() {
  if (--g_ChecksBeforeSwap != 0) return;
  fs::rename(g_Root + "/game", g_Root + "/moved");
  WriteFile(g_Root + "/game/sub/f1.txt", "the user's f1");
  WriteFile(g_Root + "/game/velmora", "the user's game");
  g_Swapped = true;
}

TEST_F(InstallerSwapTest, AGameFolderSwappedBetweenACheckAndItsStepIsNeverTouched) {
  Base::File::CInstallLock::SetCheckHook(&SwapGameFolderAtChosenCheck);
  std::vector<int> statuses;
  for (bool swapped = true; swapped;) {
    const int check = static_cast<int>(statuses.size()) + 1;
    SCOPED_TRACE(testing::Message() << "swapped after check " << check);
    Restore();
    g_ChecksBeforeSwap = check;
    g_Swapped = false;
    const int status = RunInstaller();
    swapped = g_Swapped;
    if (!swapped) break;
    statuses.push_back(status);
    EXPECT_EQ(Read("game/sub/f1.txt"), "the user's f1");
    EXPECT_EQ(Read("game/velmora"), "the user's game");
    EXPECT_EQ(vost::test::PathsBelow(m_Linux + "/game").size(), 3u);
    if (status == Base::Auxiliary::kExitInstalled) {
      EXPECT_EQ(Read("moved/sub/f2.txt"), "new f2");
      continue;
    }
    EXPECT_EQ(status, Base::Auxiliary::kExitFailed);
    EXPECT_NE(LastBox().first.find("インストールしていたフォルダは「" + m_Linux + "/moved」にあります。"), std::string::npos)
        << LastBox().first;
    // The failed run's record went with it: no game is taken as installed.
    EXPECT_FALSE(ExistsOnDisk("data/Tolbin/SetupInformation/Information.reg"));
  }
  // Every step is checked after it too: only a swap after the last check, when every step was
  // done, ends installed (in the folder held, now elsewhere).
  ASSERT_GT(statuses.size(), 10u);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), Base::Auxiliary::kExitInstalled), 1);
  EXPECT_EQ(statuses.back(), Base::Auxiliary::kExitInstalled);
}

// A folder mounted over the game folder during the copy hides the folder held: the run stops,
// says that no path leads to that folder now (its old path leads to the mounted one), and leaves
// the mounted folder as it was.
void MountOverTheGameFolder() {
  if (++g_Step != g_SwapAtStep) return;
  if (mount((g_Root + "/outside").c_str(), (g_Root + "/game").c_str(), nullptr, MS_BIND, nullptr) != 0)
    ADD_FAILURE() << "bind mount: " << std::strerror(errno);
  g_Swapped = true;
}

TEST_F(InstallerSwapTest, AFolderMountedOverTheGameFolderIsSaidToHideIt) {
  if (!CanBindMount(m_Linux + "/mount-check")) GTEST_SKIP() << "bind mounts refused here";
  Restore();
  const std::string outside = Snapshot("outside");
  Base::Auxiliary::CSetupHelper2::SetStepHook(&MountOverTheGameFolder);
  g_Step = 0;
  g_SwapAtStep = 2;
  g_Swapped = false;
  const int status = RunInstaller();
  EXPECT_TRUE(g_Swapped);
  EXPECT_EQ(Snapshot("game"), outside);
  umount2((m_Linux + "/game").c_str(), MNT_DETACH);
  EXPECT_EQ(status, Base::Auxiliary::kExitFailed);
  const std::string text = LastBox().first;
  EXPECT_NE(text.find("インストールしていたフォルダは、その上に別のフォルダがマウントされたため、どのパスからもたどれません。"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("にあります。"), std::string::npos) << text;
  EXPECT_EQ(Snapshot("outside"), outside);
}

// The game folder typed in another case of letters than the disk spells it (`GAME` for `game`):
// the name is resolved once, when the folder is held. A folder spelled as typed that appears at
// any check of the run, with a link to a folder outside where the update writes, is never
// written through: every step goes through the folder held, and the update installs there.
void MakeTypedSpellingAtChosenCheck() {
  if (--g_ChecksBeforeSwap != 0) return;
  fs::create_directory(g_Root + "/GAME");
  fs::create_directory_symlink(g_Root + "/outside", g_Root + "/GAME/sub");
  g_Swapped = true;
}

TEST_F(InstallerSwapTest, AGameFolderTypedInAnotherCaseIsHeldByTheDisksSpelling) {
  Base::File::CInstallLock::SetCheckHook(&MakeTypedSpellingAtChosenCheck);
  int check = 1;
  for (bool swapped = true; swapped; ++check) {
    SCOPED_TRACE(testing::Message() << "GAME made after check " << check);
    Restore();
    const std::string outside = Snapshot("outside");
    g_ChecksBeforeSwap = check;
    g_Swapped = false;
    const int status = RunInstaller("GAME");
    swapped = g_Swapped;
    EXPECT_EQ(status, Base::Auxiliary::kExitInstalled) << LastBox().first;
    EXPECT_EQ(Read("game/sub/f1.txt"), "new f1");
    EXPECT_EQ(Read("game/sub/f2.txt"), "new f2");
    EXPECT_EQ(Snapshot("outside"), outside);
    if (swapped) {
      EXPECT_EQ(vost::test::PathsBelow(m_Linux + "/GAME"), std::vector<std::string>{m_Linux + "/GAME/sub"});
    }
  }
  EXPECT_GT(check, 10);
}

// A first install into a/b/game (making all three) whose folder is moved to the user's u1/u2
// during the copy: the run stops, naming the new place. Installing again there, as it advises,
// puts the cut-short copy back and removes the folders that install made, a and b, known by
// identity where they are; the user's u1 and u2 and the folder held stay, and the update
// installs there. The log says which folders went.
void MoveTheGameFolderAway() {
  if (++g_Step != g_SwapAtStep) return;
  fs::rename(g_Root + "/a/b/game", g_Root + "/u1/u2/game");
  g_Swapped = true;
}

TEST_F(InstallerSwapTest, AMovedFirstInstallIsPutBackRemovingOnlyTheFoldersItMade) {
  Restore();
  fs::create_directories(m_Linux + "/u1/u2");
  Base::Auxiliary::CSetupHelper2::SetStepHook(&MoveTheGameFolderAway);
  g_Step = 0;
  g_SwapAtStep = 2;
  g_Swapped = false;
  EXPECT_EQ(RunInstaller("a/b/game"), Base::Auxiliary::kExitFailed);
  ASSERT_TRUE(g_Swapped);
  EXPECT_NE(LastBox().first.find("インストールしていたフォルダは「" + m_Linux + "/u1/u2/game」にあります。"), std::string::npos)
      << LastBox().first;
  Base::Auxiliary::CSetupHelper2::SetStepHook(nullptr);
  testing::internal::CaptureStderr();
  const int status = RunInstaller("u1/u2/game");
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, Base::Auxiliary::kExitInstalled) << LastBox().first;
  EXPECT_EQ(Read("u1/u2/game/sub/f1.txt"), "new f1");
  EXPECT_FALSE(ExistsOnDisk("u1/u2/game/~installer-backup"));
  EXPECT_FALSE(ExistsOnDisk("a"));
  // Standard error is UTF-8: each folder that went is named on a line of its own.
  EXPECT_NE(told.find(" " + m_Linux + "/a/b\n"), std::string::npos) << told;
  EXPECT_NE(told.find(" " + m_Linux + "/a\n"), std::string::npos) << told;
  EXPECT_EQ(told.find(" " + m_Linux + "/u1"), told.find(" " + m_Linux + "/u1/u2/game/~installer-backup\n")) << told;
}

// The game folder a first install makes is locked as the folder made, opened through the folder
// above it as held since it was made: swapped for a link to a folder outside (or for another
// folder) before the lock, nothing is held, and the folder the link leads to is never locked.
TEST_F(InstallerSwapTest, AGameFolderSwappedBetweenItsMakingAndItsLockIsNeverHeld) {
  struct LockCase {
    const char* what;
    void (*meanwhile)(const std::string& root);
    Base::File::CInstallLock::Result result;
  };
  const LockCase cases[] = {
      {"nothing changed", [](const std::string&) {}, Base::File::CInstallLock::Result::kTaken},
      {"game swapped for a link to a folder outside",
       [](const std::string& root) {
         fs::rename(root + "/a/b/game", root + "/game-away");
         fs::create_directory_symlink(root + "/outside", root + "/a/b/game");
       },
       Base::File::CInstallLock::Result::kNoFolder},
      {"game swapped for another folder",
       [](const std::string& root) {
         fs::rename(root + "/a/b/game", root + "/game-away");
         fs::create_directory(root + "/a/b/game");
       },
       Base::File::CInstallLock::Result::kNoFolder},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.what);
    Restore();
    std::system(("rm -rf '" + m_Linux + "/a' '" + m_Linux + "/game-away'").c_str());
    VostMadeFolders made;
    ASSERT_TRUE(made.Make(Win("a/b/game")));
    c.meanwhile(m_Linux);
    Base::File::CInstallLock lock;
    EXPECT_EQ(lock.Take(Win("a/b/game"), &made), c.result);
    EXPECT_EQ(lock.IsHeld(), c.result == Base::File::CInstallLock::Result::kTaken);
    EXPECT_FALSE(Base::File::CInstallLock::IsInstalling(Win("outside")));
    if (lock.IsHeld()) {
      EXPECT_TRUE(lock.LeadsToHeldFolder(Win("a/b/game")));
    }
  }
}

// A link to nowhere where a first install is to make a folder above the game folder is met as
// the folder is made: the run is refused naming the place, before the write test or any
// elevation, and nothing is made where the link leads.
TEST_F(InstallerSwapTest, ALinkWhereAFolderIsToBeMadeIsRefusedBeforeAnyWork) {
  Restore();
  fs::create_directory_symlink(m_Linux + "/outside/new", m_Linux + "/a");
  const std::string outside = Snapshot("outside");
  EXPECT_EQ(RunInstaller("a/game"), Base::Auxiliary::kExitRefused);
  EXPECT_EQ(LastBox().first, m_Linux + "/a/game\n"
                             "インストール先にリンクか、別のファイルシステムがマウントされたフォルダが含まれているため、インストールできません。");
  EXPECT_EQ(Snapshot("outside"), outside);
  EXPECT_TRUE(fs::is_symlink(m_Linux + "/a"));
  EXPECT_FALSE(ExistsOnDisk("data/Tolbin/SetupInformation/Information.reg"));
  fs::remove(m_Linux + "/a");
}

// The folders a refused first install made (a, b and the game folder) go again, each in the
// folder above it as held since it was made: `a` swapped for a link to a decoy of the same
// shape right after the last check leads nowhere the removal goes. The decoy stays whole; the
// folders the run made go, but `a` itself, whose name now holds the link.
void SwapTheFolderAboveForALink() {
  if (--g_ChecksBeforeSwap != 0) return;
  fs::rename(g_Root + "/a", g_Root + "/a-away");
  fs::create_directory_symlink(g_Root + "/decoy", g_Root + "/a");
  g_Swapped = true;
}

TEST_F(InstallerSwapTest, TheFoldersMadeAboveTheGameFolderAreRemovedThroughHeldFolders) {
  // An update the installer refuses once it holds the game folder: it carries a work folder's mark.
  Write("marked/~installer-backup/~installer-work", "");
  Base::File::CInstallLock::SetCheckHook(&SwapTheFolderAboveForALink);
  int check = 1;
  for (bool swapped = true; swapped; ++check) {
    SCOPED_TRACE(testing::Message() << "a swapped after check " << check);
    std::system(("rm -rf '" + m_Linux + "/a' '" + m_Linux + "/a-away' '" + m_Linux + "/decoy'").c_str());
    fs::create_directories(m_Linux + "/decoy/b/game");
    const std::string decoy = Snapshot("decoy");
    g_ChecksBeforeSwap = check;
    g_Swapped = false;
    const int status = RunInstaller("a/b/game", "marked");
    swapped = g_Swapped;
    EXPECT_EQ(Snapshot("decoy"), decoy);
    if (!swapped) {
      EXPECT_EQ(status, Base::Auxiliary::kExitRefused);
      EXPECT_FALSE(ExistsOnDisk("a"));
    }
  }
  EXPECT_GT(check, 2);
}

// The undo after a signal, with game/sub swapped for a link to a folder outside once f1 was
// placed there: nothing outside is touched, and standard error names the file that could not be
// put back and where its old bytes wait, instead of saying the game folder is as it was.
constexpr char kSwapSignalVariable[] = "VOST_SWAP_SIGNAL";  // "<root> <output>"

void SwapThenSignalAfterF1() {
  if (++g_Step != 3) return;  // the journal, f1 moved aside, f1 placed
  g_Swap = Swap::kLinkOutside;
  SwapSubFolder();
  kill(getpid(), SIGTERM);
}

TEST_IN_OWN_PROCESS(InstallerSwapSignalChild, UndoesAfterASwap) {
  const char* role = std::getenv(kSwapSignalVariable);
  ASSERT_NE(role, nullptr) << "started only by its parent test";
  char root[1024] = {}, output[1024] = {};
  ASSERT_EQ(std::sscanf(role, "%1023s %1023s", root, output), 2);
  ASSERT_NE(std::freopen(output, "w", stderr), nullptr);
  g_Root = root;
  g_Step = 0;
  Base::Auxiliary::CSetupHelper2::SetStepHook(&SwapThenSignalAfterF1);
  const std::vector<std::string> line = {"installer", "f", "Velmora", VostProgramPath(g_Root + "/source"),
                                         VostProgramPath(g_Root + "/game"), "velmora", "uninstall", "f", "f"};
  VostSetCommandLine(Base::Auxiliary::QuoteArguments(line).c_str());
  SetCurrentDirectoryA(VostProgramPath(g_Root + "/run").c_str());
  Installer::InstallerMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  ADD_FAILURE() << "the installer ended without its signal";
}

TEST_F(InstallerSwapTest, AnUndoThatCannotPutAFileBackSaysSoAndWhereTheOldOneIs) {
  Restore();
  const std::string outside = Snapshot("outside");
  const std::string output = m_Linux + "/stderr.txt";
  HANDLE child = vost::test::StartChildTest({.test = "InstallerSwapSignalChild.UndoesAfterASwap",
                                             .environment = {{kSwapSignalVariable, m_Linux + " " + output}}});
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(vost::test::ExitCodeOf(child), DWORD(128 + SIGTERM));
  EXPECT_EQ(Snapshot("outside"), outside);
  EXPECT_EQ(Read("game/~installer-backup/0"), "old f1");
  const std::string told = Read("stderr.txt");
  EXPECT_EQ(told.find(vost::kernel::Cp932ToUtf8OrRaw("インストール先は元のままです")), std::string::npos) << told;
  const std::string notice = vost::kernel::Cp932ToUtf8OrRaw("次のファイルを元に戻せませんでした:") + "\n" + m_Linux + "/game/sub/f1.txt\n" +
                             vost::kernel::Cp932ToUtf8OrRaw("元のファイルは「") + m_Linux + "/game/~installer-backup" +
                             vost::kernel::Cp932ToUtf8OrRaw("」に残してあります。");
  EXPECT_NE(told.find(notice), std::string::npos) << told;
}

// A plain file put where the update has a folder at any check before the copy (the last of
// them just before the write test) is named as the file in the way, never taken for a game
// folder the installer may not write.
void PutAFileWhereSubGoesAtChosenCheck() {
  if (--g_ChecksBeforeSwap != 0) return;
  fs::rename(g_Root + "/game/sub", g_Root + "/game/sub-away");
  WriteFile(g_Root + "/game/sub", "the user's file");
  g_Swapped = true;
}

TEST_F(InstallerSwapTest, AFileWhereAFolderGoesIsNamedAtTheWriteTestToo) {
  // An update of one file: the write test tries that one.
  Write("one/sub/f1.txt", "new f1");
  Base::File::CInstallLock::SetCheckHook(&PutAFileWhereSubGoesAtChosenCheck);
  int refusals = 0;
  for (int check = 1;; ++check) {
    SCOPED_TRACE(testing::Message() << "a file put at game/sub after check " << check);
    Restore();
    g_ChecksBeforeSwap = check;
    g_Swapped = false;
    const int status = RunInstaller("game", "one");
    if (!g_Swapped || status != Base::Auxiliary::kExitRefused) break;  // the copy had begun
    ++refusals;
    EXPECT_NE(LastBox().first.find(m_Linux + "/game/sub\n" + "インストール先に同じ名前のファイルがあるため、フォルダをインストールできません。"),
              std::string::npos)
        << LastBox().first;
    EXPECT_EQ(Read("game/sub"), "the user's file");
  }
  EXPECT_GE(refusals, 2);
}

// game/sub swapped right after any check of the game folder's place, the last ones those of the
// record, the list and the commit: a plain file is caught as a link or a mount is (the commit
// knows each folder and file it wrote by kind and identity), and a run that fails leaves nothing
// of itself, no install record and the uninstall list as it was.
void SwapSubAtChosenCheck() {
  if (--g_ChecksBeforeSwap == 0) SwapSubFolder();
}

TEST_F(InstallerSwapTest, ASubfolderSwappedAfterAnyCheckIsCaughtWhateverTakesItsPlace) {
  const bool canMount = CanBindMount(m_Linux + "/mount-check");
  Base::File::CInstallLock::SetCheckHook(&SwapSubAtChosenCheck);
  int check = 1;
  for (bool swapped = true; swapped; ++check) {
    std::vector<int> statuses;
    for (const SwapCase& swap : kSwaps) {
      // Another folder put there early is the game's own folder: the update goes into it.
      if (swap.swap == Swap::kOtherFolder || (swap.swap == Swap::kMountOver && !canMount)) continue;
      SCOPED_TRACE(testing::Message() << swap.what << " after check " << check);
      Restore();
      const std::string outside = Snapshot("outside");
      g_Swap = swap.swap;
      g_ChecksBeforeSwap = check;
      g_Swapped = false;
      const int status = RunInstaller();
      swapped = g_Swapped;
      umount2((m_Linux + "/game/sub").c_str(), MNT_DETACH);
      if (!swapped) break;
      statuses.push_back(status);
      EXPECT_EQ(Snapshot("outside"), outside);
      if (status == Base::Auxiliary::kExitInstalled) {
        EXPECT_EQ(Read("game/sub-away/f2.txt"), "new f2");
        continue;
      }
      EXPECT_EQ(Read("game/uninstall.ini"), kOtherList);
      EXPECT_FALSE(ExistsOnDisk("data/Tolbin/SetupInformation/Information.reg"));
    }
    SCOPED_TRACE(testing::Message() << "after check " << check);
    if (!statuses.empty()) {
      EXPECT_EQ(std::count(statuses.begin(), statuses.end(), statuses[0]), std::ssize(statuses));
    }
  }
  EXPECT_GT(check, 10);
}

}  // namespace
