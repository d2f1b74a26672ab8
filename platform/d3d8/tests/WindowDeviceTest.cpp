#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/DeviceProfile.h"
#include "platform/d3d8/FrontBuffer.h"
#include "platform/d3d8/TestHooks.h"
#include "platform/d3d8/tests/DisplayGate.h"
#include "platform/d3d8/tests/TestWindow.h"
#include "platform/win32/kernel/TimeApi.h"
#include "platform/win32/user/Present.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserControl.h"

namespace {

class WindowDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestDisplay();
    m_Window = MakeTestWindow("d3d8");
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

  // A frame as the menu screens draw it: a band across, a strip at the top starting at `topX` and
  // one at the bottom starting at `bottomX`, then presented.
  void PresentStrips(float topX, float bottomX) {
    struct Vertex {
      float x, y, z, rhw;
      D3DCOLOR color;
    };
    auto quad = [&](float left, float top, float right, float bottom, D3DCOLOR color) {
      const Vertex corners[4] = {{left, top, 0, 1, color}, {right, top, 0, 1, color}, {left, bottom, 0, 1, color},
                                 {right, bottom, 0, 1, color}};
      ASSERT_EQ(S_OK, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(Vertex)));
    };
    m_Device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00102030, 1.0f, 0);
    m_Device->BeginScene();
    quad(0, 10, 64, 30, 0xFF808080u);
    quad(topX, 1, topX + 12, 5, 0xFFFFFF00u);
    quad(bottomX, 40, bottomX + 12, 46, 0xFF00FFFFu);
    m_Device->EndScene();
    ASSERT_EQ(S_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
  }

  // The front buffer's picture (X8R8G8B8, 64 x 48).
  std::vector<uint32_t> FrontPicture() {
    return PictureOf(D3DFMT_A8R8G8B8, [&](IDirect3DSurface8* copy) { return m_Device->GetFrontBuffer(copy); });
  }

  // The back buffer, which holds the last presented frame, as FrontPicture gives it.
  std::vector<uint32_t> BackPicture() {
    return PictureOf(D3DFMT_X8R8G8B8, [&](IDirect3DSurface8* copy) {
      IDirect3DSurface8* back = nullptr;
      HRESULT copied = m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
      if (copied == S_OK) copied = m_Device->CopyRects(back, nullptr, 0, copy, nullptr);
      if (back) back->Release();
      return copied;
    });
  }

  // The colours of a 64 x 48 picture `copy` puts into an image surface of `format`.
  template <typename Copy>
  std::vector<uint32_t> PictureOf(D3DFORMAT format, Copy copy) {
    std::vector<uint32_t> pixels;
    IDirect3DSurface8* image = nullptr;
    EXPECT_EQ(S_OK, m_Device->CreateImageSurface(64, 48, format, &image));
    if (!image) return pixels;
    D3DLOCKED_RECT locked;
    if (copy(image) == S_OK && image->LockRect(&locked, nullptr, D3DLOCK_READONLY) == S_OK) {
      for (int y = 0; y < 48; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 64; ++x) pixels.push_back(row[x] & 0xFFFFFF);
      }
      image->UnlockRect();
    }
    image->Release();
    return pixels;
  }

  // What the window shows, as FrontPicture gives it (called on the display thread or off it).
  std::vector<uint32_t> WindowPicture() {
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    if (!VostCaptureWindow(m_Window, shown, width, height) || width != 64 || height != 48) return {};
    for (uint32_t& pixel : shown) pixel &= 0xFFFFFF;
    return shown;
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
  for (int frame = 0; frame < 5; ++frame) {
    SCOPED_TRACE(frame);
    PresentStrips(float(frame * 5), float(40 - frame * 5));
    const std::vector<uint32_t> front = FrontPicture();
    ASSERT_EQ(front.size(), size_t(64 * 48));
    ASSERT_EQ(WindowPicture(), front);
  }
}

