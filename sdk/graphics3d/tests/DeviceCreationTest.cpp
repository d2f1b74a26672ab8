/*
 * Runs device creation on machines described by the tests and checks what comes out: the order of
 * fallbacks, the vertical sync and memory rules, the shader version test, and which window or
 * thread finds which device. A test fills in a Machine and hands it to StartFrame, which applies
 * it before the draw frame is made, so fields changed afterwards have no effect on that frame.
 * Results are read from the device and its caps or from the captured log. Log lines are compared
 * as whole texts, so rewording a message breaks these tests.
 */
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include <algorithm>

namespace Graphics3DTesting {
namespace {

// Matches whole lines only; a line that merely contains the text doesn't count.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class DeviceCreationTest : public GraphicsFixture {};

TEST_F(DeviceCreationTest, RefusedHardwareDeviceFallsThroughTheChainInOrder) {
  Machine machine;
  // The mask has one bit per device type: D3DDEVTYPE_HAL is 1, so this sets bit 1, value 2. The SW
  // step fails below although its bit isn't set, so the device has to come from a step after it.
  machine.refusedDeviceTypes = 1u << D3DDEVTYPE_HAL;
  StartFrame(machine);
  ASSERT_NE(nullptr, Raw());
  const std::vector<std::string> expected = {
      "CDirect3D8::CreateDevice() CreateDevice()に失敗[APIReturnValue:D3DERR_NOTAVAILABLE]",
      "CD3DDevice::CreateDevice() D3D_HAL/HardwareVertex での作成に失敗",
      "CDirect3D8::CreateDevice() CreateDevice()に失敗[APIReturnValue:D3DERR_NOTAVAILABLE]",
      "CD3DDevice::CreateDevice() D3D_HAL/SoftwareVertex での作成に失敗",
      "CDirect3D8::CreateDevice() CreateDevice()に失敗[APIReturnValue:D3DERR_NOTAVAILABLE]",
      "CD3DDevice::CreateDevice() D3D_SW/SoftwareVertex での作成に失敗",
  };
  // Only the first six lines are fixed, in order. Creation may log more after them, and the size
  // check comes first so that the indexing stays in range.
  ASSERT_GE(m_Log.lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], m_Log.lines[i]) << i;
  EXPECT_FALSE(Contains(m_Log.lines, "CD3DDevice::CreateDevice() 以降Direct3Dを使用することができません"));
  EXPECT_FALSE(Device()->IsDeviceLost());
}

TEST_F(DeviceCreationTest, EveryTypeRefusedEndsTheChainAndEveryOperationFails) {
  Machine machine;
  // Bits 1 and 2, value 6: with the REF step refused as well, no step of the chain is left.
  machine.refusedDeviceTypes = (1u << D3DDEVTYPE_HAL) | (1u << D3DDEVTYPE_REF);
  StartFrame(machine);
  EXPECT_EQ(nullptr, Raw());
  EXPECT_TRUE(Contains(m_Log.lines, "CD3DDevice::CreateDevice() D3D_REF/SoftwareVertex での作成に失敗"));
  // Searches from the end for the last line that starts with the function's name, as other code
  // may log after it. The giving-up message must be the chain's final word.
  EXPECT_EQ("CD3DDevice::CreateDevice() 以降Direct3Dを使用することができません",
            *std::find_if(m_Log.lines.rbegin(), m_Log.lines.rend(),
                          [](const std::string& line) { return line.rfind("CD3DDevice::CreateDevice()", 0) == 0; }));
  // Emptied so that the check below covers just these operations: without a device they fail
  // without logging.
  m_Log.lines.clear();
  EXPECT_TRUE(Device()->IsDeviceLost());
  EXPECT_FALSE(Device()->EnableAlphaBlend(true));
  EXPECT_FALSE(Device()->ClearTarget(0));
  EXPECT_EQ(nullptr, Device()->CreateTexture(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_TRUE(m_Log.lines.empty());
  // The frame's failures try a restore, which runs the creation chain again.
  EXPECT_FALSE(m_Frame->BeginScene());
  EXPECT_FALSE(m_Frame->Present());
  EXPECT_TRUE(Contains(m_Log.lines, "CD3DDevice::CreateDevice() 以降Direct3Dを使用することができません"));
}

struct VSyncCase {
  int refreshRate;
  DWORD textureMiB;
  bool windowsXP;
  bool vsync;
};

TEST_F(DeviceCreationTest, VerticalSyncNeedsSixtyHertzEightyMiBAndAModernWindows) {
  // The first row sits on both limits, and 59 Hz or 79 MiB misses one of them by one. 75 Hz with
  // 128 MiB shows that a faster display doesn't qualify either, and the last row fails for its
  // Windows version alone.
  const VSyncCase cases[] = {
      {60, 80, false, true}, {59, 80, false, false}, {75, 128, false, false},
      {60, 79, false, false}, {60, 128, true, false},
  };
  for (const VSyncCase& c : cases) {
    Machine machine;
    machine.refreshRate = c.refreshRate;
    machine.textureMiB = c.textureMiB;
    machine.windowsXP = c.windowsXP;
    StartFrame(machine);
    EXPECT_EQ(c.vsync, Device()->IsVSync()) << c.refreshRate << " Hz, " << c.textureMiB << " MiB, XP " << c.windowsXP;
    // The old frame goes before the next StartFrame makes another on the same window, which stays
    // open through all the cases.
    m_Frame.reset();
  }
}

struct PoolCase {
  DWORD textureMiB;
  DWORD budget;
};

TEST_F(DeviceCreationTest, PoolBudgetFollowsTextureMemory) {
  // The steps lie at 40 MiB and just above 64 MiB: 39 gives 8 MiB, 40 and 64 give 16, 65 gives 24,
  // and 256 still gives 24.
  const PoolCase cases[] = {{39, 8u << 20}, {40, 16u << 20}, {64, 16u << 20}, {65, 24u << 20}, {256, 24u << 20}};
  for (const PoolCase& c : cases) EXPECT_EQ(c.budget, G3D::TexturePoolBudget(c.textureMiB << 20)) << c.textureMiB;
  Machine machine;
  machine.textureMiB = 40;
  StartFrame(machine);
  EXPECT_EQ(40u << 20, Caps()->m_TextureVideoMemory);
}

TEST_F(DeviceCreationTest, CardWithoutPixelShadersCountsThirtyTwoBytesAfterTheReport) {
  Machine machine;
  machine.pixelShader = 0;
  machine.textureMiB = 256;
  StartFrame(machine);
  // The card's 256 MiB are replaced by 32 bytes. The rules that go by memory follow: no vertical
  // sync in spite of 60 Hz, and the smallest pool budget, since 32 bytes is far below 40 MiB.
  EXPECT_EQ(32u, Caps()->m_TextureVideoMemory);
  EXPECT_EQ(32u, Caps()->m_FreeTextureVideoMemory);
  EXPECT_FALSE(Device()->IsVSync());
  EXPECT_EQ(8u << 20, G3D::TexturePoolBudget(Caps()->m_TextureVideoMemory));
  EXPECT_FALSE(Caps()->IsPixelShaderVersion(0));
}

TEST_F(DeviceCreationTest, PixelShaderVersionComparesMajorAndMinorBytesApart) {
  StartFrame();
  struct Case {
    DWORD version;
    unsigned minor;
    bool passes;
  };
  // The minor number is compared by itself: 2.0 fails for minor 2, though as a whole version it is
  // above 1.2. The major number must be at least 1, so 0.9 fails even for minor 0.
  const Case cases[] = {{D3DPS_VERSION(1, 3), 4, false}, {D3DPS_VERSION(1, 4), 4, true},
                        {D3DPS_VERSION(2, 0), 0, true},  {D3DPS_VERSION(2, 0), 2, false},
                        {D3DPS_VERSION(0, 9), 0, false}};
  for (const Case& c : cases) {
    // Writing over the caps field tries each version without making a new device.
    Caps()->m_Caps.PixelShaderVersion = c.version;
    EXPECT_EQ(c.passes, Caps()->IsPixelShaderVersion(c.minor)) << std::hex << c.version << " minor " << c.minor;
  }
}

TEST_F(DeviceCreationTest, TextureMemoryCountsFourBytesPerAllocatedTexel) {
  StartFrame();
  const int before = Caps()->GetTextureMemory();
  Caps()->AddTextureMemory(512, 256);
  // 512 x 256 x 4 = 524288. The sum is taken from `before`, so whatever is already counted doesn't
  // matter.
  EXPECT_EQ(before + 524288, Caps()->GetTextureMemory());
  Caps()->SubTextureMemory(512, 256);
  EXPECT_EQ(before, Caps()->GetTextureMemory());
}

TEST_F(DeviceCreationTest, ManagerKeepsOneDirect3DPerWindow) {
  StartFrame();
  G3D::CDirect3D8* first = G3D::CDirect3D8Manager::GetDirect3D8(Window());
  ASSERT_NE(nullptr, first);
  m_Log.lines.clear();
  // A second Initialize for the same window is refused and logged, and the first object stays the
  // one that is found.
  EXPECT_FALSE(G3D::CDirect3D8Manager::Initialize(Window()));
  EXPECT_EQ(std::vector<std::string>{"CDirect3D8Manager::Initialize() hWndにDirect3Dが複数作成されようとしました"},
            m_Log.lines);
  EXPECT_EQ(first, G3D::CDirect3D8Manager::GetDirect3D8(Window()));
  EXPECT_EQ(nullptr, G3D::CDirect3D8Manager::GetDirect3D8(nullptr));
  // Finalizing another handle must leave this window's object alone; the lines after it still use
  // `first`.
  G3D::CDirect3D8Manager::Finalize(reinterpret_cast<HWND>(0x7777));
  // 800 x 600 is one of the modes UseMachine lists, 640 x 480 is not.
  EXPECT_TRUE(first->IsDisplayMode(800, 600));
  EXPECT_FALSE(first->IsDisplayMode(640, 480));
  // Another thread of no application sees no device.
  G3D::CD3DDevice* elsewhere = reinterpret_cast<G3D::CD3DDevice*>(1);
  std::thread([&] { elsewhere = G3D::CD3DDeviceReference::GetDevice(); }).join();
  EXPECT_EQ(nullptr, elsewhere);
  EXPECT_EQ("D3DERR_DEVICELOST", G3D::D3DErrorString(D3DERR_DEVICELOST));
}

// Inside the device's scoped lock the thread's device is the one it holds, found without the look-up;
// the scope's end gives back what an outer scope held, and other threads never see it.
TEST_F(DeviceCreationTest, TheDeviceHeldThroughAScopedLockIsTheHoldingThreadsAlone) {
  StartFrame();
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  ASSERT_NE(nullptr, device);
  // Outside a scoped lock nothing is held, although the look-up finds the device.
  EXPECT_EQ(nullptr, G3D::CD3DDeviceScopedLock::HeldByThisThread());
  {
    G3D::CD3DDeviceScopedLock outer;
    EXPECT_EQ(device, G3D::CD3DDeviceScopedLock::HeldByThisThread());
    {
      G3D::CD3DDeviceScopedLock inner;
      EXPECT_EQ(device, G3D::CD3DDeviceReference::GetDevice());
    }
    // The end of `inner` must give back what `outer` held instead of clearing it.
    EXPECT_EQ(device, G3D::CD3DDeviceScopedLock::HeldByThisThread());
    G3D::CD3DDevice* seen = device;
    G3D::CD3DDevice* heldThere = device;
    std::thread([&] {
      // The test thread waits in join with `outer` still held, so this constructor must not wait
      // for that lock, or neither thread would go on.
      G3D::CD3DDeviceScopedLock noDevice;  // a thread of no application holds nothing
      heldThere = G3D::CD3DDeviceScopedLock::HeldByThisThread();
      seen = G3D::CD3DDeviceReference::GetDevice();
    }).join();
    EXPECT_EQ(nullptr, heldThere);
    EXPECT_EQ(nullptr, seen);
  }
  EXPECT_EQ(nullptr, G3D::CD3DDeviceScopedLock::HeldByThisThread());
  EXPECT_EQ(device, G3D::CD3DDeviceReference::GetDevice());
}

TEST_F(DeviceCreationTest, ScreenSizeIsTheClientSizeAtCreation) {
  StartFrame();
  const SIZE size = Device()->GetScreenSize();
  // The client area is 64 x 48 while the display mode is 1024 x 768, so the two can't be mixed up.
  EXPECT_EQ(kClientWidth, size.cx);
  EXPECT_EQ(kClientHeight, size.cy);
  EXPECT_EQ(D3DFMT_X8R8G8B8, Device()->GetBackBufferFormat());
}

}  // namespace
}  // namespace Graphics3DTesting
