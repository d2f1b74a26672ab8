/*
 * Follows a picture from BMP bytes to surface pixels. CImageFileBMP parses bytes into bottom-up
 * rows of 24 or 32 bits, CImageFile adds opening by path together with the .alp file beside the
 * picture, and the surface classes convert the result into their own format with the top row
 * first. The inputs come from the BMP fixture, and the same small picture is used in most tests,
 * so an expected byte can be traced back to one of its four pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "sdk/base/file/PakWriter.h"
#include "sdk/graphics2d/image/ImageFile.h"
#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "sdk/graphics2d/surface/DIB.h"
#include "sdk/graphics2d/surface/DIBSection.h"
#include "sdk/graphics2d/surface/Surface.h"
#include "sdk/graphics2d/tests/BmpFixture.h"

using namespace VostGameSDK4th::Base::Graphics::Graphics2D;
using bmpfixture::Pixel;

namespace {

// Top row red and green, bottom row blue and white.
const std::vector<std::vector<Pixel>> kPicture = {
    {{0, 0, 0xFF, 0x11}, {0, 0xFF, 0, 0x22}},
    {{0xFF, 0, 0, 0x33}, {0xFF, 0xFF, 0xFF, 0x44}},
};
// One byte per pixel of the 2 by 2 picture, top row first: 10 and 20 above, 30 and 40 below.
const std::vector<BYTE> kAlp = {10, 20, 30, 40};

TEST(ImageFile, OpensByExtensionOnly) {
  bmpfixture::Folder dir;
  const std::vector<BYTE> bmp = bmpfixture::MakeBmp(kPicture, 24);
  CImageFile image;
  // The extension is matched without regard to case.
  EXPECT_TRUE(image.Open(dir.Write("a.BMP", bmp)));
  // The bytes are the same valid BMP each time, so the name alone causes the refusal.
  for (const char* name : {"a.bmpx", "a.bm", "a.png"}) EXPECT_FALSE(image.Open(dir.Write(name, bmp))) << name;
  // The failed Open calls also closed the picture that a.BMP had opened.
  EXPECT_FALSE(image.IsOpen());
  EXPECT_EQ(image.GetBits(), nullptr);
  EXPECT_EQ(image.GetSize().cx, 0);
}

TEST(ImageFile, EightBitFilesExpandThroughThePalette) {
  const std::vector<std::vector<Pixel>> picture = {
      {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}, {{10, 11, 12, 0}, {13, 14, 15, 0}, {16, 17, 18, 0}}};
  CImageFileBMP image;
  ASSERT_TRUE(image.OpenFromBytes(bmpfixture::MakeBmp(picture, 8)));
  EXPECT_EQ(image.GetBitCount(), 24u);
  // Three pixels of three bytes make 9, rounded up to a multiple of four: 12.
  EXPECT_EQ(image.GetPitch(), 12u);
  // Bottom-up: the first row in memory is the picture's bottom row.
  const BYTE* bits = image.GetBits();
  EXPECT_EQ(bits[0], 10);
  // Offset 8 is the red byte of the third pixel, 2 * 3 + 2.
  EXPECT_EQ(bits[8], 18);
  EXPECT_EQ(bits[12], 1);
  EXPECT_EQ(bits[12 + 5], 6);
}

TEST(ImageFile, HeadersAndDirectionsReadTheSamePixels) {
  struct Case {
    int bitCount;
    bool topDown;
    DWORD headerSize;
  } cases[] = {{24, false, 40}, {24, true, 40}, {24, false, 108}, {32, false, 40}, {32, true, 124}};
  for (const Case& c : cases) {
    CImageFileBMP image;
    ASSERT_TRUE(image.OpenFromBytes(bmpfixture::MakeBmp(kPicture, c.bitCount, c.topDown, c.headerSize)))
        << c.bitCount << c.topDown << c.headerSize;
    EXPECT_EQ(image.GetSize().cy, 2);
    const BYTE* bits = image.GetBits();
    const int bytes = c.bitCount / 8;
    EXPECT_EQ(bits[0], 0xFF) << "bottom-left is blue";
    // Both depths have a pitch of 8: two 24-bit pixels take 6 bytes and are padded, two 32-bit
    // pixels take 8. So the top row starts at 8 in each case, and its red byte is two further on.
    EXPECT_EQ(bits[8 + 2], 0xFF) << "top-left is red";
    if (c.bitCount == 32) {
      // The second pixel of the bottom row is the white one, whose fourth byte in kPicture is
      // 0x44.
      EXPECT_EQ(bits[bytes + 3], 0x44) << "fourth byte kept";
    }
    EXPECT_EQ(bits[image.GetPitch() * 2], 0) << "a zero after the rows";
    EXPECT_EQ(image.GetAlphaBits(), nullptr);
  }
}

// A 32-bit file with bit fields: the masks written into a V4/V5 header, or after a 40-byte one.
std::vector<BYTE> WithBitFields(DWORD headerSize, const std::vector<DWORD>& masks, DWORD compression = BI_BITFIELDS) {
  std::vector<BYTE> file = bmpfixture::MakeBmp(kPicture, 32, false, headerSize);
  BITMAPINFOHEADER h;
  std::memcpy(&h, &file[14], 40);
  h.biCompression = compression;
  std::memcpy(&file[14], &h, 40);
  // The masks go to offset 54, right after the 40 bytes that the header types have in common. The
  // copy ends with the header: 108 leaves 68 bytes, enough for four masks, while 40 leaves none,
  // so then only the compression field changes and the pixels stay as they were.
  std::memcpy(&file[14 + 40], masks.data(), std::min<size_t>(masks.size() * 4, headerSize - 40));
  return file;
}

TEST(ImageFile, ThirtyTwoBitFilesWithTheOrdinaryBitFieldsOpen) {
  const std::vector<DWORD> ordinary = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  // An alpha mask of zero is accepted as well, and the fourth byte is still kept.
  const std::vector<DWORD> noAlpha = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  for (DWORD headerSize : {108u, 124u})
    for (const auto& masks : {ordinary, noAlpha}) {
      CImageFileBMP image;
      ASSERT_TRUE(image.OpenFromBytes(WithBitFields(headerSize, masks))) << headerSize << " " << masks[3];
      const BYTE* bits = image.GetBits();
      EXPECT_EQ(bits[0], 0xFF) << "bottom-left is blue";
      EXPECT_EQ(bits[8 + 2], 0xFF) << "top-left is red";
      EXPECT_EQ(bits[4 + 3], 0x44) << "fourth byte kept";
    }
  // Other masks, bit fields after a 40-byte header, 16-bit bit fields and run-length coding stay refused.
  const std::vector<DWORD> swapped = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
  // Every mask here is one byte away from its ordinary place, so the file's bytes would no longer
  // be in blue, green, red order.
  const std::vector<DWORD> shifted = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};
  const std::vector<std::vector<BYTE>> refused = {
      WithBitFields(108, swapped), WithBitFields(124, shifted), WithBitFields(40, ordinary),
      WithBitFields(108, ordinary, 1), WithBitFields(124, ordinary, 2)};
  for (size_t i = 0; i < refused.size(); ++i) {
    CImageFileBMP image;
    EXPECT_FALSE(image.OpenFromBytes(refused[i])) << i;
  }
  std::vector<BYTE> sixteen = WithBitFields(108, ordinary);
  // The bit count is at offset 14 of the info header, which itself starts at 14. Its high byte is
  // already zero, so this one byte turns 32 into 16.
  sixteen[28] = 16;
  CImageFileBMP image;
  EXPECT_FALSE(image.OpenFromBytes(sixteen));
}

TEST(ImageFile, RefusesMalformedFiles) {
  std::vector<BYTE> good = bmpfixture::MakeBmp(kPicture, 24);
  // Gives back a copy of the good file with its info header edited. The header is copied out and
  // in again because offset 14 is not aligned for the structure.
  auto withHeader = [&](auto edit) {
    std::vector<BYTE> f = good;
    BITMAPINFOHEADER h;
    std::memcpy(&h, &f[14], 40);
    edit(h);
    std::memcpy(&f[14], &h, 40);
    return f;
  };
  // In 32-bit arithmetic the row sizes wrap: 0x40000000 * 4 gives 0, 0x40000001 * 4 gives 4, and
  // 0x55555556 * 3 gives 2. A size check made on such a value would accept the file, so the pitch
  // must be computed in a wider type or bounded first.
  std::vector<std::vector<BYTE>> bad = {
      withHeader([](BITMAPINFOHEADER& h) { h.biWidth = 0; }),
      withHeader([](BITMAPINFOHEADER& h) { h.biHeight = 0; }),
      withHeader([](BITMAPINFOHEADER& h) { h.biWidth = -2; }),
      withHeader([](BITMAPINFOHEADER& h) { h.biWidth = 0x40000000, h.biHeight = 0x40000000; }),
      // Rows whose pitch would wrap around to nothing or to a few bytes.
      withHeader([](BITMAPINFOHEADER& h) { h.biWidth = 0x40000000, h.biHeight = 1, h.biBitCount = 32; }),
      withHeader([](BITMAPINFOHEADER& h) { h.biWidth = 0x40000001, h.biHeight = 1, h.biBitCount = 32; }),
      withHeader([](BITMAPINFOHEADER& h) { h.biWidth = 0x55555556, h.biHeight = 1; }),
      withHeader([](BITMAPINFOHEADER& h) { h.biBitCount = 16; }),
      withHeader([](BITMAPINFOHEADER& h) { h.biCompression = 1; }),
      withHeader([](BITMAPINFOHEADER& h) { h.biSize = 0x7FFFFFFF; }),
      std::vector<BYTE>(good.begin(), good.end() - 1),  // one byte short of the pixels
      std::vector<BYTE>(good.begin(), good.begin() + 20),
  };
  bad.push_back(good);
  // Spoils the first letter of the "BM" signature and nothing else.
  bad.back()[0] = 'X';
  for (size_t i = 0; i < bad.size(); ++i) {
    CImageFileBMP image;
    EXPECT_FALSE(image.OpenFromBytes(bad[i])) << i;
    EXPECT_FALSE(image.IsOpen()) << i;
  }
}

// The last extension of the file name is replaced, or .alp is added if there is none. Forward
// slashes become backslashes, and a run of separators becomes one.
TEST(ImageFile, CompanionPaths) {
  EXPECT_EQ(AlphaCompanionPath("bg\\a01.bmp"), "bg\\a01.alp");
  EXPECT_EQ(AlphaCompanionPath("dir/x.bmp"), "dir\\x.alp");
  EXPECT_EQ(AlphaCompanionPath("x.bmp"), "x.alp");
  // Only the last extension goes: c.d.bmp becomes c.d.alp.
  EXPECT_EQ(AlphaCompanionPath("a//b\\\\c.d.bmp"), "a\\b\\c.d.alp");
  // The dot belongs to the directory, so the name has no extension to replace.
  EXPECT_EQ(AlphaCompanionPath("dir.d\\x"), "dir.d\\x.alp");
  // Second bytes 0x5C (表, ソ) are no separators; a backslash after "＝" (0x81 0x81) is one.
  EXPECT_EQ(AlphaCompanionPath("\x95\x5C\\\x83\x5C.bmp"), "\x95\x5C\\\x83\x5C.alp");
  // Here the double slash is a separator and shrinks to one backslash, while the 0x5C bytes on
  // both sides are second halves of characters and stay.
  EXPECT_EQ(AlphaCompanionPath("\x95\x5C//\x83\x5C"), "\x95\x5C\\\x83\x5C.alp");
  EXPECT_EQ(AlphaCompanionPath("\x81\x81\\\\x.bmp"), "\x81\x81\\x.alp");
}

TEST(ImageFile, AlphaCompanionIsLoadedWhenWhole) {
  bmpfixture::Folder dir;
  const std::string path = dir.Write("pic.bmp", bmpfixture::MakeBmp(kPicture, 24));
  CImageFile image;
  ASSERT_TRUE(image.Open(path));
  EXPECT_EQ(image.GetAlphaBits(), nullptr);
  EXPECT_EQ(image.GetAlphaPitch(), 0u);
  // Two by two pixels need four bytes, and this file has three.
  dir.Write("pic.alp", {1, 2, 3});  // too short: no alpha, still opens
  ASSERT_TRUE(image.Open(path));
  EXPECT_EQ(image.GetAlphaBits(), nullptr);
  dir.Write("pic.alp", kAlp);
  ASSERT_TRUE(image.Open(path));
  ASSERT_NE(image.GetAlphaBits(), nullptr);
  EXPECT_EQ(image.GetAlphaPitch(), 2u);
  EXPECT_EQ(image.GetAlphaBits()[0], 10);
  EXPECT_EQ(image.GetFileName(), path);
  // Bytes 50 and 60 are beyond the plane and must not show: index 4 reads as the closing zero, not
  // as 50.
  dir.Write("pic.alp", {10, 20, 30, 40, 50, 60});  // longer: the plane's bytes, then a zero
  ASSERT_TRUE(image.Open(path));
  EXPECT_EQ(image.GetAlphaBits()[3], 40);
  EXPECT_EQ(image.GetAlphaBits()[4], 0);
}

// A picture and its alpha plane read from a folder's archive give the loose files' pixels.
TEST(ImageFile, ArchiveEntriesReadAsTheLooseFiles) {
  using VostGameSDK4th::Base::File::BuildDirectoryArchive;
  bmpfixture::Folder dir;
  for (bool topDown : {false, true}) {
    const std::vector<BYTE> bmp = bmpfixture::MakeBmp(kPicture, 24, topDown);
    std::vector<BYTE> archive;
    ASSERT_TRUE(BuildDirectoryArchive({{"pic.bmp", bmp}, {"pic.alp", kAlp}}, archive));
    dir.Write("pak.pak", archive);
    CImageFile packed, loose;
    dir.Write("loose.alp", kAlp);
    // The folder part of the path names the archive: pak/pic.bmp is the entry pic.bmp of pak.pak.
    // There is no real folder called pak here.
    ASSERT_TRUE(packed.Open(dir.Path("pak/pic.bmp")));
    ASSERT_TRUE(loose.Open(dir.Write("loose.bmp", bmp)));
    const size_t bytes = loose.GetPitch() * 2;
    ASSERT_EQ(packed.GetPitch(), loose.GetPitch());
    // Compares two rows of 8 bytes and the zero that follows them.
    EXPECT_TRUE(std::equal(packed.GetBits(), packed.GetBits() + bytes + 1, loose.GetBits())) << topDown;
    ASSERT_NE(packed.GetAlphaBits(), nullptr);
    // Four alpha bytes and the closing zero.
    EXPECT_TRUE(std::equal(packed.GetAlphaBits(), packed.GetAlphaBits() + 5, loose.GetAlphaBits())) << topDown;
  }
}

// Every format a picture loads into, with the colour of its top-left (red) pixel.
struct FormatCase {
  // The stored values are read as little-endian numbers of the given byte count.
  DWORD format;
  DWORD redAsStored;
  DWORD blueAsStored;
  int bytes;
};
// Full red and full blue fill their fields: 0xF800 is five red bits at the top in format 23, and
// 0xE0 and 0x03 are three red and two blue bits in format 27. Where a format has alpha bits, a
// picture without alpha of its own fills them with ones: 24 and 25 differ in the top bit alone,
// 0x7C00 against 0xFC00.
const FormatCase kFormats[] = {
    {20, 0xFF0000, 0x0000FF, 3},   {21, 0xFFFF0000, 0xFF0000FF, 4}, {22, 0x00FF0000, 0x000000FF, 4},
    {23, 0xF800, 0x001F, 2},       {24, 0x7C00, 0x001F, 2},         {25, 0xFC00, 0x801F, 2},
    {26, 0xFF00, 0xF00F, 2},       {27, 0xE0, 0x03, 1},             {29, 0xFFE0, 0xFF03, 2},
    {30, 0xFF00, 0xF00F, 2},
};

// Picture rows are stored bottom-up and have to be turned over, but the .alp rows are already
// top-down. Flipping both would put 30 instead of 10 at the top left.
TEST(SurfaceLoad, EveryFormatGetsRowsTheRightWayUpAndAlphaUnflipped) {
  bmpfixture::Folder dir;
  for (int bitCount : {8, 24, 32}) {
    const std::string name = 'p' + std::to_string(bitCount);
    const std::string path = dir.Write(name + ".bmp", bmpfixture::MakeBmp(kPicture, bitCount));
    dir.Write(name + ".alp", kAlp);
    for (const FormatCase& c : kFormats) {
      for (DWORD dibSection : {0u, 1u}) {
        CSurface surface;
        const bool loaded = surface.Load(path, false, c.format, dibSection);
        if (dibSection && c.bytes == 1) {
          EXPECT_FALSE(loaded) << "GDI makes no 8-bit bit-field sections";
          continue;
        }
        ASSERT_TRUE(loaded) << bitCount << " " << c.format;
        // Holds the surface locked until the end of this pass, which covers the reads of GetBits
        // and of the alpha plane below.
        CSurfaceLocker lock(&surface);
        const BYTE* bits = surface.GetBits();
        // Starts from zero because only c.bytes bytes are copied in; the upper bytes have to be
        // clear for the comparison.
        DWORD topLeft = 0, bottomLeft = 0;
        std::memcpy(&topLeft, bits, static_cast<size_t>(c.bytes));
        // With two rows, one pitch further on is the bottom one.
        std::memcpy(&bottomLeft, bits + surface.GetPitch(), static_cast<size_t>(c.bytes));
        // A 32-bit file is X8R8G8B8: into that same format its fourth bytes are copied too.
        const bool copiedWhole = bitCount == 32 && c.format == 22;
        // 0x11 and 0x33 are the fourth bytes of the red and the blue pixel in kPicture. In the
        // other cases the stored value stands alone.
        EXPECT_EQ(topLeft, c.redAsStored | (copiedWhole ? 0x11000000u : 0)) << bitCount << " " << c.format;
        EXPECT_EQ(bottomLeft, c.blueAsStored | (copiedWhole ? 0x33000000u : 0)) << bitCount << " " << c.format;
        ASSERT_TRUE(surface.HasAlphaPlane());
        EXPECT_EQ(surface.GetAlphaBits()[0], 10);
        EXPECT_EQ(surface.GetAlphaBits()[3], 40);
        EXPECT_EQ(surface.GetAlpha(0, 0), 10);
      }
    }
  }
}

TEST(SurfaceLoad, RestoreReloadsTheFile) {
  bmpfixture::Folder dir;
  const std::string path = dir.Write("r.bmp", bmpfixture::MakeBmp(kPicture, 24));
  CDIB dib;
  ASSERT_TRUE(dib.Load(path, true, 22, 0));
  // Wipes the pixels, so the red found after Restore can only have come from the file.
  dib.Fill(0);
  ASSERT_TRUE(dib.Restore());
  EXPECT_EQ(dib.GetPixel(0, 0), 0xFFFF0000u);
  // Restore also keeps the colour key asked for in the first Load.
  EXPECT_TRUE(dib.IsColorKey());
  EXPECT_FALSE(dib.Load(dir.Path("missing.bmp"), false, 22, 0));
  // The failed Load has dropped the picture that was there before.
  EXPECT_FALSE(dib.IsCreated());
}

TEST(ImageFileDraw, DrawsTheTopRowsIntoADeviceContext) {
  CImageFileBMP image;
  ASSERT_TRUE(image.OpenFromBytes(bmpfixture::MakeBmp(kPicture, 24)));
  CDIBSection target;
  ASSERT_TRUE(target.Create(2, 2, false, false, 22, 0));
  target.Fill(0);
  HDC dc = target.GetDC();
  // Source rows count from the top of the picture although they lie bottom-up in memory, so a
  // height of 1 must draw red and green, not blue and white.
  EXPECT_TRUE(image.Draw(dc, 0, 0, 0, 0, 2, 1));  // only the top row
  target.ReleaseDC();
  EXPECT_EQ(target.GetPixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  // The second row still has the zero from Fill.
  EXPECT_EQ(target.GetPixel(0, 1) & 0xFFFFFF, 0u);
  dc = target.GetDC();
  // A width and height of zero stand for the full size.
  EXPECT_TRUE(image.Draw(dc, 0, 0, 0, 0, 0, 0));  // the whole image
  target.ReleaseDC();
  EXPECT_EQ(target.GetPixel(0, 1) & 0xFFFFFF, 0x0000FFu);
}

}  // namespace
