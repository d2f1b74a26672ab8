// A window of the test thread's own application with the draw frame's Direct3D device on a
// chosen card and display, its log lines captured and its system report in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/DeviceProfile.h"
#include "platform/d3d8/TestHooks.h"
#include "platform/win32/Windows.h"
#include "platform/win32/kernel/VersionControl.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/math/BlendTables.h"
#include "sdk/base/tests/LogCapture.h"
#include "sdk/base/window/Window.h"
#include "sdk/graphics2d/surface/Surface.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/DrawTypes.h"
#include "sdk/graphics3d/tests/WindowApp.h"
#include "testsupport/ScratchFolder.h"

namespace Graphics3DTesting {

namespace AppFrame = VostGameSDK4th::Base::AppFrame;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace Graphics2D = VostGameSDK4th::Base::Graphics::Graphics2D;

using TestApp = WindowApp;

// A card: texture memory (MiB), pixel shader version (0 for none), refresh rate of the display.
struct Machine {
  DWORD textureMiB = 128;
  DWORD pixelShader = D3DPS_VERSION(1, 4);
  int refreshRate = 60;
  // This mode goes first in the display list, with refreshRate; UseMachine adds two fixed modes
  // after it.
  int width = 1024, height = 768, bitsPerPixel = 32;
  // One bit per device type, 1u << type; 0 refuses none.
  DWORD refusedDeviceTypes = 0;
  DWORD refusedTextureFormats = 0;
  DWORD maxTextureSize = 2048;
  bool squareOnly = false;
  bool windowsXP = false;
  bool drawsEveryFrameWhole = false;  // the device's frame shortcut off
};

// SetUp prepares the process and StartFrame, called by the test, makes the window and device.
// Device(), Caps() and Raw() are of use only after that.
class GraphicsFixture : public ::testing::Test {
 protected:
  static constexpr int kClientWidth = 64, kClientHeight = 48;

  void SetUp() override {
    // As the application initializer does at start-up: text rendering and blits need them.
    VostGameSDK4th::Base::Graphics::Graphics2D::BuildBlendTables();
    m_DataHome = vost::test::MakeScratchFolder("graphics3d").string();
    // The 1 replaces a value already set. It has to happen before StartFrame, so that the report
    // lands in the scratch folder, where InfoPath() looks.
    setenv("XDG_DATA_HOME", m_DataHome.c_str(), 1);
  }

  void TearDown() override {
    // The frame goes before the window it draws on. The calls after them undo the process-wide
    // settings of UseMachine, so one test's machine doesn't reach the next.
    m_Frame.reset();
    CloseWindow();
    vost::d3d8::SetProfile(nullptr);
    VostSetTextureMemoryBytes(0);
    VostPinWindowsVersion(nullptr);
    VostUseRecordedDisplay(nullptr, 0);
    // With an error code, remove_all reports a failure instead of throwing, so a leftover folder
    // doesn't fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(m_DataHome, ignored);
  }

  // These settings belong to the process, not to a device, so they must be in place before the
  // draw frame is made.
  void UseMachine(const Machine& machine) {
    const VostDisplayMode modes[] = {{machine.width, machine.height, machine.bitsPerPixel, machine.refreshRate},
                                     {800, 600, 32, 60},
                                     {1280, 960, 16, 75}};
    VostUseRecordedDisplay(modes, 3);
    vost::d3d8::DeviceProfile profile = vost::d3d8::DefaultProfile();
    profile.pixelShaderVersion = machine.pixelShader ? machine.pixelShader : 0;
    profile.refusedDeviceTypes = machine.refusedDeviceTypes;
    profile.refusedTextureFormats = machine.refusedTextureFormats;
    profile.maxTextureSize = machine.maxTextureSize;
    profile.squareOnly = machine.squareOnly;
    profile.rasterThreads = 1;
    if (machine.drawsEveryFrameWhole) profile.frameShortcut = vost::d3d8::FrameShortcut::kOff;
    vost::d3d8::SetProfile(&profile);
    // MiB to bytes: 128 << 20 is 134217728. In 32 bits the largest count that fits is 4095; 4096
    // would wrap to 0.
    VostSetTextureMemoryBytes(machine.textureMiB << 20);
    const VostWindowsVersion xp{5, 1, 2600, VER_PLATFORM_WIN32_NT, 3};
    VostPinWindowsVersion(machine.windowsXP ? &xp : nullptr);
  }

  void OpenWindow() {
    // A second StartFrame in one test keeps the window and replaces only the frame.
    if (m_App) return;
    m_App = std::make_unique<TestApp>();
    ASSERT_TRUE(m_App->Open("Graphics3DTest", kClientWidth, kClientHeight));
    Activate();
  }

