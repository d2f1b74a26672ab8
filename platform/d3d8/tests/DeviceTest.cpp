#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/Surface.h"
#include "platform/d3d8/TestHooks.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/tests/DeviceFixture.h"
#include "platform/win32/MachineProfile.h"
#include "platform/win32/user/UserControl.h"
#include "testsupport/ScratchFolder.h"

using vost::d3d8::AllowReset;
using vost::d3d8::FailNextReset;
using vost::d3d8::FrameShortcut;
using vost::d3d8::LoseDevice;
using vost::d3d8::RecordedCall;
using vost::d3d8::StartRecording;
using vost::d3d8::TakeRecording;

namespace {

using Device = DeviceFixture;

TEST_F(Device, LossLastsUntilAResetWithNoDefaultPoolResourceLeft) {
  IDirect3DTexture8* pooled = nullptr;
  ASSERT_EQ(S_OK, m_Device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pooled));
  IDirect3DTexture8* managed = MakeTexture(1, 1, {0xFF112233u});
  EXPECT_EQ(S_OK, m_Device->TestCooperativeLevel());

  LoseDevice(m_Device, FALSE);
  D3DPRESENT_PARAMETERS pp = Parameters();
  EXPECT_EQ(D3DERR_DEVICELOST, m_Device->TestCooperativeLevel());
  EXPECT_EQ(D3DERR_DEVICELOST, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(D3DERR_DEVICELOST, m_Device->Reset(&pp));
  EXPECT_EQ(S_OK, m_Device->BeginScene());  // drawing calls go on quietly while lost
  EXPECT_EQ(S_OK, m_Device->EndScene());

  AllowReset(m_Device);
  EXPECT_EQ(D3DERR_DEVICENOTRESET, m_Device->TestCooperativeLevel());
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->Reset(&pp));  // the default-pool texture is still there
  pooled->Release();
  FailNextReset(m_Device);
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->Reset(&pp));
  EXPECT_EQ(D3DERR_DEVICENOTRESET, m_Device->TestCooperativeLevel());
  pp.BackBufferWidth = 8;
  pp.BackBufferHeight = 4;
  ASSERT_EQ(S_OK, m_Device->Reset(&pp));
  EXPECT_EQ(S_OK, m_Device->TestCooperativeLevel());

  IDirect3DSurface8* back = nullptr;
  m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  EXPECT_EQ(8u, desc.Width);
  EXPECT_EQ(4u, desc.Height);
  // A held back buffer makes the next reset fail.
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->Reset(&pp));
  back->Release();
  EXPECT_EQ(S_OK, m_Device->Reset(&pp));

  D3DLOCKED_RECT locked;  // managed textures survive
  ASSERT_EQ(S_OK, managed->LockRect(0, &locked, nullptr, 0));
  EXPECT_EQ(0xFF112233u, *static_cast<uint32_t*>(locked.pBits));
  managed->UnlockRect(0);
  managed->Release();
}

TEST_F(Device, ResetRestoresDefaultStates) {
  m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  D3DPRESENT_PARAMETERS pp = Parameters();
  ASSERT_EQ(S_OK, m_Device->Reset(&pp));
  DWORD value = 0;
  m_Device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(0u, value);
  m_Device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(DWORD(D3DTOP_DISABLE), value);
  m_Device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(DWORD(D3DCULL_CCW), value);
}

TEST_F(Device, PoolsFollowDirect3DsRules) {
  IDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(D3DERR_INVALIDCALL,
            m_Device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
  EXPECT_EQ(D3DERR_INVALIDCALL,
            m_Device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &texture));
  ASSERT_EQ(S_OK, m_Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture));
  D3DLOCKED_RECT locked;
  EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(0, &locked, nullptr, 0));
  D3DSURFACE_DESC desc;
  ASSERT_EQ(S_OK, texture->GetLevelDesc(0, &desc));
  EXPECT_EQ(D3DPOOL_DEFAULT, desc.Pool);
  EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
  EXPECT_EQ(4u, desc.Width);
  texture->Release();
}

TEST_F(Device, CopyRectsRefusesOtherFormatsAndRectanglesOutside) {
  IDirect3DSurface8 *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_EQ(S_OK, m_Device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &a));
  ASSERT_EQ(S_OK, m_Device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &b));
  ASSERT_EQ(S_OK, m_Device->CreateImageSurface(4, 4, D3DFMT_R5G6B5, &c));
  D3DLOCKED_RECT locked;
  a->LockRect(&locked, nullptr, 0);
  for (int i = 0; i < 4; ++i) static_cast<uint32_t*>(locked.pBits)[i] = 0xA0 + i;
  a->UnlockRect();
  const RECT row{1, 0, 3, 1};
  const POINT at{2, 3};
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->CopyRects(a, nullptr, 0, c, nullptr));
  const RECT outside{2, 0, 5, 1};
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->CopyRects(a, &outside, 1, b, nullptr));
  const POINT tooFar{3, 3};
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->CopyRects(a, &row, 1, b, &tooFar));
  ASSERT_EQ(S_OK, m_Device->CopyRects(a, &row, 1, b, &at));
  b->LockRect(&locked, nullptr, 0);
  const uint32_t* rowThree = reinterpret_cast<const uint32_t*>(static_cast<BYTE*>(locked.pBits) + 3 * locked.Pitch);
  EXPECT_EQ(0xA1u, rowThree[2]);
  EXPECT_EQ(0xA2u, rowThree[3]);
  b->UnlockRect();
  a->Release();
  b->Release();
  c->Release();
}

TEST_F(Device, PresentKeepsTheFrameForGetFrontBuffer) {
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00336699, 1.0f, 0);
  ASSERT_EQ(S_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  IDirect3DSurface8* front = nullptr;
  ASSERT_EQ(S_OK, m_Device->CreateImageSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, &front));
  ASSERT_EQ(S_OK, m_Device->GetFrontBuffer(front));
  D3DLOCKED_RECT locked;
  front->LockRect(&locked, nullptr, 0);
  EXPECT_EQ(0xFF336699u, static_cast<uint32_t*>(locked.pBits)[5]);
  front->UnlockRect();
  front->Release();
}

