// The one rule between what a run reads and what it writes, by the places' identities.
#include "tools/common/RunInputs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/win32/kernel/FileApi.h"
#include "tools/common/ToolArguments.h"
#include "testsupport/ScratchFolder.h"

namespace ToolApp {
namespace {

class RunInputsTest : public testing::Test {
 protected:
  void SetUp() override {
    root = vost::test::MakeScratchFolder(std::string("vost-run-inputs-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "mine" / "sub");
    std::ofstream(root / "in.bmp") << "picture";
    std::ofstream(root / "other.bmp") << "picture";
    fs::create_hard_link(root / "in.bmp", root / "hard.bmp");
    fs::create_symlink("in.bmp", root / "link.bmp");
    fs::create_directory_symlink("mine", root / "alias");
  }
  void TearDown() override { fs::remove_all(root); }
  std::string At(const std::string& relative) const { return (root / relative).string(); }

  fs::path root;
};

// Each output beside each input, named in every way a person may name it: refused when it is the
// input, lies inside an input folder or (a folder the run fills) holds an input.
TEST_F(RunInputsTest, AnOutputIsNeverAnInputNorInsideOneNorHoldingOne) {
  struct Case {
    const char* input;
    bool folder;
    const char* output;
    OutputKind kind;
    const char* refusal;  // the words after the output's name; "" when it may be written
  };
  const Case cases[] = {
      {"in.bmp", false, "in.bmp", OutputKind::kFile, "is "},
      {"in.bmp", false, "./mine/../in.bmp", OutputKind::kFile, "is "},
      {"in.bmp", false, "hard.bmp", OutputKind::kFile, "is "},
      {"link.bmp", false, "in.bmp", OutputKind::kFile, "is "},
      {"in.bmp", false, "alias/../in.bmp", OutputKind::kFile, "is "},  // ".." of where the link leads
      {"in.bmp", false, "other.bmp", OutputKind::kFile, ""},
      {"in.bmp", false, "new.bmp", OutputKind::kFile, ""},
      {"mine", true, "mine/", OutputKind::kOwnFolder, "is "},
      {"mine", true, "alias", OutputKind::kOwnFolder, "is "},
      {"mine", true, "mine/sub", OutputKind::kOwnFolder, "is inside "},
      {"mine", true, "mine/new/deeper", OutputKind::kOwnFolder, "is inside "},
      {"mine", true, "alias/new", OutputKind::kFile, "is inside "},
      {"mine/sub", true, ".", OutputKind::kOwnFolder, "holds "},
      {"mine/sub", true, ".", OutputKind::kFile, ""},  // a file's folder may hold what is read
      {"in.bmp", false, ".", OutputKind::kOwnFolder, "holds "},
      {"mine", true, "other", OutputKind::kOwnFolder, ""},
      {"mine", true, "minesweeper", OutputKind::kOwnFolder, ""},
      {"new", true, "new", OutputKind::kOwnFolder, "is "},  // neither there yet
      {"new", true, "new/out", OutputKind::kOwnFolder, "is inside "},
      {"new/out", true, "new", OutputKind::kOwnFolder, "holds "},
      {"new/out", true, "new/output", OutputKind::kOwnFolder, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " read, " + c.output + " written");
    const Place input = PlaceOf(At(c.input), c.folder), output = PlaceOf(At(c.output));
    const std::string why = ClashRefusal(input, output, c.kind);
    if (*c.refusal == '\0') {
      EXPECT_EQ("", why);
    } else {
      EXPECT_EQ(0u, why.find(At(c.output) + ": " + c.refusal)) << why;
    }
  }
}

// A run that fails removes the folders it made for its output that it left empty, and none that
// holds a file or was there before.
TEST_F(RunInputsTest, AFailedRunRemovesTheEmptyFoldersItMade) {
  char name[] = "tool";
  char* argv[] = {name, nullptr};
  OutFolder(At("made/empty/out"));
  OutFolder(At("filled/out"));
  OutFolder(At("mine/sub"));
  std::ofstream(root / "filled" / "out" / "kept.txt") << "kept";
  EXPECT_EQ(1, GuardedMain(1, argv, [](int, char**) { return 1; }));
  EXPECT_FALSE(fs::exists(root / "made"));
  EXPECT_TRUE(fs::exists(root / "filled" / "out" / "kept.txt"));
  EXPECT_TRUE(fs::is_directory(root / "mine" / "sub"));
  MadeFolders().clear();
}

// A run stopped by an error takes back what it wrote and made through the folder it made, never
// through a link: a folder on the way swapped for a link to an outside folder that holds the very
// file written (a hard link of it) and an empty folder, under the same names, keeps them, whether
// the steps go by openat2 or name by name.
TEST_F(RunInputsTest, AStoppedRunRemovesNothingThroughAFolderSwappedForALink) {
  struct Case {
    const char* swapped;  // moved away, a link to "outside" put in its place
    const char* outside;  // where the link shows the file written and the empty folder
  };
  const Case cases[] = {{"made/sub", "outside"}, {"made", "outside/sub"}};
  char name[] = "tool";
  char* argv[] = {name, nullptr};
  for (const BOOL walk : {FALSE, TRUE}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.swapped) + (walk ? " swapped, walked by name" : " swapped"));
      VostWalkHeldFoldersByName(walk);
      OutFolder(At("made/sub/empty"));
      std::string why;
      ASSERT_TRUE(WriteOutputBytes(root / "made" / "sub" / "shot.bmp", "run", why)) << why;
      fs::create_directories(root / c.outside / "empty");
      fs::create_hard_link(root / "made" / "sub" / "shot.bmp", root / c.outside / "shot.bmp");
      fs::rename(root / c.swapped, root / "moved");
      fs::create_directory_symlink(root / "outside", root / c.swapped);
      testing::internal::CaptureStderr();
      EXPECT_EQ(1, GuardedMain(1, argv, [](int, char**) -> int { throw std::runtime_error("stopped"); }));
      testing::internal::GetCapturedStderr();
      EXPECT_TRUE(fs::is_directory(root / c.outside / "empty"));
      std::ifstream kept(root / c.outside / "shot.bmp");
      EXPECT_EQ("run", std::string(std::istreambuf_iterator<char>(kept), {}));
      EXPECT_TRUE(fs::is_symlink(root / c.swapped));
      VostWalkHeldFoldersByName(FALSE);
      MadeFolders().clear();
      CRunOutputs::Get().Clear();
      for (const char* made : {"made", "moved", "outside"}) fs::remove_all(root / made);
    }
  }
}

}  // namespace
}  // namespace ToolApp
