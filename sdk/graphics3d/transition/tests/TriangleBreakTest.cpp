/*
 * The tests draw the triangle-break transitions at fixed levels and check the recorded vertices,
 * colours, return values and cull state, and in one case the pixels on the screen. Frame records
 * one draw, and SquareCentre turns a recorded triangle back into the screen position of its
 * square. The default 800 x 600 picture lies in one 1024-texel tile, so u * 1024 is a picture x.
 * Triangles come row by row, two to a square, which lets a test work out column and row from the
 * index.
 */
#include <cmath>

#include "sdk/base/math/SinTable.h"
#include "sdk/graphics3d/transition/Trans3DTriangleBreak.h"
#include "sdk/graphics3d/transition/tests/TransEffectFixture.h"

namespace Graphics3DTesting {
namespace {

class TriangleBreakTest : public TransEffectFixture {
 protected:
  void SetUp() override {
    TransEffectFixture::SetUp();
    StartScreen(64, 48);
    MakePicture(m_Picture, 800, 600, 0xFF336699);
  }
  // Starting a new recording first keeps the returned primitives to this one draw. The effect's
  // own mode picks the call, because leaving effects answer to DrawOld and arriving ones to
  // DrawNew, and the wrong one returns false.
  std::vector<DrawnPrimitive> Frame(G3D::ITrans3DBase& effect, int level, bool* result = nullptr) {
    StartRecording();
    const bool drawn = effect.GetDrawMode() == G3D::Trans3DDrawMode_Old ? effect.DrawOld(Device(), &m_Picture, level)
                                                                         : effect.DrawNew(Device(), &m_Picture, level);
    if (result) *result = drawn;
    return DrawnPrimitives();
  }
  // Where the centre (xc, yc) of a triangle's square went: the triangle carries its piece of the
  // picture (one tile) flat, so the picture point maps as its three corners do,
  // also for a square cut at the picture's edge.
  std::pair<float, float> SquareCentre(const DrawnPrimitive& triangle, float xc, float yc) {
    const auto& v = triangle.vertices;
    const SIZE texture = m_Picture.GetTextureSize();
    const float tw = float(texture.cx), th = float(texture.cy);
    const float s1x = (v[1].u - v[0].u) * tw, s1y = (v[1].v - v[0].v) * th;
    const float s2x = (v[2].u - v[0].u) * tw, s2y = (v[2].v - v[0].v) * th;
    const float px = xc - v[0].u * tw, py = yc - v[0].v * th;
    // Cramer's rule solves a * side1 + b * side2 = p in texels, and the same a and b are then
    // applied to the screen corners. For the cut square at x 768..800, y 0..64 the uncut centre is
    // (800, 32): a = 32 / 32 = 1 and b = 32 / 64 = 0.5. Their sum above 1 means the point lies
    // outside the triangle and is extrapolated.
    const float det = s1x * s2y - s2x * s1y;
    const float a = (px * s2y - s2x * py) / det, b = (s1x * py - px * s1y) / det;
    return {v[0].x + a * (v[1].x - v[0].x) + b * (v[2].x - v[0].x), v[0].y + a * (v[1].y - v[0].y) + b * (v[2].y - v[0].y)};
  }