// Where the window's picture has the frame's size and holds the frame before, a frame's rows go
// straight into it; the front buffer reads them back before it is read or written itself, from the
// picture or from what the display thread kept of it when it took the picture back (to show it
// again, to put another picture there, for a new size). Every frame reaches the window and the
// front buffer whole, whatever came between two frames.
TEST_F(WindowDevice, FramesWrittenIntoTheWindowsPictureReachItAndTheFrontBufferWhole) {
  HWND second = MakeTestWindow("second", 70);
  ASSERT_NE(nullptr, second);
  const std::vector<uint32_t> flat(64 * 48, 0x00336699u);
  enum class Between { kNothing, kReadFront, kOtherPicture, kResize, kSizeBack, kOtherWindow, kReset };
  struct Step {
    float topX, bottomX;
    Between between;  // done before the frame
    bool written;     // the frame goes straight into the window's picture
    bool look;        // what the window shows is read after it (the display thread takes its picture back)
  };
  const Step steps[] = {
      {0, 40, Between::kNothing, false, true},  // the window holds nothing of the device's yet
      {5, 40, Between::kNothing, false, false},
      {5, 35, Between::kNothing, true, false},
      {5, 35, Between::kNothing, true, false},  // nothing drawn anew
      {10, 35, Between::kReadFront, true, false},
      {10, 30, Between::kOtherPicture, false, true},
      {15, 30, Between::kNothing, false, false},
      {15, 25, Between::kNothing, true, true},
      {20, 25, Between::kReadFront, false, false},  // read from what was kept
      {20, 20, Between::kNothing, true, false},
      {25, 20, Between::kResize, false, false},  // scaled into a picture of another size
      {25, 15, Between::kSizeBack, false, true},
      {30, 15, Between::kNothing, false, false},
      {30, 10, Between::kNothing, true, false},
      {35, 10, Between::kOtherWindow, false, true},
      {35, 5, Between::kNothing, false, false},
      {40, 5, Between::kNothing, true, false},
      {40, 0, Between::kReset, false, false},
      {45, 0, Between::kNothing, true, false},
      {45, 5, Between::kNothing, true, false},
  };
  std::vector<uint32_t> last;
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const Step& step = steps[i];
    switch (step.between) {
      case Between::kNothing:
        break;
      case Between::kReadFront:
        ASSERT_EQ(FrontPicture(), last);
        break;
      case Between::kOtherPicture:
        ASSERT_TRUE(VostPresentToWindow(m_Window, flat.data(), 64, 48, 64 * 4, FALSE));
        break;
      case Between::kResize:
      case Between::kSizeBack: {
        const int width = step.between == Between::kResize ? 80 : 64;
        ASSERT_TRUE(SetWindowPos(m_Window, nullptr, 0, 0, width, 48, SWP_NOMOVE | SWP_NOZORDER));
        break;
      }
      case Between::kOtherWindow:
        ASSERT_EQ(S_OK, m_Device->Present(nullptr, nullptr, second, nullptr));
        break;
      case Between::kReset: {
        D3DPRESENT_PARAMETERS pp = Parameters();
        ASSERT_EQ(S_OK, m_Device->Reset(&pp));
        break;
      }
    }
    const int writtenBefore = vost::d3d8::FramesWrittenIntoWindows(m_Device);
    PresentStrips(step.topX, step.bottomX);
    VostFlushDisplayEvents();  // the display thread is idle again: the next frame may be written
    EXPECT_EQ(vost::d3d8::FramesWrittenIntoWindows(m_Device) - writtenBefore, step.written ? 1 : 0);
    last = BackPicture();
    ASSERT_EQ(last.size(), size_t(64 * 48));
    if (step.look) {
      EXPECT_EQ(WindowPicture(), last);
    }
  }
  EXPECT_EQ(FrontPicture(), last);
  EXPECT_EQ(WindowPicture(), last);
  DestroyWindow(second);
}

