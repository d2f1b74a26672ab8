#include <gtest/gtest.h>

#include "sdk/base/window/ChangeDisplay.h"
#include "sdk/base/window/tests/RecordedDisplay.h"

namespace VostGameSDK4th::Base::AppFrame {
namespace {

// The desktop runs at 60 Hz; 800x600 exists only at 75 Hz, so the first, refresh-pinned
// switch fails and the second one, without the rate, succeeds.
class ChangeDisplayTest : public RecordedDisplay {
 protected:
  void SetUp() override { UseModes({{1920, 1080, 32, 60}, {1280, 720, 32, 60}, {800, 600, 16, 75}}); }
};

TEST_F(ChangeDisplayTest, SupportIsAskedWithATestCall) {
  CChangeDisplayWin32API changer;
  EXPECT_TRUE(changer.IsSupported(123, 45, 0));
  EXPECT_TRUE(Calls().empty());  // depth 0 asks nobody
  EXPECT_TRUE(changer.IsSupported(800, 600, 15));
  EXPECT_FALSE(changer.IsSupported(800, 600, 32));
  auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].bitsPerPixel, 16);  // 15 is asked as 16
  EXPECT_EQ(calls[0].flags, static_cast<DWORD>(CDS_TEST));
  EXPECT_EQ(calls[0].fields, static_cast<DWORD>(0x1C0000));
  EXPECT_EQ(changer.GetType(), 1);
  EXPECT_FALSE(changer.IsChanged());
}

TEST_F(ChangeDisplayTest, SwitchPinsTheRefreshRateFirstThenDropsIt) {
  CChangeDisplayWin32API changer;
  ASSERT_TRUE(changer.ChangeDisplay(800, 600, 16));
  EXPECT_TRUE(changer.IsChanged());
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  ASSERT_TRUE(changer.Reset());
  EXPECT_FALSE(changer.IsChanged());
  EXPECT_TRUE(changer.Reset());  // nothing left to put back: no call
  auto calls = Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].fields, static_cast<DWORD>(0x5C0000));
  EXPECT_EQ(calls[0].refreshRate, 60);
  EXPECT_EQ(calls[0].flags, static_cast<DWORD>(CDS_FULLSCREEN));
  EXPECT_NE(calls[0].result, DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(calls[1].fields, static_cast<DWORD>(0x1C0000));
  EXPECT_EQ(calls[1].result, DISP_CHANGE_SUCCESSFUL);
  EXPECT_TRUE(calls[2].reset);
}

TEST_F(ChangeDisplayTest, AFailedSwitchStillCountsAsChanged) {
  {
    CChangeDisplayWin32API changer;
    EXPECT_FALSE(changer.ChangeDisplay(640, 480, 32));
    EXPECT_TRUE(changer.IsChanged());
    EXPECT_EQ(changer.ChangeDisplay(640, 480, 0), true);  // depth 0 resets
    EXPECT_FALSE(changer.IsChanged());
    ASSERT_TRUE(changer.ChangeDisplay(1280, 720, 32));
  }
  // The destructor put the desktop back.
  auto calls = Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_TRUE(calls.back().reset);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
}

}  // namespace
}  // namespace VostGameSDK4th::Base::AppFrame
