// An update killed at any point of its copy: the next start puts the game folder back whole, or
// finishes the update where it was already complete; never a mix, never a file missing. The
// copy runs in a second process (this test program again) that kills itself after its Nth step.
#include "installer/CopyJournal.h"
#include "installer/SetupHelper2.h"
#include "installer/tests/InstallerFixture.h"
#include "platform/win32/tests/HelperProcess.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <set>

namespace {

using namespace VostGameSDK4th::Base;
using Auxiliary::CCopyJournal;
using Auxiliary::CSetupHelper2;
using Recovery = CCopyJournal::Recovery;

// Two files replaced, three created: one in a folder there already, one two new folders deep.
const char* const kEntries[] = {"a.bin", "data\\config.ini", "docs\\new.txt", "sub\\deep\\b.bin", "c.bin"};
constexpr char kStopVariable[] = "VOST_COPY_STOP_AT";
constexpr char kFolderVariable[] = "VOST_COPY_FOLDER";
constexpr char kGameVariable[] = "VOST_COPY_GAME";  // the game folder below it; "game" when unset

std::atomic<int> g_StepsLeft{0};

void StopAtChosenStep() {
  if (--g_StepsLeft == 0) raise(SIGKILL);
}

// The copy of the kill test, in its own process: the update of the fixture below into its game
// folder, killed after the step the parent chose.
TEST_IN_OWN_PROCESS(CopyJournalChild, CopiesUntilItsStep) {
  const char* step = std::getenv(kStopVariable);
  const char* folder = std::getenv(kFolderVariable);
  const char* game = std::getenv(kGameVariable);
  ASSERT_TRUE(step && folder) << "started only by its parent test";
  g_StepsLeft = std::atoi(step);
  CSetupHelper2::SetStepHook(&StopAtChosenStep);
  CSetupHelper2 helper;
  helper.SetAppName("Velmora");
  helper.SetSourceDirectory(std::string(folder) + "\\source");
  helper.SetInstallDirectory(std::string(folder) + "\\" + (game ? game : "game"));
  for (const char* entry : kEntries) helper.AddCopyFile(entry);
  helper.SetTotalSize(1);
  ASSERT_TRUE(helper.Start());
  while (!helper.IsFinished() && !helper.IsError()) Sleep(1);
  EXPECT_FALSE(helper.IsError());
  EXPECT_TRUE(helper.Commit());
  CSetupHelper2::SetStepHook(nullptr);
}

class CopyRecoveryTest : public vost::test::InstallerFixture {
 protected:
  void SetUp() override {
    InstallerFixture::SetUp();
    Write("source/a.bin", std::string(40000, 'n'));
    Write("source/data/config.ini", "[new]");
    Write("source/docs/new.txt", "new");
    Write("source/sub/deep/b.bin", "new b");
    Write("source/c.bin", "new c");
    Write("game/a.bin", "old a");
    Write("game/data/config.ini", "[old]");
    Write("game/docs/manual.txt", "manual");
    Write("game/keep.txt", "mine");
  }
  // The game folder as a copy leaves it: what the update holds over what was there.
  std::string NewState() {
    std::system(("cp -a '" + m_Linux + "/game' '" + m_Linux + "/expected'").c_str());
    for (const char* name : {"a.bin", "data/config.ini", "docs/new.txt", "sub/deep/b.bin", "c.bin"})
      Write(std::string("expected/") + name, Read(std::string("source/") + name));
    const std::string state = Snapshot("expected");
    std::system(("rm -rf '" + m_Linux + "/expected'").c_str());
    return state;
  }
  // Runs the copy into `game` in a second process that kills itself after `step` steps; its exit code.
  DWORD RunCopyStoppedAt(int step, const std::string& game = "game") {
    return vost::test::RunChildTest(
        {.test = "CopyJournalChild.CopiesUntilItsStep",
         .environment = {{kFolderVariable, m_Windows}, {kGameVariable, game}, {kStopVariable, std::to_string(step)}}});
  }
};

TEST_F(CopyRecoveryTest, AKilledCopyIsPutBackWholeOrFinished) {
  const std::string oldState = Snapshot("game"), newState = NewState();
  std::system(("cp -a '" + m_Linux + "/game' '" + m_Linux + "/old'").c_str());
  std::set<Recovery> seen;
  int step = 1;
  for (;; ++step) {
    SCOPED_TRACE(step);
    std::system(("rm -rf '" + m_Linux + "/game' && cp -a '" + m_Linux + "/old' '" + m_Linux + "/game'").c_str());
    const DWORD code = RunCopyStoppedAt(step);
    if (code == 0) break;  // the copy ran to its end before this step
    ASSERT_EQ(code, DWORD(128 + SIGKILL));
    ASSERT_TRUE(ExistsOnDisk("game/~installer-backup"));
    std::vector<Recovery> recoveries;
    {
      CSetupHelper2 helper;
      recoveries = helper.RecoverInterruptedCopies(Win("game"));
    }
    ASSERT_EQ(recoveries.size(), 1u);
    seen.insert(recoveries[0]);
    const std::string state = Snapshot("game");
    if (recoveries[0] == Recovery::kFinished) {
      EXPECT_EQ(state, newState);
    } else {
      EXPECT_EQ(recoveries[0], Recovery::kRolledBack);
      EXPECT_EQ(state, oldState);
    }
  }
  // The journal, two files moved aside, five placed, the completion mark, two backups deleted.
  EXPECT_EQ(step, 1 + 2 + 5 + 1 + 2 + 1);
  EXPECT_EQ(seen, (std::set<Recovery>{Recovery::kRolledBack, Recovery::kFinished}));
  EXPECT_EQ(Snapshot("game"), newState);
  EXPECT_EQ(BoxesShown(), 0);
}

// A first install killed midway: its rollback takes the game folder it made, and the missing
// folder above it that it made too, unless something it did not put there is inside; a
// finished one keeps them.
TEST_F(CopyRecoveryTest, AKilledFirstInstallTakesTheFoldersItMade) {
  const std::string source = Snapshot("source");
  Write("expected/game/mine.txt", "mine");
  const std::string onlyMine = Snapshot("expected");
  std::system(("rm -rf '" + m_Linux + "/expected'").c_str());
  int step = 1;
  for (;; ++step) {
    SCOPED_TRACE(step);
    std::system(("rm -rf '" + m_Linux + "/new'").c_str());
    const DWORD code = RunCopyStoppedAt(step, "new\\game");
    if (code == 0) break;
    ASSERT_EQ(code, DWORD(128 + SIGKILL));
    // Every other stop, the player has put a file of their own into the game folder meanwhile.
    const bool planted = step % 2 == 0;
    if (planted) Write("new/game/mine.txt", "mine");
    std::vector<Recovery> recoveries;
    {
      CSetupHelper2 helper;
      recoveries = helper.RecoverInterruptedCopies(Win("new\\game"));
    }
    ASSERT_EQ(recoveries.size(), 1u);
    if (recoveries[0] == Recovery::kFinished) {
      EXPECT_EQ(Read("new/game/sub/deep/b.bin"), "new b");
      continue;
    }
    EXPECT_EQ(recoveries[0], Recovery::kRolledBack);
    if (planted) {
      EXPECT_EQ(Snapshot("new"), onlyMine);
    } else {
      EXPECT_FALSE(ExistsOnDisk("new"));
    }
    EXPECT_EQ(Snapshot("source"), source);
  }
  // The journal, five files placed, the completion mark.
  EXPECT_EQ(step, 1 + 5 + 1 + 1);
}

// Work folders that cannot be read as a whole journal: without backups the run had changed
// nothing and they go; with backups nobody can say where those belong, and they stay untouched.
TEST_F(CopyRecoveryTest, WorkFoldersWithoutAWholeJournal) {
  struct Case {
    const char* what;
    std::string journal;  // empty: none
    bool backup;
    Recovery recovery;
  };
  const std::string torn = std::string("VOSTCOPYJOURNAL1\n") + "R" + std::string("\0\0\0\0\5\0\0\0a.b", 11);
  const std::string empty = std::string("VOSTCOPYJOURNAL1\n") + "E";
  for (const Case& c : {Case{"no journal", "", false, Recovery::kDiscarded}, Case{"no journal, a backup", "", true, Recovery::kKept},
                        Case{"torn journal, a backup", torn, true, Recovery::kKept},
                        Case{"torn journal", torn, false, Recovery::kDiscarded},
                        Case{"nothing planned", empty, false, Recovery::kRolledBack}}) {
    SCOPED_TRACE(c.what);
    const std::string before = Snapshot("game");
    Write("game/~installer-backup/~installer-work", "");
    Write("game/~installer-backup/new", "partial");
    if (!c.journal.empty()) Write("game/~installer-backup/~installer-journal", c.journal);
    if (c.backup) Write("game/~installer-backup/0", "the only old copy");
    const std::string leftover = Snapshot("game/~installer-backup");
    std::vector<Recovery> recoveries;
    {
      CSetupHelper2 helper;
      recoveries = helper.RecoverInterruptedCopies(Win("game"));
    }
    EXPECT_EQ(recoveries, std::vector<Recovery>{c.recovery});
    if (c.recovery == Recovery::kKept) {
      EXPECT_EQ(Snapshot("game/~installer-backup"), leftover);
    } else {
      EXPECT_EQ(Snapshot("game"), before);
    }
    std::system(("rm -rf '" + m_Linux + "/game/~installer-backup'").c_str());
  }
}

// A journal names places below the game folder only: one that names anything else is not put
// to use, and its work folder stays.
TEST_F(CopyRecoveryTest, AJournalNamingPlacesOutsideIsNotFollowed) {
  Write("outside.txt", "outside");
  Write("game/~installer-backup/~installer-work", "");
  {
    CCopyJournal journal;
    ASSERT_TRUE(journal.Begin(Win("game\\~installer-backup"), {{CCopyJournal::Change::kCreated, 0, "..\\outside.txt"},
                                                               {CCopyJournal::Change::kCreated, 1, "c.bin"}}));
  }
  Write("game/c.bin", "made by the killed run");
  std::vector<Recovery> recoveries;
  {
    CSetupHelper2 helper;
    recoveries = helper.RecoverInterruptedCopies(Win("game"));
  }
  EXPECT_EQ(recoveries, std::vector<Recovery>{Recovery::kKept});
  EXPECT_EQ(Read("outside.txt"), "outside");
  EXPECT_FALSE(ExistsOnDisk("game/c.bin"));
  EXPECT_TRUE(ExistsOnDisk("game/~installer-backup/~installer-journal"));
}

}  // namespace