// The rows a present copies reach the front buffer as the back buffer holds them, made opaque
// where its format has no alpha (whatever its unused byte holds), in the presented rectangle only:
// the whole frame, and rectangles whose edges are not whole vector steps.
TEST_F(Device, PresentedRectanglesReachTheFrontAsTheirPixels) {
  const RECT areas[] = {{0, 0, LONG(kWidth), LONG(kHeight)}, {3, 2, 14, 9}, {1, 15, 16, 16}, {0, 4, 5, 12}};
  std::vector<uint32_t> front(size_t(kWidth) * kHeight, 0xFF000000u);
  std::mt19937 random(61);
  IDirect3DSurface8 *back = nullptr, *picture = nullptr;
  ASSERT_EQ(S_OK, m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
  ASSERT_EQ(S_OK, m_Device->CreateImageSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, &picture));
  ASSERT_EQ(S_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));  // a black front
  for (const RECT& area : areas) {
    std::vector<uint32_t> pixels(front.size());
    for (uint32_t& p : pixels) p = uint32_t(random());  // the unused byte too
    D3DLOCKED_RECT locked;
    ASSERT_EQ(S_OK, picture->LockRect(&locked, nullptr, 0));
    for (UINT y = 0; y < kHeight; ++y)
      std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &pixels[y * kWidth], kWidth * 4);
    picture->UnlockRect();
    ASSERT_EQ(S_OK, m_Device->CopyRects(picture, nullptr, 0, back, nullptr));
    ASSERT_EQ(S_OK, m_Device->Present(&area, nullptr, nullptr, nullptr));
    for (LONG y = area.top; y < area.bottom; ++y)
      for (LONG x = area.left; x < area.right; ++x) {
        const size_t at = size_t(y) * kWidth + size_t(x);
        front[at] = pixels[at] | 0xFF000000u;
      }
    ASSERT_EQ(front, ReadFront()) << "presenting " << area.left << "," << area.top << " - " << area.right << "," << area.bottom;
  }
  picture->Release();
  back->Release();
}

TEST_F(Device, TextureMemoryComesFromTheMachineProfile) {
  VostSetTextureMemoryBytes(64u << 20);
  EXPECT_EQ(64u << 20, m_Device->GetAvailableTextureMem());
  IDirect3DTexture8* texture = MakeTexture(16, 16, std::vector<uint32_t>(256));
  EXPECT_EQ((64u << 20) - 1024, m_Device->GetAvailableTextureMem());
  texture->Release();
  VostSetTextureMemoryBytes(0);
}

TEST_F(Device, ProfilesShapeCapsAndCreation) {
  DeviceProfile profile = DefaultProfile();
  profile.squareOnly = TRUE;
  profile.maxTextureSize = 1024;
  profile.maxTextureBlendStages = 3;
  profile.hardwareVertexProcessing = FALSE;
  profile.refusedDeviceTypes = 1u << D3DDEVTYPE_REF;
  profile.refusedTextureFormats = 1u << (D3DFMT_A8R8G8B8 - 20);
  SetProfile(&profile);
  D3DCAPS8 caps;
  ASSERT_EQ(S_OK, m_D3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps));
  EXPECT_EQ(D3DPTEXTURECAPS_SQUAREONLY, caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
  EXPECT_EQ(1024u, caps.MaxTextureWidth);
  EXPECT_EQ(3u, caps.MaxTextureBlendStages);
  EXPECT_EQ(0u, caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_EQ(D3DERR_NOTAVAILABLE, m_D3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8));
  EXPECT_EQ(S_OK, m_D3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4));

  // The creation chain the game walks: HAL with hardware vertex processing fails here, HAL with
  // software vertex processing succeeds; the reference device and the software device are refused.
  D3DPRESENT_PARAMETERS pp = Parameters();
  IDirect3DDevice8* device = nullptr;
  EXPECT_EQ(D3DERR_INVALIDCALL, m_D3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &pp, &device));
  EXPECT_EQ(D3DERR_NOTAVAILABLE, m_D3d->CreateDevice(0, D3DDEVTYPE_SW, nullptr, 0x24, &pp, &device));
  EXPECT_EQ(D3DERR_NOTAVAILABLE, m_D3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, 0x24, &pp, &device));
  ASSERT_EQ(S_OK, m_D3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x24, &pp, &device));
  IDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateTexture(64, 32, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture));
  EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateTexture(2048, 2048, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture));
  EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
  ASSERT_EQ(S_OK, device->CreateTexture(64, 64, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture));
  texture->Release();
  EXPECT_EQ(0u, device->Release());
}

TEST_F(Device, DisplayModesAnswerFromTheDisplay) {
  const VostDisplayMode modes[] = {{1920, 1080, 32, 75}, {1280, 960, 32, 60}, {800, 600, 16, 60}, {640, 480, 8, 60}};
  VostUseRecordedDisplay(modes, 4);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(S_OK, m_D3d->GetAdapterDisplayMode(0, &mode));
  EXPECT_EQ(1920u, mode.Width);
  EXPECT_EQ(75u, mode.RefreshRate);
  EXPECT_EQ(D3DFMT_X8R8G8B8, mode.Format);
  ASSERT_EQ(3u, m_D3d->GetAdapterModeCount(0));  // no 8-bit modes
  ASSERT_EQ(S_OK, m_D3d->EnumAdapterModes(0, 2, &mode));
  EXPECT_EQ(600u, mode.Height);
  EXPECT_EQ(D3DFMT_R5G6B5, mode.Format);
  EXPECT_EQ(D3DERR_INVALIDCALL, m_D3d->EnumAdapterModes(0, 3, &mode));
  VostUseRecordedDisplay(nullptr, 0);
}

TEST_F(Device, RecorderKeepsStatesViewportsAndVertices) {
  StartRecording(m_Device);
  m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  const D3DVIEWPORT8 viewport{1, 2, 3, 4, 0, 1};
  m_Device->SetViewport(&viewport);
  m_Device->BeginScene();
  DrawColorQuad(10, 20, 12, 22, 0x80FFFFFF);
  m_Device->EndScene();
  const std::vector<RecordedCall> calls = TakeRecording(m_Device);
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ("SetRenderState", calls[0].name);
  EXPECT_EQ((std::vector<DWORD>{D3DRS_CULLMODE, D3DCULL_NONE}), calls[0].args);
  EXPECT_EQ((std::vector<DWORD>{1, 2, 3, 4}), calls[1].args);
  EXPECT_EQ("SetVertexShader", calls[2].name);
  EXPECT_EQ("DrawPrimitiveUP", calls[3].name);
  ASSERT_EQ(4 * sizeof(ColorVertex), calls[3].vertices.size());
  ColorVertex first;
  std::memcpy(&first, calls[3].vertices.data(), sizeof first);
  EXPECT_FLOAT_EQ(9.5f, first.x);
  EXPECT_FLOAT_EQ(19.5f, first.y);
}