// Present does not wait for the display thread to show the frame: frames presented while that
// thread is held reach the window later, each in its turn and as the front buffer held it, also
// when the next frame had to be written before the window had taken the last (the strips move in
// turn, so a frame's own rows are not the ones the frame before changed).
TEST_F(WindowDevice, FramesPresentedWhileTheWindowIsBusyReachItInTheirTurn) {
  if (vost::d3d8::AvailableProcessors() == 1) GTEST_SKIP() << "with one processor Present waits for the window";
  struct Step {
    float topX, bottomX;
    int hold;  // the gate queued before the frame, or -1
    int open;  // the gate opened after it, or -1: the display thread then goes on to the next gate
  };
  const Step steps[] = {
      {0, 40, 0, -1},   // the window has not taken it
      {5, 40, 1, 0},    // nor this, written while it had not taken the first; then it takes the first
      {5, 35, -1, 1},   // written while it had taken the first but not the second; then all
      {10, 35, -1, -1}, // while it is free
      {10, 30, -1, -1},
      {15, 30, 2, -1},  // held again, pictures of earlier frames behind in other rows
      {15, 25, -1, 2},
  };
  DisplayGate gates[3];
  std::vector<std::vector<uint32_t>> expected, shown(std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    if (step.hold >= 0) gates[step.hold].Queue();
    PresentStrips(step.topX, step.bottomX);
    expected.push_back(FrontPicture());
    VostQueueDisplayTask([this, &shown, i] { shown[i] = WindowPicture(); });
    if (step.open < 0) continue;
    gates[step.open].Open();
    const bool heldNext = step.open + 1 < int(std::size(gates)) && gates[step.open + 1].Queued();
    heldNext ? gates[step.open + 1].WaitUntilReached() : WaitForTheDisplayThread();
  }
  WaitForTheDisplayThread();
  for (const DisplayGate& gate : gates) EXPECT_FALSE(gate.TimedOut());
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(expected[i].size(), size_t(64 * 48));
    EXPECT_EQ(shown[i], expected[i]);
  }
  EXPECT_EQ(WindowPicture(), expected.back());
}

// While the window still reads the front buffer's picture, a frame goes into the other one,
// brought level with it first except in the rows the frame writes whole (runs empty or outside
// the picture change nothing); once the window is done with a picture, frames go into it in place.
TEST_F(WindowDevice, TheFrontBufferWritesBesideThePictureTheWindowReads) {
  vost::d3d8::FrontBuffer front;
  front.Reset(64, 48);
  auto write = [&](int top, int bottom, uint32_t color) {
    for (int y = top; y < bottom; ++y) std::fill(front.Row(UINT(y)), front.Row(UINT(y)) + 64, color);
    front.Wrote(top, bottom);
  };
  auto rowColor = [&](int y) { return front.Pixels()[size_t(y) * 64]; };
  auto handOver = [&] {
    front.HandedOver(VostQueuePresentToWindow(m_Window, front.Pixels(), 64, 48, 64 * 4, nullptr, nullptr, 0, FALSE));
  };
  const std::pair<int, int> none[] = {{0, 0}};
  front.MakeWritable(none);
  write(0, 48, 0xFF0000AAu);
  const uint32_t* first = front.Pixels();
  DisplayGate gates[2];
  gates[0].Queue();
  handOver();
  const std::pair<int, int> middle[] = {{10, 20}};
  front.MakeWritable(middle);
  EXPECT_NE(front.Pixels(), first);
  write(10, 20, 0xFF00BB00u);
  front.MakeWritable(none);  // not handed over: written in place
  const uint32_t* second = front.Pixels();
  EXPECT_NE(second, first);
  write(30, 40, 0xFFCC0000u);
  gates[1].Queue();
  handOver();
  gates[0].Open();
  gates[1].WaitUntilReached();  // the window is done with the first picture, not the second
  const std::pair<int, int> rewritten[] = {{30, 40}, {25, 5}, {-3, 2}, {50, 60}};
  front.MakeWritable(rewritten);
  EXPECT_EQ(front.Pixels(), first);
  for (int y = 0; y < 48; ++y) EXPECT_EQ(rowColor(y), y >= 10 && y < 20 ? 0xFF00BB00u : 0xFF0000AAu) << y;
  write(30, 40, 0xFFCC0000u);
  gates[1].Open();
  WaitForTheDisplayThread();
  EXPECT_FALSE(gates[0].TimedOut() || gates[1].TimedOut());
  front.MakeWritable(none);
  EXPECT_EQ(front.Pixels(), first);
}

