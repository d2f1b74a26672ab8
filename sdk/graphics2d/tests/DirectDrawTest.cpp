/*
 * Exercises the DirectDraw layer from the bottom up: the manager that keeps one object per window,
 * the surfaces created from such an object, CDDSurface on top of them, and CSurface choosing
 * between DirectDraw and a plain CDIB. WindowDirectDraw ties an object's life to a scope, so
 * leaving a block is what triggers the clean-up under test. Simulated failures, texture memory and
 * the display mode target are settings outside the objects, and the tests that change them put
 * them back at the end.
 */
#include <gtest/gtest.h>

#include "sdk/graphics2d/ddraw/DirectDraw.h"
#include "sdk/graphics2d/ddraw/DirectDrawSurface.h"
#include "sdk/graphics2d/surface/DDSurface.h"
#include "sdk/graphics2d/surface/Surface.h"
#include "sdk/graphics2d/tests/BmpFixture.h"

using namespace VostGameSDK4th::Base::Graphics::Graphics2D;

namespace {

// Each test passes its own number, so no test meets the DirectDraw object of another.
HWND Window(int n) { return reinterpret_cast<HWND>(static_cast<intptr_t>(0x7000 + n)); }

struct ModeCounter : VostDisplayModeTarget {
  bool SetMode(HWND, DWORD, DWORD, DWORD) override { return ++sets, true; }
  bool RestoreMode(HWND) override { return ++restores, true; }
  int DesktopBitsPerPixel() override { return 32; }
  int sets = 0, restores = 0;
};

// A window's DirectDraw object for the length of a test.
struct WindowDirectDraw {
  // Initialize returns false for a window that already has an object, so ok has to be checked
  // where a test depends on a new one.
  explicit WindowDirectDraw(HWND w) : hWnd(w) { ok = CDirectDrawManager::GetInstance().Initialize(w); }
  ~WindowDirectDraw() { CDirectDrawManager::GetInstance().Finalize(hWnd); }
  // Looks the object up on each call instead of keeping a pointer, so the result follows what the
  // manager holds now.
  CDirectDraw* Get() { return CDirectDrawManager::GetInstance().GetDirectDraw(hWnd); }
  HWND hWnd;
  bool ok;
};

TEST(DirectDrawManager, OneObjectPerWindow) {
  auto& manager = CDirectDrawManager::GetInstance();
  // Counts are compared with this starting value, so COM use from elsewhere in the process does
  // not upset the test.
  const int comBefore = VostComInitializeCount();
  {
    WindowDirectDraw first(Window(1));
    ASSERT_TRUE(first.ok);
    CDirectDraw* object = first.Get();
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->m_pDirectDraw, nullptr);
    EXPECT_NE(object->m_pClipper->m_pClipper, nullptr);
    // A second Initialize is refused and leaves the first object in place; it must not raise the
    // COM count either, which stays at one above the start.
    EXPECT_FALSE(manager.Initialize(Window(1)));
    EXPECT_EQ(first.Get(), object);
    EXPECT_EQ(VostComInitializeCount(), comBefore + 1);
  }
  EXPECT_EQ(manager.GetDirectDraw(Window(1)), nullptr);
  manager.Finalize(Window(1));  // nothing left: nothing happens
  EXPECT_EQ(VostComInitializeCount(), comBefore);
}

TEST(DirectDrawManager, EmulationFallbackAndFailure) {
  auto& manager = CDirectDrawManager::GetInstance();
  const int comBefore = VostComInitializeCount();
  VostFailDirectDrawInitialize(1);  // the hardware path fails, emulation works
  {
    WindowDirectDraw dd(Window(2));
    EXPECT_TRUE(dd.ok);
  }
  VostFailDirectDrawInitialize(2);  // both fail: nothing kept, reported as failure
  EXPECT_FALSE(manager.Initialize(Window(2)));
  EXPECT_EQ(manager.GetDirectDraw(Window(2)), nullptr);
  EXPECT_EQ(VostComInitializeCount(), comBefore);
  // Clears the simulated failure, which would otherwise reach the tests that run after this one.
  VostFailDirectDrawInitialize(0);
}

TEST(DirectDrawManager, FullScreenIsUndoneOnDestruction) {
  ModeCounter recorder;
  VostSetDisplayModeTarget(&recorder);
  {
    WindowDirectDraw dd(Window(3));
    ASSERT_TRUE(dd.ok);
    EXPECT_FALSE(dd.Get()->m_FullScreen);
    ASSERT_TRUE(dd.Get()->SetCooperativeLevel(DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_MULTITHREADED));
    EXPECT_TRUE(dd.Get()->m_FullScreen);
    EXPECT_EQ(dd.Get()->m_pDirectDraw->SetDisplayMode(640, 480, 32, 0, 0), DD_OK);
  }
  // The one set comes from SetDisplayMode. The restore was not asked for by the test: it comes
  // from destroying an object that was still in full-screen mode.
  EXPECT_EQ(recorder.sets, 1);
  EXPECT_EQ(recorder.restores, 1);
  // The recorder is a local, so the target must stop pointing at it before the test returns.
  VostSetDisplayModeTarget(nullptr);
}

