/*
 * Checks the fills, the conversion to 24-bit BMP rows and the stretch functions, comparing stored
 * pixels with fixed values. The plain fill sends the colour's alpha to a separate plane when there
 * is one and into the pixel otherwise, while the RGB fill keeps the pixel's own alpha and unused
 * bits. Rectangles are cut to the surface, and an empty result counts as success. Refused formats
 * and null pixel pointers return false.
 */
#include "sdk/graphics2d/kernels/FillRectBits.h"

#include "sdk/graphics2d/kernels/tests/KernelTestSupport.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {
namespace {

class FillRectBitsTest : public KernelTest {};

// FillRect as the surface base calls it: the rect as source and clip, the surface size twice.
bool FillRect(DWORD format, GuardedPlane& pixels, GuardedPlane* alpha, DWORD color, RECT rect) {
  const SIZE size{pixels.Width(), pixels.Height()};
  // The destination point is the rectangle's own corner, so source and destination coincide.
  // Without a plane, its pointer is null and its pitch 0.
  return FillRectBits(format, pixels.Bits(), pixels.Pitch(), alpha ? alpha->Bits() : nullptr,
                      alpha ? alpha->Pitch() : 0, &color, {rect.left, rect.top}, rect, rect, size, size);
}

uint32_t PixelAt(DWORD format, GuardedPlane& p, int x, int y) { return Reference::ReadPixel(format, p.At(x, y)); }

TEST_F(FillRectBitsTest, StoredValuesWithAndWithoutAnAlphaPlane) {
  // With a plane, a pixel that has alpha bits is stored opaque: 0x80FF0000 becomes 0xFFFF0000 and
  // the plane gets 0x80. In A1R5G5B5 an alpha of 1 is enough to set the bit, so 0x01000000 stores
  // 0x8000. R3G3B2 cuts 0x12, 0x34, 0x56 down to 0, 1, 1, which packs to 0x05. Unused bits become
  // ones in X4R4G4B4 but zeros in X8R8G8B8 and X1R5G5B5.
  struct Case {
    DWORD format, color;
    bool plane;
    uint32_t stored;
  } cases[] = {
      {21, 0x80FF0000, true, 0xFFFF0000},  {21, 0x80FF0000, false, 0x80FF0000}, {30, 0x00FFFFFF, false, 0xFFFF},
      {24, 0x00FFFFFF, false, 0x7FFF},     {25, 0x01000000, false, 0x8000},     {25, 0x00FFFFFF, false, 0x7FFF},
      {21, 0x12345678, true, 0xFF345678},  {25, 0, true, 0x8000},               {26, 0, true, 0xF000},
      {29, 0, true, 0xFF00},               {20, 0xAB123456, false, 0x123456},   {22, 0xAB123456, true, 0x123456},
      {23, 0xFFFFFFFF, false, 0xFFFF},     {27, 0xFF123456, false, 0x05},       {26, 0xA0B0C0D0, false, 0xABCD},
  };
  for (const auto& c : cases) {
    GuardedPlane pixels(3, 2, Reference::BytesPerPixel(c.format)), alpha(3, 2, 1);
    ASSERT_TRUE(FillRect(c.format, pixels, c.plane ? &alpha : nullptr, c.color, {0, 0, 3, 2}));
    EXPECT_EQ(PixelAt(c.format, pixels, 2, 1), c.stored) << c.format << std::hex << " colour " << c.color;
    if (c.plane) {
      EXPECT_EQ(*alpha.At(1, 1), c.color >> 24);
    }
  }
}

TEST_F(FillRectBitsTest, FillsExactlyTheIntersectionWithTheSurface) {
  GuardedPlane pixels(4, 3, 2), alpha(4, 3, 1);
  std::vector<uint8_t> untouched = pixels.Bytes();
  ASSERT_TRUE(FillRect(23, pixels, &alpha, 0xFFFFFFFF, {2, 2, 2, 9}));  // empty: success, nothing written
  EXPECT_EQ(pixels.Bytes(), untouched);
  // White makes both bytes of an R5G6B5 pixel 0xFF, so the loop can compare bytes without decoding
  // pixels.
  ASSERT_TRUE(FillRect(23, pixels, &alpha, 0xFFFFFFFF, {-5, -5, 50, 50}));
  for (size_t i = 0; i < pixels.Bytes().size(); ++i) {
    // A byte is inside when it lies past the leading guard, within the three rows and in the first
    // 4 * 2 = 8 bytes of its row. Testing i against the guard first keeps the unsigned subtraction
    // from wrapping.
    const bool inside = i >= GuardedPlane::kGuard && i < GuardedPlane::kGuard + 3 * size_t(pixels.Pitch()) &&
                        (i - GuardedPlane::kGuard) % pixels.Pitch() < 8;
    EXPECT_EQ(pixels.Bytes()[i], inside ? 0xFF : 0) << i;
  }
}

TEST_F(FillRectBitsTest, RefusedFormatsAndPointers) {
  GuardedPlane pixels(2, 2, 4);
  const DWORD color = 0;
  const SIZE size{2, 2};
  const RECT r{0, 0, 2, 2};
  // Format 28 is refused although the pointers are valid; the next two calls use format 21 with
  // null pixels, then a null colour.
  EXPECT_FALSE(FillRectBits(28, pixels.Bits(), 8, nullptr, 0, &color, {0, 0}, r, r, size, size));
  EXPECT_FALSE(FillRectBits(21, nullptr, 8, nullptr, 0, &color, {0, 0}, r, r, size, size));
  EXPECT_FALSE(FillRectBits(21, pixels.Bits(), 8, nullptr, 0, nullptr, {0, 0}, r, r, size, size));
  EXPECT_FALSE(FillRGBRectBits(103, pixels.Bits(), 8, &color, {0, 0}, r, r, size, size));
  BYTE buffer[16];
  EXPECT_FALSE(ConvertRowsToBmp24(28, pixels.Bits(), 8, buffer, 8, {0, 0}, r, r, size, size));
  EXPECT_FALSE(ConvertRowsToBmp24(21, pixels.Bits(), 8, nullptr, 8, {0, 0}, r, r, size, size));
}

TEST_F(FillRectBitsTest, FillRGBKeepsAlphaAndUnusedBits) {
  // The colour's alpha is ignored: 0xFFAABBCC over 0x7123 gives 0x7ABC. In X4R4G4B4 the unused
  // nibble stays 0 and the result is 0x0123, where the plain fill would set that nibble to F.
  struct Case {
    DWORD format;
    uint32_t before;
    DWORD color;
    uint32_t after;
  } cases[] = {
      {26, 0x7123, 0xFFAABBCC, 0x7ABC},        {25, 0x8000, 0x00FFFFFF, 0xFFFF},
      {23, 0x1234, 0xFFFFFFFF, 0xFFFF},        {21, 0x12345678, 0x00ABCDEF, 0x12ABCDEF},
      {22, 0x12345678, 0xFFABCDEF, 0x12ABCDEF}, {29, 0x5A00, 0xFFFFFFFF, 0x5AFF},
      {30, 0x0000, 0xFF102030, 0x0123},
  };
  for (const auto& c : cases) {
    GuardedPlane pixels(1, 1, Reference::BytesPerPixel(c.format));
    Reference::WritePixel(c.format, pixels.At(0, 0), c.before);
    const SIZE size{1, 1};
    const RECT r{0, 0, 1, 1};
    ASSERT_TRUE(FillRGBRectBits(c.format, pixels.Bits(), pixels.Pitch(), &c.color, {0, 0}, r, r, size, size));
    EXPECT_EQ(PixelAt(c.format, pixels, 0, 0), c.after) << c.format;
  }
}

TEST_F(FillRectBitsTest, BmpRowsAreBottomUpAndLeaveThePadding) {
  const uint16_t column[2] = {0xF800, 0x001F};  // top red, bottom blue
  std::vector<BYTE> buffer(8, 0xEE);
  const SIZE size{1, 2};
  const RECT r{0, 0, 1, 2};
  ASSERT_TRUE(ConvertRowsToBmp24(23, reinterpret_cast<const BYTE*>(column), 2, buffer.data(), 4, {0, 0}, r, r, size,
                                 size));
  // The bottom pixel comes first, as blue, green, red bytes, and the fourth byte of each 4-byte
  // row stays 0xEE. Five set bits widen to 0xF8, not 0xFF.
  EXPECT_EQ(buffer, (std::vector<BYTE>{0xF8, 0, 0, 0xEE, 0, 0, 0xF8, 0xEE}));
  const uint16_t blue = 0x001F;
  ASSERT_TRUE(ConvertRowsToBmp24(24, reinterpret_cast<const BYTE*>(&blue), 2, buffer.data(), 4, {0, 0}, {0, 0, 1, 1},
                                 {0, 0, 1, 1}, {1, 1}, {1, 1}));
  EXPECT_EQ(buffer[0], 0xF8);
}

TEST_F(FillRectBitsTest, StretchSucceedsOnlyWhenNothingIsToBeDrawn) {
  GuardedPlane dst(10, 10, 4), src(10, 10, 4);
  const std::vector<uint8_t> before = dst.Bytes();
  const SIZE size{10, 10};
  const RECT whole{0, 0, 10, 10};
  EXPECT_FALSE(StretchBltBits(dst.Bits(), 21, src.Bits(), 21, size, size, {0, 0, 5, 5}, whole, whole));
  EXPECT_EQ(dst.Bytes(), before);
  EXPECT_TRUE(StretchBltBits(dst.Bits(), 21, src.Bits(), 21, size, size, {20, 20, 25, 25}, whole, whole));
  // A target one pixel wide also counts as nothing to draw.
  EXPECT_TRUE(StretchBltBits(dst.Bits(), 21, src.Bits(), 21, size, size, {0, 0, 1, 5}, whole, whole));
  EXPECT_FALSE(StretchBltBits(dst.Bits(), 28, src.Bits(), 21, size, size, {0, 0, 5, 5}, whole, whole));
  // The null source is refused even though this target lies off the surface, which succeeds with
  // valid pointers.
  EXPECT_FALSE(StretchBltBits(dst.Bits(), 21, nullptr, 21, size, size, {20, 20, 25, 25}, whole, whole));
  const RECT covered = CalcStretchBltRect(21, 21, dst.Bits(), src.Bits(), size, size, {-2, 0, 5, 5}, whole, whole);
  EXPECT_EQ(std::vector<LONG>({covered.left, covered.top, covered.right, covered.bottom}),
            std::vector<LONG>({0, 0, 5, 5}));
  EXPECT_EQ(CalcStretchBltRect(28, 21, dst.Bits(), src.Bits(), size, size, {0, 0, 5, 5}, whole, whole).right, 0);
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
