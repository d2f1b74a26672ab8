// The installer's fallback to the discs: a relative name that nothing under the current folder
// serves is looked for at the root of each mounted disc. The discs are folders of the test's
// own mount table; the drives are looked at once per process, so the test has a process of its own.
#include "platform/win32/Windows.h"

#include "testsupport/OwnProcessTest.h"
#include "sdk/base/file/FileImpl.h"
#include "sdk/base/file/tests/FileTreeFixture.h"

namespace VostGameSDK4th::Base::File {
namespace {

class CdRomFallbackTest : public FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    ASSERT_LT(GetCurrentDirectoryA(MAX_PATH, m_Before), DWORD(MAX_PATH));
    Put("game/cfg/loose.txt", "the game folder's");
    PutDirectoryArchive("game/data.pak", {{"packed.txt", "the archive's"}});
    Put("disc1/cfg/init.ini", "the first disc's");
    Put("disc1/cfg/loose.txt", "the first disc's");
    Put("disc1/data/absent.txt", "the first disc's");
    Put("disc2/cfg/init.ini", "the second disc's");
    Put("disc2/cfg/only2.txt", "the second disc's");
    Put("stick/cfg/stick.txt", "a memory stick's");
    // The first disc is D:, the second E: (by their mount points); the stick is no disc.
    Put("mounts", "/dev/sr1 " + Disk("disc2").string() + " udf ro 0 0\n/dev/sdb1 " + Disk("stick").string() +
                      " vfat rw 0 0\n/dev/sr0 " + Disk("disc1").string() + " iso9660 ro 0 0\n");
    VostSetMountTable(Disk("mounts").string().c_str());
    ASSERT_TRUE(SetCurrentDirectoryA(Win("game").c_str()));
  }
  void TearDown() override {
    CFileImpl::SetCdRomFallback(false);
    VostSetMountTable(nullptr);
    SetCurrentDirectoryA(m_Before);
    FileTreeTest::TearDown();
  }

  char m_Before[MAX_PATH] = {};
};

TEST_F_IN_OWN_PROCESS(CdRomFallbackTest, RelativeNamesNothingHereServesComeFromTheDiscs) {
  EXPECT_EQ(Found("cfg\\init.ini"), "(missing)") << "off, as in the game and setup";
  CFileImpl::SetCdRomFallback(true);
  EXPECT_EQ(Found("cfg\\loose.txt"), "the game folder's") << "a loose file first";
  EXPECT_EQ(Found("data\\packed.txt"), "the archive's") << "then an archive";
  EXPECT_EQ(Found("data\\absent.txt"), "(missing)") << "an archive that lacks the name decides";
  EXPECT_EQ(Found("cfg\\init.ini"), "the first disc's");
  EXPECT_EQ(Found("cfg/only2.txt"), "the second disc's");
  EXPECT_EQ(Found("cfg\\init.ini"), "the second disc's") << "the drive that served last is asked first";
  EXPECT_EQ(Found(Win("elsewhere/cfg/init.ini")), "(missing)") << "a full path is never looked for on a disc";
  EXPECT_EQ(Found("cfg\\stick.txt"), "(missing)") << "only discs";
  CFileImpl::SetCdRomFallback(false);
  EXPECT_EQ(Found("cfg\\init.ini"), "(missing)");
}

}  // namespace
}  // namespace VostGameSDK4th::Base::File