TEST(DirectDrawManager, TextureMemoryFromTheMachineProfile) {
  VostSetTextureMemoryBytes(96u << 20);
  // Starting from 1 shows that both outputs are really written; nothing is in use, so free equals
  // total.
  DWORD total = 1, free = 1;
  ASSERT_TRUE(GetTextureMemorySize(&total, &free));
  EXPECT_EQ(total, 96u << 20);
  EXPECT_EQ(free, 96u << 20);
  // The temporary object is gone again.
  EXPECT_EQ(CDirectDrawManager::GetInstance().GetDirectDraw(nullptr), nullptr);
  VostFailDirectDrawInitialize(2);
  // On failure the outputs keep what the caller put there, here 7.
  total = free = 7;
  EXPECT_FALSE(GetTextureMemorySize(&total, &free));
  EXPECT_EQ(total, 7u);
  VostFailDirectDrawInitialize(0);
  VostSetTextureMemoryBytes(0);
}

TEST(DirectDrawSurfaceTest, FormatsAndMemory) {
  WindowDirectDraw dd(Window(4));
  ASSERT_TRUE(dd.ok);
  CDirectDrawSurface surface(dd.Get());
  // Format 26 is refused, and the refusal leaves the object without a surface.
  EXPECT_FALSE(surface.Create(4, 4, 26, true, DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                              DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY));
  EXPECT_FALSE(surface.IsCreated());
  struct Case {
    SurfaceFormat asked, reported;
  } cases[] = {{21, 22}, {22, 22}, {20, 20}, {23, 23}, {24, 24}, {25, 24}, {103, 22}};
  // The same object is created again for each format, so a new surface must replace the former
  // one. Some formats come back as another: 21 and 103 are reported as 22, and 25 as 24.
  for (const Case& c : cases) {
    ASSERT_TRUE(surface.CreateOffscreen(4, 3, c.asked, false)) << c.asked;
    EXPECT_EQ(surface.GetFormat(), c.reported) << c.asked;
    EXPECT_TRUE(surface.IsSystemMemory());  // video memory was refused: system memory instead
    EXPECT_FALSE(surface.IsLost());
    EXPECT_EQ(surface.GetSize().cx, 4);
  }
  EXPECT_FALSE(surface.ReservedCheck(1));
  EXPECT_EQ(surface.ReservedValue(), 0u);
}

TEST(DirectDrawSurfaceTest, LockAndDeviceContextAreExclusive) {
  WindowDirectDraw dd(Window(5));
  CDirectDrawSurface surface(dd.Get());
  EXPECT_FALSE(surface.Lock());
  ASSERT_TRUE(surface.CreateOffscreen(4, 4, 22, true));
  // A created surface shows no pixels until it is locked.
  EXPECT_EQ(surface.GetBits(), nullptr);
  ASSERT_TRUE(surface.Lock());
  EXPECT_NE(surface.GetBits(), nullptr);
  // Four pixels of four bytes each give 16.
  EXPECT_EQ(surface.GetPitch(), 16);
  EXPECT_FALSE(surface.Lock());
  EXPECT_EQ(surface.GetDC(), nullptr);
  EXPECT_TRUE(surface.Unlock());
  EXPECT_FALSE(surface.Unlock());
  HDC dc = surface.GetDC();
  ASSERT_NE(dc, nullptr);
  // Asking again hands out the same device context without counting: one ReleaseDC ends it and the
  // second fails.
  EXPECT_EQ(surface.GetDC(), dc);
  EXPECT_FALSE(surface.Lock());
  EXPECT_TRUE(surface.ReleaseDC());
  EXPECT_FALSE(surface.ReleaseDC());
}

