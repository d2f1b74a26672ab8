/*
 * Runs the surface-level copy, blend and stretch calls on recording surfaces, which count locks,
 * unlocks and calls and keep the last rectangle reported to them. A call locks the surfaces,
 * transfers the pixels and reports the written area. The tests expect each granted lock to be
 * released, also when the call fails.
 */
#include "sdk/graphics2d/kernels/BltSurface.h"

#include "sdk/graphics2d/kernels/tests/KernelTestSupport.h"
#include "sdk/graphics2d/kernels/tests/RecordingSurface.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {
namespace {

std::vector<LONG> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

class BltSurfaceTest : public KernelTest {};

TEST_F(BltSurfaceTest, CopyLocksBothAndReportsTheWrittenRectangle) {
  RecordingSurface dst(10, 10, 22), src(4, 4, 22);
  // Each pixel gets its own value, 1 to 16 times 0x00010203, which shows which source pixel landed
  // where.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixelValue(x, y, 0x00010203 * (x + 4 * y + 1));
  // At (8, -1) the top row and the two right columns fall outside, so source (0, 1) lands at (8,
  // 0) and 2 by 3 pixels remain.
  ASSERT_TRUE(BltSurfaceFull(&dst, &src, 8, -1, {0, 0, 4, 4}));
  EXPECT_EQ(dst.Pixel(8, 0), src.Pixel(0, 1));
  EXPECT_EQ(dst.Pixel(9, 2), src.Pixel(1, 3));
  EXPECT_EQ(dst.blts, 1);
  EXPECT_EQ(dst.lastSource, &src);
  EXPECT_EQ(dst.lastOpacity, 255);
  EXPECT_EQ(Corners(dst.written), (std::vector<LONG>{8, 0, 10, 3}));
  EXPECT_EQ(dst.locks, dst.unlocks);
  EXPECT_EQ(src.locks, src.unlocks);
}

TEST_F(BltSurfaceTest, BlendAtCoversTheWholeSourceAndComposesThePlanes) {
  RecordingSurface dst(4, 4, 21, true), src(2, 2, 21, true);
  dst.Fill(0xFF000000);
  src.Fill(0xFFFFFFFF);  // the planes take the fill alpha 255
  // White at opacity 128 over opaque black gives 0x80 a channel, and the result stays opaque.
  ASSERT_TRUE(BlendBltSurfaceAt(&dst, &src, 128, 1, 1));
  EXPECT_EQ(dst.Pixel(1, 1), 0xFF808080u);
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(dst.lastOpacity, 128);
  EXPECT_EQ(Corners(dst.written), (std::vector<LONG>{1, 1, 3, 3}));
}

TEST_F(BltSurfaceTest, ColorKeyedBlendSkipsKeyPixels) {
  RecordingSurface dst(2, 1, 23), src(2, 1, 23, false, true);
  dst.SetPixelValue(0, 0, 0x1234);
  dst.SetPixelValue(1, 0, 0x1234);
  src.SetPixelValue(0, 0, 0x07E0);  // the default key, opaque green, as R5G6B5 shows it
  src.SetPixelValue(1, 0, 0xF800);
  ASSERT_TRUE(BlendBltSurfaceAt(&dst, &src, 255, 0, 0));
  EXPECT_EQ(dst.Pixel(0, 0), 0x1234u);
  EXPECT_EQ(dst.Pixel(1, 0), 0xF800u);
}

TEST_F(BltSurfaceTest, RefusalsAndHooks) {
  RecordingSurface dst(4, 4, 21), src(4, 4, 21), alphaOnly(4, 4, 21);
  // A null source is refused before the destination is locked.
  EXPECT_FALSE(BlendBltSurfaceAt(&dst, nullptr, 255, 0, 0));
  EXPECT_EQ(dst.locks, 0);
  // BltBits accepts an empty source rectangle, but here it is a failure and the blt hook is not
  // called.
  EXPECT_FALSE(BltSurface(&dst, &src, 0, 0, {2, 0, 2, 4}, {0, 0, 4, 4}));  // empty source rectangle
  EXPECT_EQ(dst.blts, 0);
  EXPECT_EQ(dst.locks, dst.unlocks);
  src.lockable = false;
  const int unlocksBefore = src.unlocks;
  EXPECT_FALSE(BlendBltSurface(&dst, &src, 255, 0, 0, {0, 0, 4, 4}, {0, 0, 4, 4}));
  EXPECT_EQ(src.unlocks, unlocksBefore);  // a refused lock is not undone
  src.lockable = true;
  // Clipped away: success, the hook sees an empty rectangle.
  EXPECT_TRUE(BlendBltSurface(&dst, &src, 255, 10, 10, {0, 0, 4, 4}, {0, 0, 4, 4}));
  EXPECT_EQ(Corners(dst.written), (std::vector<LONG>{0, 0, 0, 0}));
  // Width 4 at x = -2 leaves columns 0 and 1; height 4 at y = 1 is cut to rows 1 to 3.
  EXPECT_EQ(Corners(CalcBltSurfaceRect(&src, &dst, false, -2, 1, {0, 0, 4, 4}, {0, 0, 4, 4})),
            (std::vector<LONG>{0, 1, 2, 4}));
}

TEST_F(BltSurfaceTest, StretchDrawsNothing) {
  RecordingSurface dst(10, 10, 22), src(10, 10, 22);
  dst.Fill(0x00123456);
  // The call returns false and leaves the pixels alone, yet the surface is still told the target
  // rectangle.
  EXPECT_FALSE(StretchBltSurface(&dst, &src, {0, 0, 5, 5}, {0, 0, 10, 10}, {0, 0, 10, 10}));
  EXPECT_EQ(dst.Pixel(0, 0), 0x00123456u);
  EXPECT_EQ(Corners(dst.written), (std::vector<LONG>{0, 0, 5, 5}));
  EXPECT_TRUE(StretchBltSurface(&dst, &src, {20, 20, 25, 25}, {0, 0, 10, 10}, {0, 0, 10, 10}));
  EXPECT_EQ(dst.stretches, 2);
  EXPECT_FALSE(StretchBltSurface(&dst, nullptr, {0, 0, 5, 5}, {0, 0, 10, 10}, {0, 0, 10, 10}));
  EXPECT_EQ(dst.locks, dst.unlocks);
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
