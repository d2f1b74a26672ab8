#include "sdk/graphics3d/tests/GraphicsFixture.h"
#include "platform/win32/kernel/DiskPath.h"
#include "platform/win32/kernel/Readable.h"

#include "sdk/base/system/CPUID.h"

#include <sys/utsname.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>  // its clocks: <chrono> does not compile in this file's character set

namespace Graphics3DTesting {
namespace {

class SystemReportTest : public GraphicsFixture {
 protected:
  // The report's lines (Shift-JIS bytes, as the literals of this file are compiled), complete
  // once the device that writes it is gone.
  std::vector<std::string> ReadReport() {
    m_Frame.reset();
    return ReadLines(InfoPath());
  }
  static std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(text.size(), start) << "every line ends with CR LF";
    return lines;
  }
  // The system as uname tells it: the report names the machine, not the Windows the framework is told of.
  static std::string RealSystem() {
    utsname system{};
    uname(&system);
    return std::string(system.sysname) + " " + system.release + " " + system.machine;
  }
  static std::string Labelled(const char* label, const std::string& value) {
    return std::string(40 - std::strlen(label), ' ') + label + " : " + value;
  }
};

TEST_F(SystemReportTest, DescribesTheMachineAndIsReplacedByTheNextRun) {
  StartFrame();
  std::vector<std::string> lines = ReadReport();
  ASSERT_GE(lines.size(), 85u);
  EXPECT_EQ("■■■■■システム情報■■■■■", lines[0]);
  // The program as a person finds it on disk, in the report's Shift-JIS (a checkout's folder may be
  // named in Japanese).
  EXPECT_EQ(VostReadablePath(VostProgramPath(std::filesystem::read_symlink("/proc/self/exe").string())), lines[1]);
  EXPECT_EQ("----------System----------", lines[3]);
  EXPECT_EQ(Labelled("OS名", RealSystem()), lines[4]);
  EXPECT_EQ(0u, lines[9].find(Labelled("最大物理メモリ", "")));
  EXPECT_EQ("----------Display----------", lines[14]);
  EXPECT_EQ(Labelled("デバイス種類", "dummy"), lines[15]);  // as the system names the display (headless)
  EXPECT_EQ(Labelled("最大VRAM量", "   128 MB"), lines[17]);
  EXPECT_EQ(Labelled("Width", "1024"), lines[21]);
  EXPECT_EQ(Labelled("Height", "768"), lines[22]);
  EXPECT_EQ(Labelled("RefreshRate", "60"), lines[23]);
  EXPECT_EQ(Labelled("Format", "X8R8G8B8"), lines[24]);
  EXPECT_EQ("----------Display Device Caps----------", lines[26]);
  EXPECT_EQ(Labelled("DeviceType", "HAL"), lines[27]);
  EXPECT_EQ(Labelled("AdapterOrdinal", "0x00000000"), lines[28]);
  EXPECT_EQ(Labelled("PixelShaderVersion", "0xFFFF0104"), lines[78]);
  EXPECT_EQ(0u, lines[79].find(Labelled("MaxPixelShaderValue", "")));
  EXPECT_EQ("", lines[80]);
  EXPECT_EQ("----------Display Format----------", lines[81]);
  EXPECT_EQ(" 1024×  768 :  60Hz : X8R8G8B8", lines[82]);
  EXPECT_EQ("  800×  600 :  60Hz : X8R8G8B8", lines[83]);
  EXPECT_EQ(" 1280×  960 :  75Hz : R5G6B5", lines[84]);
  const size_t firstRun = lines.size();

  Machine xp;
  xp.windowsXP = true;
  StartFrame(xp);
  lines = ReadReport();
  EXPECT_EQ(firstRun, lines.size());
  EXPECT_EQ(Labelled("OS名", RealSystem()), lines[4]) << "the real system, whatever Windows the framework is told of";
}

// A report that cannot be written (a full disk) leaves the last one whole.
TEST_F(SystemReportTest, OnAFullDiskTheLastReportStaysWhole) {
  StartFrame();
  const std::vector<std::string> last = ReadReport();
  ASSERT_GE(last.size(), 85u);
  Machine xp;
  xp.windowsXP = true;
  VostSetDiskFull(TRUE);
  StartFrame(xp);
  m_Frame.reset();
  VostSetDiskFull(FALSE);
  EXPECT_EQ(ReadLines(InfoPath()), last);
}

// The whole report of the headless device on the fixture's machine, held against a stored copy
// (data/info-headless.txt, Shift-JIS with CR LF as written): a stored line ending in "*" stands
// for the lines that begin as it does, where the value is the test machine's own (the program's
// path, the processor, the memory).
TEST_F(SystemReportTest, TheHeadlessDeviceWritesTheStoredReport) {
  StartFrame();
  const char* tests = std::getenv("VOST_TEST_DATA");  // sdk/graphics3d/tests
  const std::vector<std::string> stored =
      ReadLines(std::string(tests ? tests : "sdk/graphics3d/tests") + "/data/info-headless.txt");
  const std::vector<std::string> lines = ReadReport();
  ASSERT_EQ(stored.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& expected = stored[i];
    if (!expected.empty() && expected.back() == '*')
      EXPECT_EQ(0u, lines[i].compare(0, expected.size() - 1, expected, 0, expected.size() - 1))
          << "line " << i + 1 << ": " << lines[i];
    else
      EXPECT_EQ(expected, lines[i]) << "line " << i + 1;
  }
}

TEST_F(SystemReportTest, CardWithoutPixelShadersReportsWhatDirectDrawSaid) {
  Machine machine;
  machine.pixelShader = 0;
  machine.textureMiB = 256;
  StartFrame(machine);
  EXPECT_EQ(32u, Caps()->m_TextureVideoMemory);
  const std::vector<std::string> lines = ReadReport();
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(Labelled("最大VRAM量", "   256 MB"), lines[17]);
}

// A device made before 100 ms have passed since the program loaded does not wait for the
// processor's clock: its report is written once the clock is measured, whole, with the clock
// against the test's own measure of the counter's rate, and replaces the one before.
TEST_F(SystemReportTest, ADeviceMadeBeforeTheClockIsMeasuredLeavesTheWholeReport) {
  Machine xp;
  xp.windowsXP = true;
  StartFrame(xp);
  const std::vector<std::string> before = ReadReport();

  const auto started = std::chrono::steady_clock::now();
  const ULONGLONG startCycles = VostReadTimeStampCounter();
  VostGameSDK4th::Base::Auxiliary::CCPUID::RestartClockWindow();
  StartFrame();
  std::vector<std::string> lines = ReadReport();
  const double expected = double(VostReadTimeStampCounter() - startCycles) /
                          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(before.size(), lines.size());
  EXPECT_EQ(Labelled("OS名", RealSystem()), lines[4]);
  const std::string clockLabel = Labelled("CPU周波数(実測値)", "");
  ASSERT_EQ(0u, lines[7].find(clockLabel)) << lines[7];
  EXPECT_NEAR(std::atof(lines[7].c_str() + clockLabel.size()), expected, expected * 0.05 + 2) << lines[7];
  // Besides the system's name and the clock, only the free memory may differ.
  for (size_t i : {size_t(4), size_t(7), size_t(10), size_t(12)}) lines[i] = before[i];
  EXPECT_EQ(before, lines);
}

}  // namespace
}  // namespace Graphics3DTesting
