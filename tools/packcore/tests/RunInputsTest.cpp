// The one rule between what a run reads and what it writes, by the places' identities.
#include "tools/common/RunInputs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tools/common/ToolArguments.h"

namespace ToolApp {
namespace {

class RunInputsTest : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vost-run-inputs-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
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

}  // namespace
}  // namespace ToolApp
