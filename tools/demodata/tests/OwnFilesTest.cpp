/*
 * Checks how LayOwnFiles copies a folder of own files over a demo data folder. Each test builds
 * its small trees on disk through the fixture, makes the call, then reads the files back or
 * compares the error text. Covered are a plain overwrite, targets that are not plain files, and a
 * source folder that does not exist.
 */
#include <gtest/gtest.h>

#include "sdk/base/file/tests/FileTreeFixture.h"
#include "tools/demodata/DemoData.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace DemoData {
namespace {

namespace fs = std::filesystem;

class OwnFilesTest : public VostGameSDK4th::Base::File::FileTreeTest {
 protected:
  std::string Text(const std::string& relative) const {
    const std::vector<uint8_t> bytes = GetBytes(relative);
    return {bytes.begin(), bytes.end()};
  }
};

TEST_F(OwnFilesTest, OwnFilesTakeTheDemoFilesPlacesBelowTheirFolders) {
  Put("data/bg/x.bmp", "demo");
  Put("own/bg/x.bmp", "mine");
  // Nothing is put in data/se beforehand, so this file also needs its folder made during the call.
  Put("own/se/new.wav", "new");
  std::string error;
  ASSERT_TRUE(LayOwnFiles(Disk("own").string(), Disk("data").string(), error)) << error;
  EXPECT_EQ(Text("data/bg/x.bmp"), "mine");
  EXPECT_EQ(Text("data/se/new.wav"), "new");
  EXPECT_EQ(Text("own/bg/x.bmp"), "mine");
}

// Whatever stands where an own file goes but a plain file is refused, named, and left as it was:
// a link is not followed to overwrite what it leads to.
TEST_F(OwnFilesTest, ALinkFolderOrFifoWhereAFileGoesIsRefusedUntouched) {
  struct Case {
    const char* name;
    void (*place)(const fs::path& at, const fs::path& outside);
    const char* refusal;
    fs::file_type kept;
  };
  const Case cases[] = {
      {"link", [](const fs::path& at, const fs::path& outside) { fs::create_symlink(outside, at); }, "is a link", fs::file_type::symlink},
      {"folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, "is a folder", fs::file_type::directory},
      {"fifo", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "is a FIFO", fs::file_type::fifo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = std::string("data-") + c.name;
    Put("outside-" + std::string(c.name), "kept");
    // Puts data/bg on disk first, since the link, folder or FIFO placed next needs an existing
    // parent. Each case has its own data folder, so no earlier obstacle is in the way.
    Put(data + "/bg/other.bmp", "demo");
    c.place(Disk(data + "/bg/x.bmp"), Disk("outside-" + std::string(c.name)));
    Put("own/bg/x.bmp", "mine");
    std::string error;
    EXPECT_FALSE(LayOwnFiles(Disk("own").string(), Disk(data).string(), error));
    EXPECT_NE(error.find("x.bmp"), std::string::npos) << error;
    EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    EXPECT_EQ(Text("outside-" + std::string(c.name)), "kept");
    // symlink_status looks at the link itself; status would follow it and report the regular file
    // outside.
    EXPECT_EQ(fs::symlink_status(Disk(data + "/bg/x.bmp")).type(), c.kept);
  }
}

TEST_F(OwnFilesTest, AMissingOwnFolderIsNamed) {
  std::string error;
  EXPECT_FALSE(LayOwnFiles(Disk("nowhere").string(), Disk("data").string(), error));
  EXPECT_EQ(error, Disk("nowhere").string() + ": cannot be read (No such file or directory)");
}

}  // namespace
}  // namespace DemoData
