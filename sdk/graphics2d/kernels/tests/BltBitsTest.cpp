/*
 * Checks the pixel-array copy on small buffers: how it clips, what it refuses, what the listed
 * format and plane combinations store, and which bytes it leaves alone. A copy with nothing left
 * after clipping succeeds without writing, while an unsupported format or a null pixel pointer
 * returns false. Where a pixel's alpha ends up depends on the alpha planes passed in.
 */
#include "sdk/graphics2d/kernels/BltBits.h"

#include "sdk/graphics2d/kernels/tests/KernelTestSupport.h"
#include "sdk/graphics2d/kernels/tests/OnePixel.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {
namespace {

class BltBitsTest : public KernelTest {};

// A row of four R3G3B2 pixels 1, 2, 3, 4 copied into a row of four 0xEE; returns the destination row.
std::vector<int> CopyRow(LONG x, RECT srcRect, RECT clip, LONG srcWidth = 4, bool* result = nullptr) {
  // The value 0xEE marks destination bytes that the copy did not touch. The source holds six bytes
  // so that a srcWidth of 6 stays in bounds.
  uint8_t src[6] = {1, 2, 3, 4, 5, 6}, dst[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  const bool ok = BltBits(dst, src, 27, 27, nullptr, nullptr, false, 4, 6, 0, 0, 4, 1, srcWidth, 1, x, 0, srcRect, clip);
  if (result) *result = ok;
  return {dst[0], dst[1], dst[2], dst[3]};
}

TEST_F(BltBitsTest, ClippingEdgeCases) {
  const RECT all{-10, -10, 100, 100};
  const int kKept = 0xEE;
  bool ok = false;
  // One column is cut off at the left, so source column 1, value 2, lands in destination column 0
  // and column 3 is kept.
  EXPECT_EQ(CopyRow(-1, {0, 0, 4, 1}, all, 4, &ok), (std::vector<int>{2, 3, 4, kKept}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(CopyRow(0, {0, 0, 4, 1}, {1, 0, 3, 1}), (std::vector<int>{kKept, 2, 3, kKept}));
  // The rectangle asks for six columns of a four-wide source; from x = 2 the destination has room
  // for two.
  EXPECT_EQ(CopyRow(2, {0, 0, 6, 1}, all), (std::vector<int>{kKept, kKept, 1, 2}));
  EXPECT_EQ(CopyRow(0, {0, 0, 6, 1}, all, 6), (std::vector<int>{1, 2, 3, 4}));  // limited by the destination
  EXPECT_EQ(CopyRow(5, {0, 0, 4, 1}, all, 4, &ok), (std::vector<int>{kKept, kKept, kKept, kKept}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(CopyRow(0, {2, 0, 2, 1}, all, 4, &ok), (std::vector<int>{kKept, kKept, kKept, kKept}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(CopyRow(0, {0, 0, 4, 1}, {-5, -5, 0, 1}, 4, &ok), (std::vector<int>{kKept, kKept, kKept, kKept}));
  EXPECT_TRUE(ok);
}

TEST_F(BltBitsTest, RefusedFormatsAndNullPlanes) {
  uint8_t src[4] = {1, 2, 3, 4}, dst[4] = {9, 9, 9, 9};
  const RECT r{0, 0, 1, 1};
  // Each pair holds one refused code, as destination or as source, next to the accepted 21.
  for (auto [d, s] : {std::pair{28u, 21u}, {103u, 21u}, {21u, 28u}, {21u, 31u}, {19u, 21u}}) {
    EXPECT_FALSE(BltBits(dst, src, d, s, nullptr, nullptr, false, 4, 4, 0, 0, 1, 1, 1, 1, 0, 0, r, r)) << d << "," << s;
  }
  EXPECT_FALSE(BltBits(dst, nullptr, 21, 21, nullptr, nullptr, false, 4, 4, 0, 0, 1, 1, 1, 1, 0, 0, r, r));
  EXPECT_FALSE(BltBits(nullptr, src, 21, 21, nullptr, nullptr, false, 4, 4, 0, 0, 1, 1, 1, 1, 0, 0, r, r));
  EXPECT_EQ(dst[0], 9);
  EXPECT_EQ(src[0], 1);
}

TEST_F(BltBitsTest, ListedPixels) {
  // Without a destination plane the scaled alpha goes into the pixel: 0x80 * 128 / 255 = 64 gives
  // 0x40123456. With both planes, 0x80 * 200 / 255 = 100 replaces the old plane byte 9 and the
  // pixel itself becomes opaque.
  struct Case {
    OnePixelTransfer t;
    // The second value is the destination plane byte after the copy, or -1 where the transfer has
    // no such plane.
    OnePixel out;
  } cases[] = {
      {{21, 23, 0, 0xFFFF}, {0xFFF8FCF8, -1}},
      {{21, 26, 0, 0x1FFF}, {0x1FF0F0F0, -1}},
      {{21, 26, 0, 0x0FFF}, {0x00F0F0F0, -1}},
      {{25, 21, 0, 0x01000000}, {0x8000, -1}},
      {{25, 21, 0xFFFF, 0x00FFFFFF}, {0x7FFF, -1}},
      {{26, 21, 0, 0x0FFFFFFF}, {0x0FFF, -1}},
      {{25, 26, 0, 0x1000}, {0x8000, -1}},
      {{26, 25, 0, 0x8000}, {0xF000, -1}},
      {{30, 20, 0, 0x123456}, {0xF135, -1}},
      {{22, 21, 0, 0xAB123456}, {0x00123456, -1}},
      {{22, 22, 0, 0xAB123456}, {0xAB123456, -1}},
      {{20, 24, 0, 0x001F}, {0x0000F8, -1}},
      {{23, 24, 0, 0x7FFF}, {0xFFDF, -1}},
      {{24, 23, 0, 0xFFFF}, {0x7FFF, -1}},
      {{21, 21, 0, 0x80123456, 128}, {0x40123456, -1}},         // SrcAlpha
      {{23, 22, 0, 0xAB123456, 77, 0}, {0x11AA, 77}},            // SrcDstAlpha writes the plane byte
      {{23, 27, 0, 0xFF, std::nullopt, 0}, {0xE718, 255}},       // DstAlpha from a format without alpha
      {{26, 26, 0, 0x1234, std::nullopt, 0}, {0xF234, 31}},
      {{21, 21, 0, 0x80123456, 200, 9, true}, {0xFF123456, 100}},  // both planes and a key: SrcDstAlpha
      {{22, 22, 0, 0x0000FF00, std::nullopt, std::nullopt, true, 0xFF00FF00}, {0x0000FF00, -1}},  // key copies
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.t.Copy(), c.out) << c.t.dstFormat << " <- " << c.t.srcFormat << " 0x" << std::hex << c.t.src;
  }
}

TEST_F(BltBitsTest, RowPaddingAndPlanesOutsideTheRectangleAreNotWritten) {
  // Rows use 12 of 16 pixel bytes and 3 of 4 plane bytes. With no source plane, the pixel's own
  // alpha 0x11 fills the destination plane. Byte 32 starts the row below the copy.
  std::vector<uint8_t> src(64, 0x11), dst(64, 0xEE), dstAlpha(16, 0xEE);
  // 3 x 2 pixels of A8R8G8B8 into a destination with a 16-byte pitch and a 4-byte alpha pitch.
  ASSERT_TRUE(BltBits(dst.data(), src.data(), 21, 21, dstAlpha.data(), nullptr, false, 16, 16, 4, 0, 3, 2, 3, 2, 0,
                      0, {0, 0, 3, 2}, {0, 0, 3, 2}));
  for (int row = 0; row < 2; ++row) {
    for (int i = 12; i < 16; ++i) EXPECT_EQ(dst[row * 16 + i], 0xEE);
    EXPECT_EQ(dstAlpha[row * 4 + 3], 0xEE);
    EXPECT_EQ(dstAlpha[row * 4], 0x11);
  }
  EXPECT_EQ(dst[32], 0xEE);
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
