#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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
    m_Window = CreateWindowExA(0, "D3D8TestWindow", "d3d8", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(nullptr, m_Window);
    m_D3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = Parameters();
    ASSERT_EQ(S_OK, m_D3d->CreateDevice(0, D3DDEVTYPE_HAL, m_Window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_Device));
  }

  void TearDown() override {
    ChangeDisplaySettingsA(nullptr, 0);
    if (m_Device) m_Device->Release();
    if (m_D3d) m_D3d->Release();
    DestroyWindow(m_Window);
    VostUseRecordedDisplay(nullptr, 0);
  }

  static D3DPRESENT_PARAMETERS Parameters() {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    return pp;
  }

  // A full-screen request for a mode of the recorded display.
  static DEVMODEA Mode(DWORD width, DWORD height, DWORD bits) {
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bits;
    return mode;
  }

  HWND m_Window = nullptr;
  IDirect3D8* m_D3d = nullptr;
  IDirect3DDevice8* m_Device = nullptr;
};

TEST_F(WindowDevice, BackBufferTakesTheClientAreaAndPresentsIntoTheWindow) {
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(S_OK, m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  back->Release();
  EXPECT_EQ(64u, desc.Width);
  EXPECT_EQ(48u, desc.Height);
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0);
  EXPECT_EQ(S_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
}

// Frames that change only in some rows (a strip at the top and one at the bottom moving, as the
// menu screens draw) reach the window whole: the window shows each frame as the front buffer holds it.
TEST_F(WindowDevice, FramesDrawnInPartReachTheWindowWhole) {
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
  };
  auto quad = [&](float left, float top, float right, float bottom, D3DCOLOR color) {
    const Vertex corners[4] = {{left, top, 0, 1, color}, {right, top, 0, 1, color}, {left, bottom, 0, 1, color},
                               {right, bottom, 0, 1, color}};
    ASSERT_EQ(S_OK, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(Vertex)));
  };
  IDirect3DSurface8* front = nullptr;
  ASSERT_EQ(S_OK, m_Device->CreateImageSurface(64, 48, D3DFMT_A8R8G8B8, &front));
  m_Device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  for (int frame = 0; frame < 5; ++frame) {
    SCOPED_TRACE(frame);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00102030, 1.0f, 0);
    m_Device->BeginScene();
    quad(0, 10, 64, 30, 0xFF808080u);
    quad(float(frame * 5), 1, float(frame * 5 + 12), 5, 0xFFFFFF00u);
    quad(float(40 - frame * 5), 40, float(52 - frame * 5), 46, 0xFF00FFFFu);
    m_Device->EndScene();
    ASSERT_EQ(S_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(S_OK, m_Device->GetFrontBuffer(front));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(S_OK, front->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(VostCaptureWindow(m_Window, shown, width, height));
    ASSERT_EQ(64, width);
    ASSERT_EQ(48, height);
    for (int y = 0; y < 48; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < 64; ++x) ASSERT_EQ(row[x] & 0xFFFFFF, shown[size_t(y) * 64 + x] & 0xFFFFFF) << x << "," << y;
    }
    front->UnlockRect();
  }
  front->Release();
}

TEST_F(WindowDevice, ChangingTheDisplayModeLosesTheDeviceUntilReset) {
  EXPECT_EQ(S_OK, m_Device->TestCooperativeLevel());
  DEVMODEA mode = Mode(800, 600, 16);
  ASSERT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN));
  EXPECT_EQ(D3DERR_DEVICELOST, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(D3DERR_DEVICENOTRESET, m_Device->TestCooperativeLevel());
  D3DPRESENT_PARAMETERS pp = Parameters();
  ASSERT_EQ(S_OK, m_Device->Reset(&pp));
  EXPECT_EQ(S_OK, m_Device->TestCooperativeLevel());
  ChangeDisplaySettingsA(nullptr, 0);  // leaving full screen loses it again
  EXPECT_EQ(D3DERR_DEVICENOTRESET, m_Device->TestCooperativeLevel());
  ASSERT_EQ(S_OK, m_Device->Reset(&pp));
  EXPECT_EQ(S_OK, m_Device->TestCooperativeLevel());
}

// The mode is watched through the display's change count: a device checked many times still
// sees a display put in place afterwards, and a mode set to the one it had changes nothing.
TEST_F(WindowDevice, DisplayChangesAfterManyChecksStillLoseTheDevice) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(S_OK, m_Device->TestCooperativeLevel());
  DEVMODEA same = Mode(1920, 1080, 32);
  ASSERT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(&same, CDS_FULLSCREEN));
  EXPECT_EQ(S_OK, m_Device->TestCooperativeLevel());
  EXPECT_EQ(S_OK, m_Device->TestCooperativeLevel());
  const VostDisplayMode other[] = {{1280, 720, 32, 60}};
  VostUseRecordedDisplay(other, 1);
  EXPECT_EQ(D3DERR_DEVICENOTRESET, m_Device->TestCooperativeLevel());
  D3DPRESENT_PARAMETERS pp = Parameters();
  ASSERT_EQ(S_OK, m_Device->Reset(&pp));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(S_OK, m_Device->TestCooperativeLevel());
}

}  // namespace