  void Activate() {
    VostInjectRestore(Window());
    VostInjectFocus(Window(), true);
    // Handles the injected restore and focus now, so the window is active before StartFrame goes
    // on to make the frame.
    VostPumpMessages();
  }

  void CloseWindow() {
    if (!m_App) return;
    // Unregistered while the object still exists, then the window is destroyed and the application
    // freed last. The early return lets a test that opened no window tear down as well.
    AppFrame::CAppManager::GetInstance()->UnregisterAppBase(m_App.get());
    m_App->window.Destroy();
    m_App.reset();
  }

  // The draw frame on a window of the machine.
  void StartFrame(const Machine& machine = Machine()) {
    UseMachine(machine);
    OpenWindow();
    // The new frame is built before the assignment destroys the old one. A test that starts
    // several frames and wants only one alive at a time resets m_Frame first.
    m_Frame = std::make_unique<G3D::CDirect3DDrawFrame>();
  }

  HWND Window() { return m_App ? m_App->window.GetHWnd() : nullptr; }
  G3D::CD3DDevice* Device() { return G3D::CD3DDeviceReference::GetDevice(); }
  G3D::CD3DDeviceCaps* Caps() { return G3D::CD3DDeviceReference::GetDeviceCaps(); }
  // Null when every creation step failed. Don't keep the pointer across a new StartFrame.
  IDirect3DDevice8* Raw() { return Device()->GetDirect3DDevice(); }
  // A window-sized picture of the current render target (X8R8G8B8 values).
  std::vector<uint32_t> ReadTarget() {
    IDirect3DSurface8* target = Device()->GetRenderTargetSurface();
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    // The target's pixels are copied to a plain surface for reading, since a render target can't
    // in general be locked.
    IDirect3DSurface8* copy = Device()->CreateSurface(desc.Width, desc.Height, desc.Format);
    const RECT all{0, 0, LONG(desc.Width), LONG(desc.Height)};
    const POINT origin{0, 0};
    EXPECT_TRUE(Device()->CopyRects(copy, target, &origin, &all));
    D3DLOCKED_RECT locked;
    copy->LockRect(&locked, nullptr, 0);
    std::vector<uint32_t> pixels(desc.Width * desc.Height);
    // Rows are copied one by one because the pitch may exceed the width in bytes. For the 64 x 48
    // window, row y starts at pixels[y * 64]. The format must have four bytes a pixel.
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&pixels[y * desc.Width], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
    copy->UnlockRect();
    copy->Release();
    target->Release();
    return pixels;
  }

  void StartRecording() { vost::d3d8::StartRecording(Raw()); }
  // The recorded calls, without the loss tests every operation makes first.
  std::vector<vost::d3d8::RecordedCall> Recorded() {
    std::vector<vost::d3d8::RecordedCall> calls;
    // Takes the recording away from the device, so a test that needs both the calls and the quads
    // keeps this result and passes it to QuadsOf.
    for (auto& call : vost::d3d8::TakeRecording(Raw()))
      if (call.name != "TestCooperativeLevel") calls.push_back(std::move(call));
    return calls;
  }

  // The textured quads drawn since recording started.
  std::vector<std::vector<G3D::DRAW_VERTEX>> DrawnQuads() { return QuadsOf(Recorded()); }
  // The textured quads among recorded calls.
  static std::vector<std::vector<G3D::DRAW_VERTEX>> QuadsOf(const std::vector<vost::d3d8::RecordedCall>& calls) {
    std::vector<std::vector<G3D::DRAW_VERTEX>> quads;
    for (const auto& call : calls) {
      // Quads are told by size alone: the vertex data must be exactly four DRAW_VERTEX long. Draws
      // with other vertex counts, or with vertices of another size, are passed over.
      if (call.name != "DrawPrimitiveUP" || call.vertices.size() != 4 * sizeof(G3D::DRAW_VERTEX)) continue;
      quads.emplace_back(4);
      std::memcpy(quads.back().data(), call.vertices.data(), call.vertices.size());
    }
    return quads;
  }

  std::string InfoPath() { return m_DataHome + "/Tolbin/info.txt"; }

  std::string m_DataHome;
  std::unique_ptr<TestApp> m_App;
  // Declared after m_App, so it is destroyed before the window even when TearDown hasn't reset it.
  std::unique_ptr<G3D::CDirect3DDrawFrame> m_Frame;
  LogCapture m_Log;
};

}  // namespace Graphics3DTesting