// A device held by one thread (twice, then let go once) keeps another thread's call waiting until
// the holder has let go as often as it held, while the holder's own calls go through.
TEST_F(Device, AHeldDeviceKeepsOtherThreadsWaitingUntilLetGoAsOftenAsHeld) {
  VostD3D8HoldDevice(m_Device);
  VostD3D8HoldDevice(m_Device);
  EXPECT_EQ(S_OK, m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
  std::atomic<bool> done{false};
  std::thread other([&] {
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    done = true;
  });
  VostD3D8LetGoDevice(m_Device);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  DWORD cull = 0;
  EXPECT_EQ(S_OK, m_Device->GetRenderState(D3DRS_CULLMODE, &cull));
  EXPECT_EQ(DWORD(D3DCULL_NONE), cull);
  EXPECT_FALSE(done.load());
  VostD3D8LetGoDevice(m_Device);
  other.join();
  EXPECT_EQ(S_OK, m_Device->GetRenderState(D3DRS_CULLMODE, &cull));
  EXPECT_EQ(DWORD(D3DCULL_CW), cull);
}

// Writes what was drawn as a 24-bit BMP and reads it back.
TEST_F(Device, HeadlessFrameIsWrittenAsABitmap) {
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000080, 1.0f, 0);
  m_Device->BeginScene();
  ModulateStage0();
  DrawColorQuad(4, 4, 12, 12, 0xFFFFC000);
  m_Device->EndScene();
  m_Device->Present(nullptr, nullptr, nullptr, nullptr);
  const std::vector<uint32_t> frame = ReadTarget();
  const std::filesystem::path folder = vost::test::MakeScratchFolder("d3d8_frame");
  const std::string path = (folder / "frame.bmp").string();
  {
    std::ofstream out(path, std::ios::binary);
    auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t rowBytes = kWidth * 3, imageBytes = rowBytes * kHeight;
    out.write("BM", 2);
    put32(54 + imageBytes); put32(0); put32(54);
    put32(40); put32(kWidth); put32(kHeight); put16(1); put16(24); put32(0); put32(imageBytes);
    put32(2835); put32(2835); put32(0); put32(0);
    for (int y = kHeight - 1; y >= 0; --y)
      for (UINT x = 0; x < kWidth; ++x) out.write(reinterpret_cast<const char*>(&frame[y * kWidth + x]), 3);
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(54u + kWidth * kHeight * 3, bytes.size());
  auto pixel = [&](int x, int y) {  // bottom-up rows, blue green red
    const size_t at = 54 + size_t(kHeight - 1 - y) * kWidth * 3 + size_t(x) * 3;
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16;
  };
  EXPECT_EQ(0xFFC000u, pixel(4, 4));
  EXPECT_EQ(0x000080u, pixel(3, 4));
  std::filesystem::remove_all(folder);
}

// New texels read as zero; a lock that discards the whole level spares that clearing, and what the
// caller writes under it is what the level holds.
TEST_F(Device, NewTexelsReadZeroAndADiscardingLockKeepsWhatItWrites) {
  constexpr UINT kSide = 8;
  const RECT inner{2, 2, 4, 4};
  struct Case {
    const char* name;
    bool lock;
    DWORD flags;
    const RECT* rect;
    bool write;
  } cases[] = {{"never locked", false, 0, nullptr, false},
               {"whole level, kept", true, 0, nullptr, false},
               {"whole level, discarded and written", true, D3DLOCK_DISCARD, nullptr, true},
               {"part discarded and written", true, D3DLOCK_DISCARD, &inner, true}};
  for (const Case& c : cases) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(S_OK, m_Device->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    D3DLOCKED_RECT locked;
    const RECT written = c.rect ? *c.rect : RECT{0, 0, LONG(kSide), LONG(kSide)};
    if (c.lock) {
      ASSERT_EQ(S_OK, texture->LockRect(0, &locked, c.rect, c.flags)) << c.name;
      for (LONG y = 0; c.write && y < written.bottom - written.top; ++y)
        for (LONG x = 0; x < written.right - written.left; ++x)
          reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = 0x11223344u;
      texture->UnlockRect(0);
    }
    ASSERT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    for (LONG y = 0; y < LONG(kSide); ++y)
      for (LONG x = 0; x < LONG(kSide); ++x) {
        const bool inside = c.write && x >= written.left && x < written.right && y >= written.top && y < written.bottom;
        ASSERT_EQ(inside ? 0x11223344u : 0u, reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x])
            << c.name << " at " << x << "," << y;
      }
    texture->UnlockRect(0);
    texture->Release();
  }
}

