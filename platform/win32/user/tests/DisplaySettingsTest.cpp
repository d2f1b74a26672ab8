/*
 * Checks how display modes are listed, tested and switched, first on the machine's real display
 * and then on a recorded one with three fixed modes. The recorded display also logs calls to
 * ChangeDisplaySettingsA, which the tests read back. A switched mode is shared by the whole
 * process, so the fixture resets it and puts the recorded display away after each test.
 */
#include <gtest/gtest.h>

#include "platform/win32/user/Present.h"
#include "platform/win32/user/tests/UserTestWindow.h"

#include <SDL.h>

#include <cstring>
#include <vector>

namespace vost::user::test {
namespace {

class DisplaySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first entry acts as the desktop's mode. 800x600 exists in 16 bits alone and is the one
    // mode at 75 Hz, so a wrong depth or rate can be told from a wrong size.
    const VostDisplayMode modes[] = {{1920, 1080, 32, 60}, {1280, 720, 32, 60}, {800, 600, 16, 75}};
    VostUseRecordedDisplay(modes, 3);
    VostClearDisplayCalls();
  }
  void TearDown() override {
    // Resets the mode while the recorded display is still in use, so that a test that stopped
    // halfway leaves no changed screen to the next.
    ChangeDisplaySettingsA(nullptr, 0);
    VostUseRecordedDisplay(nullptr, 0);
  }
  // Builds a request for a mode. A rate of 0 leaves DM_DISPLAYFREQUENCY out of dmFields, so the
  // request does not ask for a rate.
  static DEVMODEA Mode(int width, int height, int bits, int rate) {
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | (rate ? DM_DISPLAYFREQUENCY : 0);
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bits;
    mode.dmDisplayFrequency = rate;
    return mode;
  }
};

// The desktop's mode is one of the display's own: it is listed once, first.
TEST(RealDisplaySettingsTest, ListEachModeOnceWithTheDesktopFirst) {
  DEVMODEA desktop{};
  desktop.dmSize = sizeof desktop;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop));
  std::vector<DEVMODEA> modes;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  // The list has no count: indexes run from 0 until the call fails.
  for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &mode); ++i) modes.push_back(mode);
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes[0].dmPelsWidth, desktop.dmPelsWidth);
  EXPECT_EQ(modes[0].dmPelsHeight, desktop.dmPelsHeight);
  // Two modes are the same if size, depth and rate all agree; the same size at another depth or
  // rate may be listed again.
  for (size_t a = 0; a < modes.size(); ++a)
    for (size_t b = a + 1; b < modes.size(); ++b)
      EXPECT_FALSE(modes[a].dmPelsWidth == modes[b].dmPelsWidth && modes[a].dmPelsHeight == modes[b].dmPelsHeight &&
                   modes[a].dmBitsPerPel == modes[b].dmBitsPerPel &&
                   modes[a].dmDisplayFrequency == modes[b].dmDisplayFrequency)
          << "modes " << a << " and " << b << ": " << modes[a].dmPelsWidth << "x" << modes[a].dmPelsHeight;
}

// Full screen scales the frame into a desktop-sized window: every common size that fits on the
// desktop is a mode in either depth, whatever modes the window system itself has, and full screen
// can be entered at each.
TEST(RealDisplaySettingsTest, CommonSizesOnTheDesktopAreModesInEitherDepth) {
  DEVMODEA desktop{};
  desktop.dmSize = sizeof desktop;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop));
  const SIZE sizes[] = {{800, 600}, {1024, 768}, {1280, 960}, {800, 450}, {1024, 576}, {1280, 720}};
  for (const SIZE& size : sizes)
    for (DWORD bits : {16u, 32u}) {
      // Both sides must fit: on a 1280x720 desktop, 1280x960 is refused for its height while
      // 1024x576 is accepted.
      const bool fits = DWORD(size.cx) <= desktop.dmPelsWidth && DWORD(size.cy) <= desktop.dmPelsHeight;
      DEVMODEA wanted{};
      wanted.dmSize = sizeof wanted;
      wanted.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
      wanted.dmPelsWidth = DWORD(size.cx);
      wanted.dmPelsHeight = DWORD(size.cy);
      wanted.dmBitsPerPel = bits;
      EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_TEST), fits ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_BADMODE)
          << size.cx << "x" << size.cy << "x" << bits;
    }
}

TEST_F(DisplaySettingsTest, TestsAnswerFromTheDisplaysModes) {
  struct Case {
    int width, height, bits, rate;
    LONG expected;
  };
  // 1280x720 is refused at 75 Hz and in 16 bits, as the list has it at 60 Hz and 32 bits alone;
  // without a rate it matches.
  const Case cases[] = {
      {1280, 720, 32, 0, DISP_CHANGE_SUCCESSFUL}, {1280, 720, 32, 60, DISP_CHANGE_SUCCESSFUL},
      {1280, 720, 32, 75, DISP_CHANGE_BADMODE},   {1280, 720, 16, 0, DISP_CHANGE_BADMODE},
      {800, 600, 16, 0, DISP_CHANGE_SUCCESSFUL},  {1024, 768, 32, 0, DISP_CHANGE_BADMODE},
  };
  for (const Case& c : cases) {
    DEVMODEA mode = Mode(c.width, c.height, c.bits, c.rate);
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_TEST), c.expected) << c.width << "x" << c.height << "x" << c.bits;
  }
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);  // tests change nothing
  VostDisplayCall calls[8];
  // Refused requests are logged too, so six cases give six calls. The array has room for more, so
  // an extra call would show.
  ASSERT_EQ(VostGetDisplayCalls(calls, 8), 6);
  EXPECT_EQ(calls[1].refreshRate, 60);
  EXPECT_EQ(calls[1].flags, static_cast<DWORD>(CDS_TEST));
}

TEST_F(DisplaySettingsTest, FullScreenChangesTheScreenUntilReset) {
  // Taken before the change and kept throughout: the same screen DC must report the new depth and
  // rate afterwards.
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(screen, VREFRESH), 60);
  DEVMODEA mode = Mode(800, 600, 16, 0);
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
  // No rate was asked for; 75 comes from the recorded mode that matched.
  EXPECT_EQ(GetDeviceCaps(screen, VREFRESH), 75);
  HWND window = CreateRecordingWindow(WS_POPUP | WS_VISIBLE, 800, 600);
  ASSERT_TRUE(SetWindowPos(window, HWND_TOP, 0, 0, 800, 600, SWP_FRAMECHANGED));
  // The full-screen window covers the display SDL has, whatever its size: the frame fills it.
  int width = 0, height = 0;
  EXPECT_EQ(PixelsNotShown(window, Pattern(800, 600), 800, 600, width, height), 0);
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  EXPECT_EQ(width, desktop.w);
  EXPECT_EQ(height, desktop.h);
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  DestroyWindow(window);
  VostDisplayCall calls[4];
  // Just the change and the reset are logged; the reset in TearDown comes later.
  ASSERT_EQ(VostGetDisplayCalls(calls, 4), 2);
  EXPECT_FALSE(calls[0].reset);
  EXPECT_EQ(calls[0].flags, static_cast<DWORD>(CDS_FULLSCREEN));
  EXPECT_TRUE(calls[1].reset);
}

}  // namespace
}  // namespace vost::user::test
