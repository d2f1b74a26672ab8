/*
 * Tests the DirectDraw objects through their public interfaces, from creation by class identifier
 * to blits and display modes. A fixture gives its tests an initialised object at the normal
 * cooperative level, and helpers create surfaces and move pixels in and out through locks. Display
 * changes go to a recorder or a recorded display, so the tests can check which calls were made.
 * Those replacements, like the texture memory figure, are process-wide and are put back at the end
 * of the test that sets them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ddraw/DDraw.h"
#include "platform/win32/user/UserControl.h"

namespace {

// A made-up handle; the DirectDraw code only stores it, tests it for null or passes it on.
HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234)); }

struct DirectDrawFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7,
                               reinterpret_cast<void**>(&dd)),
              S_OK);
    ASSERT_EQ(dd->Initialize(nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(FakeWindow(), DDSCL_NORMAL | DDSCL_MULTITHREADED), DD_OK);
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp fails, so the object may still be null here.
    if (dd) dd->Release();
  }
  // Returns null when creation fails; the caller passes the error it expects, and otherwise owns
  // the surface and must release it.
  IDirectDrawSurface7* Offscreen(DWORD width, DWORD height, DWORD bits, DWORD r, DWORD g, DWORD b,
                                 DWORD caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY,
                                 HRESULT expected = DD_OK) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddsCaps.dwCaps = caps;
    desc.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, bits, r, g, b, 0};
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), expected);
    return surface;
  }
  IDirectDraw7* dd = nullptr;
};

TEST(DirectDrawClass, CreationThroughCom) {
  void* object = nullptr;
  // The class is registered but does not offer the surface interface, so the error concerns the
  // interface and not the class.
  EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDrawSurface7, &object),
            E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  const CLSID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7, &object),
            REGDB_E_CLASSNOTREG);
  IDirectDraw7* dd = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_ALL, IID_IDirectDraw7, reinterpret_cast<void**>(&dd)),
            S_OK);
  DDSCAPS2 caps{DDSCAPS_TEXTURE, 0, 0, 0};
  DWORD total = 0;
  // The object exists but has not been initialised, which is checked before the arguments.
  EXPECT_EQ(dd->GetAvailableVidMem(&caps, &total, nullptr), DDERR_NOTINITIALIZED);
  // Makes just one Initialize fail: the first call uses up the count, the second succeeds, and the
  // third finds the object already initialised.
  VostFailDirectDrawInitialize(1);
  EXPECT_EQ(dd->Initialize(nullptr), DDERR_GENERIC);
  EXPECT_EQ(dd->Initialize(nullptr), DD_OK);
  EXPECT_EQ(dd->Initialize(nullptr), DDERR_ALREADYINITIALIZED);
  VostSetTextureMemoryBytes(64u << 20);
  DWORD free = 0;
  EXPECT_EQ(dd->GetAvailableVidMem(&caps, &total, &free), DD_OK);
  EXPECT_EQ(total, 64u << 20);
  EXPECT_EQ(free, 64u << 20);
  // The figure is global, so it must not stay at 64 MiB for later tests.
  VostSetTextureMemoryBytes(0);
  // Zero shows that the test held the last reference.
  EXPECT_EQ(dd->Release(), 0u);
}

TEST_F(DirectDrawFixture, CooperativeLevelsAndDisplayModes) {
  struct Recorder : VostDisplayModeTarget {
    bool SetMode(HWND, DWORD w, DWORD h, DWORD bpp) override {
      last = {static_cast<LONG>(w), static_cast<LONG>(h)};
      bits = bpp;
      // Accepts width 800 alone, so one recorder gives both a refused and an accepted mode.
      return w == 800;
    }
    bool RestoreMode(HWND) override {
      ++restores;
      return true;
    }
    int DesktopBitsPerPixel() override { return 32; }
    SIZE last{};
    DWORD bits = 0;
    int restores = 0;
  } recorder;
  VostSetDisplayModeTarget(&recorder);
  // The fixture left the object at the normal level, where mode changes are refused before the
  // target is called.
  EXPECT_EQ(dd->SetDisplayMode(800, 600, 32, 0, 0), DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(dd->SetCooperativeLevel(FakeWindow(), DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
  ASSERT_EQ(dd->SetCooperativeLevel(FakeWindow(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_MULTITHREADED), DD_OK);
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
  EXPECT_EQ(recorder.last.cx, 800);
  EXPECT_EQ(recorder.bits, 16u);
  EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
  // Succeeds without reaching the target, because the first restore cleared the changed flag; the
  // restore count therefore stays at 1.
  EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
  EXPECT_EQ(recorder.restores, 1);
  // The recorder is a local object, so it must be taken out before the function returns.
  VostSetDisplayModeTarget(nullptr);
}

TEST_F(DirectDrawFixture, SurfacesInTheRequestedMasks) {
  struct Case {
    DWORD bits, r, g, b;
    // Bytes in a row of three pixels, rounded up to four: 48 bits take 8 bytes, 72 bits need 9 and
    // take 12, and 96 bits take exactly 12.
    LONG pitch;
  } cases[] = {{16, 0xF800, 0x07E0, 0x001F, 8}, {16, 0x7C00, 0x03E0, 0x001F, 8}, {24, 0xFF0000, 0xFF00, 0xFF, 12},
               {32, 0xFF0000, 0xFF00, 0xFF, 12}};
  for (const Case& c : cases) {
    IDirectDrawSurface7* s = Offscreen(3, 2, c.bits, c.r, c.g, c.b);
    ASSERT_NE(s, nullptr);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(s->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, c.bits);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, c.r);
    EXPECT_EQ(desc.lPitch, c.bits == 32 ? 12 : c.pitch);
    EXPECT_EQ(s->IsLost(), DD_OK);
    s->Release();
  }
  // Surfaces must ask for system memory, so this one is refused before its format is looked at.
  Offscreen(3, 2, 32, 0xFF0000, 0xFF00, 0xFF, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY, DDERR_OUTOFVIDEOMEMORY);
  // Here the memory is right but the depth is not: only 16, 24 and 32 bits are accepted.
  Offscreen(3, 2, 8, 0xE0, 0x1C, 0x03, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, DDERR_INVALIDPIXELFORMAT);
}

TEST_F(DirectDrawFixture, LockAndDeviceContextExcludeEachOther) {
  IDirectDrawSurface7* s = Offscreen(4, 4, 32, 0xFF0000, 0xFF00, 0xFF);
  ASSERT_NE(s, nullptr);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  ASSERT_NE(desc.lpSurface, nullptr);
  // Writes the first pixel through the lock; it is read back after GDI has drawn beside it, to
  // show that both use the same memory.
  static_cast<DWORD*>(desc.lpSurface)[0] = 0x00ABCDEF;
  EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  HDC dc = nullptr;
  EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACEBUSY);
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);
  EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  // GDI draws into the surface's own pixels.
  PatBlt(dc, 1, 0, 1, 1, WHITENESS);
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(s->ReleaseDC(dc), DDERR_NODC);
  ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  // Only the 24 colour bits are compared, as the top byte belongs to none of the masks.
  EXPECT_EQ(static_cast<DWORD*>(desc.lpSurface)[0] & 0xFFFFFF, 0xABCDEFu);
  EXPECT_EQ(static_cast<DWORD*>(desc.lpSurface)[1] & 0xFFFFFF, 0xFFFFFFu);
  s->Unlock(nullptr);
  s->Release();
}

// Works for four-byte pixels only, given row by row. Position and pitch come from the locked
// description: in a surface two pixels wide, index 3 is row 1, column 1, or byte 8 + 4 = 12.
void Fill(IDirectDrawSurface7* s, const std::vector<DWORD>& pixels) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  for (size_t i = 0; i < pixels.size(); ++i)
    std::memcpy(static_cast<BYTE*>(desc.lpSurface) + (i / desc.dwWidth) * desc.lPitch + (i % desc.dwWidth) * 4,
                &pixels[i], 4);
  s->Unlock(nullptr);
}

std::vector<DWORD> Pixels(IDirectDrawSurface7* s) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof(desc);
  std::vector<DWORD> out;
  // ASSERT macros need a function returning void, so a failed lock yields an empty list, which
  // then fails the caller's comparison.
  if (s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return out;
  for (DWORD y = 0; y < desc.dwHeight; ++y)
    for (DWORD x = 0; x < desc.dwWidth; ++x) {
      DWORD v;
      std::memcpy(&v, static_cast<BYTE*>(desc.lpSurface) + y * desc.lPitch + x * 4, 4);
      out.push_back(v);
    }
  s->Unlock(nullptr);
  return out;
}

TEST_F(DirectDrawFixture, BlitsWithAndWithoutTheSourceKey) {
  IDirectDrawSurface7* src = Offscreen(2, 2, 32, 0xFF0000, 0xFF00, 0xFF);
  IDirectDrawSurface7* dst = Offscreen(2, 2, 32, 0xFF0000, 0xFF00, 0xFF);
  // The key colour sits at the first and last pixel, so a keyed blit must leave 1 and 4 in the
  // target.
  Fill(src, {0x00FF00, 0x111111, 0x222222, 0x00FF00});
  Fill(dst, {1, 2, 3, 4});
  DDCOLORKEY key{0x00FF00, 0x00FF00};
  ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
  EXPECT_EQ(Pixels(dst), (std::vector<DWORD>{1, 0x111111, 0x222222, 4}));
  // The key is still set on the source but has no effect without DDBLT_KEYSRC, so the green pixels
  // are copied too.
  ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(Pixels(dst), (std::vector<DWORD>{0x00FF00, 0x111111, 0x222222, 0x00FF00}));
  Fill(dst, {1, 2, 3, 4});
  // Picks the single source pixel 0x111111, which lands at column 0, row 1, the third entry of the
  // list.
  RECT one{1, 0, 2, 1};
  ASSERT_EQ(dst->BltFast(0, 1, src, &one, DDBLTFAST_WAIT), DD_OK);
  EXPECT_EQ(Pixels(dst), (std::vector<DWORD>{1, 2, 0x111111, 4}));
  // Reaches past the 2x2 source on the right and at the bottom; blits refuse such rectangles
  // instead of trimming them.
  RECT outside{1, 1, 3, 3};
  EXPECT_EQ(dst->BltFast(1, 1, src, &outside, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
  IDirectDrawSurface7* other = Offscreen(2, 2, 16, 0xF800, 0x07E0, 0x001F);
  // Blits do not convert between formats, so differing depths are refused.
  EXPECT_EQ(dst->Blt(nullptr, other, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPIXELFORMAT);
  other->Release();
  src->Release();
  dst->Release();
}

TEST_F(DirectDrawFixture, ClippersKeepTheirWindow) {
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, FakeWindow()), DD_OK);
  HWND hWnd = nullptr;
  clipper->GetHWnd(&hWnd);
  EXPECT_EQ(hWnd, FakeWindow());
  clipper->Release();
}

}  // namespace

namespace {

TEST_F(DirectDrawFixture, DisplayModesChangeOnTheDisplayLayer) {
  const VostDisplayMode modes[] = {{1280, 720, 32, 60}, {800, 600, 32, 60}, {800, 600, 16, 60}};
  // 1024x768 is left out of the list on purpose of the refusal below, while 800x600 is present at
  // 16 bits.
  VostUseRecordedDisplay(modes, 3);
  VostClearDisplayCalls();
  ASSERT_EQ(dd->SetCooperativeLevel(FakeWindow(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  EXPECT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
  EXPECT_EQ(dd->SetDisplayMode(1024, 768, 32, 0, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
  VostDisplayCall calls[4] = {};
  // Three calls are expected: the accepted mode, the refused one and the reset. The refusal does
  // not clear the changed flag, so the restore still reaches the display layer.
  ASSERT_EQ(VostGetDisplayCalls(calls, 4), 3);
  EXPECT_EQ(calls[0].flags, static_cast<DWORD>(CDS_FULLSCREEN));
  EXPECT_EQ(calls[0].bitsPerPixel, 16);
  EXPECT_EQ(calls[0].result, DISP_CHANGE_SUCCESSFUL);
  EXPECT_NE(calls[1].result, DISP_CHANGE_SUCCESSFUL);
  EXPECT_TRUE(calls[2].reset);
  // Ends the use of the local mode list before the test returns.
  VostUseRecordedDisplay(nullptr, 0);
}

}  // namespace