// A texture whose level takes texels filled before it was made is the texture made and filled
// through a lock: the same pitch and bytes, the same drawing (the sampler's 32-bit copy of a 16-bit
// format too), the same memory counted, nothing cleared. Texels of another format or size, or a
// creation refused, stay the caller's.
TEST_F(Device, ATextureTakingFilledTexelsIsTheTextureFilledThroughALock) {
  const struct {
    D3DFORMAT format;
    UINT width, height;
  } cases[] = {{D3DFMT_A8R8G8B8, 16, 16}, {D3DFMT_X8R8G8B8, 32, 8}, {D3DFMT_A4R4G4B4, 8, 16},
               {D3DFMT_R5G6B5, 16, 4}, {D3DFMT_A1R5G5B5, 4, 2}};
  ModulateStage0();
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.format));
    const int rowBytes = int(c.width) * vost::d3d8::FindPixelFormat(c.format)->bytesPerPixel;
    auto fill = [&](BYTE* bits, INT pitch) {
      for (UINT y = 0; y < c.height; ++y)
        for (int x = 0; x < rowBytes; ++x) bits[y * pitch + x] = BYTE(x * 37 + y * 11 + 5);
    };
    IDirect3DTexture8* locked = nullptr;
    ASSERT_EQ(S_OK, m_Device->CreateTexture(c.width, c.height, 1, 0, c.format, D3DPOOL_MANAGED, &locked));
    D3DLOCKED_RECT lockedRect;
    ASSERT_EQ(S_OK, locked->LockRect(0, &lockedRect, nullptr, D3DLOCK_DISCARD));
    fill(static_cast<BYTE*>(lockedRect.pBits), lockedRect.Pitch);
    locked->UnlockRect(0);

    VostD3D8Texels* texels = VostD3D8NewTexels(c.format, c.width, c.height);
    ASSERT_NE(nullptr, texels);
    EXPECT_EQ(lockedRect.Pitch, VostD3D8TexelPitch(texels));
    fill(VostD3D8TexelBits(texels), VostD3D8TexelPitch(texels));
    const int64_t cleared = vost::d3d8::ClearedNewPixelBytes();
    const UINT memory = m_Device->GetAvailableTextureMem();
    IDirect3DTexture8* adopted = nullptr;
    ASSERT_EQ(S_OK, VostD3D8CreateTextureFromTexels(m_Device, c.width, c.height, 0, c.format, D3DPOOL_MANAGED,
                                                    &texels, &adopted));
    EXPECT_EQ(nullptr, texels);
    EXPECT_EQ(UINT(rowBytes) * c.height, memory - m_Device->GetAvailableTextureMem());

    D3DLOCKED_RECT adoptedRect;
    ASSERT_EQ(S_OK, adopted->LockRect(0, &adoptedRect, nullptr, D3DLOCK_READONLY));
    ASSERT_EQ(S_OK, locked->LockRect(0, &lockedRect, nullptr, D3DLOCK_READONLY));
    for (UINT y = 0; y < c.height; ++y)
      EXPECT_EQ(0, std::memcmp(static_cast<BYTE*>(lockedRect.pBits) + y * lockedRect.Pitch,
                               static_cast<BYTE*>(adoptedRect.pBits) + y * adoptedRect.Pitch, rowBytes))
          << "row " << y;
    adopted->UnlockRect(0);
    locked->UnlockRect(0);
    EXPECT_EQ(cleared, vost::d3d8::ClearedNewPixelBytes());

    std::vector<uint32_t> drawn[2];
    IDirect3DTexture8* both[2] = {locked, adopted};
    for (int i = 0; i < 2; ++i) {
      m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0);
      m_Device->BeginScene();
      m_Device->SetTexture(0, both[i]);
      DrawTexturedQuad(0, 0, float(kWidth), float(kHeight), 0xFFFFFFFF);
      m_Device->SetTexture(0, nullptr);
      m_Device->EndScene();
      drawn[i] = ReadTarget();
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    locked->Release();
    adopted->Release();
  }

  VostD3D8Texels* texels = VostD3D8NewTexels(D3DFMT_A8R8G8B8, 16, 16);
  ASSERT_NE(nullptr, texels);
  const struct {
    const char* name;
    UINT width, height;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
  } refused[] = {{"another format", 16, 16, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED},
                 {"another width", 32, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
                 {"another height", 16, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
                 {"a render target outside the default pool", 16, 16, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                  D3DPOOL_MANAGED}};
  for (const auto& r : refused) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(D3DERR_INVALIDCALL,
              VostD3D8CreateTextureFromTexels(m_Device, r.width, r.height, r.usage, r.format, r.pool, &texels, &texture))
        << r.name;
    EXPECT_NE(nullptr, texels) << r.name;
    EXPECT_EQ(nullptr, texture) << r.name;
  }
  VostD3D8DeleteTexels(texels);
  EXPECT_EQ(nullptr, VostD3D8NewTexels(D3DFMT_D16, 16, 16));
  EXPECT_EQ(nullptr, VostD3D8NewTexels(D3DFMT_A8R8G8B8, 0, 16));
}

}  // namespace

namespace {

// A device drawing into a 256 x 256 window with `threads` raster threads (0: the profile's own
// number), released at the end of the scope, and what it presented last.
struct SquareDevice {
  explicit SquareDevice(unsigned threads, FrameShortcut shortcut = DefaultProfile().frameShortcut) {
    profile.rasterThreads = threads ? threads : profile.rasterThreads;
    profile.frameShortcut = shortcut;
    profile.windowWidth = profile.windowHeight = 256;
    SetProfile(&profile);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
  }
  ~SquareDevice() {
    device->Release();
    d3d->Release();
    SetProfile(nullptr);
  }
  SquareDevice(const SquareDevice&) = delete;
  SquareDevice& operator=(const SquareDevice&) = delete;
  std::vector<uint32_t> Front() {
    IDirect3DSurface8* front = nullptr;
    device->CreateImageSurface(256, 256, D3DFMT_A8R8G8B8, &front);
    device->GetFrontBuffer(front);
    D3DLOCKED_RECT locked;
    front->LockRect(&locked, nullptr, 0);
    std::vector<uint32_t> pixels(static_cast<uint32_t*>(locked.pBits), static_cast<uint32_t*>(locked.pBits) + 256 * 256);
    front->UnlockRect();
    front->Release();
    return pixels;
  }
  DeviceProfile profile = DefaultProfile();
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
};

// A 256x256 frame of rotated and stretched blended layers, drawn with `threads` raster threads;
// without `filled`, from a texture never locked; then the untextured `triangles` blended over them,
// a draw each.
std::vector<uint32_t> RenderLayers(unsigned threads, bool filled = true, const std::vector<ColorVertex>& triangles = {}) {
  SquareDevice square(threads);
  IDirect3DDevice8* device = square.device;
  IDirect3DTexture8* texture = nullptr;
  device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
  D3DLOCKED_RECT locked;
  if (filled) {
    texture->LockRect(0, &locked, nullptr, 0);
    for (int i = 0; i < 64 * 64; ++i) static_cast<uint32_t*>(locked.pBits)[i] = uint32_t(i) * 2654435761u;
    texture->UnlockRect(0);
  }
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00202020, 1.0f, 0);
  device->BeginScene();
  device->SetTexture(0, texture);
  device->SetVertexShader(kTexturedFvf);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  for (int layer = 0; layer < 4; ++layer) {
    const float a = 0.4f * float(layer), c = std::cos(a) * 140, s = std::sin(a) * 140;
    const TexturedVertex quad[4] = {{128 - c + s, 128 - s - c, 0, 1, 0xC0FFFFFF, 0, 0},
                                    {128 + c + s, 128 + s - c, 0, 1, 0xC0FFFFFF, 1, 0},
                                    {128 - c - s, 128 - s + c, 0, 1, 0xC0FFFFFF, 0, 1},
                                    {128 + c - s, 128 + s + c, 0, 1, 0xC0FFFFFF, 1, 1}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex));
  }
  if (!triangles.empty()) {
    device->SetTexture(0, nullptr);
    device->SetVertexShader(kColorFvf);
    for (size_t i = 0; i + 3 <= triangles.size(); i += 3)
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, &triangles[i], sizeof(ColorVertex));
  }
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
  device->SetTexture(0, nullptr);
  texture->Release();
  return square.Front();
}