  Picture m_Picture;
};

TEST_F(TriangleBreakTest, An800By600PictureIs13By10SquaresOfTwoTriangles) {
  G3D::CTrans3DTriangleBreak1 effect;
  const auto triangles = Frame(effect, 1);
  // 800 / 64 = 12.5 rounds up to 13 columns and 600 / 64 = 9.375 to 10 rows; 13 * 10 * 2 = 260.
  ASSERT_EQ(260u, triangles.size());
  for (const auto& triangle : triangles) ASSERT_EQ(3u, triangle.vertices.size());
  // The last square of the first row, x 768..832, is cut at the picture's edge: 768..800 of the
  // 1024-texel tile, nothing of the texture past the picture.
  const auto& last = triangles[24].vertices;
  // Index 24 is the first triangle of square 12, the thirteenth in the row.
  EXPECT_FLOAT_EQ(768.0f / 1024, last[0].u);
  EXPECT_FLOAT_EQ(800.0f / 1024, last[1].u);
  EXPECT_FLOAT_EQ(64.0f / 1024, last[2].v);
  // Row 9 starts at y 576 and ends at the picture's bottom, 600.
  EXPECT_FLOAT_EQ(576.0f / 1024, triangles[9 * 26].vertices[0].v);
  // A row takes 13 * 2 = 26 triangles, so 9 * 26 = 234 is the first one of row 9.
  EXPECT_FLOAT_EQ(600.0f / 1024, triangles[9 * 26].vertices[2].v);
  for (const auto& triangle : triangles)
    for (const auto& v : triangle.vertices) {
      ASSERT_LE(v.u, 800.0f / 1024);
      ASSERT_LE(v.v, 600.0f / 1024);
    }
  EXPECT_EQ(D3DCULL_CCW, Device()->GetRenderState());
}

// On the screen: a picture whose size is no multiple of the squares breaks into pieces of
// itself only, never into black from the texture beyond it.
TEST_F(TriangleBreakTest, NoPieceShowsTheTexturePastThePicture) {
  // The default picture and window are taken down before the larger screen starts. The 96 x 80
  // picture makes 2 x 2 squares, cut to 32 pixels in the last column and 16 in the last row, and
  // the screen leaves room around it for pieces to travel.
  m_Picture.Release();
  m_Frame.reset();
  CloseWindow();
  StartScreen(160, 128);
  MakePicture(m_Picture, 96, 80, 0xFF336699);
  G3D::CTrans3DTriangleBreak1 burst;
  G3D::CTrans3DTriangleBreak3 scatter;
  for (G3D::ITrans3DBase* effect : std::initializer_list<G3D::ITrans3DBase*>{&burst, &scatter})
    for (int level : {1, 60, 300}) {
      // A green background means a black pixel can come only from what the effect drew.
      ASSERT_TRUE(Device()->ClearTarget(0xFF00FF00));
      ASSERT_TRUE(effect->DrawOld(Device(), &m_Picture, level));
      int black = 0, picture = 0;
      for (uint32_t pixel : ReadTarget()) {
        black += (pixel & 0xFFFFFF) == 0;
        picture += (pixel & 0xFFFFFF) == 0x336699;
      }
      // Before the cut whole strips past the picture showed black; a point sample may still meet
      // the picture's last texel edge at a corner pixel.
      EXPECT_LT(black, 4) << level;
      // Guards the black count: a frame that drew nothing would pass it too.
      EXPECT_GT(picture, 0) << level;
    }
}

TEST_F(TriangleBreakTest, LevelOneLooksUnbroken) {
  G3D::CTrans3DTriangleBreak1 effect;
  const auto triangles = Frame(effect, 1);
  ASSERT_EQ(260u, triangles.size());
  for (size_t t = 0; t < triangles.size(); ++t) {
    // Each corner sits where the unbroken picture has it (one tile: texel = pixel), to within a
    // pixel and a half.
    for (const auto& v : triangles[t].vertices) {
      // By the formula in the radial burst test, level 1 moves a square at most 565.69 / 1024,
      // about 0.55 pixel, so the tolerance covers that travel.
      EXPECT_NEAR(v.u * 1024, v.x, 1.5f) << t;
      EXPECT_NEAR(v.v * 1024, v.y, 1.5f) << t;
    }
  }
}

TEST_F(TriangleBreakTest, FramesRepeatAndArrivingPlaysLeavingBackwards) {
  struct Sisters {
    std::unique_ptr<G3D::ITrans3DBase> leaving, arriving;
  };
  Sisters pairs[4];
  pairs[0] = {std::make_unique<G3D::CTrans3DTriangleBreak1>(), std::make_unique<G3D::CTrans3DTriangleBreak2>()};
  pairs[1] = {std::make_unique<G3D::CTrans3DTriangleBreak3>(), std::make_unique<G3D::CTrans3DTriangleBreak4>()};
  pairs[2] = {std::make_unique<G3D::CTrans3DTriangleBreakFade1>(),
              std::make_unique<G3D::CTrans3DTriangleBreakFade2>()};
  pairs[3] = {std::make_unique<G3D::CTrans3DTriangleBreakFade3>(),
              std::make_unique<G3D::CTrans3DTriangleBreakFade4>()};
  for (auto& pair : pairs) {
    for (int level : {2, 300, 777}) {
      // Drawing the same level twice must give identical bytes, so even the scattering effects may
      // not pick new directions per frame or carry state from one frame to the next.
      const auto first = Frame(*pair.leaving, level), again = Frame(*pair.leaving, level);
      // Mirrored level: leaving at 300 is compared with arriving at 724.
      const auto backwards = Frame(*pair.arriving, 1024 - level);
      ASSERT_EQ(260u, first.size());
      ASSERT_EQ(first.size(), again.size());
      ASSERT_EQ(first.size(), backwards.size());
      for (size_t t = 0; t < first.size(); ++t) {
        for (int i = 0; i < 3; ++i) {
          const auto &a = first[t].vertices[i], &b = again[t].vertices[i], &c = backwards[t].vertices[i];
          EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a)) << level << " triangle " << t;
          // Colour is left out of this comparison because fading sisters differ by rounding: at
          // level 512 one has alpha 0x7F and the other 0x80.
          EXPECT_TRUE(a.x == c.x && a.y == c.y && a.u == c.u && a.v == c.v) << level << " triangle " << t;
        }
      }
    }
  }
}

