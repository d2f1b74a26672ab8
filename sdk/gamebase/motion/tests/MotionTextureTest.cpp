/*
 * Steps motion pictures through their in and out motions and checks what they draw. Make takes a
 * motion from the factory and sets it up, StartIn or StartOut begins it, Update moves it one
 * frame, and DrawOnce records the vertices, which are compared with corners worked out here from
 * position, scale, pivot and angle. Further tests cover state changes, the kinds without motion,
 * the slide, the cell animation and the copied cell. A texture hides its motion when set, so it
 * has to be given before StartIn.
 */
#include "sdk/gamebase/tests/GameBaseFixture.h"

#include "sdk/base/math/SinTable.h"
#include "sdk/gamebase/motion/MotionTextureEx.h"
#include "sdk/gamebase/motion/MotionTextureFactory.h"
#include "sdk/gamebase/motion/ZoomMotionTexture.h"

#include <cmath>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameBase;
using VostGameSDK4th::Base::Math::CSinTable;

// The two coordinates are nonzero and differ, so a draw that ignored the position or swapped its
// axes would miss the expected corners. An alpha below 255 tells the motion's own opacity from a
// fully opaque draw.
constexpr int kPosX = 10, kPosY = 20, kAlpha = 200;

struct Point {
  float x, y;
};

// The table holds 16.16 fixed point with 512 steps to a turn: Sine(128) is 1 and Sine(64) about
// 0.707.
float Sine(int i) { return float(CSinTable::Sin(i)) / 65536.0f; }

class MotionTextureTest : public GameBaseFixture {
 protected:
  // Returns a hidden motion, ready for StartIn. The fixture keeps the texture and the motion gets
  // a plain pointer, so a call with another size destroys the texture that an earlier motion was
  // given; tests holding two motions at once use one size for both.
  std::unique_ptr<CMotionTextureBase> Make(int kind, int width, int height, int frame) {
    if (!m_Texture || m_Texture->GetSize().cx != width || m_Texture->GetSize().cy != height)
      m_Texture = MakeSolid(width, height);
    std::unique_ptr<CMotionTextureBase> motion(m_Factory.Create(kind));
    motion->SetTexture(m_Texture.get());
    motion->SetFrame(frame);
    motion->SetPosition(kPosX, kPosY);
    motion->SetAlpha(kAlpha);
    return motion;
  }
  // The one quad a draw sends, or an empty one.
  std::vector<DRAW_VERTEX> DrawOnce(CMotionTextureBase& motion) {
    StartRecording();
    motion.Draw();
    auto quads = DrawnQuads();
    // Not fatal: with more than one quad the failure is reported and the first quad is still
    // returned for the other checks.
    EXPECT_LE(quads.size(), 1u);
    return quads.empty() ? std::vector<DRAW_VERTEX>() : quads[0];
  }
  static void ExpectCorners(const std::vector<DRAW_VERTEX>& quad, const Point (&expected)[4], const char* what) {
    // A wrong vertex count ends only this helper; the calling test runs on.
    ASSERT_EQ(4u, quad.size()) << what;
    for (int i = 0; i < 4; ++i) {
      // Direct3D 8 puts pixel centres at whole coordinates, so quads sit half a pixel up and left
      // to map texels onto pixels: a plain draw at x 10 has its left edge at 9.5.
      EXPECT_NEAR(expected[i].x - 0.5f, quad[i].x, 1e-3) << what << " corner " << i;
      EXPECT_NEAR(expected[i].y - 0.5f, quad[i].y, 1e-3) << what << " corner " << i;
    }
  }
  // The corners of a w x h picture at the position, scaled about a pivot, turned by a table
  // angle first when given, and moved down by dy.
  static void Corners(Point (&out)[4], int w, int h, float sx, float sy, float px, float py, int angle, int dy) {
    // Top left, top right, bottom left, bottom right: the order in which the drawn quad's vertices
    // are compared.
    const Point corners[4] = {{0, 0}, {float(w), 0}, {0, float(h)}, {float(w), float(h)}};
    // A negative angle stands for no rotation, which gives cosine 1 and sine 0 without reading the
    // table.
    const float c = angle < 0 ? 1.0f : Sine(angle + 128), s = angle < 0 ? 0.0f : Sine(angle);
    for (int i = 0; i < 4; ++i) {
      const float x = corners[i].x - px, y = corners[i].y - py;
      // Turn first, then scale, both relative to the pivot, then back by the pivot and on to the
      // position. With y pointing down, a positive angle turns the picture clockwise.
      out[i] = Point{px + (x * c - y * s) * sx + kPosX, py + (x * s + y * c) * sy + kPosY + dy};
    }
  }
  static void Standard(Point (&out)[4], int w, int h) { Corners(out, w, h, 1, 1, 0, 0, -1, 0); }