// An opaque 40 x 20 picture with one texel of a lower alpha (none where x < 0), and the opaque part
// it leaves: its top-left rows opaque as far as their first texel of another alpha.
struct OneTexelLessOpaque {
  const char* what;
  int x, y;
  std::pair<int, int> extent;
};
constexpr int kOpaqueSide[2] = {40, 20};
constexpr OneTexelLessOpaque kOpaqueCases[] = {
    {"opaque", -1, -1, {40, 20}},         {"the first texel", 0, 0, {0, 0}},
    {"row 13's first", 0, 13, {40, 13}},  {"column 21 of row 5", 21, 5, {21, 20}},
    {"the last texel", 39, 19, {39, 20}}, {"column 9 of row 0", 9, 0, {9, 20}}};

void FillOneTexelLessOpaque(BYTE* bits, int pitch, const OneTexelLessOpaque& c, uint32_t alpha) {
  for (int y = 0; y < kOpaqueSide[1]; ++y)
    for (int x = 0; x < kOpaqueSide[0]; ++x)
      reinterpret_cast<uint32_t*>(bits + ptrdiff_t(y) * pitch)[x] =
          (x == c.x && y == c.y ? alpha << 24 : 0xFF000000u) | 0x102030u;
}

// A texture's opaque part is worked out again for each new version of its pixels; a format without
// alpha is opaque whole.
TEST(DeviceCovers, ATexturesOpaquePartIsItsTopLeftRowsAsFarAsTheirFirstOtherTexel) {
  using vost::d3d8::FindPixelFormat;
  using vost::d3d8::PixelBuffer;
  PixelBuffer pixels(*FindPixelFormat(D3DFMT_A8R8G8B8), kOpaqueSide[0], kOpaqueSide[1]);
  for (const OneTexelLessOpaque& c : kOpaqueCases) {
    FillOneTexelLessOpaque(pixels.Row(0), pixels.Pitch(), c, 0xFE);
    pixels.Changed();
    EXPECT_EQ(c.extent, pixels.OpaqueExtent()) << c.what;
  }
  std::memset(pixels.Row(0), 0, size_t(pixels.Pitch()) * kOpaqueSide[1]);
  pixels.Changed();
  EXPECT_EQ(std::make_pair(0, 0), pixels.OpaqueExtent()) << "clear";
  PixelBuffer withoutAlpha(*FindPixelFormat(D3DFMT_X8R8G8B8), 40, 20);
  EXPECT_EQ(std::make_pair(40, 20), withoutAlpha.OpaqueExtent());
}

// Texels told filled where they were written bring their opaque part to the texture that takes
// them: its draws need no scan of their own, and draw what a texture filled through a lock draws,
// until its pixels change. Texels of a format the sampler decodes are scanned at their first draw.
TEST_F(Device, TexelsToldFilledBringTheirOpaquePartToTheirTexture) {
  const int width = kOpaqueSide[0], height = kOpaqueSide[1];
  ModulateStage0();
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  auto drawn = [&](IDirect3DTexture8* texture) {
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0);
    m_Device->BeginScene();
    m_Device->SetTexture(0, texture);
    DrawTexturedQuad(3, 2, float(3 + width), float(2 + height), 0xFFFFFFFF);
    m_Device->SetTexture(0, nullptr);
    m_Device->EndScene();
    return ReadTarget();
  };
  auto adopt = [&](D3DFORMAT format, auto fill) {
    VostD3D8Texels* texels = VostD3D8NewTexels(format, UINT(width), UINT(height));
    fill(VostD3D8TexelBits(texels), VostD3D8TexelPitch(texels));
    VostD3D8TexelsFilled(texels);
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(S_OK, VostD3D8CreateTextureFromTexels(m_Device, UINT(width), UINT(height), 0, format, D3DPOOL_MANAGED,
                                                    &texels, &texture));
    return texture;
  };
  for (const OneTexelLessOpaque& c : kOpaqueCases) {
    SCOPED_TRACE(c.what);
    // Clear, so that a texel taken as opaque would show.
    auto fill = [&](BYTE* bits, INT pitch) { FillOneTexelLessOpaque(bits, pitch, c, 0x00); };
    IDirect3DTexture8* told = adopt(D3DFMT_A8R8G8B8, fill);
    IDirect3DTexture8* locked = nullptr;
    ASSERT_EQ(S_OK,
              m_Device->CreateTexture(UINT(width), UINT(height), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &locked));
    D3DLOCKED_RECT rect;
    ASSERT_EQ(S_OK, locked->LockRect(0, &rect, nullptr, 0));
    fill(static_cast<BYTE*>(rect.pBits), rect.Pitch);
    locked->UnlockRect(0);

    int64_t scans = vost::d3d8::OpaqueExtentScans();
    const std::vector<uint32_t> fromTold = drawn(told);
    EXPECT_EQ(c.extent, static_cast<vost::d3d8::Texture*>(told)->Level().Pixels().OpaqueExtent());
    EXPECT_EQ(scans, vost::d3d8::OpaqueExtentScans());
    EXPECT_EQ(drawn(locked), fromTold);
    EXPECT_EQ(scans + 1, vost::d3d8::OpaqueExtentScans()) << "the texture filled through a lock";

    // A texel of the told texture's opaque part made see-through: its opaque part is found anew.
    ASSERT_EQ(S_OK, told->LockRect(0, &rect, nullptr, 0));
    static_cast<uint32_t*>(rect.pBits)[0] = 0x80FFFFFFu;
    told->UnlockRect(0);
    ASSERT_EQ(S_OK, locked->LockRect(0, &rect, nullptr, 0));
    static_cast<uint32_t*>(rect.pBits)[0] = 0x80FFFFFFu;
    locked->UnlockRect(0);
    scans = vost::d3d8::OpaqueExtentScans();
    EXPECT_EQ(drawn(locked), drawn(told));
    EXPECT_EQ(scans + 2, vost::d3d8::OpaqueExtentScans()) << "the changed pixels";
    told->Release();
    locked->Release();
  }
  IDirect3DTexture8* decoded = adopt(D3DFMT_A4R4G4B4, [&](BYTE* bits, INT pitch) {
    for (int y = 0; y < height; ++y) std::memset(bits + ptrdiff_t(y) * pitch, 0xFF, size_t(width) * 2);
  });
  const int64_t scans = vost::d3d8::OpaqueExtentScans();
  drawn(decoded);
  EXPECT_EQ(scans + 1, vost::d3d8::OpaqueExtentScans()) << "a 16-bit format";
  decoded->Release();
}

