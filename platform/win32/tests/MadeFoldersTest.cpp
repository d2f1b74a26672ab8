// Folders made for a folder that was not there, and removed again: each only while it is the very
// folder made and empty, in the folder above it, never through a link put at a name meanwhile,
// whether the one who made them removes them or a later run reads them from a journal.
#include "platform/win32/Windows.h"
#include "platform/win32/kernel/DiskPath.h"
#include "platform/win32/kernel/MadeFolders.h"
#include "platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class MadeFolders : public vost::test::TempFolder {
 protected:
  std::string Disk(const std::string& name) const { return m_Linux + "/" + name; }
  bool There(const std::string& name) const { return fs::exists(fs::symlink_status(Disk(name))); }
};

struct MadeCase {
  const char* what;
  std::function<void(const std::string& root)> meanwhile;  // done between the making and the removal
  std::vector<const char*> removed;                        // deepest first, below the root
  std::vector<const char*> staying;                        // names below the root still there after
};

TEST_F(MadeFolders, GoOnlyWhileTheyAreTheFoldersMadeAndEmpty) {
  const MadeCase cases[] = {
      {"nothing changed", [](const std::string&) {}, {"a/b/c", "a/b", "a"}, {}},
      {"a file put into c", [](const std::string& root) { std::ofstream(root + "/a/b/c/mine.txt") << "mine"; }, {}, {"a/b/c/mine.txt"}},
      {"c moved to the user's folder",
       [](const std::string& root) {
         fs::create_directories(root + "/u");
         fs::rename(root + "/a/b/c", root + "/u/c");
       },
       {"a/b", "a"},
       {"u/c"}},
      {"a swapped for a link to a decoy of the same shape",
       [](const std::string& root) {
         fs::create_directories(root + "/decoy/b/c");
         fs::rename(root + "/a", root + "/a-away");
         fs::create_directory_symlink(root + "/decoy", root + "/a");
       },
       {"a-away/b/c", "a-away/b"},
       {"a", "a-away", "decoy/b/c"}},
      {"b swapped for another empty folder",
       [](const std::string& root) {
         fs::rename(root + "/a/b", root + "/a/b-away");
         fs::create_directory(root + "/a/b");
       },
       {"a/b-away/c"},
       {"a/b", "a/b-away"}},
  };
  for (const bool fromJournal : {false, true}) {
    for (const MadeCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (fromJournal ? ", read from a journal" : ", by their maker"));
      fs::remove_all(Disk("root"));
      fs::create_directories(Disk("root"));
      VostMadeFolders made;
      ASSERT_TRUE(made.Make(VostProgramPath(Disk("root/a/b/c"))));
      EXPECT_EQ(made.Count(), 3u);
      ASSERT_TRUE(fs::is_directory(Disk("root/a/b/c")));
      c.meanwhile(Disk("root"));
      VostMadeFolders read;
      ASSERT_TRUE(read.FromText(made.Text()));
      const std::vector<std::string> removed = (fromJournal ? read : made).Remove();
      std::vector<std::string> expected;
      for (const char* name : c.removed) expected.push_back(VostProgramPath(Disk("root/") + name));
      // Read from a journal, a folder moved away with what was below it is out of reach.
      if (fromJournal && std::string(c.what).find("swapped for") != std::string::npos) expected.clear();
      EXPECT_EQ(removed, expected);
      for (const char* name : c.staying) EXPECT_TRUE(There(std::string("root/") + name)) << name;
      EXPECT_TRUE(There("root"));
    }
  }
}

TEST_F(MadeFolders, ALinkThereBeforeIsThePathsOwnAndAJournalNamesNoWayUp) {
  fs::create_directories(Disk("outside"));
  fs::create_directories(Disk("root"));
  fs::create_directory_symlink(Disk("outside"), Disk("root/link"));
  VostMadeFolders made;
  // The link itself was there before: the nearest folder that was there is reached through it,
  // as any path is; what is made below it is made there.
  EXPECT_TRUE(made.Make(VostProgramPath(Disk("root/link/a"))));
  EXPECT_TRUE(fs::is_directory(Disk("outside/a")));
  EXPECT_EQ(made.Remove().size(), 1u);
  EXPECT_FALSE(fs::exists(Disk("outside/a")));
  EXPECT_FALSE(made.FromText("not a journal's text"));
  EXPECT_FALSE(made.FromText("1 2 2f 3 4 1 2e2e"));  // a name ".." never walks up
}

// The folder made is opened again only through the folder above it as held since it was made,
// and only while its name is still that folder: a link or another folder put there meanwhile is
// never opened. Opened with sharing refused, it is locked against every other such open.
TEST_F(MadeFolders, TheFolderMadeIsOpenedOnlyWhileItsNameIsStillIt) {
  struct OpenCase {
    const char* what;
    std::function<void(const std::string& root)> meanwhile;  // done between the making and the opening
    bool opened;
  };
  const OpenCase cases[] = {
      {"nothing changed", [](const std::string&) {}, true},
      {"c swapped for a link to a folder outside",
       [](const std::string& root) {
         fs::rename(root + "/a/b/c", root + "/c-away");
         fs::create_directory_symlink(root + "/../outside", root + "/a/b/c");
       },
       false},
      {"c swapped for another folder",
       [](const std::string& root) {
         fs::rename(root + "/a/b/c", root + "/c-away");
         fs::create_directory(root + "/a/b/c");
       },
       false},
      {"b swapped for a link to a folder of the same shape",
       [](const std::string& root) {
         fs::rename(root + "/a/b", root + "/b-away");
         fs::create_directories(root + "/../outside/c");
         fs::create_directory_symlink(root + "/../outside", root + "/a/b");
       },
       true},  // c is still the folder made, in b as held since it was made
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Disk("root"));
    fs::remove_all(Disk("outside"));
    fs::create_directories(Disk("root"));
    fs::create_directories(Disk("outside"));
    VostMadeFolders made;
    ASSERT_TRUE(made.Make(VostProgramPath(Disk("root/a/b/c"))));
    ULONGLONG device = 0, inode = 0;
    const HANDLE first = CreateFileA(VostProgramPath(Disk("root/a/b/c")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(VostGetFileIdentity(first, &device, &inode));
    CloseHandle(first);
    c.meanwhile(Disk("root"));
    const HANDLE folder = made.OpenMade(0);
    if (!c.opened) {
      EXPECT_EQ(folder, INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
      continue;
    }
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    ASSERT_NE(folder, nullptr);
    ULONGLONG openedDevice = 0, openedInode = 0;
    ASSERT_TRUE(VostGetFileIdentity(folder, &openedDevice, &openedInode));
    EXPECT_EQ(std::make_pair(openedDevice, openedInode), std::make_pair(device, inode));
    // The lock: a second exclusive open of the same folder is refused.
    EXPECT_EQ(made.OpenMade(0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(folder);
  }
  // A folder that was there is nothing made: opened by its path, as ever.
  VostMadeFolders there;
  ASSERT_TRUE(there.Make(VostProgramPath(Disk("root"))));
  EXPECT_EQ(there.OpenMade(0), nullptr);
}

}  // namespace