  CMotionTextureFactory m_Factory;
  std::unique_ptr<G3D::CTextureSingle> m_Texture;
};

// One motion stopped after `updates` of its `frame` steps, with the transform, opacity and filter
// its draw should give. The first counter value tested is therefore range * updates / frame above
// its start: 4 frames and 1 update put a 0..512 zoom at 128.
struct DrawCase {
  const char* name;
  int kind, width, height, frame, updates;
  float sx, sy, pivotX, pivotY;  // pivot as fractions of the size
  int angle;                     // table units, -1: none
  int dy;
  int alpha;
  // Filters are Direct3D values: 1 point, 2 linear, 3 anisotropic. Where before and after differ,
  // the draw itself must have set the filter; in the rows with 3 on both sides it must leave the
  // filter alone.
  DWORD filterBefore, filterAfter;
};

// Every animated kind (1 to 41) has at least one row part-way through its in motion.
TEST_F(MotionTextureTest, EachKindDrawsItsMatrixColourAndFilter) {
  // Sine(384) is -1, so this is 0.4, the counterpart of the 1.6 that the other axis has at v 128.
  const float swing = 1.0f + 0.6f * Sine(384);
  // The fade counter reads 128 after half the frames and 64 after a quarter, which gives alpha 100
  // and 50.
  const int half = kAlpha * 128 / 256, quarter = kAlpha * 64 / 256;
  // Zoom values at v = 64 of 0..128 and at the middle of the 0..384 and 256..640 ranges.
  const float pulseLow = 1.0f + 0.7f * Sine(320), pulseHigh = 1.0f + 0.7f * Sine(64);
  // About 1.707 and 0.293; the two axes mirror each other around 1.
  const float wide = 1.0f + Sine(192), narrow = 1.0f + Sine(448);
  // 46341 is the table's sine at 64, an eighth of a turn, reached at half the rotation. Scaled to
  // the 1024 units of two turns it gives 724.
  const int turned = (46341 << 10) >> 16;
  // The odd height of the move rows shows how their offsets round: half of 101 becomes 50, and the
  // steps in between land on -36 going up but on 35 going down.
  const DrawCase cases[] = {
      {"zoom1 halfway", 2, 64, 32, 4, 2, 0.5f, 0.5f, 0.5f, 0.5f, -1, 0, kAlpha, 2, 1},
      {"zoom7 halfway", 14, 64, 32, 4, 2, wide, narrow, 0.5f, 0.5f, -1, 0, kAlpha, 2, 1},
      {"move6 halfway", 36, 40, 101, 2, 1, 1, 1, 0, 0, -1, -36, kAlpha, 3, 3},
      {"zoom2 halfway", 4, 64, 32, 4, 2, 1.5f, 1.5f, 0.5f, 0.5f, -1, 0, kAlpha, 2, 1},
      {"zoom-fade2 halfway", 5, 64, 32, 4, 2, 1.5f, 1.5f, 0.5f, 0.5f, -1, 0, half, 2, 1},
      {"zoom-fade3 halfway: 192 of 0..384", 7, 64, 32, 4, 2, pulseLow, pulseLow, 0.5f, 0.5f, -1, 0, half, 2, 1},
      {"zoom4 halfway: 448 of 256..640", 8, 64, 32, 4, 2, pulseHigh, pulseHigh, 0.5f, 0.5f, -1, 0, kAlpha, 2, 1},
      {"zoom-fade4 halfway", 9, 64, 32, 4, 2, pulseHigh, pulseHigh, 0.5f, 0.5f, -1, 0, half, 2, 1},
      {"zoom-fade5 at 128", 11, 64, 32, 4, 1, 1.6f, swing, 0.5f, 0.5f, -1, 0, quarter, 2, 1},
      {"zoom6 at 128", 12, 64, 32, 4, 1, swing, 1.6f, 0.5f, 0.5f, -1, 0, kAlpha, 2, 1},
      {"zoom-fade7 halfway", 15, 64, 32, 4, 2, wide, narrow, 0.5f, 0.5f, -1, 0, half, 2, 1},
      {"zoom8 halfway", 16, 64, 32, 4, 2, narrow, wide, 0.5f, 0.5f, -1, 0, kAlpha, 2, 1},
      {"zoom-fade8 halfway", 17, 64, 32, 4, 2, narrow, wide, 0.5f, 0.5f, -1, 0, half, 2, 1},
      {"zoom-fade9 halfway", 19, 64, 32, 4, 2, 1.0f, Sine(64), 0.5f, 0.0f, -1, 0, half, 2, 1},
      {"zoom-fade10 halfway", 21, 64, 32, 4, 2, 1.0f, Sine(64), 0.5f, 1.0f, -1, 0, half, 2, 1},
      {"zoom11 from the left", 22, 64, 32, 4, 2, Sine(64), 1.0f, 0.0f, 0.5f, -1, 0, kAlpha, 2, 1},
      {"zoom-fade11 halfway", 23, 64, 32, 4, 2, Sine(64), 1.0f, 0.0f, 0.5f, -1, 0, half, 2, 1},
      {"zoom-fade12 halfway", 25, 64, 32, 4, 2, Sine(64), 1.0f, 1.0f, 0.5f, -1, 0, half, 2, 1},
      {"move-fade1 halfway", 27, 40, 101, 4, 2, 1, 1, 0, 0, -1, -50, half, 3, 3},
      {"move2 halfway", 28, 40, 101, 4, 2, 1, 1, 0, 0, -1, 50, kAlpha, 3, 3},
      {"move3 a quarter", 30, 40, 101, 4, 1, 1, 1, 0, 0, -1, -50, kAlpha, 3, 3},
      {"move-fade3 a quarter", 31, 40, 101, 4, 1, 1, 1, 0, 0, -1, -50, quarter, 3, 3},
      {"move-fade4 a quarter", 33, 40, 101, 4, 1, 1, 1, 0, 0, -1, 50, quarter, 3, 3},
      {"move5 halfway", 34, 40, 101, 2, 1, 1, 1, 0, 0, -1, 35, kAlpha, 3, 3},
      {"move-fade6 halfway", 37, 40, 101, 2, 1, 1, 1, 0, 0, -1, -36, kAlpha / 2, 3, 3},
      {"rotate-fade1 halfway", 39, 64, 32, 4, 2, 0.5f, 0.5f, 0.5f, 0.5f, turned, 0, half, 2, 1},
      {"rotate2 halfway", 40, 64, 32, 4, 2, 1.5f, 1.5f, 0.5f, 0.5f, turned, 0, kAlpha, 2, 1},
      {"zoom1 at v 0", 2, 64, 32, 4, 0, 0, 0, 0.5f, 0.5f, -1, 0, kAlpha, 2, 1},
      {"zoom3 at 256 of 384", 6, 64, 32, 384, 256, 0.3f, 0.3f, 0.5f, 0.5f, -1, 0, kAlpha, 2, 1},
      {"zoom-fade1 halfway", 3, 64, 32, 8, 4, 0.5f, 0.5f, 0.5f, 0.5f, -1, 0, kAlpha * 128 / 256, 2, 1},
      {"zoom5 at 128", 10, 64, 32, 4, 1, 1.6f, swing, 0.5f, 0.5f, -1, 0, kAlpha, 2, 1},
      {"zoom-fade6 at 128", 13, 64, 32, 4, 1, swing, 1.6f, 0.5f, 0.5f, -1, 0, kAlpha * 64 / 256, 2, 1},
      {"zoom7 start", 14, 64, 32, 4, 0, 2.0f, 0.0f, 0.5f, 0.5f, -1, 0, kAlpha, 2, 1},
      {"zoom9 unrolls from the top", 18, 64, 32, 2, 1, 1.0f, Sine(64), 0.5f, 0.0f, -1, 0, kAlpha, 2, 1},
      {"zoom10 from the bottom", 20, 64, 32, 2, 1, 1.0f, Sine(64), 0.5f, 1.0f, -1, 0, kAlpha, 2, 1},
      {"zoom12 from the right", 24, 64, 32, 2, 1, Sine(64), 1.0f, 1.0f, 0.5f, -1, 0, kAlpha, 2, 1},
      {"fade at a quarter", 1, 64, 32, 4, 1, 1, 1, 0, 0, -1, 0, kAlpha * 64 / 256, 1, 2},
      {"rotate1 halfway", 38, 64, 32, 1024, 512, 0.5f, 0.5f, 0.5f, 0.5f, (46341 << 10) >> 16, 0, kAlpha, 2, 1},
      {"rotate-fade2 halfway", 41, 64, 32, 4, 2, 1.5f, 1.5f, 0.5f, 0.5f, (46341 << 10) >> 16, 0, kAlpha / 2, 2, 1},
      {"move1 update 1", 26, 40, 101, 4, 1, 1, 1, 0, 0, -1, -36, kAlpha, 3, 3},
      {"move1 update 2", 26, 40, 101, 4, 2, 1, 1, 0, 0, -1, -50, kAlpha, 3, 3},
      {"move1 update 3", 26, 40, 101, 4, 3, 1, 1, 0, 0, -1, -36, kAlpha, 3, 3},
      {"move-fade2 update 2", 29, 40, 101, 4, 2, 1, 1, 0, 0, -1, 50, kAlpha / 2, 3, 3},
      {"move3 update 3", 32, 40, 101, 4, 3, 1, 1, 0, 0, -1, -50, kAlpha, 3, 3},
      {"move-fade5 halfway", 35, 40, 101, 2, 1, 1, 1, 0, 0, -1, 35, kAlpha / 2, 3, 3},
      {"move6 start", 36, 40, 101, 2, 0, 1, 1, 0, 0, -1, -50, kAlpha, 3, 3},
  };
  for (const DrawCase& c : cases) {
    auto motion = Make(c.kind, c.width, c.height, c.frame);
    motion->StartIn();
    for (int i = 0; i < c.updates; ++i) motion->Update();
    // A row must stop before its last frame; once the in motion is over, the plain draw would be
    // measured instead.
    ASSERT_TRUE(motion->IsIn()) << c.name;
    SetFilter(c.filterBefore);
    const auto quad = DrawOnce(*motion);
    Point expected[4];
    Corners(expected, c.width, c.height, c.sx, c.sy, c.pivotX * c.width, c.pivotY * c.height, c.angle, c.dy);
    ExpectCorners(quad, expected, c.name);
    // ExpectCorners comes back here even when no quad was drawn, and the next check reads quad[0].
    ASSERT_FALSE(quad.empty());
    // The cast makes the shift unsigned; 200 << 24 would not fit a signed int.
    EXPECT_EQ(D3DCOLOR(c.alpha) << 24 | 0xFFFFFF, quad[0].diffuse) << c.name;
    EXPECT_EQ(c.filterAfter, MinFilter()) << c.name;
    EXPECT_EQ(c.filterAfter, MagFilter()) << c.name;
  }
}