// Frames of one 256 x 256 picture drawn 1:1 over a red clear, after a frame that left the target
// green: its texels opaque in their rows above `opaqueRows` and half see-through below, and drawn
// with the diffuse alpha `alpha`. Where it lets the target show, the clear's red must show.
std::vector<uint32_t> PictureOverAClear(int opaqueRows, D3DCOLOR alpha) {
  SquareDevice square(0);
  IDirect3DDevice8* device = square.device;
  IDirect3DTexture8* texture = nullptr;
  device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
  D3DLOCKED_RECT locked;
  texture->LockRect(0, &locked, nullptr, 0);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      static_cast<uint32_t*>(locked.pBits)[y * 256 + x] = (y < opaqueRows ? 0xFF000000u : 0x80000000u) | 0x2040C0u;
  texture->UnlockRect(0);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x0000FF00, 1.0f, 0);
  device->Present(nullptr, nullptr, nullptr, nullptr);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0);
  device->BeginScene();
  device->SetTexture(0, texture);
  device->SetVertexShader(kTexturedFvf);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  const D3DCOLOR color = alpha << 24 | 0xFFFFFF;
  const TexturedVertex quad[4] = {{-0.5f, -0.5f, 0, 1, color, 0, 0},
                                  {255.5f, -0.5f, 0, 1, color, 1, 0},
                                  {-0.5f, 255.5f, 0, 1, color, 0, 1},
                                  {255.5f, 255.5f, 0, 1, color, 1, 1}};
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex));
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
  device->SetTexture(0, nullptr);
  texture->Release();
  return square.Front();
}

// The device tells a draw which texels of its texture are opaque, and a picture hides the clear
// under it only there: a picture opaque whole, opaque above a row, see-through whole, or opaque
// but faded in or not yet.
TEST(DeviceCovers, APictureHidesWhatLiesUnderItOnlyWhereItIsOpaque) {
  struct Case {
    const char* what;
    int opaqueRows;
    D3DCOLOR alpha;
  } const cases[] = {{"opaque", 256, 255}, {"opaque above row 100", 100, 255}, {"see-through", 0, 255},
                     {"opaque, faded in", 256, 0x40}, {"opaque, before its fade-in", 256, 0}};
  for (const Case& c : cases) {
    const std::vector<uint32_t> pixels = PictureOverAClear(c.opaqueRows, c.alpha);
    for (int y : {0, 99, 100, 255}) {
      // The texel's colour at the texel's and the diffuse's alpha over the red clear.
      const uint32_t a = (y < c.opaqueRows ? 255 : 0x80) * c.alpha / 255;
      const auto over = [&](uint32_t texel, uint32_t under) { return (texel * a + under * (255 - a) + 127) / 255; };
      const uint32_t expected = 0xFF000000u | over(0x20, 0xFF) << 16 | over(0x40, 0) << 8 | over(0xC0, 0);
      const uint32_t got = pixels[size_t(y) * 256 + 128];
      for (int shift : {0, 8, 16})  // within one step of rounding of the reference's arithmetic
        EXPECT_NEAR(double(expected >> shift & 0xFF), double(got >> shift & 0xFF), 1.0) << c.what << ", row " << y;
    }
  }
}

TEST(DeviceThreads, BandsOnSeveralThreadsGiveTheSingleThreadPicture) {
  const std::vector<uint32_t> one = RenderLayers(1);
  EXPECT_EQ(one, RenderLayers(4));
  EXPECT_EQ(one, RenderLayers(3));
  EXPECT_NE(0xFF202020u, one[128 * 256 + 128]);  // something was drawn
}

// Two threads split 256 rows at row 128 (pixel centres at whole coordinates). Each triangle lies in
// a column of its own, its rows at that edge; a band that passed over a draw reaching into it
// would leave the triangle's row there unblended.
TEST(DeviceThreads, TrianglesAtTheBandEdgeAreDrawnByEveryBandTheyReach) {
  struct Case {
    const char* name;
    float flat, tip;        // the rows of the flat side (12 columns wide) and of the opposite corner
    int firstRow, lastRow;  // covered
  } const cases[] = {
      {"row 127 alone", 126.6f, 127.4f, 127, 127},
      {"row 128 alone", 127.6f, 128.4f, 128, 128},
      {"flat top on row 127's centre", 127.0f, 127.9f, 127, 127},
      {"flat top on the edge", 128.0f, 140.5f, 128, 140},
      {"flat bottom on the edge", 128.0f, 115.5f, 116, 127},
      {"across the edge", 100.5f, 150.5f, 101, 150},
  };
  constexpr D3DCOLOR kColor = 0x80FF00FFu;
  auto middle = [](size_t i) { return 20 + 36 * int(i) + 6; };
  std::vector<ColorVertex> triangles;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float x = float(middle(i));
    triangles.insert(triangles.end(), {{x - 6, cases[i].flat, 0, 1, kColor},
                                       {x + 6, cases[i].flat, 0, 1, kColor},
                                       {x, cases[i].tip, 0, 1, kColor}});
  }
  const std::vector<uint32_t> alone = RenderLayers(1);
  const std::vector<uint32_t> one = RenderLayers(1, true, triangles);
  EXPECT_EQ(one, RenderLayers(2, true, triangles));
  auto at = [&](const std::vector<uint32_t>& pixels, size_t i, int y) { return pixels[size_t(y) * 256 + size_t(middle(i))]; };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    for (int y : {c.firstRow, c.lastRow}) EXPECT_NE(at(alone, i, y), at(one, i, y)) << c.name << ", row " << y;
    for (int y : {c.firstRow - 1, c.lastRow + 1}) EXPECT_EQ(at(alone, i, y), at(one, i, y)) << c.name << ", row " << y;
  }
}