TEST_F(TriangleBreakTest, RadialBurstMovesEverySquareAwayFromTheCentreTowardRmax) {
  G3D::CTrans3DTriangleBreak1 effect;
  const float rmax = 565.69f;
  const auto triangles = Frame(effect, 1000);
  ASSERT_EQ(260u, triangles.size());
  for (size_t t = 0; t < triangles.size(); ++t) {
    // For t = 53 the square is 26, so column 26 % 13 = 0, row 53 / 26 = 2 and the centre is (32,
    // 160). The centre is that of the uncut 64-pixel square, also at the picture's edge.
    const int xc = int(t / 2 % 13) * 64 + 32, yc = int(t / 26) * 64 + 32;
    const int dx = xc - 400, dy = yc - 300;
    const auto [x, y] = SquareCentre(triangles[t], float(xc), float(yc));
    // The nearer a square is to the centre, the farther it travels. Square 0 has dx = -368 and dy
    // = -268, a distance of about 455.25, so it moves (565.69 - 455.25) * 1000 / 1024, about 107.9
    // pixels.
    const float travel = (rmax - std::sqrt(float(dx * dx + dy * dy))) * 1000 / 1024;
    EXPECT_NEAR(travel, std::hypot(x - xc, y - yc), 0.05f) << t;
    // The direction uses dx + 1 while the distance uses dx; an expectation with plain dx would
    // point slightly elsewhere.
    const float angle = std::atan2(float(dy), float(dx + 1));
    EXPECT_NEAR(std::cos(angle) * travel, x - xc, 0.05f) << t;
    EXPECT_NEAR(std::sin(angle) * travel, y - yc, 0.05f) << t;
  }
}

TEST_F(TriangleBreakTest, ASquareOnePixelLeftOfTheCentreMovesRight) {
  // 322 wide: the third square's centre (160) lies one pixel left of the picture's centre (161).
  m_Picture.Release();
  MakePicture(m_Picture, 322, 64, 0xFF0000FF);
  G3D::CTrans3DTriangleBreak1 effect;
  const auto triangles = Frame(effect, 512);
  // 322 / 64 rounds up to 6 squares in a single row, hence 12 triangles; 4 and 5 belong to the
  // third square.
  ASSERT_EQ(12u, triangles.size());
  for (size_t t : {4u, 5u}) {
    const auto [x, y] = SquareCentre(triangles[t], 160.0f, 32.0f);
    // Here dx + 1 = 0 and dy = 0, and atan2(0, 0) is 0, which points right. With plain dx = -1 the
    // angle would be pi and the square would go left.
    EXPECT_GT(x, 160.0f + 10.0f);
    EXPECT_NEAR(32.0f, y, 1e-3f);
  }
}

