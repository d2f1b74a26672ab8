// What the system report asks of the machine: memory figures, the display adapter, the version.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>

#include "platform/win32/Windows.h"
#include "platform/win32/kernel/VersionControl.h"
#include "platform/win32/user/GuiResources.h"
#include "platform/win32/user/UserControl.h"

namespace {

TEST(MachineQueriesTest, MemoryFiguresComeFromTheKernelAndTheAddressSpace) {
  MEMORYSTATUS status{};
  GlobalMemoryStatus(&status);
  EXPECT_EQ(sizeof(MEMORYSTATUS), status.dwLength);
  EXPECT_GT(status.dwTotalPhys, SIZE_T(0));
  EXPECT_GT(status.dwAvailPhys, SIZE_T(0));
  EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
  EXPECT_LE(status.dwMemoryLoad, 100u);
  EXPECT_GE(status.dwTotalPageFile, status.dwTotalPhys);
  rlimit limit{};
  ASSERT_EQ(0, getrlimit(RLIMIT_AS, &limit));
  // Without an address space limit the expected total is 1 << 47 bytes (128 TiB); a higher limit
  // is cut to that by the min below, while one of 4 GiB stays 4 GiB.
  const SIZE_T expected = limit.rlim_cur == RLIM_INFINITY ? SIZE_T(1) << 47 : SIZE_T(limit.rlim_cur);
  EXPECT_EQ(std::min(expected, SIZE_T(1) << 47), status.dwTotalVirtual);
  // What is mapped already (this test program at least) is not available.
  EXPECT_LT(status.dwAvailVirtual, status.dwTotalVirtual);
  EXPECT_GT(status.dwAvailVirtual, SIZE_T(0));
}

// Named as the system names the display, not by a Windows device path.
TEST(MachineQueriesTest, OneDisplayAdapterNamedAfterTheDisplay) {
  DISPLAY_DEVICEA device{};
  device.cb = sizeof device;
  ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 0, &device, 0));
  if (VostIsHeadless()) {
    EXPECT_STREQ("dummy", device.DeviceName);
    EXPECT_STREQ("dummy", device.DeviceString);
  }
  EXPECT_EQ(nullptr, std::strchr(device.DeviceName, '\\')) << device.DeviceName;
  EXPECT_NE('\0', device.DeviceName[0]);
  EXPECT_NE('\0', device.DeviceString[0]);
  EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 1, &device, 0));
  EXPECT_FALSE(EnumDisplayDevicesA("\\\\.\\DISPLAY1", 0, &device, 0));
  // A size of 4 cannot hold the structure, so even adapter 0, found above with the full size, must
  // be refused.
  device.cb = 4;
  EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 0, &device, 0));
}

TEST(MachineQueriesTest, PinnedWindowsVersionIsReportedUntilReleased) {
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof info;
  const VostWindowsVersion xp{5, 1, 2600, VER_PLATFORM_WIN32_NT, 3};
  VostPinWindowsVersion(&xp);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(5u, info.dwMajorVersion);
  EXPECT_EQ(1u, info.dwMinorVersion);
  EXPECT_EQ(2600u, info.dwBuildNumber);
  EXPECT_EQ(3, info.wServicePackMajor);
  // Major version in the low byte, minor in the next, build in the high word: 2600 is 0xA28, so
  // the whole is 0x0A280105.
  EXPECT_EQ(5u | (1u << 8) | (2600u << 16), GetVersion());
  // The pin outlasts the call that sets it, so it has to be released here or later tests in this
  // process would still see 5.1.
  VostPinWindowsVersion(nullptr);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(10u, info.dwMajorVersion);
  EXPECT_EQ(0u, info.dwMinorVersion);
  EXPECT_EQ(0, info.wServicePackMajor);
}

}  // namespace

namespace {

TEST(MachineQueriesTest, GuiResourcesCountLiveObjectsOfThisProcess) {
  // Counts are compared with a starting figure, not with zero, because the process may already
  // hold objects of its own.
  const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontA(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "");
  // The device context and the font make two. The font is never selected into the context, so it
  // can be deleted first.
  EXPECT_EQ(gdiBefore + 2, GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
  DeleteObject(font);
  DeleteDC(dc);
  EXPECT_EQ(gdiBefore, GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));

  const DWORD userBefore = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "GuiResourcesTest";
  RegisterClassExA(&windowClass);
  HWND window = CreateWindowExA(0, "GuiResourcesTest", "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  // Only the window adds to the count; the class registered just before it does not.
  EXPECT_EQ(userBefore + 1, GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
  DestroyWindow(window);
  // The window has to be destroyed first, since a class cannot be unregistered while a window of
  // it exists.
  UnregisterClassA("GuiResourcesTest", nullptr);
  EXPECT_EQ(userBefore, GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));

  // A handle that is no process and a kind of object that is not known both give 0.
  EXPECT_EQ(0u, GetGuiResources(reinterpret_cast<HANDLE>(0x1234), GR_GDIOBJECTS));
  EXPECT_EQ(0u, GetGuiResources(GetCurrentProcess(), 7));
}

}  // namespace