// Holds every kind to the same end state, whatever its curve: scale 1, upright, no offset and the
// set alpha. Five frames do not divide the counter ranges evenly, so the last update has to land
// exactly on the end value.
TEST_F(MotionTextureTest, EveryInMotionEndsAtThePlainDrawAndTheOutMotionStartsThere) {
  for (int kind = 1; kind <= 41; ++kind) {
    auto motion = Make(kind, 64, 32, 5);
    motion->StartIn();
    for (int i = 0; i < 4; ++i) motion->Update();
    EXPECT_TRUE(motion->IsIn()) << kind;
    motion->Update();
    EXPECT_FALSE(motion->IsMotion()) << kind;
    EXPECT_TRUE(motion->IsVisible()) << kind;
    Point expected[4];
    Standard(expected, 64, 32);
    const auto shown = DrawOnce(*motion);
    ExpectCorners(shown, expected, "shown");
    EXPECT_EQ(D3DCOLOR(kAlpha) << 24 | 0xFFFFFF, shown[0].diffuse) << kind;

    motion->StartOut();
    // Drawn before any update, so the out motion must begin at the picture just shown, without a
    // jump.
    const auto leaving = DrawOnce(*motion);
    ExpectCorners(leaving, expected, "first frame out");
    EXPECT_EQ(D3DCOLOR(kAlpha) << 24 | 0xFFFFFF, leaving[0].diffuse) << kind;
    for (int i = 0; i < 5; ++i) motion->Update();
    EXPECT_FALSE(motion->IsVisible()) << kind;
    EXPECT_TRUE(DrawOnce(*motion).empty()) << kind;
  }
}

