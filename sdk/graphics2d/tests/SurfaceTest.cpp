/*
 * Exercises the surface classes through their common operations: CDIB, CDIBSection with its GDI
 * bitmap and device context, and CSurface, which works through a backing surface chosen at
 * creation. The tests cover defaults, colour keys, pixel and alpha access, registration and
 * display formats, then save bitmaps and read the files back. Surfaces need a successful Create
 * before their pixels can be used, and the display depth is a setting shared by all of them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/Windows.h"
#include "sdk/graphics2d/surface/DIB.h"
#include "sdk/graphics2d/surface/DIBSection.h"
#include "sdk/graphics2d/surface/DisplayFormat.h"
#include "sdk/graphics2d/surface/Surface.h"
#include "sdk/graphics2d/tests/BmpFixture.h"

using namespace VostGameSDK4th::Base::Graphics::Graphics2D;

namespace {

TEST(SurfaceDefaults, NewSurfaceIsManagedWithGreenKey) {
  CDIB dib;
  EXPECT_TRUE(dib.IsManaged());
  EXPECT_FALSE(dib.IsCreated());
  ASSERT_TRUE(dib.Create(2, 2, false, false, 21, 0));
  EXPECT_EQ(dib.GetColorKey(), 0xFF00FF00u);
  EXPECT_EQ(dib.GetSurfaceKind(), SurfaceKind_CDIB);
}

// The key is stored as the format can show it: green 0xFF becomes 0xFC with six bits, 0xF8 with
// five, 0xF0 with four and 0xE0 with three. The 16-bit and 8-bit formats here also clear byte 3,
// whereas formats 20 and 22 keep the key whole.
TEST(SurfaceDefaults, ColorKeyIsQuantisedToTheFormat) {
  struct Case {
    DWORD key;
    DWORD format;
    DWORD expected;
  } cases[] = {
      {0xFF00FF00, 23, 0x0000FC00}, {0xFF00FF00, 24, 0x0000F800}, {0xFF00FF00, 26, 0x0000F000},
      {0xFF00FF00, 27, 0x0000E000}, {0xFF00FF00, 22, 0xFF00FF00}, {0x00FFFFFF, 24, 0x00F8F8F8},
      {0x00FFFFFF, 27, 0x00E0E0C0}, {0x00FFFFFF, 30, 0x00F0F0F0}, {0x12345678, 20, 0x12345678},
  };
  for (const Case& c : cases) {
    CDIB dib;
    ASSERT_TRUE(dib.Create(1, 1, false, true, c.format, 0));
    dib.SetColorKey(c.key);
    EXPECT_EQ(dib.GetColorKey(), c.expected) << std::hex << c.key << " " << std::dec << c.format;
  }
}

TEST(SurfaceDefaults, SetPixelMakesThePixelOpaque) {
  CDIB dib;
  ASSERT_TRUE(dib.Create(2, 2, false, false, 21, 0));
  dib.SetPixel(0, 0, 0x12345678);
  EXPECT_EQ(dib.GetPixel(0, 0), 0xFF345678u);
  EXPECT_EQ(dib.GetAlpha(0, 0), 255);
  dib.Clear();
  dib.SetPixel(2, 0, 0xFFFFFFFF);  // x = width: nothing written
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dib.GetBits()[i], 0);
  dib.SetAlpha(1, 1, 0x40);
  EXPECT_EQ(dib.GetAlpha(1, 1), 0x40);
}

// Format 23 has no alpha bits, so alpha lives in a plane of one byte a pixel, here with pitch 3
// and no padding. SetPixel stores 255 there although the colour's top byte is 0. A surface never
// created refuses Clear and reads as 0.
TEST(SurfaceDefaults, AlphaPlaneCarriesTheAlpha) {
  CDIB dib;
  ASSERT_TRUE(dib.Create(3, 1, true, false, 23, 0));
  EXPECT_TRUE(dib.HasAlphaPlane());
  EXPECT_EQ(dib.GetAlphaPitch(), 3);
  dib.SetPixel(1, 0, 0x00FFFFFF);
  EXPECT_EQ(dib.GetAlphaBits()[1], 255);
  dib.SetAlpha(1, 0, 9);
  EXPECT_EQ(dib.GetAlpha(1, 0), 9);
  EXPECT_EQ(dib.GetPixel(1, 0) & 0xFFFFFF, 0xF8FCF8u);
  ASSERT_TRUE(dib.Clear());
  EXPECT_EQ(dib.GetAlphaBits()[1], 0);
  CDIB never;
  EXPECT_FALSE(never.Clear());
  EXPECT_EQ(never.GetPixel(0, 0), 0u);
}

// GetPixel joins both stores: the plane's 0x80 from Fill and the colour from FillRGB give
// 0x80A0B0C0. Alpha index 3 is pixel (1, 1).
TEST(SurfaceDefaults, FillWritesColourAndAlphaFillRGBOnlyColour) {
  CDIB dib;
  ASSERT_TRUE(dib.Create(2, 2, true, false, 22, 0));
  ASSERT_TRUE(dib.Fill(0x80102030));
  EXPECT_EQ(dib.GetAlphaBits()[3], 0x80);
  ASSERT_TRUE(dib.FillRGB(0x00A0B0C0));
  EXPECT_EQ(dib.GetAlphaBits()[3], 0x80);
  EXPECT_EQ(dib.GetPixel(1, 1), 0x80A0B0C0u);
  ASSERT_TRUE(dib.FillRect(0xFF000001, RECT{1, 1, 5, 5}));  // clipped to the surface
  EXPECT_EQ(dib.GetPixel(1, 1), 0xFF000001u);
  EXPECT_EQ(dib.GetPixel(0, 0), 0x80A0B0C0u);
}

TEST(SurfaceDefaults, EraseIgnoresItsValue) {
  CDIB a, b;
  ASSERT_TRUE(a.Create(2, 1, true, false, 21, 0));
  ASSERT_TRUE(b.Create(2, 1, true, false, 21, 0));
  a.Fill(0xFFFFFFFF);
  b.Fill(0xFFFFFFFF);
  ASSERT_TRUE(a.Erase(5));
  ASSERT_TRUE(b.Erase(0));
  EXPECT_EQ(std::memcmp(a.GetBits(), b.GetBits(), 8), 0);
  EXPECT_EQ(a.GetPixel(0, 0), 0u);
}

TEST(SurfaceManagerTest, RegistersManagedSurfacesOnly) {
  CDIB managed, unmanaged;
  // The flag has to be set before Create, because that is where a managed surface enters the
  // registry.
  unmanaged.SetManaged(false);
  managed.Create(1, 1, false, false, 22, 0);
  unmanaged.Create(1, 1, false, false, 22, 0);
  auto& registry = CSurfaceManager::GetInstance();
  EXPECT_EQ(registry.CountOf(&managed), 1u);
  EXPECT_EQ(registry.CountOf(&unmanaged), 0u);
  // An extra Register paired with one Unregister leaves the count at 1; Release then takes out the
  // last entry.
  registry.Register(nullptr, &managed);
  registry.Unregister(&managed);
  EXPECT_EQ(registry.CountOf(&managed), 1u);
  managed.Release();
  EXPECT_EQ(registry.CountOf(&managed), 0u);
}

// Row bytes are rounded up to a multiple of four: three 3-byte pixels take 9 and get 12, five
// 1-byte pixels take 5 and get 8.
TEST(DIB, PitchIsAMultipleOfFour) {
  struct Case {
    int width;
    DWORD format;
    LONG pitch;
  } cases[] = {{3, 20, 12}, {3, 23, 8}, {4, 21, 16}, {5, 27, 8}, {1, 22, 4}};
  for (const Case& c : cases) {
    CDIB dib;
    ASSERT_TRUE(dib.Create(c.width, 2, false, false, c.format, 0));
    EXPECT_EQ(dib.GetPitch(), c.pitch) << c.width << " " << c.format;
    EXPECT_EQ(dib.GetAlphaBits(), nullptr);
  }
}

// 103 asks for the display's format and is resolved during Create. Depth 15 shares format 23 with
// depth 16, and depth 8 has no match, so 103 stays.
TEST(DIB, DisplayFormatFollowsTheDisplayDepth) {
  struct Case {
    int bits;
    DWORD format;
  } cases[] = {{32, 22}, {16, 23}, {15, 23}, {24, 20}, {8, 103}};
  for (const Case& c : cases) {
    SetDisplayBitsPerPixelForTest(c.bits);
    CDIB dib;
    dib.Create(4, 4, false, false, 103, 0);
    EXPECT_EQ(dib.GetFormat(), c.format) << c.bits;
  }
  SetDisplayBitsPerPixelForTest(32);
  CDIB dib;
  ASSERT_TRUE(dib.Create(4, 4, true, true, 103, 0));
  // Restore resolves 103 again for the new depth, so the surface moves from format 22 to 23 and
  // keeps its size, alpha plane and key flag.
  SetDisplayBitsPerPixelForTest(16);
  ASSERT_TRUE(dib.Restore());
  EXPECT_EQ(dib.GetFormat(), 23u);
  EXPECT_TRUE(dib.HasAlphaPlane());
  EXPECT_TRUE(dib.IsColorKey());
  EXPECT_EQ(dib.GetSize().cx, 4);
  // The depth is held outside the surfaces and would otherwise carry over into later tests.
  SetDisplayBitsPerPixelForTest(0);
}

TEST(DIBSection, LockAndDeviceContextBookkeeping) {
  CDIBSection section;
  EXPECT_EQ(section.GetDC(), nullptr);
  ASSERT_TRUE(section.Create(3, 2, true, false, 20, 0));
  EXPECT_NE(section.GetBitmap(), nullptr);
  EXPECT_EQ(section.GetSurfaceKind(), SurfaceKind_CDIBSection);
  EXPECT_EQ(section.GetPitch(), 12);
  EXPECT_TRUE(section.Lock());
  EXPECT_TRUE(section.Lock());
  section.Unlock();
  HDC first = section.GetDC();
  // A section has one device context at a time. Asking again without ReleaseDC gives the earlier
  // one back, so SetBkMode on it fails with 0.
  HDC second = section.GetDC();
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(SetBkMode(first, OPAQUE), 0);  // the first one was given back
  // GDI draws into the section's pixels through the device context.
  PatBlt(second, 0, 1, 1, 1, WHITENESS);
  section.ReleaseDC();
  EXPECT_EQ(section.GetPixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(section.GetPixel(0, 0) & 0xFFFFFF, 0u);
  section.Release();
  EXPECT_FALSE(section.IsCreated());
}

TEST(SurfaceFacade, ChoosesItsBacking) {
  CSurface surface;
  EXPECT_FALSE(surface.IsCreated());
  EXPECT_EQ(surface.GetSize().cx, 0);
  // The last argument selects the backing: 1 gives a CDIBSection with a GDI bitmap, 0 a surface
  // without one. A second Create replaces the first backing.
  ASSERT_TRUE(surface.Create(4, 4, true, false, 21, 1));
  EXPECT_NE(surface.GetBitmap(), nullptr);
  EXPECT_EQ(surface.GetSurfaceKind(), SurfaceKind_CSurface);
  EXPECT_EQ(surface.GetBackingSurface()->GetSurfaceKind(), SurfaceKind_CDIBSection);
  ASSERT_TRUE(surface.Create(4, 4, false, false, 21, 0));
  EXPECT_EQ(surface.GetBitmap(), nullptr);
  surface.SetColorKey(0x00FFFFFF);
  EXPECT_EQ(surface.GetColorKey(), 0x00FFFFFFu);
  surface.SetPixel(3, 3, 0x00ABCDEF);
  EXPECT_EQ(surface.GetPixel(3, 3), 0xFFABCDEFu);
  // A failed Load does not keep the previous picture: the backing is gone afterwards.
  EXPECT_FALSE(surface.Load("no-such-file.bmp", false, 21, 0));
  EXPECT_FALSE(surface.IsCreated());
  EXPECT_EQ(surface.GetBackingSurface(), nullptr);
}

}  // namespace

namespace {

// A missing file gives an empty result, which the failure test uses to show that nothing was
// written.
std::vector<BYTE> ReadAll(const std::string& path) {
  std::vector<BYTE> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    // An int, so that a 0xFF byte is not taken for EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<BYTE>(c));
    std::fclose(f);
  }
  return bytes;
}

TEST(SaveBmp, WritesA24BitBottomUpFile) {
  bmpfixture::Folder dir;
  CDIB dib;
  ASSERT_TRUE(dib.Create(3, 2, false, false, 23, 0));
  dib.Fill(0xFF0000FF);                       // blue
  dib.FillRect(0xFFFF0000, RECT{0, 0, 3, 1});  // top row red
  const std::string path = dir.Path("thumb.bmp");
  ASSERT_TRUE(ISurface::SaveBmp(&dib, path));
  const std::vector<BYTE> file = ReadAll(path);
  // 14 + 40 header bytes and two rows of 12: three pixels take 9 bytes, padded to a multiple of
  // four.
  ASSERT_EQ(file.size(), 78u);
  BITMAPFILEHEADER fh;
  BITMAPINFOHEADER ih;
  std::memcpy(&fh, file.data(), 14);
  std::memcpy(&ih, file.data() + 14, 40);
  const WORD type = fh.bfType;  // packed fields: copied before comparing
  const DWORD fileSize = fh.bfSize, offset = fh.bfOffBits;
  EXPECT_EQ(type, 0x4D42);
  EXPECT_EQ(fileSize, 78u);
  EXPECT_EQ(offset, 54u);
  EXPECT_EQ(ih.biSizeImage, 24u);
  EXPECT_EQ(ih.biHeight, 2);
  EXPECT_EQ(ih.biBitCount, 24);
  // Bottom row first: blue (R5G6B5 keeps 0xF8), then the red top row; padding zero.
  EXPECT_EQ(file[54], 0xF8);
  EXPECT_EQ(file[56], 0x00);
  EXPECT_EQ(file[54 + 9], 0);
  EXPECT_EQ(file[54 + 12 + 2], 0xF8);
  EXPECT_EQ(file[54 + 12 + 9], 0);
  // The file reads back through the image loader.
  CDIB back;
  ASSERT_TRUE(back.Load(path, false, 22, 0));
  EXPECT_EQ(back.GetPixel(2, 0) & 0xFFFFFF, 0xF80000u);
}

// Through the shared replacing writer: the old file is replaced whole, and a file that happens to
// bear a temporary-looking name beside it is left alone.
TEST(SaveBmp, ReplacesTheFileAndLeavesItsNeighboursAlone) {
  bmpfixture::Folder dir;
  // The old file is longer than the 78 bytes of the new one, so any leftover tail would show in
  // the size.
  const std::string path = dir.Write("slot.bmp", std::vector<BYTE>(500, 7));
  const std::string neighbour = dir.Write("slot.bmp.tmp", {1, 2, 3});
  CDIB dib;
  ASSERT_TRUE(dib.Create(3, 2, false, false, 22, 0));
  ASSERT_TRUE(ISurface::SaveBmp(&dib, path));
  EXPECT_EQ(ReadAll(path).size(), 78u);
  EXPECT_EQ(ReadAll(neighbour), (std::vector<BYTE>{1, 2, 3}));
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u) << "no temporary file left behind";
}

TEST(SaveBmp, FailuresLeaveNoFile) {
  bmpfixture::Folder dir;
  CDIB never;
  const std::string path = dir.Path("none.bmp");
  EXPECT_FALSE(ISurface::SaveBmp(&never, path));
  EXPECT_TRUE(ReadAll(path).empty());
  CDIB dib;
  ASSERT_TRUE(dib.Create(2, 2, false, false, 22, 0));
  EXPECT_FALSE(ISurface::SaveBmp(&dib, dir.Path("missing-folder/x.bmp")));
  EXPECT_FALSE(ISurface::SaveBmp(nullptr, path));
}

TEST(SurfaceDefaults, StretchBltReportsWhatItCovers) {
  // StretchBlt reports through this virtual hook, and the override records the call. With no clip
  // or opacity given, it receives a clip whose right edge is the surface width, 8, and full
  // opacity, 255.
  struct Probe : CDIB {
    void OnStretchBlt(ISurface*, const RECT&, const RECT&, const RECT& clip, int opacity, DWORD,
                      const RECT& written) override {
      lastClip = clip;
      lastWritten = written;
      lastOpacity = opacity;
      ++calls;
    }
    RECT lastClip{}, lastWritten{};
    int lastOpacity = 0, calls = 0;
  } dest;
  CDIB source;
  ASSERT_TRUE(dest.Create(8, 8, false, false, 22, 0));
  ASSERT_TRUE(source.Create(4, 4, false, false, 22, 0));
  dest.StretchBlt(&source, RECT{0, 0, 8, 8}, RECT{0, 0, 4, 4});
  EXPECT_EQ(dest.calls, 1);
  EXPECT_EQ(dest.lastClip.right, 8);
  EXPECT_EQ(dest.lastOpacity, 255);
  EXPECT_FALSE(dest.StretchBlt(nullptr, RECT{0, 0, 8, 8}, RECT{0, 0, 4, 4}));
}

}  // namespace

namespace {

// 40000 x 1 would take just 160000 bytes, so the width is limited by itself and not through the
// total size. 1 x 0x7FFFFFFF at 4 bytes a pixel is about 8 GB, more than a 32-bit size can hold.
TEST(DIB, RefusesSizesItCannotStore) {
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 4}, {40000, 1}, {1, 0x7FFFFFFF}}) {
    CDIB dib;
    EXPECT_FALSE(dib.Create(w, h, true, false, 21, 0)) << w << "x" << h;
    EXPECT_FALSE(dib.IsCreated());
    CDIBSection section;
    EXPECT_FALSE(section.Create(w, h, false, false, 22, 0));
  }
}

}  // namespace
