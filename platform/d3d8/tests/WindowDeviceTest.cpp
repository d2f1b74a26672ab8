#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/DeviceProfile.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserControl.h"

namespace {

class WindowDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    const VostDisplayMode modes[] = {{1920, 1080, 32, 60}, {800, 600, 16, 75}};
    VostUseRecordedDisplay(modes, 2);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "D3D8TestWindow";
    RegisterClassExA(&windowClass);
    window_ = CreateWindowExA(0, "D3D8TestWindow", "d3d8", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(nullptr, window_);
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = Parameters();
    ASSERT_EQ(S_OK, d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_));
  }

  void TearDown() override {
    ChangeDisplaySettingsA(nullptr, 0);
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    DestroyWindow(window_);
    VostUseRecordedDisplay(nullptr, 0);
  }

  static D3DPRESENT_PARAMETERS Parameters() {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    return pp;
  }

  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

TEST_F(WindowDevice, BackBufferTakesTheClientAreaAndPresentsIntoTheWindow) {
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(S_OK, device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  back->Release();
  EXPECT_EQ(64u, desc.Width);
  EXPECT_EQ(48u, desc.Height);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0);
  EXPECT_EQ(S_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(WindowDevice, ChangingTheDisplayModeLosesTheDeviceUntilReset) {
  EXPECT_EQ(S_OK, device_->TestCooperativeLevel());
  DEVMODEA mode;
  std::memset(&mode, 0, sizeof mode);
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  mode.dmPelsWidth = 800;
  mode.dmPelsHeight = 600;
  mode.dmBitsPerPel = 16;
  ASSERT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN));
  EXPECT_EQ(D3DERR_DEVICELOST, device_->Present(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(D3DERR_DEVICENOTRESET, device_->TestCooperativeLevel());
  D3DPRESENT_PARAMETERS pp = Parameters();
  ASSERT_EQ(S_OK, device_->Reset(&pp));
  EXPECT_EQ(S_OK, device_->TestCooperativeLevel());
  ChangeDisplaySettingsA(nullptr, 0);  // leaving full screen loses it again
  EXPECT_EQ(D3DERR_DEVICENOTRESET, device_->TestCooperativeLevel());
  ASSERT_EQ(S_OK, device_->Reset(&pp));
  EXPECT_EQ(S_OK, device_->TestCooperativeLevel());
}

}  // namespace
