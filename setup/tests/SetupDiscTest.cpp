// Setup started where its settings are not does not look for them on a disc, as the installer
// does: it says they are missing. The drives are looked at once per process, so the test has a
// process of its own.
#include "installer/InstallRecord.h"
#include "installer/tests/InstallerFixture.h"
#include "testsupport/OwnProcessTest.h"
#include "setup/SetupLauncher.h"

namespace {

using namespace VostGameSDK4th;

class SetupDiscTest : public vost::test::InstallerFixture {};

TEST_F_IN_OWN_PROCESS(SetupDiscTest, SettingsOnADiscAreNotLookedFor) {
  mkdir((m_Linux + "/run").c_str(), 0755);
  Write("disc/cfg/init.ini", "AppName Velmora\r\n");
  Write("mounts", "/dev/sr0 " + m_Linux + "/disc iso9660 ro 0 0\n");
  VostSetMountTable((m_Linux + "/mounts").c_str());
  ASSERT_EQ(GetDriveTypeA("D:\\"), DRIVE_CDROM);
  ASSERT_TRUE(SetCurrentDirectoryA(Win("run").c_str()));
  VostSetCommandLine("setup");
  EXPECT_EQ(Setup::SetupMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL),
            Base::Auxiliary::kExitRefused);
  EXPECT_EQ(LastBox().first, "cfg\\init.ini に AppName がないため、セットアップが実行できません。\n"
                             "cfg\\init.ini のあるフォルダで起動してください。");
}

}  // namespace