// Three of eight updates bring the fade to 96 of 256. StartOut keeps that value and counts down by
// the same 32 a frame, so leaving takes three updates, not eight.
TEST_F(MotionTextureTest, OutMidwayRunsBackFromWhereTheInMotionStood) {
  auto motion = Make(1, 64, 32, 8);
  motion->SetAlpha(255);
  motion->StartIn();
  for (int i = 0; i < 3; ++i) motion->Update();
  motion->StartOut();
  EXPECT_TRUE(motion->IsOut());
  // 255 * 96 / 256 is 95 in whole numbers; two updates later the counter is at 32 and the alpha at
  // 31.
  EXPECT_EQ(D3DCOLOR(255 * 96 / 256) << 24 | 0xFFFFFF, DrawOnce(*motion)[0].diffuse);
  motion->Update();
  motion->Update();
  EXPECT_EQ(D3DCOLOR(255 * 32 / 256) << 24 | 0xFFFFFF, DrawOnce(*motion)[0].diffuse);
  motion->Update();
  EXPECT_FALSE(motion->IsVisible());
}

TEST_F(MotionTextureTest, StateChangesAndTheirNoOps) {
  auto motion = Make(1, 64, 32, 0);
  motion->StartOut();
  EXPECT_FALSE(motion->IsVisible()) << "out while hidden does nothing";
  motion->StartIn();
  motion->Update();
  // With the frame count at 0, a single update finishes the motion.
  EXPECT_FALSE(motion->IsMotion()) << "frame 0 acts as 1";
  EXPECT_TRUE(motion->IsVisible());
  motion->StartIn();
  EXPECT_FALSE(motion->IsIn()) << "in while shown does nothing";

  auto jumping = Make(1, 64, 32, 10);
  jumping->StartIn();
  jumping->Update();
  // Show during an in motion drops the remaining frames and moves to the end, so the StartOut that
  // follows starts at full opacity and not at the one tenth reached so far.
  jumping->Show();
  EXPECT_FALSE(jumping->IsMotion());
  jumping->StartOut();
  EXPECT_EQ(D3DCOLOR(kAlpha) << 24 | 0xFFFFFF, DrawOnce(*jumping)[0].diffuse) << "out starts from the end";
  jumping->Hide();
  EXPECT_FALSE(jumping->IsVisible());
  jumping->Show();
  EXPECT_TRUE(jumping->IsVisible()) << "shown at once from hidden";

  // Alpha is held to 0..255: 300 becomes 255 and -5 becomes 0.
  jumping->SetAlpha(300);
  EXPECT_EQ(255, jumping->GetAlpha());
  jumping->SetAlpha(-5);
  EXPECT_EQ(0, jumping->GetAlpha());

  // A null texture keeps the state; a texture always hides.
  jumping->SetTexture(nullptr);
  EXPECT_TRUE(jumping->IsVisible());
  EXPECT_TRUE(DrawOnce(*jumping).empty());
  jumping->SetTexture(m_Texture.get());
  EXPECT_FALSE(jumping->IsVisible());
  // Setting the texture also resets the source rectangle to the whole picture, 64 x 32.
  EXPECT_EQ(64, jumping->GetSrcRect().right);
  EXPECT_EQ(32, jumping->GetSrcRect().bottom);
}