TEST(DirectDrawSurfaceTest, BlitsCopyPixels) {
  WindowDirectDraw dd(Window(6));
  CDirectDrawSurface a(dd.Get()), b(dd.Get());
  ASSERT_TRUE(a.CreateOffscreen(2, 1, 22, true));
  ASSERT_TRUE(b.CreateOffscreen(2, 1, 22, true));
  ASSERT_TRUE(a.Lock());
  reinterpret_cast<DWORD*>(a.GetBits())[0] = 0x123456;
  reinterpret_cast<DWORD*>(a.GetBits())[1] = 0x654321;
  a.Unlock();
  // Null rectangles copy the whole surface, so b now holds 0x123456 and 0x654321.
  EXPECT_TRUE(b.Blt(&a, nullptr, nullptr, false));
  RECT first{0, 0, 1, 1};
  // Copies only a's left pixel to x = 1, which replaces 0x654321. That is why both pixels of b
  // read 0x123456 afterwards.
  EXPECT_TRUE(b.BltFast(&a, 1, 0, &first, false));
  ASSERT_TRUE(b.Lock());
  EXPECT_EQ(reinterpret_cast<DWORD*>(b.GetBits())[0], 0x123456u);
  EXPECT_EQ(reinterpret_cast<DWORD*>(b.GetBits())[1], 0x123456u);
  b.Unlock();
  CDirectDrawSurface empty(dd.Get());
  EXPECT_FALSE(b.Blt(&empty, nullptr, nullptr, false));
}

TEST(DirectDrawSurfaceTest, DestroyingTheOwnerReleasesOnlyItsSurfaces) {
  auto& registry = CDirectDrawSurfaceManager::GetInstance();
  WindowDirectDraw other(Window(8));
  CDirectDrawSurface kept(other.Get());
  ASSERT_TRUE(kept.CreateOffscreen(2, 2, 22, true));
  // Held by pointer so that the owner can be destroyed in the middle of the test, while s1 and s2
  // are still alive.
  auto owned = std::make_unique<WindowDirectDraw>(Window(7));
  CDirectDrawSurface s1(owned->Get()), s2(owned->Get());
  ASSERT_TRUE(s1.CreateOffscreen(2, 2, 22, true));
  ASSERT_TRUE(s2.CreateOffscreen(2, 2, 23, true));
  owned.reset();
  EXPECT_FALSE(s1.IsCreated());
  EXPECT_FALSE(s2.IsCreated());
  // The object stays registered although its surface was released; registration follows the
  // CDirectDrawSurface object, not the surface it holds.
  EXPECT_EQ(registry.CountOf(&s1), 1u);
  EXPECT_TRUE(kept.IsCreated());
}

TEST(DDSurface, PixelsOnlyWhileLocked) {
  WindowDirectDraw dd(Window(9));
  CDDSurface surface(dd.Get());
  ASSERT_TRUE(surface.Create(5, 3, true, false, 21, 0));
  EXPECT_EQ(surface.GetSurfaceKind(), SurfaceKind_CDDSurface);
  // The alpha plane has one byte per pixel and no row padding: five wide, pitch five.
  EXPECT_EQ(surface.GetAlphaPitch(), 5);
  EXPECT_EQ(surface.GetBits(), nullptr);
  // SetPixel and GetPixel work without a lock by the caller. The pixel is written with a top byte
  // of 00 and read back with FF.
  surface.SetPixel(4, 2, 0x00ABCDEF);
  EXPECT_EQ(surface.GetPixel(4, 2), 0xFFABCDEFu);
  // A failed Create also gives up the surface that was there before.
  EXPECT_FALSE(surface.Create(4, 4, false, false, 26, 0));
  EXPECT_FALSE(surface.IsCreated());
}

TEST(DDSurface, FacadeChoosesDirectDrawWhenAsked) {
  bmpfixture::Folder dir;
  const std::string path =
      dir.Write("d.bmp", bmpfixture::MakeBmp({{{0, 0, 0xFF, 0}, {0, 0xFF, 0, 0}}, {{0xFF, 0, 0, 0}, {1, 2, 3, 0}}}, 24));
  CSurface surface;
  surface.SetHWnd(Window(10));
  surface.SetUseDirectDraw(true);
  ASSERT_TRUE(surface.Create(2, 2, false, false, 22, 0));
  EXPECT_EQ(surface.GetBackingSurface()->GetSurfaceKind(), SurfaceKind_CDIB);  // the window has none
  // The same CSurface object now finds a DirectDraw object for its window, so the next Load
  // changes the kind of surface behind it.
  WindowDirectDraw dd(Window(10));
  ASSERT_TRUE(surface.Load(path, false, 23, 0));
  EXPECT_EQ(surface.GetSurfaceKind(), SurfaceKind_CSurface);
  EXPECT_EQ(surface.GetBackingSurface()->GetSurfaceKind(), SurfaceKind_CDDSurface);
  // Format 23 keeps five bits of red and blue: 0xFF becomes 31 and reads back as 31 * 8 = 0xF8.
  EXPECT_EQ(surface.GetPixel(0, 0) & 0xFFFFFF, 0xF80000u);
  EXPECT_EQ(surface.GetPixel(0, 1) & 0xFFFFFF, 0x0000F8u);
}

}  // namespace