// Work handed to the raster threads: every part runs once, and with two threads or more two parts
// run at the same time (the first waits until the second has started elsewhere, for at most ten
// seconds, which only a device running them one after another would spend).
TEST(DeviceThreads, PartsOfHandedWorkRunOnceEachOnTheRasterThreads) {
  for (unsigned threads : {1u, 2u, 4u}) {
    SquareDevice square(threads);
    EXPECT_EQ(threads, VostD3D8RasterThreads(square.device));
    for (UINT parts : {0u, 1u, 2u, 7u}) {
      std::vector<std::atomic<int>> runs(parts);
      const auto count = [](void* context, UINT part) { (*static_cast<std::vector<std::atomic<int>>*>(context))[part]++; };
      VostD3D8RunParts(square.device, parts, count, &runs);
      for (UINT part = 0; part < parts; ++part) EXPECT_EQ(1, runs[part].load()) << threads << " threads, part " << part;
    }
    if (threads == 1) continue;
    struct Meeting {
      std::mutex mutex;
      std::condition_variable started;
      bool second = false;
      std::thread::id ids[2];
    } meeting;
    const auto meet = [](void* context, UINT part) {
      auto& m = *static_cast<Meeting*>(context);
      std::unique_lock<std::mutex> lock(m.mutex);
      m.ids[part] = std::this_thread::get_id();
      if (part == 1) {
        m.second = true;
        m.started.notify_all();
      } else {
        m.started.wait_for(lock, std::chrono::seconds(10), [&] { return m.second; });
      }
    };
    VostD3D8RunParts(square.device, 2, meet, &meeting);
    EXPECT_NE(meeting.ids[0], meeting.ids[1]) << threads << " threads";
  }
}

// Copies large enough to be shared out among the raster threads (rows that do not divide evenly
// among them, several rectangles in one call, one too small to share) leave every pixel of the
// destination what one thread leaves: the source's pixel inside each placed rectangle, the old one
// outside.
TEST(DeviceThreads, LargeCopiesPutEveryRowInPlaceWhateverTheThreads) {
  constexpr UINT kWidth = 1100, kHeight = 1050;
  struct Copy {
    RECT from;
    POINT to;
  };
  const std::vector<std::vector<Copy>> calls = {
      {{{0, 0, LONG(kWidth), LONG(kHeight)}, {0, 0}}},
      {{{7, 5, 1007, 1036}, {91, 13}}},
      {{{0, 3, 1100, 1000}, {0, 50}}, {{5, 1, 15, 9}, {1000, 1040}}},
  };
  const auto sourcePixel = [](UINT x, UINT y) { return uint32_t(x * 2654435761u ^ y * 40503u); };
  for (unsigned threads : {1u, 2u, 4u}) {
    SquareDevice square(threads);
    IDirect3DSurface8 *from = nullptr, *to = nullptr;
    ASSERT_EQ(S_OK, square.device->CreateImageSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, &from));
    ASSERT_EQ(S_OK, square.device->CreateImageSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, &to));
    D3DLOCKED_RECT locked;
    from->LockRect(&locked, nullptr, 0);
    for (UINT y = 0; y < kHeight; ++y)
      for (UINT x = 0; x < kWidth; ++x)
        reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * UINT(locked.Pitch))[x] = sourcePixel(x, y);
    from->UnlockRect();
    for (size_t call = 0; call < calls.size(); ++call) {
      constexpr uint32_t kOld = 0x5A5A5A5Au;
      to->LockRect(&locked, nullptr, 0);
      for (UINT y = 0; y < kHeight; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * UINT(locked.Pitch)), kWidth, kOld);
      to->UnlockRect();
      std::vector<RECT> rects;
      std::vector<POINT> points;
      for (const Copy& c : calls[call]) rects.push_back(c.from), points.push_back(c.to);
      ASSERT_EQ(S_OK, square.device->CopyRects(from, rects.data(), UINT(rects.size()), to, points.data()));
      to->LockRect(&locked, nullptr, D3DLOCK_READONLY);
      size_t wrong = 0;
      for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
          uint32_t expected = kOld;
          for (const Copy& c : calls[call]) {
            const LONG sx = LONG(x) - c.to.x + c.from.left, sy = LONG(y) - c.to.y + c.from.top;
            if (sx >= c.from.left && sx < c.from.right && sy >= c.from.top && sy < c.from.bottom)
              expected = sourcePixel(UINT(sx), UINT(sy));
          }
          wrong += reinterpret_cast<const uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * UINT(locked.Pitch))[x] != expected;
        }
      }
      to->UnlockRect();
      EXPECT_EQ(0u, wrong) << threads << " threads, call " << call;
    }
    from->Release();
    to->Release();
  }
}