TEST_F(MotionTextureTest, OtherKindsAreTheMotionlessNull) {
  // Values just outside 1..43 on both sides, a negative one and a far one: the factory answers
  // each with a motion object, not with null.
  for (int kind : {0, 44, -1, 1000}) {
    std::unique_ptr<CMotionTextureBase> motion(m_Factory.Create(kind));
    EXPECT_NE(nullptr, dynamic_cast<CNullMotionTexture*>(motion.get())) << kind;
  }
  for (int kind = 1; kind <= 43; ++kind) {
    // A raw pointer here, since this loop gives the motion back through the factory's Release;
    // that call must also accept null, as checked after the loop.
    CMotionTextureBase* motion = m_Factory.Create(kind);
    EXPECT_EQ(nullptr, dynamic_cast<CNullMotionTexture*>(motion)) << kind;
    EXPECT_FALSE(motion->IsVisible());
    EXPECT_EQ(nullptr, motion->GetTexture());
    m_Factory.Release(motion);
  }
  m_Factory.Release(nullptr);

  // The null motion ignores its 10 frames. It shows the plain picture as soon as the in motion
  // starts and draws nothing as soon as the out motion starts; one update completes either.
  auto null = Make(0, 64, 32, 10);
  null->StartIn();
  Point expected[4];
  Standard(expected, 64, 32);
  ExpectCorners(DrawOnce(*null), expected, "null in");
  null->Update();
  EXPECT_TRUE(null->IsVisible());
  EXPECT_FALSE(null->IsMotion());
  null->StartOut();
  EXPECT_TRUE(DrawOnce(*null).empty()) << "out draws nothing";
  null->Update();
  EXPECT_FALSE(null->IsVisible());
}