// A device made where the thread may run on one processor only waits in Present until the display
// thread has shown the frame: it could not show it sooner anyway.
TEST_F(WindowDevice, WithOneProcessorPresentWaitsForTheWindow) {
  cpu_set_t allowed, one;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof allowed, &allowed));
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &one);
    break;
  }
  ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));
  m_Device->Release();
  D3DPRESENT_PARAMETERS pp = Parameters();
  const HRESULT made =
      m_D3d->CreateDevice(0, D3DDEVTYPE_HAL, m_Window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_Device);
  ASSERT_EQ(0, sched_setaffinity(0, sizeof allowed, &allowed));
  ASSERT_EQ(S_OK, made);
  DisplayGate gate;
  gate.Queue();
  std::thread opener([&gate] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.Open();
  });
  PresentStrips(0, 40);
  EXPECT_TRUE(gate.Passed());  // the frame queued after the gate is shown
  opener.join();
  WaitForTheDisplayThread();
  EXPECT_FALSE(gate.TimedOut());
}

TEST_F(WindowDevice, ChangingTheDisplayModeLosesTheDeviceUntilReset) {
  EXPECT_EQ(S_OK, m_Device->TestCooperativeLevel());
  DEVMODEA mode = FullScreenMode(800, 600, 16);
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
  DEVMODEA same = FullScreenMode(1920, 1080, 32);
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

// Only a device that shows its frames in a window at the display's rate (the vertical-sync copy)
// draws on its raster threads just the frames that would be late on the calling thread alone: here
// those begun 12 ms after the last present (half the 60 Hz interval is 8.3 ms), not those begun 2 ms
// after it. A plain copy, or no window, shares every frame large enough, as drawn back to back. The
// clock is driven.
TEST_F(WindowDevice, OnlyFramesShownAtTheDisplaysRateKeepTheRasterThreadsForLateFrames) {
  struct Case {
    const char* name;
    D3DSWAPEFFECT effect;
    bool window, paced;
  };
  const Case cases[] = {{"vertical-sync copy to a window", D3DSWAPEFFECT_COPY_VSYNC, true, true},
                        {"copy to a window", D3DSWAPEFFECT_COPY, true, false},
                        {"vertical-sync copy without a window", D3DSWAPEFFECT_COPY_VSYNC, false, false}};
  vost::d3d8::DeviceProfile profile = vost::d3d8::DefaultProfile();
  profile.rasterThreads = 2;
  vost::d3d8::SetProfile(&profile);
  VostDriveClock(1000);
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
  };
  for (const Case& c : cases) {
    D3DPRESENT_PARAMETERS pp = Parameters();
    pp.SwapEffect = c.effect;
    pp.BackBufferWidth = pp.BackBufferHeight = 256;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(S_OK, m_D3d->CreateDevice(0, D3DDEVTYPE_HAL, c.window ? m_Window : nullptr,
                                        D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device));
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const DWORD starts[] = {2, 12, 2, 2, 12};
    for (size_t frame = 0; frame < std::size(starts); ++frame) {
      VostAdvanceClock(starts[frame]);
      const int shared = vost::d3d8::SharedRasterFlushes(device);
      device->BeginScene();
      for (DWORD layer = 0; layer < 3; ++layer) {
        const D3DCOLOR color = 0x80000000u | DWORD(frame) * 0x302010u | layer * 0x40u;
        const Vertex corners[4] = {{0, 0, 0, 1, color}, {256, 0, 0, 1, color}, {0, 256, 0, 1, color}, {256, 256, 0, 1, color}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(Vertex));
      }
      device->EndScene();
      ASSERT_EQ(S_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
      EXPECT_EQ(!c.paced || starts[frame] > 8, vost::d3d8::SharedRasterFlushes(device) > shared)
          << c.name << ", frame " << frame;
    }
    device->Release();
  }
  VostReleaseClock();
  vost::d3d8::SetProfile(nullptr);
}

}  // namespace
