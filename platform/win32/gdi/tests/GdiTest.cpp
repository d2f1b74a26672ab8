/*
 * Draws through the Win32 calls into DIB sections and checks the result by reading the section's
 * memory directly. The helpers own the handles: a test declares its bitmap before the drawing
 * context, so the context is destroyed first and lets go of the bitmap before that is deleted.
 * Text tests compare the inked pixels with the extent the measuring call reports, and they need
 * the IPA fonts to be installed. The check that brushes do not start the font set-up runs in a
 * child process, since an earlier test here may already have loaded a font.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/gdi/FontFace.h"
#include "platform/win32/gdi/Gdi.h"
#include "platform/win32/tests/HelperProcess.h"
#include "testsupport/OwnProcessTest.h"

namespace {

// Owns the bitmap handle. `bits` points into the section's pixels, so it must not be used after
// the bitmap is deleted.
struct Dib {
  Dib() = default;
  // Clearing the source handle leaves one owner to delete the bitmap. Declaring this move also
  // rules out copies, which would delete it twice.
  Dib(Dib&& o) noexcept : bitmap(o.bitmap), bits(o.bits), pitch(o.pitch) { o.bitmap = nullptr; }
  ~Dib() {
    if (bitmap) DeleteObject(bitmap);
  }
  HBITMAP bitmap = nullptr;
  BYTE* bits = nullptr;
  LONG pitch = 0;
};

// A negative height asks for top-down rows. When the section is refused, `bitmap` is null but
// `pitch` is still filled in, so tests check the handle before they touch `bits`.
Dib MakeDib(LONG width, LONG height, int bitCount, DWORD compression = BI_RGB,
            const DWORD* masks = nullptr) {
  // BITMAPINFO has room for one colour entry only, so this layout puts the three masks straight
  // after the header, where BI_BITFIELDS expects them. They stay zero when no masks are given.
  struct {
    BITMAPINFOHEADER h;
    DWORD masks[3];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = width;
  info.h.biHeight = height;
  info.h.biPlanes = 1;
  info.h.biBitCount = static_cast<WORD>(bitCount);
  info.h.biCompression = compression;
  if (masks) std::copy(masks, masks + 3, info.masks);
  Dib d;
  void* bits = nullptr;
  d.bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                              nullptr, 0);
  d.bits = static_cast<BYTE*>(bits);
  // Rows are padded to whole 32-bit words: 2 pixels of 24 bits make 48 bits, (48 + 31) / 32 = 2
  // words, so 8 bytes.
  d.pitch = ((width * bitCount + 31) / 32) * 4;
  return d;
}

// A memory DC with a bitmap and a font selected, put back and freed at scope end.
struct DrawingDC {
  // Takes over the font, which may be null, but not the bitmap, which stays with the caller.
  DrawingDC(HBITMAP bitmap, HFONT font) : dc(CreateCompatibleDC(nullptr)), font(font) {
    oldBitmap = SelectObject(dc, bitmap);
    if (font) oldFont = SelectObject(dc, font);
  }
  ~DrawingDC() {
    // Selecting the old font back returns the test's own font, so it is deleted only once the
    // context no longer uses it.
    if (font) DeleteObject(SelectObject(dc, oldFont));
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HFONT font;
  HGDIOBJ oldBitmap = nullptr;
  HGDIOBJ oldFont = nullptr;
};

// A positive height is the cell height. The caller must delete the font or hand it to a DrawingDC.
// Here and in the text tests, the Japanese literals must reach the program as Shift-JIS bytes.
HFONT Gothic(int height, DWORD quality = ANTIALIASED_QUALITY, const char* face = "ＭＳ ゴシック") {
  return CreateFontA(height, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, quality, 0, face);
}

void WriteBmp24(const char* path, const Dib& d, LONG width, LONG height) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return;
  // 54 is the two headers together, 14 + 40 bytes, and so the offset of the pixels.
  BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(54 + d.pitch * height), 0, 0, 54};
  // The negated height marks the rows as top-down, so the picture is upright only for a section
  // that was itself made with a negative height.
  BITMAPINFOHEADER ih{40, width, -height, 1, 24, BI_RGB, static_cast<DWORD>(d.pitch * height), 0, 0, 0, 0};
  std::fwrite(&fh, sizeof fh, 1, f);
  std::fwrite(&ih, sizeof ih, 1, f);
  std::fwrite(d.bits, static_cast<size_t>(d.pitch * height), 1, f);
  std::fclose(f);
}

TEST(GdiDibSection, RowsFollowTheSignOfTheHeight) {
  for (LONG height : {-3, 3}) {
    Dib d = MakeDib(2, height, 24);
    ASSERT_NE(d.bitmap, nullptr);
    DrawingDC dc(d.bitmap, nullptr);
    SetBkMode(dc.dc, OPAQUE);
    // One white pixel at the top-left corner through PatBlt.
    ASSERT_TRUE(PatBlt(dc.dc, 0, 0, 1, 1, WHITENESS));
    // The top row comes first in memory when the height is negative and last, as row 2 of 3, when
    // it is positive.
    const LONG memoryRow = height < 0 ? 0 : 2;
    EXPECT_EQ(d.bits[memoryRow * d.pitch], 0xFF) << height;
    // The row at the opposite end must still be zero, which catches a fill that reached more than
    // its one row.
    EXPECT_EQ(d.bits[(2 - memoryRow) * d.pitch], 0x00) << height;
  }
}

TEST(GdiDibSection, BitfieldsMasksPlaceTheChannels) {
  const DWORD masks565[3] = {0xF800, 0x07E0, 0x001F};
  Dib d = MakeDib(1, -1, 16, BI_BITFIELDS, masks565);
  ASSERT_NE(d.bitmap, nullptr);
  DrawingDC dc(d.bitmap, nullptr);
  HGDIOBJ old = SelectObject(dc.dc, GetStockObject(WHITE_BRUSH));
  PatBlt(dc.dc, 0, 0, 1, 1, PATCOPY);
  // The low byte comes first in memory. The 5, 6 and 5 mask bits together cover all 16, so white
  // must set every one: 0xF800 | 0x07E0 | 0x001F = 0xFFFF.
  EXPECT_EQ(d.bits[0] | (d.bits[1] << 8), 0xFFFF);
  // Black over the white pixel shows that PATCOPY replaces the old value and follows the newly
  // selected brush.
  SelectObject(dc.dc, GetStockObject(BLACK_BRUSH));
  PatBlt(dc.dc, 0, 0, 1, 1, PATCOPY);
  EXPECT_EQ(d.bits[0] | (d.bits[1] << 8), 0);
  SelectObject(dc.dc, old);
}

TEST(GdiDibSection, RefusesWhatItCannotHold) {
  EXPECT_EQ(MakeDib(0, 4, 24).bitmap, nullptr);
  EXPECT_EQ(MakeDib(4, 4, 8).bitmap, nullptr);
  // No masks are passed, so the header is followed by three zero masks.
  EXPECT_EQ(MakeDib(4, 4, 24, BI_BITFIELDS).bitmap, nullptr);
}

// The full-width P in a face name selects the proportional font, and an unknown face falls back to
// the fixed-width Gothic.
TEST(GdiFont, FacesMapToTheIpaFonts) {
  struct Case {
    const char* face;
    const char* file;
  } cases[] = {{"ＭＳ ゴシック", "ipag."}, {"ＭＳ Ｐゴシック", "ipagp."}, {"ＭＳ 明朝", "ipam."},
               {"ＭＳ Ｐ明朝", "ipamp."}, {"No Such Face", "ipag."}};
  for (const Case& c : cases) {
    vost::gdi::FontRequest r;
    r.familyUtf8 = vost::gdi::ShiftJisToUtf8(c.face);
    r.height = 16;
    char resolved[4096] = {};
    // Resolving links gives the name of the real file. The dot in "ipag." keeps it from matching
    // "ipagp.". If the path cannot be resolved, the empty string fails the check below.
    const std::string path = realpath(vost::gdi::FontFace::Get(r)->FilePath().c_str(), resolved) ? resolved : "";
    EXPECT_NE(path.find(c.file), std::string::npos) << c.face << " -> " << path;
  }
}

TEST(GdiFont, ExtentHeightIsTheCellHeight) {
  HDC dc = CreateCompatibleDC(nullptr);
  for (int height : {12, 16, 24, 33}) {
    HFONT font = Gothic(height);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE blank{}, text{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, " ", 1, &blank));
    // The length counts bytes: five characters of two bytes each.
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "あいう漢字", 10, &text));
    EXPECT_EQ(blank.cy, height);
    EXPECT_EQ(text.cy, height);
    EXPECT_GT(blank.cx, 0);
    // Full-width characters are about as wide as the cell is high: at height 16 the five must
    // measure more than 60 and at most 80.
    EXPECT_GT(text.cx, 5 * height * 3 / 4);
    EXPECT_LE(text.cx, 5 * height);
    DeleteObject(SelectObject(dc, old));
  }
  // A negative height is the em size: the cell is taller.
  HFONT font = Gothic(-24);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE s{};
  GetTextExtentPoint32A(dc, "A", 1, &s);
  EXPECT_GT(s.cy, 24);
  DeleteObject(SelectObject(dc, old));
  DeleteDC(dc);
}

// The starting bounds are inside out, so the first inked pixel sets all four. With no ink they
// stay that way and `inked` is 0.
struct Ink {
  int inked = 0;
  int partial = 0;
  LONG minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

Ink MeasureInk(const Dib& d, LONG width, LONG height) {
  Ink ink;
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) {
      // One channel is enough because the tests draw white on black, where the three bytes are
      // equal. Row y is taken as memory row y, so the section must be top-down.
      const BYTE b = d.bits[y * d.pitch + x * 3];
      if (!b) continue;
      ++ink.inked;
      if (b < 255) ++ink.partial;
      ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
    }
  return ink;
}

TEST(GdiText, JapaneseTextInksItsCellsAntiAliased) {
  const LONG w = 160, h = 32;
  Dib d = MakeDib(w, -h, 24);
  DrawingDC dc(d.bitmap, Gothic(24));
  SetTextColor(dc.dc, RGB(255, 255, 255));
  // A new context is opaque with a white background, and that fill would count as ink.
  SetBkMode(dc.dc, TRANSPARENT);
  SIZE extent{};
  GetTextExtentPoint32A(dc.dc, "あいう漢字", 10, &extent);
  ASSERT_TRUE(TextOutA(dc.dc, 4, 4, "あいう漢字", 10));
  WriteBmp24("gdi-text.bmp", d, w, h);  // for a look, in the test's own build folder
  const Ink ink = MeasureInk(d, w, h);
  EXPECT_GT(ink.inked, 300);
  EXPECT_GT(ink.partial, 50);  // anti-aliased edges
  EXPECT_GE(ink.minX, 4);
  // The text starts at x = 4, so its ink must lie between 4 and 4 + extent.cx; the bitmap is large
  // enough that nothing is clipped.
  EXPECT_LT(ink.maxX, 4 + extent.cx);
  EXPECT_GE(ink.minY, 4);
  EXPECT_LT(ink.maxY, 4 + extent.cy);
  // Each of the five characters leaves ink in its own cell.
  const LONG cell = extent.cx / 5;
  for (int i = 0; i < 5; ++i) {
    int count = 0;
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 4 + i * cell; x < 4 + (i + 1) * cell; ++x) count += d.bits[y * d.pitch + x * 3] != 0;
    EXPECT_GT(count, 20) << "character " << i;
  }
}

TEST(GdiText, SmoothingOffOrNonAntialiasedQualityDrawsOnlyFullPixels) {
  const LONG w = 64, h = 24;
  Dib d = MakeDib(w, -h, 24);
  // This quality turns smoothing off by itself, whatever the process-wide setting is.
  DrawingDC dc(d.bitmap, Gothic(20, NONANTIALIASED_QUALITY));
  SetTextColor(dc.dc, RGB(255, 255, 255));
  SetBkMode(dc.dc, TRANSPARENT);
  TextOutA(dc.dc, 0, 0, "漢字", 4);
  const Ink ink = MeasureInk(d, w, h);
  EXPECT_GT(ink.inked, 40);
  // Without smoothing, coverage is either 0 or 255, so white text leaves no value in between.
  EXPECT_EQ(ink.partial, 0);
}

TEST(GdiText, OpaqueModeFillsTheCellWithTheBackground) {
  const LONG w = 40, h = 20;
  Dib d = MakeDib(w, -h, 24);
  DrawingDC dc(d.bitmap, Gothic(16));
  SetTextColor(dc.dc, RGB(0, 0, 0));
  SetBkColor(dc.dc, RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(SetBkMode(dc.dc, OPAQUE), OPAQUE);
  // Spaces leave no ink, so the pixels show the background fill alone.
  TextOutA(dc.dc, 0, 0, "  ", 2);
  SIZE s{};
  GetTextExtentPoint32A(dc.dc, "  ", 2, &s);
  // Memory order is blue, green, red, so RGB(0x10, 0x20, 0x30) reads back as 0x30, 0x20, 0x10.
  EXPECT_EQ(d.bits[0], 0x30);
  EXPECT_EQ(d.bits[1], 0x20);
  EXPECT_EQ(d.bits[2], 0x10);
  // The last pixel inside the measured extent is still filled; the two checks after it look one
  // step beyond, below and to the right.
  EXPECT_EQ(d.bits[(s.cy - 1) * d.pitch + (s.cx - 1) * 3], 0x30);
  EXPECT_EQ(d.bits[s.cy * d.pitch], 0x00);  // below the cell: untouched
  EXPECT_EQ(d.bits[s.cx * 3], 0x00);        // right of the text: untouched
}

TEST(GdiText, FontSmoothingSettingRoundTrips) {
  BOOL saved = FALSE;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &saved, 0));
  SystemParametersInfoA(SPI_SETFONTSMOOTHING, 0, nullptr, 0);
  // Starts as TRUE so that the FALSE expected below must have been written by the call.
  BOOL now = TRUE;
  SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &now, 0);
  EXPECT_FALSE(now);
  // The setting is shared by the whole process, so it is put back for the tests that follow.
  SystemParametersInfoA(SPI_SETFONTSMOOTHING, saved, nullptr, 0);
  EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, nullptr, 0));
}

TEST(GdiDraw, SetDIBitsToDeviceCopiesBottomUpRows) {
  // A 2 x 2 bottom-up 24-bit image: memory row 0 (bottom) red, row 1 (top) blue.
  std::vector<BYTE> image(16, 0);
  // Two 3-byte pixels are padded to 8 bytes a row. Bytes 2 and 5 are the red of the first memory
  // row; 8 and 11 are the blue of the second.
  image[2] = image[5] = 0xFF;        // bottom row red
  image[8] = image[11] = 0xFF;       // top row blue
  BITMAPINFO info{};
  info.bmiHeader = {40, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  Dib d = MakeDib(2, -2, 24);
  DrawingDC dc(d.bitmap, nullptr);
  // The result is the number of scan lines copied.
  EXPECT_EQ(SetDIBitsToDevice(dc.dc, 0, 0, 2, 2, 0, 0, 0, 2, image.data(), &info, DIB_RGB_COLORS), 2);
  // The target is top-down, so the source's last memory row must arrive first.
  EXPECT_EQ(d.bits[0], 0xFF);             // top row blue
  EXPECT_EQ(d.bits[d.pitch + 2], 0xFF);   // bottom row red
}

// A font file or the font set-up's cache mapped into this process.
bool FontsSetUp() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    // The path starts at the first slash of a mapping's line; lines without one name no file and
    // are passed over.
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    for (const char* mark : {".ttf", ".ttc", ".otf", "fontconfig/"})
      if (path.find(mark) != std::string::npos) return true;
  }
  return false;
}

// In a process of its own (nothing has asked for a font before): the stock brushes, which every
// window class takes at the start, leave the font set-up alone; the stock font makes it, once.
TEST_IN_OWN_PROCESS(GdiHelper, StockBrushesThenTheStockFont) {
  // Refuses to run unless the parent set the variable, since the checks depend on a fresh process.
  ASSERT_TRUE(std::getenv("VOST_GDI_HELPER")) << "started only by its parent test";
  EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
  EXPECT_NE(GetStockObject(NULL_BRUSH), nullptr);
  // This must come before the first request for a font, which is what maps the files.
  EXPECT_FALSE(FontsSetUp());
  const HGDIOBJ font = GetStockObject(SYSTEM_FONT);
  EXPECT_NE(font, nullptr);
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), font);
  EXPECT_EQ(DeleteObject(font), TRUE);  // a stock object stays
  EXPECT_EQ(GetStockObject(SYSTEM_FONT), font);
  EXPECT_TRUE(FontsSetUp());
  // Leaves at once without running static destructors and reports the checks through the exit
  // code, which the parent expects to be 0.
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(GdiObjects, StockBrushesLeaveTheFontSetUpForTheFirstFont) {
  using namespace vost::test;
  // The name must match the suite and test names of the helper above exactly.
  EXPECT_EQ(RunChildTest({.test = "GdiHelper.StockBrushesThenTheStockFont", .environment = {{"VOST_GDI_HELPER", "1"}}}),
            0u);
}

TEST(GdiObjects, StaleHandlesAreRefused) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  // 0 means refused; a live context would have answered its previous mode.
  EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
  Dib d = MakeDib(1, 1, 32);
  ASSERT_TRUE(DeleteObject(d.bitmap));
  EXPECT_FALSE(DeleteObject(d.bitmap));
  // Cleared so that the destructor does not pass the deleted handle on again.
  d.bitmap = nullptr;
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // stock objects stay
  EXPECT_NE(GetStockObject(WHITE_BRUSH), nullptr);
}

// A new object takes the place of a deleted one (as an allocator would give back its memory):
// the old handle still names nothing, and never the new object.
TEST(GdiObjects, AHandleOfADeletedObjectNeverReachesItsSuccessor) {
  for (int round = 0; round < 3; ++round) {
    HDC first = CreateCompatibleDC(nullptr);
    ASSERT_EQ(SetBkMode(first, TRANSPARENT), OPAQUE);
    ASSERT_TRUE(DeleteDC(first));
    HDC second = CreateCompatibleDC(nullptr);
    // The handle table gives out the slot freed last, so both handles share the index half and
    // differ in the generation: slot 0 goes from generation 1 to 2.
    EXPECT_NE(second, first);
    EXPECT_EQ(SetBkMode(first, OPAQUE), 0);
    EXPECT_FALSE(DeleteDC(first));
    EXPECT_EQ(SetBkMode(second, TRANSPARENT), OPAQUE);  // untouched by the stale calls
    Dib gone = MakeDib(1, 1, 32);
    const HBITMAP stale = gone.bitmap;
    ASSERT_TRUE(DeleteObject(stale));
    gone.bitmap = nullptr;
    Dib next = MakeDib(1, 1, 32);
    EXPECT_NE(next.bitmap, stale);
    EXPECT_EQ(SelectObject(second, stale), nullptr);
    EXPECT_FALSE(DeleteObject(stale));
    EXPECT_NE(SelectObject(second, next.bitmap), nullptr);  // the replaced stock bitmap
    EXPECT_NE(SelectObject(second, GetStockObject(WHITE_BRUSH)), nullptr);
    // Deleted before `next` goes out of scope, so the context is gone when the bitmap it holds is
    // deleted.
    ASSERT_TRUE(DeleteDC(second));
  }
}

}  // namespace