TEST_F(MotionTextureTest, TheSlideComesFromTheRightAtFullOpacity) {
  auto texture = MakeSolid(64, 32);
  CMotionTextureEx slide;
  slide.SetTexture(texture.get());
  slide.SetFrame(4);
  slide.SetPosition(kPosX, kPosY);
  slide.SetAlpha(kAlpha);
  // The picture starts 40 pixels to the right and 6 down. After one of four updates three quarters
  // of the 40 remain, hence the 30 added below, while the 6 stays whole until the motion ends.
  slide.SetMotionParam(40, 6);
  slide.StartIn();
  slide.Update();
  SetFilter(1);
  const auto quad = DrawOnce(slide);
  Point expected[4];
  Corners(expected, 64, 32, 1, 1, 0, 0, -1, 6);
  for (Point& p : expected) p.x += 30;
  ExpectCorners(quad, expected, "slide");
  // The slide ignores the set alpha while it moves; the alpha of 200 applies again once it has
  // arrived.
  EXPECT_EQ(0xFFFFFFFFu, quad[0].diffuse);
  EXPECT_EQ(2u, MinFilter());
  for (int i = 0; i < 3; ++i) slide.Update();
  EXPECT_FALSE(slide.IsMotion());
  Standard(expected, 64, 32);
  const auto shown = DrawOnce(slide);
  ExpectCorners(shown, expected, "slid in");
  EXPECT_EQ(D3DCOLOR(kAlpha) << 24 | 0xFFFFFF, shown[0].diffuse);
}

