// DeviceLoss on its own: a device lost by a test or by a change of the display's mode, what
// TestCooperativeLevel answers meanwhile, and when a reset may be tried and is refused.
#include <gtest/gtest.h>

#include "platform/d3d8/DeviceLoss.h"
#include "platform/d3d8/tests/TestWindow.h"

namespace vost::d3d8 {
namespace {

class DeviceLossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestDisplay();
    m_Window = MakeTestWindow("loss");
    ASSERT_NE(nullptr, m_Window);
    m_Loss.RememberDisplay();
  }
  void TearDown() override {
    ChangeDisplaySettingsA(nullptr, 0);
    DestroyWindow(m_Window);
    VostUseRecordedDisplay(nullptr, 0);
  }

  static void SetMode(DWORD width, DWORD height, DWORD bits) {
    DEVMODEA mode = FullScreenMode(width, height, bits);
    ASSERT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN));
  }

  HWND m_Window = nullptr;
  DeviceLoss m_Loss;
};

TEST_F(DeviceLossTest, ADeviceLostByATestAnswersAsToldUntilReset) {
  EXPECT_FALSE(m_Loss.Lost());
  EXPECT_EQ(S_OK, m_Loss.CooperativeLevel());
  EXPECT_EQ(60u, m_Loss.DisplayFrequency());
  m_Loss.Lose(false);
  EXPECT_TRUE(m_Loss.Lost());
  EXPECT_FALSE(m_Loss.MayReset());
  EXPECT_EQ(D3DERR_DEVICELOST, m_Loss.CooperativeLevel());
  EXPECT_FALSE(m_Loss.CheckDisplay(m_Window)) << "the display did not change";
  EXPECT_EQ(D3DERR_DEVICELOST, m_Loss.CooperativeLevel()) << "lost by a test, it waits to be allowed";
  m_Loss.AllowReset();
  EXPECT_TRUE(m_Loss.MayReset());
  EXPECT_EQ(D3DERR_DEVICENOTRESET, m_Loss.CooperativeLevel());
  m_Loss.FailNextReset();
  EXPECT_TRUE(m_Loss.RefusesReset(false));
  EXPECT_EQ(D3DERR_DEVICENOTRESET, m_Loss.CooperativeLevel());
  EXPECT_FALSE(m_Loss.RefusesReset(false)) << "only the next reset fails";
  EXPECT_TRUE(m_Loss.RefusesReset(true)) << "resources still held";
  m_Loss.Restored();
  EXPECT_EQ(S_OK, m_Loss.CooperativeLevel());
  m_Loss.Lose(true);
  EXPECT_EQ(D3DERR_DEVICENOTRESET, m_Loss.CooperativeLevel());
}

// A changed mode loses the device once; it may be reset while its window is not minimised. The
// mode remembered again at the reset is the new one; a mode set to the remembered one loses nothing.
TEST_F(DeviceLossTest, AChangedDisplayLosesTheDeviceOnceAndAMinimisedWindowKeepsItLost) {
  SetMode(1920, 1080, 32);
  EXPECT_FALSE(m_Loss.CheckDisplay(m_Window)) << "the mode it had";
  DefWindowProcA(m_Window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(IsIconic(m_Window));
  SetMode(800, 600, 16);
  EXPECT_TRUE(m_Loss.CheckDisplay(m_Window));
  EXPECT_EQ(D3DERR_DEVICELOST, m_Loss.CooperativeLevel());
  EXPECT_FALSE(m_Loss.CheckDisplay(m_Window)) << "lost once";
  EXPECT_FALSE(m_Loss.MayReset());
  DefWindowProcA(m_Window, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(m_Loss.CheckDisplay(m_Window));
  EXPECT_EQ(D3DERR_DEVICENOTRESET, m_Loss.CooperativeLevel());
  m_Loss.Restored();
  m_Loss.RememberDisplay();
  EXPECT_EQ(75u, m_Loss.DisplayFrequency());
  EXPECT_FALSE(m_Loss.CheckDisplay(m_Window));
  ChangeDisplaySettingsA(nullptr, 0);
  EXPECT_TRUE(m_Loss.CheckDisplay(nullptr)) << "leaving full screen loses it again";
  EXPECT_EQ(D3DERR_DEVICENOTRESET, m_Loss.CooperativeLevel()) << "without a window, resettable at once";
}

}  // namespace
}  // namespace vost::d3d8
