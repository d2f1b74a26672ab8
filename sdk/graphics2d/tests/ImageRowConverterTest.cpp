/*
 * Checks the routines that turn bottom-up image rows into top-down surface rows while converting
 * the pixel format. Each test fills small buffers, runs a conversion and compares the destination
 * bytes with worked values. The variants differ in where the destination alpha comes from: the
 * source pixel, a separate alpha plane, a colour key or the source colour. Pitches are in bytes,
 * and one test recomputes each pixel independently for many widths.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sdk/graphics2d/image/ImageRowConverter.h"

using namespace VostGameSDK4th::Base::Graphics::Graphics2D;

namespace {

// The bytes go into the low end of a zeroed value, so the 2-byte pixel 34 12 reads as 0x1234. The
// count must not exceed 4.
DWORD Read(const std::vector<BYTE>& b, size_t at, int bytes) {
  DWORD v = 0;
  std::memcpy(&v, &b[at], static_cast<size_t>(bytes));
  return v;
}

// Keeps each word in memory order, low byte first: 0x07E0 becomes E0 07.
std::vector<BYTE> Pixels16(std::initializer_list<WORD> values) {
  std::vector<BYTE> out(values.size() * 2);
  std::memcpy(out.data(), std::data(values), out.size());
  return out;
}

TEST(ConvertImageRows, SourceRowsAreReadBottomUpAlphaRowsTopDown) {
  // Memory holds row P (blue 1) then row Q (blue 2); two pixels each, pitch 8.
  std::vector<BYTE> src = {1, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0};
  const BYTE alpha[] = {10, 20, 30, 40};
  std::vector<BYTE> dest(16, 0xEE);
  // The colour rows are flipped but the alpha rows are not. Two 3-byte pixels and two padding
  // bytes make the source pitch of 8; the alpha pitch is 2, so 10 and 20 belong to the top row.
  ASSERT_TRUE(ConvertImageRowsAlpha(dest.data(), 8, 21, src.data(), 8, 20, alpha, 2, 2, 2));
  EXPECT_EQ(Read(dest, 0, 4), 0x0A000002u);  // top row is Q, alpha 10
  EXPECT_EQ(Read(dest, 4, 4), 0x14000002u);
  EXPECT_EQ(Read(dest, 8, 4), 0x1E000001u);  // second row is P, alpha 30
}

// The source is widened to 8 bits a channel before the comparison. Green 63 in 0x07E0 becomes 63 *
// 4 = 0xFC, so a key needs 0xFC in green to make that pixel transparent.
TEST(ConvertImageRowsColorKey, KeyMatchesOnWidenedColour) {
  struct Case {
    DWORD key;
    DWORD srcFormat;
    std::vector<BYTE> src;
    BYTE expectedAlpha;
  } cases[] = {
      {0x0000FF00, 20, {0x00, 0xFF, 0x00, 0}, 0},     // pure green R8G8B8
      {0xFF00FF00, 20, {0x00, 0xFF, 0x00, 0}, 0},     // byte 3 of the key ignored
      {0x0000FF00, 23, Pixels16({0x07E0}), 255},      // widens to 0x00FC00: no match
      {0x0000FC00, 23, Pixels16({0x07E0}), 0},
      {0x0000FF00, 20, {0x00, 0xFE, 0x00, 0}, 255},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> dest(4, 0);
    ASSERT_TRUE(ConvertImageRowsColorKey(dest.data(), 4, 21, c.src.data(), 4, c.srcFormat, nullptr,
                                         0, c.key, 1, 1));
    EXPECT_EQ(dest[3], c.expectedAlpha) << std::hex << c.key << " " << c.srcFormat;
  }
}

// Format 25 has one alpha bit, and 1 already sets it. Format 26 keeps the top four bits, so 15
// gives 0 and 16 gives 1. Format 29 keeps the whole byte, so 77 lands unchanged in the high byte.
TEST(ConvertImageRowsAlpha, AlphaPlaneBytesByDestinationFormat) {
  struct Case {
    DWORD destFormat;
    BYTE plane;
    DWORD expectedAlphaField;
    DWORD mask;
  } cases[] = {
      {25, 1, 0x8000, 0x8000}, {25, 0, 0, 0x8000}, {26, 15, 0, 0xF000},
      {26, 16, 0x1000, 0xF000}, {29, 77, 77 << 8, 0xFF00},
  };
  const BYTE src[4] = {0xFF, 0xFF, 0xFF, 0};
  for (const Case& c : cases) {
    std::vector<BYTE> dest(4, 0);
    ASSERT_TRUE(ConvertImageRowsAlpha(dest.data(), 4, c.destFormat, src, 4, 20, &c.plane, 1, 1, 1));
    EXPECT_EQ(Read(dest, 0, 2) & c.mask, c.expectedAlphaField) << c.destFormat << " " << int(c.plane);
  }
}

// A null plane means opaque in this call, so the source's 0 becomes 0xFF. ConvertImageRows
// differs: between two format 21 images it keeps the source alpha.
TEST(ConvertImageRowsAlpha, SourceAlphaIsNotUsedWithoutAPlane) {
  const BYTE src[4] = {1, 2, 3, 0};  // A8R8G8B8 with alpha 0
  std::vector<BYTE> dest(4, 0);
  ASSERT_TRUE(ConvertImageRowsAlpha(dest.data(), 4, 21, src, 4, 21, nullptr, 0, 1, 1));
  EXPECT_EQ(Read(dest, 0, 4), 0xFF030201u);
}

// The low colour byte of the source, 0x56, becomes the alpha. Format 26 has room for its top four
// bits, so 0x0234 turns into 0x5234. Format 23 has no alpha field: the call still succeeds and
// leaves the pixel as it was.
TEST(ConvertImageRowsToAlpha, WritesOnlyTheAlphaField) {
  const BYTE src[4] = {0x56, 0x34, 0x12, 0x00};  // X8R8G8B8 0x00123456
  std::vector<BYTE> dest = {0x44, 0x33, 0x22, 0x11};
  ASSERT_TRUE(ConvertImageRowsToAlpha(dest.data(), 4, 21, src, 4, 22, 1, 1));
  EXPECT_EQ(Read(dest, 0, 4), 0x56223344u);
  std::vector<BYTE> r565 = {0x34, 0x12};
  EXPECT_TRUE(ConvertImageRowsToAlpha(r565.data(), 4, 23, src, 4, 22, 1, 1));
  EXPECT_EQ(Read(r565, 0, 2), 0x1234u);
  std::vector<BYTE> a4 = {0x34, 0x02};
  ASSERT_TRUE(ConvertImageRowsToAlpha(a4.data(), 4, 26, src, 4, 22, 1, 1));
  EXPECT_EQ(Read(a4, 0, 2), 0x5234u);
}

// Narrow colour channels are widened by shifting in zeros, so 31 becomes 0xF8 and not 0xFF. A
// source without alpha counts as opaque. Spare bits differ by destination: format 22 gets 0 from
// format 21, while format 30 gets ones from format 26.
TEST(ConvertImageRows, PlainConversionFollowsTheChannelRules) {
  struct Case {
    DWORD destFormat, srcFormat;
    std::vector<BYTE> src;
    DWORD expected;
    int destBytes;
  } cases[] = {
      {21, 20, {1, 2, 3}, 0xFF030201, 4},
      {21, 22, {1, 2, 3, 0x77}, 0xFF030201, 4},
      {21, 21, {1, 2, 3, 0x77}, 0x77030201, 4},
      {22, 22, {1, 2, 3, 0x77}, 0x77030201, 4},   // same format: copied whole
      {22, 21, {1, 2, 3, 0x77}, 0x00030201, 4},
      {30, 26, Pixels16({0x0123}), 0xF123, 2},
      {26, 30, Pixels16({0x0123}), 0xF123, 2},
      {20, 24, Pixels16({0x7FFF}), 0xF8F8F8, 3},
      {26, 21, {0xFF, 0xFF, 0xFF, 0x80}, 0x8FFF, 2},
      {21, 26, Pixels16({0x1000}), 0x1F000000, 4},  // 4-bit alpha 1 widens to 31
      {21, 25, Pixels16({0x8000}), 0xFF000000, 4},
      {25, 21, {0, 0, 0, 1}, 0x8000, 2},
      {27, 20, {0xFF, 0xFF, 0xFF}, 0xFF, 1},
      {20, 27, {0xFF}, 0xE0E0C0, 3},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> dest(4, 0);
    ASSERT_TRUE(ConvertImageRows(dest.data(), 4, c.destFormat, c.src.data(), 4, c.srcFormat, 1, 1));
    EXPECT_EQ(Read(dest, 0, c.destBytes), c.expected) << c.destFormat << " <- " << c.srcFormat;
  }
}

// 24-bit rows into 32-bit pixels take vector steps where the processor has them; every width around
// the step and its read-ahead, from buffers of the exact size (a read past the row is caught by the
// sanitized build), against each pixel's expected bytes.
TEST(ConvertImageRows, WidenedRowsGiveEachPixelItsColourAndFourthByte) {
  enum Kind { kPlain, kAlphaPlane, kNoPlane, kKeyed, kKeyedPlane };
  struct Case {
    Kind kind;
    DWORD destFormat;
  } cases[] = {{kPlain, 21}, {kPlain, 22}, {kAlphaPlane, 21}, {kAlphaPlane, 22}, {kNoPlane, 21},
               {kKeyed, 21}, {kKeyedPlane, 21}, {kKeyed, 22}};
  constexpr DWORD kKey = 0xAA102030;  // byte 3 ignored
  for (const Case& c : cases)
    for (int width : {1, 7, 8, 9, 10, 11, 17, 18, 19, 33, 1280}) {
      const int height = 2;
      std::vector<BYTE> src(size_t(3 * width * height)), alpha(size_t(width * height));
      for (size_t i = 0; i < src.size(); ++i) src[i] = BYTE(i * 37 + 11);
      for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = BYTE(i * 13 + 5);
      for (int i = 0; i < width * height; i += 5) {  // every fifth pixel has the key colour
        src[size_t(3 * i)] = 0x30;
        src[size_t(3 * i + 1)] = 0x20;
        src[size_t(3 * i + 2)] = 0x10;
      }
      const bool plane = c.kind == kAlphaPlane || c.kind == kKeyedPlane;
      const bool keyed = c.kind == kKeyed || c.kind == kKeyedPlane;
      std::vector<BYTE> dest(size_t(4 * width * height));
      bool done = false;
      if (c.kind == kPlain)
        done = ConvertImageRows(dest.data(), 4 * width, c.destFormat, src.data(), 3 * width, 20, width, height);
      else if (keyed)
        done = ConvertImageRowsColorKey(dest.data(), 4 * width, c.destFormat, src.data(), 3 * width, 20,
                                        plane ? alpha.data() : nullptr, width, kKey, width, height);
      else
        done = ConvertImageRowsAlpha(dest.data(), 4 * width, c.destFormat, src.data(), 3 * width, 20,
                                     plane ? alpha.data() : nullptr, width, width, height);
      ASSERT_TRUE(done);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          // The source row is counted from the bottom and the plane row from the top. With width 7
          // and height 2, the first output pixel takes its colour from source pixel 7, at byte 21,
          // and its alpha from plane byte 0.
          const BYTE* s = &src[size_t(3 * ((height - 1 - y) * width + x))];
          const DWORD colour = DWORD(s[0]) | DWORD(s[1]) << 8 | DWORD(s[2]) << 16;
          DWORD fourth = c.destFormat == 22 ? 0 : plane ? alpha[size_t(y * width + x)] : 255;
          // The key wins over the plane's alpha but leaves the colour bytes in place. The
          // condition looks at the colour, not at the position of the pixel.
          if (c.destFormat == 21 && keyed && colour == (kKey & 0xFFFFFF)) fourth = 0;
          ASSERT_EQ(Read(dest, size_t(4 * (y * width + x)), 4), colour | fourth << 24)
              << "kind " << c.kind << " format " << c.destFormat << " width " << width << " at " << x << "," << y;
        }
    }
}

TEST(ConvertImageRows, PaddingIsNeverWritten) {
  // R5G6B5 3 x 2, pitch 8: the last row in memory becomes the top row.
  std::vector<BYTE> src = Pixels16({0x0001, 0x0002, 0x0003, 0xAAAA, 0x0004, 0x0005, 0x0006, 0xAAAA});
  std::vector<BYTE> dest(16, 0xEE);
  ASSERT_TRUE(ConvertDibToSurface(dest.data(), src.data(), 23, 23, 8, 8, 3, 2));
  EXPECT_EQ(Read(dest, 0, 2), 4u);
  EXPECT_EQ(Read(dest, 6, 2), 0xEEEEu);
  EXPECT_EQ(Read(dest, 8, 2), 1u);
  EXPECT_EQ(Read(dest, 14, 2), 0xEEEEu);
}

TEST(ConvertImageRows, UnsupportedFormatsAndEmptySizes) {
  std::vector<BYTE> src(16, 1), dest(16, 0xEE);
  for (DWORD bad : {0u, 28u, 103u, 31u}) {
    EXPECT_FALSE(ConvertImageRows(dest.data(), 4, bad, src.data(), 4, 20, 1, 1)) << bad;
    EXPECT_FALSE(ConvertImageRowsColorKey(dest.data(), 4, 21, src.data(), 4, bad, nullptr, 0, 0, 1, 1)) << bad;
    EXPECT_FALSE(ConvertImageRowsToAlpha(dest.data(), 4, 21, src.data(), 4, bad, 1, 1)) << bad;
  }
  // A zero width or a negative height means there is nothing to do, which counts as success.
  EXPECT_TRUE(ConvertImageRows(dest.data(), 4, 21, src.data(), 4, 20, 0, 1));
  EXPECT_TRUE(ConvertImageRowsAlpha(dest.data(), 4, 21, src.data(), 4, 20, nullptr, 0, 1, -1));
  // The same buffer went through the refused conversions above, so this also shows that they wrote
  // nothing.
  EXPECT_EQ(dest, std::vector<BYTE>(16, 0xEE));
  EXPECT_EQ(ImageBitCountToFormat(15), 24u);
  EXPECT_EQ(ImageBitCountToFormat(8), 0u);
}

}  // namespace