TEST_F(MotionTextureTest, TheCellAnimationHoldsTheFirstCellForTheFrameCount) {
  // 4 cells of 16 x 16 side by side; the drawn cell shows in the quad's first u.
  auto texture = MakeSolid(64, 16);
  // Converts the left edge's u back to a cell number: u 0.25 * 64 / 16 is cell 1. Returns -1 when
  // nothing was drawn.
  auto drawnCell = [&](CAnimeMotionTextureX& anime) {
    const auto quad = DrawOnce(anime);
    return quad.empty() ? -1 : int(std::lround(quad[0].u * 64.0f / 16.0f));
  };
  for (int cells : {1, 4}) {
    CAnimeMotionTextureX anime(cells);
    anime.SetDivideTexture(texture.get(), 4, 1, 0, 0);
    anime.SetFrame(15);
    EXPECT_EQ(0, drawnCell(anime)) << "hidden, before any motion";
    anime.StartIn();
    int updates = 0;
    // The limit of 100 updates turns an animation that never ends into a failed count and not a
    // hang.
    while (anime.IsIn() && updates < 100) {
      anime.Update();
      ++updates;
      if (updates == 14) {
        EXPECT_EQ(0, drawnCell(anime));
      }
      if (updates == 15 && cells > 1) {
        EXPECT_EQ(1, drawnCell(anime));
      }
    }
    // The first cell takes all 15 frames and each further cell one update: 15 updates for one
    // cell, 18 for four.
    EXPECT_EQ(15 + (cells - 1), updates) << cells;
    EXPECT_TRUE(anime.IsPatternEnd());
    // The pattern ends one past its last cell: cell 1 for a count of 1, while a count of 4 would
    // give cell 4 and is held to 3.
    EXPECT_EQ(std::min(cells, 3), drawnCell(anime)) << "cell n, clamped to the grid";
    anime.StartOut();
    anime.Update();
    EXPECT_FALSE(anime.IsVisible()) << "out from the last cell ends at once";
    EXPECT_EQ(0, drawnCell(anime)) << "cell 0 after an out motion";
  }
}

TEST_F(MotionTextureTest, RestoreRefillsTheCopiedCell) {
  // Each 4 x 4 cell has its own colour, with the column in green and the row in blue, so one pixel
  // tells which cell was copied.
  auto source = MakeTexture(16, 8, [](int x, int y) { return 0xFF000000u | (x / 4) << 8 | (y / 4); });
  CFadeMotionTexture motion;
  // Four columns by two rows, taking column 2, row 1. The motion holds its own 4 x 4 copy of that
  // cell, whose pixel (3, 3) is source pixel (11, 7): 11 / 4 = 2 and 7 / 4 = 1, hence 0x0201.
  motion.SetDivideTexture(source.get(), 4, 2, 2, 1);
  ASSERT_NE(nullptr, motion.GetTexture());
  EXPECT_NE(source.get(), motion.GetTexture());
  EXPECT_EQ(4, motion.GetSrcRect().right);
  EXPECT_EQ(4, motion.GetSrcRect().bottom);
  EXPECT_EQ(0xFF000201u, G3D::GetTexturePixel(motion.GetTexture(), 3, 3));
  // The device loses the picture's contents; Restore copies the cell again.
  motion.GetTexture()->Fill(0);
  // Restore reads the source picture again, so the source must still exist at this point.
  motion.Restore();
  EXPECT_EQ(0xFF000201u, G3D::GetTexturePixel(motion.GetTexture(), 0, 0));
  motion.SetDivideTexture(nullptr, 4, 2, 0, 0);
  EXPECT_EQ(nullptr, motion.GetTexture());
}

}  // namespace
}  // namespace GameBaseTesting
