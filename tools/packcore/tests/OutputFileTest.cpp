// The writer every tool writes its files through, and the end of a run stopped by an exception.
#include "tools/common/OutputFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tools/common/ToolArguments.h"
#include "testsupport/ScratchFolder.h"

namespace ToolApp {
namespace {

class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    root = vost::test::MakeScratchFolder(std::string("vost-output-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string Get(const fs::path& path) {
    std::string bytes;
    VostGameSDK4th::Tools::ReadWholeFile(path, bytes);
    return bytes;
  }
  // The names in the folder, the temporaries a writer would leave among them.
  size_t Entries() const { return size_t(std::distance(fs::directory_iterator(root), fs::directory_iterator())); }

  fs::path root;
};

// What stands where the file goes: refused and left as it was, nothing left beside it.
TEST_F(OutputFileTest, AnythingButAPlainFileWhereTheFileGoesIsRefusedAndKept) {
  struct Place {
    const char* name;
    void (*make)(const fs::path& place, const fs::path& root);
    const char* said;
  };
  const Place places[] = {
      {"folder", [](const fs::path& place, const fs::path&) { fs::create_directory(place); }, "is a folder, not a file"},
      {"link",
       [](const fs::path& place, const fs::path& root) {
         std::ofstream(root / "victim") << "kept";
         fs::create_symlink("victim", place);
       },
       "is a link, not a file"},
      {"dangling link", [](const fs::path& place, const fs::path&) { fs::create_symlink("nowhere", place); },
       "is a link, not a file"},
      {"fifo", [](const fs::path& place, const fs::path&) { ASSERT_EQ(0, ::mkfifo(place.c_str(), 0600)); },
       "is a FIFO, not a file"},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path place = root / "out.bin";
    p.make(place, root);
    const size_t before = Entries();
    std::string why;
    EXPECT_FALSE(WriteOutputBytes(place, "new", why));
    EXPECT_EQ(place.string() + ": " + p.said, why);
    EXPECT_EQ(before, Entries());
    EXPECT_EQ(fs::symlink_status(place).type() == fs::file_type::symlink, std::string(p.name).find("link") != std::string::npos);
    if (fs::exists(root / "victim")) { EXPECT_EQ("kept", Get(root / "victim")); }
  }
}

TEST_F(OutputFileTest, AFileIsReplacedWholeOrNotAtAll) {
  const fs::path place = root / "out.bin";
  std::string why;
  ASSERT_TRUE(WriteOutputBytes(place, "first", why)) << why;
  EXPECT_EQ("first", Get(place));
  // A writer that fails leaves the earlier file and nothing beside it.
  EXPECT_FALSE(WriteOutput(place, [](const std::string& path) { return WriteBytesInto(path, "half") && false; }, why));
  EXPECT_EQ(place.string() + ": cannot be written", why);
  EXPECT_EQ("first", Get(place));
  EXPECT_EQ(1u, Entries());
  // A writer that throws does the same.
  EXPECT_THROW(WriteOutput(place, [](const std::string&) -> bool { throw std::runtime_error("boom"); }, why),
               std::runtime_error);
  EXPECT_EQ(1u, Entries());
  ASSERT_TRUE(WriteOutputBytes(place, "second", why)) << why;
  EXPECT_EQ("second", Get(place));
  // Into a folder that is not there: nothing made, the reason told.
  EXPECT_FALSE(WriteOutputBytes(root / "missing" / "out.bin", "x", why));
  EXPECT_NE(std::string::npos, why.find("missing/out.bin: cannot be written (")) << why;
}

// A writer that says it wrote but wrote elsewhere (its path read as another name) leaves its own
// file empty: the target keeps its bytes and nothing is left beside it. An empty file asked for
// (no bytes, a copy of an empty file) is written.
TEST_F(OutputFileTest, AnEmptyFileTakesNoTargetsPlaceUnlessAskedFor) {
  const fs::path place = root / "out.bin", empty = root / "empty.src";
  std::string why;
  ASSERT_TRUE(WriteOutputBytes(place, "first", why)) << why;
  const auto elsewhere = [this](const std::string&) { return WriteBytesInto((root / "other").string(), "x"); };
  Put(root / "other", "");
  EXPECT_FALSE(WriteOutput(place, elsewhere, why));
  EXPECT_EQ(place.string() + ": cannot be written (its writer wrote nothing into it)", why);
  EXPECT_EQ("first", Get(place));
  EXPECT_EQ(2u, Entries());  // out.bin and other
  ASSERT_TRUE(WriteOutputBytes(place, "", why)) << why;
  EXPECT_EQ("", Get(place));
  Put(empty, "");
  ASSERT_TRUE(WriteOutputBytes(place, "again", why)) << why;
  ASSERT_TRUE(CopyOutput(empty, place, why)) << why;
  EXPECT_EQ("", Get(place));
}

// The name the framework's writer gives its temporary in the process `pid`.
std::string FrameworkTemporaryName(pid_t pid, unsigned count) {
  char name[48];
  std::snprintf(name, sizeof name, "~vost%lx-%x.tmp", static_cast<unsigned long>(pid), count);
  return name;
}

// A temporary that a process which has ended left beside a target goes when the target is written
// again; one of a running process, and one of another target, stay. The framework's writer names
// its temporary after no target: one of an ended process goes when any file of its folder is
// written, one of a running process stays.
TEST_F(OutputFileTest, TemporariesOfEndedProcessesGoWhenTheirTargetIsWritten) {
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(ended, ::waitpid(ended, nullptr, 0));
  struct Left {
    fs::path path;
    bool goes;
  };
  const Left left[] = {
      {root / (".~" + std::to_string(ended) + "-0-out.bin"), true},
      {root / (".~" + std::to_string(getppid()) + "-0-out.bin"), false},
      {root / (".~" + std::to_string(ended) + "-1-other.bin"), false},
      {root / FrameworkTemporaryName(ended, 0x1f), true},
      {root / FrameworkTemporaryName(getppid(), 0), false},
  };
  for (const Left& file : left) Put(file.path, "half");
  std::string why;
  ASSERT_TRUE(WriteOutputBytes(root / "out.bin", "new", why)) << why;
  for (const Left& file : left) EXPECT_EQ(!file.goes, fs::exists(file.path)) << file.path;
}

// What the signal that ends a run does while it writes: the writer's temporary goes, and with it
// the one the framework's writer makes beside it while it writes a picture or an archive into
// it; another process's stays.
TEST_F(OutputFileTest, EndingMidWriteRemovesTheTemporariesOfBothWriters) {
  const fs::path others = root / FrameworkTemporaryName(getppid(), 0);
  Put(others, "theirs");
  std::string why;
  const auto interrupted = [this](const std::string& path) {
    Put(path, "half");
    Put(root / FrameworkTemporaryName(getpid(), 7), "inner");
    EXPECT_EQ(3u, Entries());
    CLiveTemporaries::Get().RemoveAll();
    return false;
  };
  EXPECT_FALSE(WriteOutput(root / "out.bin", interrupted, why));
  EXPECT_EQ(1u, Entries());
  EXPECT_TRUE(fs::exists(others));
}

// A file of the same bytes is kept as it was (its time too), so nothing built from it is redone.

TEST_F(OutputFileTest, SameBytesAreKeptWhenAsked) {
  const fs::path place = root / "out.bin";
  Put(place, "same");
  const auto old = fs::last_write_time(place) - std::chrono::hours(1);
  fs::last_write_time(place, old);
  std::string why;
  ASSERT_TRUE(WriteOutputBytes(place, "same", why, SameBytes::kKeep)) << why;
  EXPECT_EQ(old, fs::last_write_time(place));
  EXPECT_EQ(1u, Entries());
  ASSERT_TRUE(WriteOutputBytes(place, "other", why, SameBytes::kKeep)) << why;
  EXPECT_EQ("other", Get(place));
}

TEST_F(OutputFileTest, OnlyAPlainFileIsRead) {
  Put(root / "plain", "x");
  fs::create_directory(root / "folder");
  ASSERT_EQ(0, ::mkfifo((root / "fifo").c_str(), 0600));
  fs::create_symlink("plain", root / "link");
  EXPECT_EQ("", InputRefusal(root / "plain"));
  EXPECT_EQ("", InputRefusal(root / "link"));
  EXPECT_EQ((root / "folder").string() + ": is a folder, not a file", InputRefusal(root / "folder"));
  EXPECT_EQ((root / "fifo").string() + ": is a FIFO, not a file", InputRefusal(root / "fifo"));
  EXPECT_EQ((root / "none").string() + ": cannot be read (No such file or directory)", InputRefusal(root / "none"));
}

int Throws(int, char**) { throw std::runtime_error("boom"); }
int ThrowsOnAnotherThread(int, char**) {
  std::thread([] { CarryExceptions([] { throw std::bad_alloc(); }); }).join();
  return 0;
}

// A run stopped by an exception, on its own thread or an application thread, ends with 1 and
// removes what it wrote into the folders it made, then those folders it left empty; a folder that
// was there keeps what the run wrote into it, and a name someone else wrote meanwhile in a folder
// the run made (a file of their own, or one put in the place of the run's) stays with its folder.
TEST_F(OutputFileTest, AnExceptionRemovesOnlyTheRunsOwnOutputsAndTheFoldersItMadeLeftEmpty) {
  char name[] = "tool";
  char* argv[] = {name, nullptr};
  std::string why;
  for (int (*run)(int, char**) : {Throws, ThrowsOnAnotherThread}) {
    fs::create_directories(root / "there");
    OutFolder((root / "there").string());
    ASSERT_TRUE(WriteOutputBytes(root / "there" / "shot.bmp", "run", why)) << why;
    OutFolder((root / "made" / "out").string());
    fs::create_directories(root / "made" / "out" / "sub");
    ASSERT_TRUE(WriteOutputBytes(root / "made" / "out" / "sub" / "shot.bmp", "run", why)) << why;
    // Spelled with a separator at its end and a "." inside: the same folder.
    OutFolder((root / "shared" / "out" / "").string());
    ASSERT_TRUE(WriteOutputBytes(root / "shared" / "." / "out" / "shot.bmp", "run", why)) << why;
    Put(root / "shared" / "out" / "notes.txt", "theirs");
    OutFolder((root / "replaced" / "out").string());
    ASSERT_TRUE(WriteOutputBytes(root / "replaced" / "out" / "shot.bmp", "run", why)) << why;
    Put(root / "theirs.bmp", "theirs");
    fs::rename(root / "theirs.bmp", root / "replaced" / "out" / "shot.bmp");
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, GuardedMain(1, argv, run));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, said.find("tool: stopped by an error: ")) << said;
    EXPECT_FALSE(fs::exists(root / "made"));
    EXPECT_EQ("run", Get(root / "there" / "shot.bmp"));
    EXPECT_EQ("theirs", Get(root / "shared" / "out" / "notes.txt"));
    EXPECT_FALSE(fs::exists(root / "shared" / "out" / "shot.bmp"));
    EXPECT_EQ("theirs", Get(root / "replaced" / "out" / "shot.bmp"));
    MadeFolders().clear();
    CRunOutputs::Get().Clear();
    ThrownOnAppThread() = nullptr;
    fs::remove_all(root);
    fs::create_directories(root);
  }
}

}  // namespace
}  // namespace ToolApp
