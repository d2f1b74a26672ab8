// The installer started where its settings are not: it finds them, and through them its
// pictures, on the distribution's disc. The discs are folders of the test's own mount table; the
// drives are looked at once per process, so the test has a process of its own.
#include "installer/InstallRecord.h"
#include "installer/InstallerProgram.h"
#include "installer/tests/InstallerFixture.h"
#include "testsupport/OwnProcessTest.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using namespace VostGameSDK4th;

// A bitmap file of one white pixel.
std::string OnePixelBitmap() {
  std::string bmp(54 + 4, '\xFF');
  const uint32_t header[] = {static_cast<uint32_t>(bmp.size()), 0, 54, 40, 1, 1, 0x00180001, 0, 4, 0, 0, 0, 0};
  bmp[0] = 'B', bmp[1] = 'M';
  std::memcpy(bmp.data() + 2, header, sizeof header);
  return bmp;
}

class InstallerDiscTest : public vost::test::InstallerFixture {
 protected:
  void SetUp() override {
    InstallerFixture::SetUp();
    Write("source/a.bin", "a");
    Write("game/velmora", "game");
    mkdir((m_Linux + "/run").c_str(), 0755);
    Write("disc/cfg/init.ini", "InstallBitmap1 D:\\Pictures\\First.bmp\r\nInstallBitmapPer1 0\r\n");
    Write("disc/pictures/first.bmp", OnePixelBitmap());
    Write("mounts", "/dev/sr0 " + m_Linux + "/disc iso9660 ro 0 0\n");
    VostSetMountTable((m_Linux + "/mounts").c_str());
  }
};

TEST_F_IN_OWN_PROCESS(InstallerDiscTest, SettingsItsFolderLacksComeFromTheDisc) {
  const std::vector<std::string> line = {"installer", "t", "Velmora", Win("source"), Win("game"), "velmora", "uninstall", "f", "f"};
  VostSetCommandLine(Base::Auxiliary::QuoteArguments(line).c_str());
  ASSERT_TRUE(SetCurrentDirectoryA(Win("run").c_str()));
  EXPECT_EQ(Installer::InstallerMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL),
            Base::Auxiliary::kExitInstalled);
  const std::vector<VostDialogTraceEntry> trace = VostGetDialogTrace();
  const auto picture = std::find_if(trace.begin(), trace.end(), [](const VostDialogTraceEntry& e) {
    return e.dialogId == 101 && e.control == 1002 && e.change == VostDialogChange::kPicture;
  });
  ASSERT_NE(picture, trace.end());
  EXPECT_NE(picture->value, 0) << "the first picture the disc's settings name, from the disc";
  EXPECT_EQ(Read("game/a.bin"), "a");
}

}  // namespace
