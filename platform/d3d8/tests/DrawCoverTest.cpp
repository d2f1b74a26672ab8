#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/d3d8/DrawCover.h"
#include "platform/d3d8/tests/ScreenQuads.h"

namespace vost::d3d8 {
namespace {

using screen_quads::Quad;
using screen_quads::TranslucentDiffuse;

// What the queue learns of a draw as it is recorded, over a 256 x 256 target: the pixels its
// bounding box may reach (a pixel wider than its corners, inside the scissor), about the pixels
// its triangles cover, the pixels it sets whatever the target held (large draws only), and
// whether it only makes the target opaque or changes nothing at all.
TEST(DrawCover, ADrawsReachCoverAndOpaquePixelsAreMeasuredAsItIsRecorded) {
  constexpr int kSide = 256;
  struct Case {
    const char* name;
    float left, top, right, bottom, alpha;
    bool blend;
    uint32_t alphaOr;
    PixelRect scissor;
    PixelRect reached;
    size_t coveredPixels;
    PixelRect opaque;
    bool keepsTarget, changesNothing;
  };
  const PixelRect whole{0, 0, kSide, kSide};
  const Case cases[] = {
      {"an opaque fill of 100 x 100", -0.5f, -0.5f, 99.5f, 99.5f, 255, true, 0xFF000000u, whole,
       {0, 0, 101, 101}, 10000, {0, 0, 100, 100}, false, false},
      {"the same fill unblended", -0.5f, -0.5f, 99.5f, 99.5f, 255, false, 0xFF000000u, whole,
       {0, 0, 101, 101}, 10000, {0, 0, 100, 100}, false, false},
      {"a translucent fill", -0.5f, -0.5f, 99.5f, 99.5f, 128, true, 0xFF000000u, whole,
       {0, 0, 101, 101}, 10000, {}, false, false},
      {"an opaque fill too small to ask", 9.5f, 9.5f, 59.5f, 59.5f, 255, true, 0xFF000000u, whole,
       {8, 8, 61, 61}, 2500, {}, false, false},
      {"an opaque fill cut by the scissor", 9.5f, 9.5f, 209.5f, 209.5f, 255, true, 0xFF000000u, {0, 0, 100, 256},
       {8, 8, 100, 211}, 92 * 203, {10, 10, 100, 210}, false, false},
      {"a clear fill over a target with alpha bits", 9.5f, 9.5f, 209.5f, 209.5f, 0, true, 0xFF000000u, whole,
       {8, 8, 211, 211}, 40000, {}, true, false},
      {"a clear fill over a target without", 9.5f, 9.5f, 209.5f, 209.5f, 0, true, 0, whole, {}, 0, {}, true, true},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    DrawState state = TranslucentDiffuse(pixels, kSide);
    state.blend = c.blend;
    state.target.alphaOr = c.alphaOr;
    state.scissor = c.scissor;
    const float diffuse[4] = {40, 80, 120, c.alpha};
    const std::vector<ScreenVertex> quad = Quad(c.left, c.top, c.right, c.bottom, 0, 0, 1, 1, diffuse);
    const DrawCover cover = DrawCover::Of(state, quad);
    EXPECT_TRUE(c.reached == cover.reached)
        << c.name << ": " << cover.reached.left << "," << cover.reached.top << " " << cover.reached.right << ","
        << cover.reached.bottom;
    EXPECT_EQ(c.coveredPixels, cover.coveredPixels) << c.name;
    // An empty cover is any rectangle of no pixels.
    EXPECT_TRUE(c.opaque.Empty() ? cover.opaque.Empty() : c.opaque == cover.opaque)
        << c.name << ": " << cover.opaque.left << "," << cover.opaque.top << " " << cover.opaque.right << ","
        << cover.opaque.bottom;
    EXPECT_EQ(c.keepsTarget, cover.keepsTarget) << c.name;
    EXPECT_EQ(c.changesNothing, cover.changesNothing) << c.name;
  }
}

// A thin streak turned by 45 degrees reaches a wide box but covers few of its pixels; a vertex
// off at infinity reaches the whole scissor.
TEST(DrawCover, CoveredPixelsFollowTheTrianglesNotTheirBox) {
  constexpr int kSide = 256;
  std::vector<uint32_t> pixels(size_t(kSide) * kSide);
  const DrawState state = TranslucentDiffuse(pixels, kSide);
  const float diffuse[4] = {40, 80, 120, 100};
  std::vector<ScreenVertex> streak = Quad(0, 0, 200, 2, 0, 0, 1, 1, diffuse);
  for (ScreenVertex& v : streak) {
    const float along = v.x, across = v.y;
    v.x = 20 + (along - across) * 0.7071f;
    v.y = 20 + (along + across) * 0.7071f;
  }
  const DrawCover turned = DrawCover::Of(state, streak);
  EXPECT_GT(turned.reached.right - turned.reached.left, 140);
  EXPECT_NEAR(400.0, double(turned.coveredPixels), 2.0);
  std::vector<ScreenVertex> broken = Quad(10, 10, 20, 20, 0, 0, 1, 1, diffuse);
  broken[4].x = INFINITY;
  const DrawCover unknown = DrawCover::Of(state, broken);
  EXPECT_TRUE(state.scissor == unknown.reached);
  EXPECT_EQ(size_t(kSide) * kSide, unknown.coveredPixels);
}

}  // namespace
}  // namespace vost::d3d8
