/*
 * Checks the groundwork that the kernels share against tables of hand-worked cases: filling a
 * PixelOpContext, moving its pointers to a pixel, clipping plain and scaled transfers, and
 * composing one pixel over another. Each test walks its own table and builds fresh inputs for
 * every row, so rows do not affect each other. The clipping tests also hold the functions to
 * leaving their arguments alone when they refuse a transfer.
 */
#include "sdk/graphics2d/kernels/PixelOpContext.h"

#include "sdk/graphics2d/kernels/tests/KernelTestSupport.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {
namespace {

// RECT brings no comparison of its own. The tests call this one inside EXPECT_TRUE, which prints
// no operands, so the scaled cases stream the four edges themselves.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class PixelOpContextTest : public KernelTest {};

// The key flag is set in every row that has a plane, which pins down the precedence: a plane
// outranks the colour key, and the key decides the mode only when both planes are absent.
TEST_F(PixelOpContextTest, ModeFollowsPlanesAndKeyFlag) {
  BYTE pixels[4], dstAlpha[1], srcAlpha[1];
  const struct {
    BYTE* dstA;
    const BYTE* srcA;
    bool key;
    PixelOpMode mode;
  } cases[] = {
      {nullptr, nullptr, false, PixelOpMode::Plain},  {nullptr, nullptr, true, PixelOpMode::ColorKey},
      {nullptr, srcAlpha, true, PixelOpMode::SrcAlpha}, {dstAlpha, nullptr, true, PixelOpMode::DstAlpha},
      {dstAlpha, srcAlpha, true, PixelOpMode::SrcDstAlpha},
  };
  for (const auto& c : cases) {
    PixelOpContext ctx;
    // The four pitches all differ, so a mix-up between them shows. An absent plane must get pitch
    // 0 and step 0, which keeps its null pointer in place when a loop advances it.
    SetupPixelOpContext(&ctx, pixels, pixels, c.dstA, c.srcA, c.key, 0x12345678, 40, 44, 10, 11);
    EXPECT_EQ(ctx.Mode, int32_t(c.mode));
    EXPECT_EQ(ctx.DstAlphaPitch, c.dstA ? 10 : 0);
    EXPECT_EQ(ctx.DstAlphaStep, c.dstA ? 1 : 0);
    EXPECT_EQ(ctx.SrcAlphaPitch, c.srcA ? 11 : 0);
    EXPECT_EQ(ctx.SrcAlphaStep, c.srcA ? 1 : 0);
    EXPECT_EQ(ctx.DstCur, pixels);
    EXPECT_EQ(ctx.SrcCur, pixels);
    EXPECT_EQ(ctx.DstAlphaCur, c.dstA);
    EXPECT_EQ(ctx.SrcAlphaCur, c.srcA);
    EXPECT_EQ(ctx.ColorKey, 0x12345678u);
  }
}

TEST_F(PixelOpContextTest, PositionHelpersOfEveryFormat) {
  BYTE pixels[4], alpha[1];
  const struct {
    void (*dst)(PixelOpContext*, int, int);
    void (*src)(PixelOpContext*, int, int);
    int bytes;
  } helpers[] = {
      {SetPixelOpDstPos_R8G8B8, SetPixelOpSrcPos_R8G8B8, 3},       {SetPixelOpDstPos_A8R8G8B8, SetPixelOpSrcPos_A8R8G8B8, 4},
      {SetPixelOpDstPos_X8R8G8B8, SetPixelOpSrcPos_X8R8G8B8, 4},   {SetPixelOpDstPos_R5G6B5, SetPixelOpSrcPos_R5G6B5, 2},
      {SetPixelOpDstPos_X1R5G5B5, SetPixelOpSrcPos_X1R5G5B5, 2},   {SetPixelOpDstPos_A1R5G5B5, SetPixelOpSrcPos_A1R5G5B5, 2},
      {SetPixelOpDstPos_A4R4G4B4, SetPixelOpSrcPos_A4R4G4B4, 2},   {SetPixelOpDstPos_R3G3B2, SetPixelOpSrcPos_R3G3B2, 1},
      {SetPixelOpDstPos_A8R3G3B2, SetPixelOpSrcPos_A8R3G3B2, 2},   {SetPixelOpDstPos_X4R4G4B4, SetPixelOpSrcPos_X4R4G4B4, 2},
  };
  for (const auto& h : helpers) {
    PixelOpContext ctx;
    SetupPixelOpContext(&ctx, pixels, pixels, alpha, nullptr, false, 0, 100, 200, 30, 40);
    // Coordinates and pitches differ between the two sides so that a swap is noticed. For R8G8B8
    // the destination offset is 2 * 100 + 3 * 3 = 209 and the source offset 7 * 200 + 5 * 3 =
    // 1415, while the plane offset is 2 * 30 + 3 = 63 whatever the pixel size.
    h.dst(&ctx, 3, 2);
    h.src(&ctx, 5, 7);
    EXPECT_EQ(ctx.DstCur - pixels, 2 * 100 + 3 * h.bytes);
    EXPECT_EQ(ctx.DstAlphaCur - alpha, 2 * 30 + 3);
    EXPECT_EQ(ctx.SrcCur - pixels, 7 * 200 + 5 * h.bytes);
    EXPECT_EQ(ctx.SrcAlphaCur, nullptr);  // absent plane stays null
  }
}

// One row of the unscaled clipping table. The two outputs count only when ok is true; otherwise
// the test expects src and point back unchanged.
struct ClipCase {
  RECT src;
  POINT point;
  RECT clip;
  LONG dstW, dstH, srcW, srcH;
  bool ok;
  RECT outSrc;
  POINT outPoint;
};

TEST_F(PixelOpContextTest, ClipBltRectCases) {
  const RECT big{-100, -100, 1000, 1000};
  // The clip is in destination coordinates, and a cut on one side must move the other by the same
  // amount. Source {-2, 0, 5, 5} at point 0 loses two columns on the left, so the source starts at
  // 0 and the point moves to 2. Source {0, 0, 6, 1} at point 2 has only 4 - 2 = 2 columns of room,
  // so its right edge becomes 2.
  const ClipCase cases[] = {
      {{0, 0, 4, 1}, {-1, 0}, big, 4, 1, 4, 1, true, {1, 0, 4, 1}, {0, 0}},
      {{0, 0, 4, 1}, {0, 0}, {1, 0, 3, 1}, 4, 1, 4, 1, true, {1, 0, 3, 1}, {1, 0}},
      {{0, 0, 6, 1}, {2, 0}, big, 4, 1, 4, 1, true, {0, 0, 2, 1}, {2, 0}},
      {{0, 0, 10, 10}, {-3, 0}, big, 100, 100, 10, 10, true, {3, 0, 10, 10}, {0, 0}},
      {{-2, 0, 5, 5}, {0, 0}, big, 100, 100, 10, 10, true, {0, 0, 5, 5}, {2, 0}},
      {{0, 0, 4, 1}, {5, 0}, big, 2, 1, 4, 1, false, {}, {}},
      {{0, 0, 0, 1}, {0, 0}, big, 4, 1, 4, 1, false, {}, {}},
      {{0, 0, 4, 4}, {0, 0}, {2, 0, 2, 4}, 4, 4, 4, 4, false, {}, {}},   // zero-width clip
      {{0, 0, 4, 4}, {0, 0}, {-5, -5, 0, 4}, 4, 4, 4, 4, false, {}, {}}, // clip right 0
      {{0, 0, 4, 4}, {0, 0}, big, 0, 4, 4, 4, false, {}, {}},
      {{0, 0, 4, 4}, {0, 0}, big, 4, 4, 4, -1, false, {}, {}},
      {{0, 0, 4, 4}, {6, 6}, {0, 0, 5, 5}, 10, 10, 4, 4, false, {}, {}}, // only outside the clip
      {{20, 20, 30, 30}, {0, 0}, big, 10, 10, 10, 10, false, {}, {}},    // outside the source
  };
  for (const auto& c : cases) {
    RECT src = c.src;
    POINT p = c.point;
    const bool ok = ClipBltRect(&src, &p, c.clip, c.dstW, c.dstH, c.srcW, c.srcH);
    ASSERT_EQ(ok, c.ok) << c.src.left << "," << c.point.x;
    const RECT wantSrc = ok ? c.outSrc : c.src;
    const POINT wantPoint = ok ? c.outPoint : c.point;
    EXPECT_TRUE(src == wantSrc);
    EXPECT_EQ(p.x, wantPoint.x);
    EXPECT_EQ(p.y, wantPoint.y);
  }
}

// Edges here follow a ratio of sizes less one. In the second row the clip moves the left edge by
// 2, and 2 * 9 / 18 = 1 is the new source left. In the third, 10 of 19 columns remain, and 10 * 9
// / 18 = 5 agrees with the new source right. A destination one pixel wide would make the divisor
// 0, and it must be refused.
TEST_F(PixelOpContextTest, ClipScaledBltRectCases) {
  const RECT whole{0, 0, 100, 100};
  struct Case {
    RECT dst, src, clip;
    bool ok;
    RECT outDst, outSrc;
  } cases[] = {
      {{0, 0, 50, 50}, {0, 0, 10, 10}, whole, true, {0, 0, 50, 50}, {0, 0, 10, 10}},
      // Left edge moved by the clip: the source edge follows by (10 - 1) / (19 - 1).
      {{0, 0, 19, 19}, {0, 0, 10, 10}, {2, 0, 100, 100}, true, {2, 0, 19, 19}, {1, 0, 10, 10}},
      // Destination sticking out on the right: the source right edge follows.
      {{90, 0, 109, 19}, {0, 0, 10, 10}, whole, true, {90, 0, 100, 19}, {0, 0, 5, 10}},
      {{0, 0, 1, 50}, {0, 0, 10, 10}, whole, false, {}, {}},   // 1 pixel wide
      {{0, 0, 50, 50}, {0, 0, 10, 1}, whole, false, {}, {}},
      {{200, 0, 250, 50}, {0, 0, 10, 10}, whole, false, {}, {}},
      {{0, 0, 50, 50}, {0, 0, 10, 10}, {0, 0, 0, 10}, false, {}, {}},
  };
  for (const auto& c : cases) {
    RECT d = c.dst, s = c.src;
    const bool ok = ClipScaledBltRect(&d, &s, c.clip, 100, 100, 10, 10);
    ASSERT_EQ(ok, c.ok) << c.dst.left << "," << c.dst.right;
    EXPECT_TRUE(d == (ok ? c.outDst : c.dst)) << d.left << " " << d.top << " " << d.right << " " << d.bottom;
    EXPECT_TRUE(s == (ok ? c.outSrc : c.src)) << s.left << " " << s.top << " " << s.right << " " << s.bottom;
  }
}

// The last row traced: the destination keeps 100 * 127 / 255 = 49 of its alpha, so the result has
// 128 + 49 = 177 (0xB1). The source weight is 128 * 255 / 177 = 184 (0xB8), and as the destination
// is black, 184 is also each colour byte. Every division truncates.
TEST_F(PixelOpContextTest, ComposeOverPixelCases) {
  struct Case {
    DWORD src, dst, out;
  } cases[] = {
      {0x00FFFFFF, 0x80102030, 0x80102030},  // transparent source
      {0x80FFFFFF, 0x00102030, 0x80FFFFFF},  // transparent destination: copy
      {0xFF123456, 0x80102030, 0xFF123456},  // opaque source: copy
      {0x80FFFFFF, 0xFF000000, 0xFF808080},  // weights 128 and 127
      {0x80FFFFFF, 0x64000000, 0xB1B8B8B8},  // out alpha 128 + 49
  };
  for (const auto& c : cases) {
    BYTE s[4], d[4];
    std::memcpy(s, &c.src, 4);
    std::memcpy(d, &c.dst, 4);
    // The result is written over the destination pixel, and the returned pointer must be that same
    // pixel.
    EXPECT_EQ(ComposeOverPixel(s, d), d);
    DWORD out;
    std::memcpy(&out, d, 4);
    EXPECT_EQ(out, c.out) << std::hex << c.src << " over " << c.dst;
  }
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