// Frames of particles as the atmosphere layers draw them, on a square device with `threads`
// raster threads: 400 small rotated quads of one blended texture, a draw each, over a clear.
class ParticleFrames {
 public:
  ParticleFrames(unsigned threads, FrameShortcut shortcut) : m_Square(threads, shortcut), m_Device(m_Square.device) {
    m_Device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_Texture);
    D3DLOCKED_RECT locked;
    m_Texture->LockRect(0, &locked, nullptr, 0);
    for (uint32_t i = 0; i < 16 * 16; ++i) static_cast<uint32_t*>(locked.pBits)[i] = i * 2654435761u;
    m_Texture->UnlockRect(0);
  }
  ~ParticleFrames() { m_Texture->Release(); }
  ParticleFrames(const ParticleFrames&) = delete;
  ParticleFrames& operator=(const ParticleFrames&) = delete;

  // One frame presented and read back; particle `moved` (none at -1) a pixel to the right.
  std::vector<uint32_t> Draw(int moved) {
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00203040, 1.0f, 0);
    m_Device->BeginScene();
    m_Device->SetTexture(0, m_Texture);
    m_Device->SetVertexShader(kTexturedFvf);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_Device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    for (int i = 0; i < kParticles; ++i) {
      const uint32_t hash = uint32_t(i) * 2246822519u;
      const float x = float(hash % 280) - 12 + (i == moved ? 1.0f : 0.0f), y = float((hash >> 12) % 280) - 12;
      const float half = 4.0f + float(i % 17), a = 0.37f * float(i), c = std::cos(a) * half, s = std::sin(a) * half;
      const D3DCOLOR color = (0x60u + uint32_t(i % 160)) << 24 | 0xFFFFFFu;
      const TexturedVertex quad[4] = {{x - c + s, y - s - c, 0, 1, color, 0, 0}, {x + c + s, y + s - c, 0, 1, color, 1, 0},
                                      {x - c - s, y - s + c, 0, 1, color, 0, 1}, {x + c - s, y + s + c, 0, 1, color, 1, 1}};
      m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex));
    }
    m_Device->SetTexture(0, nullptr);
    m_Device->EndScene();
    m_Device->Present(nullptr, nullptr, nullptr, nullptr);
    return m_Square.Front();
  }

  int EarlyStarts() const { return vost::d3d8::EarlyRasterStarts(m_Device); }
  int Repeated() const { return vost::d3d8::FrameShortcutCounts(m_Device).repeated; }
  int Partial() const { return vost::d3d8::FrameShortcutCounts(m_Device).partial; }

 private:
  static constexpr int kParticles = 400;
  SquareDevice m_Square;
  IDirect3DDevice8* m_Device;
  IDirect3DTexture8* m_Texture = nullptr;
};

// The raster threads start on the first particles while the rest are recorded: the frames are the
// single thread's, bit for bit, with a frame that repeats the kept one recognised (and never
// started early), a frame that leaves it at the last draw drawn anew, and the frame after it, which
// changed few rows, waiting for its whole recording to draw only the rows that change.
TEST(DeviceThreads, BandsStartedWhileDrawsAreRecordedGiveTheSingleThreadPicture) {
  const std::vector<int> moves = {-1, -1, 399, 1};
  std::vector<std::vector<uint32_t>> one;
  {
    ParticleFrames frames(1, FrameShortcut::kOff);
    for (int moved : moves) one.push_back(frames.Draw(moved));
    EXPECT_EQ(0, frames.EarlyStarts());
  }
  ASSERT_NE(one[0], one[2]);
  ASSERT_NE(one[0], one[3]);
  for (unsigned threads : {2u, 4u}) {
    ParticleFrames frames(threads, FrameShortcut::kOn);
    for (size_t i = 0; i < moves.size(); ++i) {
      EXPECT_EQ(one[i], frames.Draw(moves[i])) << threads << " threads, frame " << i;
      EXPECT_EQ(i >= 1 ? 1 : 0, frames.Repeated()) << threads << " threads, frame " << i;
      EXPECT_EQ(i <= 1 ? 1 : 2, frames.EarlyStarts()) << threads << " threads, frame " << i;
      EXPECT_EQ(i == 3 ? 1 : 0, frames.Partial()) << threads << " threads, frame " << i;
    }
  }
}

// A texture's texels are cleared on their first use, which here is on the raster threads at once.
TEST(DeviceThreads, ATextureFirstReadOnSeveralThreadsIsClear) {
  EXPECT_EQ(std::vector<uint32_t>(256 * 256, 0xFF202020u), RenderLayers(4, false));
}

// Raster threads are one a processor the creating thread may run on: a process held to fewer
// processors than the machine has (a launcher's or a container's affinity) draws in fewer bands.
TEST(DeviceThreads, AsManyAsTheProcessorsTheThreadMayRunOn) {
  cpu_set_t allowed;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof allowed, &allowed));
  EXPECT_EQ(unsigned(CPU_COUNT(&allowed)), AvailableProcessors());
  unsigned onOne = 0;
  std::thread held([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &one);
        break;
      }
    if (sched_setaffinity(0, sizeof one, &one) == 0) onOne = AvailableProcessors();
  });
  held.join();
  EXPECT_EQ(1u, onOne);
}

TEST(DeviceProfileEnvironment, NoShadersSwitch) {
  setenv("VOST_D3D8_PIXEL_SHADER", "none", 1);
  setenv("VOST_D3D8_BLEND_STAGES", "2", 1);
  DeviceProfile profile = GetProfile();
  EXPECT_EQ(0u, profile.pixelShaderVersion);
  EXPECT_EQ(0u, profile.vertexShaderVersion);
  EXPECT_EQ(2u, profile.maxTextureBlendStages);
  setenv("VOST_D3D8_PIXEL_SHADER", "1.1", 1);
  EXPECT_EQ(D3DPS_VERSION(1, 1), GetProfile().pixelShaderVersion);
  unsetenv("VOST_D3D8_PIXEL_SHADER");
  unsetenv("VOST_D3D8_BLEND_STAGES");
  EXPECT_EQ(D3DPS_VERSION(1, 4), GetProfile().pixelShaderVersion);
}

// A number the profile cannot read keeps the default, and is told for a program to refuse.
TEST(DeviceProfileEnvironment, AnUnreadNumberKeepsTheDefaultAndIsTold) {
  const struct {
    const char* text;
    bool read;
    DWORD side;
  } cases[] = {{"512", true, 512}, {"0", true, 0},        {"abc", false, 2048}, {"12x", false, 2048},
               {"-4", false, 2048}, {"99999999999999999999", false, 2048}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    setenv("VOST_D3D8_MAX_TEXTURE", c.text, 1);
    EXPECT_EQ(c.side, GetProfile().maxTextureSize);
    const char* unread = UnreadEnvironmentNumber("VOST_D3D8_MAX_TEXTURE");
    EXPECT_STREQ(c.read ? nullptr : c.text, unread);
  }
  unsetenv("VOST_D3D8_MAX_TEXTURE");
  EXPECT_EQ(nullptr, UnreadEnvironmentNumber("VOST_D3D8_MAX_TEXTURE"));
}

}  // namespace