TEST_F(TriangleBreakTest, RandomScatterSendsEveryTriangleOneDiagonalTimesTheQuarterSine) {
  G3D::CTrans3DTriangleBreak3 effect;
  for (int level : {256, 1016}) {
    const auto triangles = Frame(effect, level);
    ASSERT_EQ(260u, triangles.size());
    // 1000 is the diagonal of 800 x 600, and dividing by 65536 turns the table's fixed-point value
    // into a fraction. Levels 256 and 1016 read entries 32 and 127.
    const float expected = 1000.0f * float(VostGameSDK4th::Base::Math::CSinTable::Sin(level >> 3)) / 65536.0f;
    for (size_t t = 0; t < triangles.size(); ++t) {
      const float xc = float(t / 2 % 13) * 64 + 32, yc = float(t / 26) * 64 + 32;
      const auto [x, y] = SquareCentre(triangles[t], xc, yc);
      // Only the length of the move is checked, since the direction is random. The tolerance grows
      // with the distance to absorb float rounding.
      EXPECT_NEAR(expected, std::hypot(x - xc, y - yc), 0.01f + expected * 1e-4f) << level << " triangle " << t;
    }
  }
}

TEST_F(TriangleBreakTest, ColoursOfThePlainAndFadingMembers) {
  G3D::CTrans3DTriangleBreak1 plain;
  G3D::CTrans3DTriangleBreakFade1 fadingOut;
  G3D::CTrans3DTriangleBreakFade2 fadingIn;
  // The alphas fit level / 4 for arriving and 255 minus that for leaving: 512 / 4 = 128 = 0x80 and
  // 255 - 128 = 127 = 0x7F, while 1 / 4 truncates to 0.
  const struct { G3D::ITrans3DBase* effect; int level; D3DCOLOR color; } cases[] = {
      {&plain, 512, 0xFFFFFFFF}, {&fadingOut, 512, 0x7FFFFFFF}, {&fadingIn, 512, 0x80FFFFFF},
      {&fadingOut, 1, 0xFFFFFFFF}, {&fadingIn, 1, 0x00FFFFFF},
  };
  for (const auto& c : cases) {
    const auto triangles = Frame(*c.effect, c.level);
    ASSERT_EQ(260u, triangles.size());
    for (const auto& triangle : triangles)
      for (const auto& v : triangle.vertices) ASSERT_EQ(c.color, v.diffuse) << c.level;
  }
}

TEST_F(TriangleBreakTest, EndsDrawTheWholePictureOrNothing) {
  G3D::CTrans3DTriangleBreak1 leaving;
  G3D::CTrans3DTriangleBreak4 arriving;
  // Level 1023 already counts as the end, and levels outside 0..1024 behave like the nearer end.
  const struct { G3D::ITrans3DBase* effect; int level; bool whole; } cases[] = {
      {&leaving, 0, true}, {&leaving, -5, true}, {&leaving, 1023, false}, {&leaving, 1024, false},
      {&arriving, 0, false}, {&arriving, 1023, true}, {&arriving, 2000, true},
  };
  for (const auto& c : cases) {
    // Emptying the picture's own record here keeps the count below to this draw.
    m_Picture.Take();
    bool result = false;
    const auto drawn = Frame(*c.effect, c.level, &result);
    // Drawing nothing at an end is still a success; false is kept for a missing device or picture
    // and for the wrong draw call.
    EXPECT_TRUE(result) << c.level;
    EXPECT_EQ(c.whole ? 1u : 0u, drawn.size()) << c.level;
    EXPECT_EQ(c.whole ? 1u : 0u, m_Picture.Take().size()) << c.level;
  }
  EXPECT_FALSE(leaving.DrawOld(nullptr, &m_Picture, 100));
  EXPECT_FALSE(leaving.DrawOld(Device(), nullptr, 100));
  EXPECT_FALSE(arriving.DrawNew(Device(), nullptr, 100));
  EXPECT_FALSE(leaving.DrawNew(Device(), &m_Picture, 100));
  // Clockwise differs from the state a normal draw leaves behind, so the last check shows that a
  // refused call did not touch it.
  Device()->SetRenderState(D3DCULL_CW);
  EXPECT_FALSE(arriving.DrawNew(nullptr, &m_Picture, 100));
  EXPECT_EQ(D3DCULL_CW, Device()->GetRenderState());
}

}  // namespace
}  // namespace Graphics3DTesting
