/*
 * Runs the noise and scroll picture layers against small bitmaps that each fixture writes in its
 * SetUp, and compares what they do with values worked out in the tests. A layer is created,
 * stepped with Update, and its Draw is recorded as quads or read back as pixels. The noise tests
 * set the clock before making a layer, because its window moves are compared with a second
 * generator seeded from the same clock reading. The scroll tests place a layer with its setters
 * and recompute the corners of four copies, or follow the scroll value over updates. Screen width,
 * size index and the effects switch come from the fixture's shared config.
 */
#include "sdk/gamelibrary/cg/tests/CgLayerFixture.h"

#include "sdk/base/math/Random.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/gamelibrary/cg/TalkCgImageNoise.h"
#include "sdk/gamelibrary/cg/TalkCgImageScroll.h"

#include <climits>
#include <cmath>
#include <limits>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;
using VostGameSDK4th::Base::Math::CRandom;
using VostGameSDK4th::Base::Math::CSinTable;

// The window is half of this, 32 x 16. Width and height differ so that swapping x and y shows up
// in the results.
constexpr int kNoiseWidth = 64, kNoiseHeight = 32;

// The lowest bit of x ^ y flips between direct neighbours: (0, 0) is black, (1, 0) white, (1, 1)
// black again.
D3DCOLOR Checker(int x, int y) { return ((x ^ y) & 1) ? 0xFFFFFFFF : 0xFF000000; }

// Both noise classes get pictures of the same size and pattern, so one set of expected numbers
// serves either.
class NoiseLayerTest : public CgLayerFixture {
 protected:
  void SetUp() override {
    CgLayerFixture::SetUp();
    // The plain noise layer's Create takes no file name; this is the picture it needs, as the
    // missing-picture test shows by deleting it.
    WriteBmp("sys/noise2_small.bmp", kNoiseWidth, kNoiseHeight, Checker);
    WriteBmp("fx/grain.bmp", kNoiseWidth, kNoiseHeight, Checker);
  }
  // The layer takes its seed from the clock while it is being made, so a test that predicts moves
  // must call VostDriveClock first. The checks are EXPECT because an ASSERT cannot be used in a
  // function that returns a value.
  std::unique_ptr<CTalkCgImageNoiseBase> MakeNoise(bool ex) {
    if (ex) {
      auto layer = Make<CTalkCgImageNoiseEx>();
      EXPECT_TRUE(layer->Create("fx\\grain.bmp", 1280, 720));
      return layer;
    }
    auto layer = Make<CTalkCgImageNoise>();
    EXPECT_TRUE(layer->Create(1280, 720));
    return layer;
  }
};

TEST_F(NoiseLayerTest, WindowMovesEveryFourthOrSecondFrameWithinHalfThePicture) {
  // The period is the number of updates between two moves of the window: 4 for the plain layer, 2
  // for the Ex one.
  struct Case {
    bool ex;
    int period;
    int type;
  } cases[] = {{false, 4, 5}, {true, 2, 6}};
  for (const Case& c : cases) {
    // Each case gets its own seed, 123460 and 123458, so the two layers do not follow the same
    // sequence.
    VostDriveClock(123456 + c.period);
    auto layer = MakeNoise(c.ex);
    EXPECT_EQ(c.type, layer->GetType());
    int w = 0, h = 0;
    layer->GetImageSize(&w, &h);
    EXPECT_EQ(1280, w);
    EXPECT_EQ(720, h);
    // An independent generator seeded as the layer's: y first, then x, each within half the picture.
    CRandom model;
    // This works only while the clock still shows the value the layer was made with; driving it in
    // between would split the two sequences.
    model.Seed(timeGetTime());
    POINT expected{0, 0};
    int moves = 0;
    for (int frame = 1; frame <= 200; ++frame) {
      layer->Update();
      // Between moves the origin must keep its last value, and before the first move it must be
      // (0, 0), so the comparison below runs on each frame.
      if (frame % c.period == 0) {
        // The remainders stay below 16 and 32, so a 32 x 16 window starting there ends inside the
        // 64 x 32 picture. Swapping these two lines would give each axis the other's random
        // number.
        expected.y = LONG(model.GetRandom() % (kNoiseHeight / 2));
        expected.x = LONG(model.GetRandom() % (kNoiseWidth / 2));
        ++moves;
      }
      const POINT origin = layer->GetWindowOrigin();
      // ASSERT stops at the first wrong frame, since one extra or missing random number would also
      // spoil the frames after it.
      ASSERT_EQ(expected.x, origin.x) << "frame " << frame << " period " << c.period;
      ASSERT_EQ(expected.y, origin.y) << "frame " << frame << " period " << c.period;
    }
    EXPECT_EQ(200 / c.period, moves);
  }
}

TEST_F(NoiseLayerTest, DrawsTheWindowDoubledAtEachScreenSize) {
  // The factor is twice the size factor of the index: 2 x 1, 2 x 0.8 and 2 x 0.625. Only the
  // fractional results are drawn with the linear filter.
  struct Case {
    int width;
    int sizeIndex;
    float factor;  // 0: nothing drawn
    bool linear;
  } cases[] = {{1280, 0, 2.0f, false}, {1024, 1, 1.6f, true}, {800, 2, 1.25f, true}, {800, 3, 0.0f, false}};
  VostDriveClock(99);
  auto layer = MakeNoise(false);
  // Four updates bring the plain layer to its first move, so the origin comes from the generator
  // and not from the starting (0, 0).
  for (int i = 0; i < 4; ++i) layer->Update();
  const POINT origin = layer->GetWindowOrigin();
  for (const Case& c : cases) {
    UseScreen(c.width);
    // Written after UseScreen so that the case's own index is the one Draw sees; this is how width
    // 800 can be paired with index 3.
    m_Config.ConfigData[CONFIG_SIZE_CLASS] = c.sizeIndex;
    // Set before recording starts, so this call is not counted among the point filter sets below.
    SetFilter(D3DTEXF_POINT);
    StartRecording();
    layer->Draw();
    const auto calls = Recorded();
    const auto quads = QuadsOf(calls);
    const int linearSets = FilterSets(calls, D3DTEXF_LINEAR), pointSets = FilterSets(calls, D3DTEXF_POINT);
    if (c.factor == 0.0f) {
      EXPECT_TRUE(quads.empty()) << c.sizeIndex;
      continue;
    }
    // A scaled draw switches to linear once and back to point once. At 1280 the filter must not be
    // touched.
    EXPECT_EQ(c.linear ? 1 : 0, linearSets) << c.sizeIndex;
    EXPECT_EQ(c.linear ? 1 : 0, pointSets) << c.sizeIndex;
    ASSERT_EQ(1u, quads.size()) << c.sizeIndex;
    const auto& q = quads[0];
    // Half the picture from the screen's corner, times two times the size factor.
    EXPECT_NEAR(-0.5f, q[0].x, 1e-3);
    EXPECT_NEAR(-0.5f, q[0].y, 1e-3);
    // Vertex 3 is the lower right corner. At index 1 it lies at 32 x 1.6 - 0.5 = 50.7 and 16 x 1.6
    // - 0.5 = 25.1; the half pixel lines texels up with pixels in Direct3D 9.
    EXPECT_NEAR(kNoiseWidth / 2 * c.factor - 0.5f, q[3].x, 1e-3) << c.sizeIndex;
    EXPECT_NEAR(kNoiseHeight / 2 * c.factor - 0.5f, q[3].y, 1e-3) << c.sizeIndex;
    // Texture coordinates are fractions of the whole picture, so they depend on the origin alone
    // and not on the screen size.
    EXPECT_NEAR(float(origin.x) / kNoiseWidth, q[0].u, 1e-5);
    EXPECT_NEAR(float(origin.y) / kNoiseHeight, q[0].v, 1e-5);
    EXPECT_NEAR(float(origin.x + kNoiseWidth / 2) / kNoiseWidth, q[3].u, 1e-5);
    EXPECT_EQ(0xFFFFFFFFu, q[0].diffuse);
  }
}

TEST_F(NoiseLayerTest, EffectsOffMovesTheWindowWithoutDrawing) {
  VostDriveClock(7);
  // The Ex layer moves on every second update, so the six updates below make three moves.
  auto layer = MakeNoise(true);
  Effects(false);
  CRandom model;
  model.Seed(timeGetTime());
  for (int frame = 0; frame < 6; ++frame) {
    layer->Update();
    EXPECT_TRUE(DrawRecorded([&] { layer->Draw(); }).empty());
  }
  // Skips the y and x of the first two moves, leaving the generator at the third, which is where
  // the layer should be.
  model.GetRandom(), model.GetRandom(), model.GetRandom(), model.GetRandom();
  // Declarators are evaluated from left to right, so y takes its number before x, as the layer
  // does.
  const LONG y = LONG(model.GetRandom() % (kNoiseHeight / 2)), x = LONG(model.GetRandom() % (kNoiseWidth / 2));
  EXPECT_EQ(x, layer->GetWindowOrigin().x);
  EXPECT_EQ(y, layer->GetWindowOrigin().y);
  Effects(true);
  // Drawing resumes with the switch alone; no further update is needed.
  EXPECT_EQ(1u, DrawRecorded([&] { layer->Draw(); }).size());
}

TEST_F(NoiseLayerTest, AOnePixelPictureDrawsNothingVisible) {
  WriteBmp("fx/dot.bmp", 1, 1, [](int, int) { return 0xFFFFFFFF; });
  auto layer = Make<CTalkCgImageNoiseEx>();
  ASSERT_TRUE(layer->Create("fx\\dot.bmp", 100, 100));
  // Half of one pixel is 0 in integer arithmetic, so there is no range to take a remainder by.
  // Eight updates cover four moves, and the origin must still be (0, 0).
  for (int i = 0; i < 8; ++i) layer->Update();
  EXPECT_EQ(0, layer->GetWindowOrigin().x);
  EXPECT_EQ(0, layer->GetWindowOrigin().y);
  // Compares pixels and not quads, because the layer may submit a quad of no area as long as the
  // target keeps its clear colour.
  auto drawn = [&](ITalkCgImageTaskBase& noise) {
    Device()->ClearTarget(0xFF102030);
    Device()->BeginScene();
    noise.Draw();
    Device()->EndScene();
    return ReadTarget();
  };
  const std::vector<uint32_t> cleared(size_t(kClientWidth) * kClientHeight, 0xFF102030);
  EXPECT_EQ(cleared, drawn(*layer));
  // The checkered picture does show.
  EXPECT_NE(cleared, drawn(*MakeNoise(false)));
}

TEST_F(NoiseLayerTest, AMissingPictureFailsAndClearsTheLayer) {
  auto ex = Make<CTalkCgImageNoiseEx>();
  EXPECT_FALSE(ex->Create("fx\\none.bmp", 1280, 720));
  // Started at -1 so that the zeros below can only have been written by GetImageSize.
  int w = -1, h = -1;
  ex->GetImageSize(&w, &h);
  EXPECT_EQ(0, w);
  EXPECT_EQ(0, h);
  // A layer whose Create failed must still accept Update and Draw.
  ex->Update();
  EXPECT_TRUE(DrawRecorded([&] { ex->Draw(); }).empty());
  // SetUp wrote this picture, so it has to go before Create for the plain layer to fail.
  std::filesystem::remove(m_Folder.Path("sys/noise2_small.bmp"));
  auto plain = Make<CTalkCgImageNoise>();
  EXPECT_FALSE(plain->Create(1280, 720));
}

// ---- scroll layers ----

constexpr int kScrollWidth = 100, kScrollHeight = 50;

class ScrollLayerTest : public CgLayerFixture {
 protected:
  void SetUp() override {
    CgLayerFixture::SetUp();
    // The shift binds tighter than the or, so the column number lands in the green byte: column 99
    // is 0xFF006300.
    WriteBmp("bg/sky.bmp", kScrollWidth, kScrollHeight, [](int x, int) { return 0xFF000000 | DWORD(x) << 8; });
    // A length of 1000 keeps the wrap arithmetic of the scroll tests easy to follow.
    WriteBmp("bg/wide.bmp", 1000, 4, [](int, int) { return 0xFF808080; });
  }
  template <class Layer>
  std::unique_ptr<Layer> MakeScroll(float speed, const char* file = "bg\\sky.bmp") {
    auto layer = Make<Layer>();
    // Only the horizontal layer is given the config here. The branch is discarded at compile time
    // for other layers, so they need no such member.
    if constexpr (std::is_same_v<Layer, CTalkCgImageScrollX>) layer->m_ScrollConfig = &m_Config;
    EXPECT_TRUE(layer->Create(file, speed));
    return layer;
  }
};

// A picture point through translation (tx, ty), the turn about (cx, cy), then the shake.
Point2 Turned(Point2 p, int angle, float cx, float cy, float ox, float oy) {
  // The table holds 512 steps to a turn in 16.16 fixed point, so 128 more is a quarter turn and
  // gives the cosine. At angle 128, c is 0 and s is 1: a point one to the right of the centre goes
  // to one below it.
  const float c = float(CSinTable::Sin(angle + 128)) / 65536.0f, s = float(CSinTable::Sin(angle)) / 65536.0f;
  const float x = p.x - cx, y = p.y - cy;
  return Point2{x * c - y * s + cx + ox, x * s + y * c + cy + oy};
}

TEST_F(ScrollLayerTest, HorizontalScrollDrawsFourScaledCopies) {
  struct Case {
    int width;
    int x, y;
    int angle, cx, cy;
    int ox, oy;
    bool effects;
  } cases[] = {
      {1280, 30, 20, 0, 0, 0, 0, 0, true},   {1024, 30, 20, 0, 0, 0, 0, 0, true},
      {800, 30, 20, 0, 0, 0, 0, 0, true},    {1024, 10, 40, 64, 50, 25, 6, -4, true},
      {800, 10, 40, 64, 50, 25, 6, -4, false},
  };
  // One layer serves all the cases. No update runs, so the speed never shifts the position that a
  // case sets.
  auto layer = MakeScroll<CTalkCgImageScrollX>(1.0f);
  layer->SetBright(255);
  for (const Case& c : cases) {
    UseScreen(c.width);
    Effects(c.effects);
    layer->SetPosition(c.x, c.y);
    layer->SetRotate(c.angle, c.cx, c.cy);
    layer->SetOffset(c.ox, c.oy);
    const auto quads = DrawRecorded([&] { layer->Draw(); });
    ASSERT_EQ(4u, quads.size()) << c.width;
    const float s = float(c.width) / 1280.0f;
    // Copies are compared by index, so this is also the draw order. At 1280 with x = 30 the left
    // edges are 130, 30, -70 and -170.
    const int ks[] = {1, 0, -1, -2};
    for (int i = 0; i < 4; ++i) {
      const float left = float(ks[i]) * kScrollWidth * s;
      const Point2 corners[] = {{left, 0}, {left + kScrollWidth * s, 0}, {left, kScrollHeight * s},
                                {left + kScrollWidth * s, kScrollHeight * s}};
      for (int j = 0; j < 4; ++j) {
        // The x position is scaled with the screen but y is not: at 1024 the position (30, 20)
        // becomes (24, 20), while the picture itself shrinks both ways.
        Point2 p{corners[j].x + s * float(c.x), corners[j].y + float(c.y)};
        // The turning centre and the shake scale on both axes: at 1024 the shake (6, -4) becomes
        // (4.8, -3.2). With effects off the shake drops out but the turn stays.
        p = Turned(p, c.angle, s * float(c.cx), s * float(c.cy), c.effects ? s * float(c.ox) : 0.0f,
                   c.effects ? s * float(c.oy) : 0.0f);
        EXPECT_NEAR(p.x - 0.5f, quads[i][j].x, 2e-3) << c.width << " copy " << i << " corner " << j;
        EXPECT_NEAR(p.y - 0.5f, quads[i][j].y, 2e-3) << c.width << " copy " << i << " corner " << j;
      }
      EXPECT_EQ(0xFFFFFFFFu, quads[i][0].diffuse);
    }
  }
}

TEST_F(ScrollLayerTest, VerticalScrollDrawsFourCopiesUnscaled) {
  auto layer = MakeScroll<CTalkCgImageScrollY>(2.0f);
  layer->SetBright(128);
  layer->SetPosition(12, 34);
  // The same numbers must hold at each width, since this layer ignores the screen scale. The
  // copies start at y = 84, 34, -16 and -66.
  for (int width : {1280, 1024, 800}) {
    UseScreen(width);
    const auto quads = DrawRecorded([&] { layer->Draw(); });
    ASSERT_EQ(4u, quads.size());
    const int ks[] = {1, 0, -1, -2};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(12.0f - 0.5f, quads[i][0].x, 1e-3);
      EXPECT_NEAR(34.0f + ks[i] * kScrollHeight - 0.5f, quads[i][0].y, 1e-3) << width;
      EXPECT_NEAR(12.0f + kScrollWidth - 0.5f, quads[i][3].x, 1e-3) << width;
      EXPECT_NEAR(34.0f + (ks[i] + 1) * kScrollHeight - 0.5f, quads[i][3].y, 1e-3) << width;
      EXPECT_EQ(0x80FFFFFFu, quads[i][0].diffuse);
    }
  }
}

TEST_F(ScrollLayerTest, ScrollWrapsByOnePictureLengthAFrame) {
  // An update adds the speed, then moves at most one length of 1000 towards the range: 5000 + 1 -
  // 1000 = 4001, and 2 - 3 + 1000 = 999. A start far outside therefore needs several frames to
  // come back, even at speed 0.
  struct Case {
    float speed;
    int start;
    std::vector<float> expected;  // after each update
  } cases[] = {
      {1.0f, 5000, {4001, 3002, 2003, 1004, 5, 6}},
      {0.0f, -2500, {-1500, -500, 500, 500}},
      {-3.0f, 2, {999, 996, 993}},
      {2.5f, 997, {999.5f, 2.0f, 4.5f}},
  };
  for (const Case& c : cases) {
    auto layer = MakeScroll<CTalkCgImageScrollX>(c.speed, "bg\\wide.bmp");
    layer->SetPosition(c.start, 7);
    for (float expected : c.expected) {
      layer->Update();
      EXPECT_FLOAT_EQ(expected, layer->GetScroll()) << "speed " << c.speed << " from " << c.start;
    }
    int x = 0, y = 0;
    layer->GetPosition(&x, &y);
    // The scroll keeps its fraction, but the position is reported truncated: 4.5 reads as 4.
    EXPECT_EQ(int(c.expected.back()), x);
    EXPECT_EQ(7, y);
  }
  auto vertical = MakeScroll<CTalkCgImageScrollY>(1.0f);
  vertical->SetPosition(3, 120);
  vertical->Update();
  // The vertical layer wraps by the height. 71 is still past 50, so here too only one length comes
  // off in a frame.
  EXPECT_FLOAT_EQ(71.0f, vertical->GetScroll());  // 121 - 50
}

// Speeds from a save record: a NaN or infinite one stands still, a huge one carries the place
// past the int range, where the position saturates.
TEST_F(ScrollLayerTest, NonFiniteSpeedsStandStillAndHugeOnesSaturate) {
  // Near 1e30 neighbouring floats lie much further apart than 1000, so taking off a picture length
  // changes nothing and two updates give 2e30. Converting such a float straight to int is
  // undefined in C++, hence the limits expected for x.
  struct Case {
    float speed;
    float scroll;  // after two updates from 5
    int x;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 5.0f, 5},
      {std::numeric_limits<float>::infinity(), 5.0f, 5},
      {-std::numeric_limits<float>::infinity(), 5.0f, 5},
      {1e30f, 2e30f, INT_MAX},
      {-1e30f, -2e30f, INT_MIN},
  };
  for (const Case& c : cases) {
    auto layer = MakeScroll<CTalkCgImageScrollX>(c.speed, "bg\\wide.bmp");
    layer->SetPosition(5, 7);
    layer->Update();
    layer->Update();
    // A NaN that had reached the scroll would fail here, as it compares equal to nothing.
    EXPECT_FLOAT_EQ(c.scroll, layer->GetScroll()) << c.speed;
    int x = 0, y = 0;
    layer->GetPosition(&x, &y);
    EXPECT_EQ(c.x, x) << c.speed;
  }
}

TEST_F(ScrollLayerTest, BrightIsTheOpacityAndTheDrawModeTheBlend) {
  auto layer = MakeScroll<CTalkCgImageScrollX>(1.0f);
  // A new layer starts at 256. The value is kept whole, but only its low byte becomes the alpha:
  // 256 gives 0x00 and 0x1C0 gives 0xC0.
  EXPECT_EQ(256, layer->GetBright());
  auto quads = DrawRecorded([&] { layer->Draw(); });
  ASSERT_EQ(4u, quads.size());
  EXPECT_EQ(0x00FFFFFFu, quads[0][0].diffuse);  // 256: drawn, invisible
  layer->SetBright(0x1C0);
  EXPECT_EQ(0x1C0, layer->GetBright());
  quads = DrawRecorded([&] { layer->Draw(); });
  EXPECT_EQ(0xC0FFFFFFu, quads[0][0].diffuse);
  // Modes 1 and 2 share a destination blend, so this table does not tell them apart. Mode 3 draws
  // nothing and its blend value goes unused.
  struct Case {
    int mode;
    size_t quads;
    DWORD destinationBlend;
  } cases[] = {{0, 4, D3DBLEND_INVSRCALPHA}, {1, 4, D3DBLEND_ONE}, {2, 4, D3DBLEND_ONE}, {3, 0, 0}};
  for (const Case& c : cases) {
    layer->SetDrawMode(c.mode);
    EXPECT_EQ(c.mode, layer->GetDrawMode());
    StartRecording();
    layer->Draw();
    const auto calls = Recorded();
    EXPECT_EQ(c.quads, QuadsOf(calls).size()) << c.mode;
    // Linear around the draws even when the mode draws nothing.
    EXPECT_EQ(1, FilterSets(calls, D3DTEXF_LINEAR)) << c.mode;
    EXPECT_EQ(1, FilterSets(calls, D3DTEXF_POINT)) << c.mode;
    bool blend = false;
    // One matching destination blend anywhere in the draw is enough; its place among the calls is
    // not checked.
    for (const auto& call : calls)
      blend |= call.name == "SetRenderState" && call.args.size() == 2 && call.args[0] == D3DRS_DESTBLEND &&
               call.args[1] == c.destinationBlend;
    if (c.quads) {
      EXPECT_TRUE(blend) << c.mode;
    }
  }
}

TEST_F(ScrollLayerTest, SuspendUnloadsAndResumeReloadsThePicture) {
  auto layer = MakeScroll<CTalkCgImageScrollY>(1.0f);
  layer->SetBright(255);
  layer->Suspend();
  EXPECT_TRUE(DrawRecorded([&] { layer->Draw(); }).empty());
  // The layer reloads by itself: the test gives neither the file name nor the speed again.
  layer->Resume();
  EXPECT_EQ(4u, DrawRecorded([&] { layer->Draw(); }).size());
}

TEST_F(ScrollLayerTest, AMissingPictureFailsTheCreate) {
  auto layer = Make<CTalkCgImageScrollY>();
  EXPECT_FALSE(layer->Create("bg\\none.bmp", 1.0f));
  // The type can be asked for whether or not a picture was loaded.
  EXPECT_EQ(10, layer->GetType());
  EXPECT_EQ(9, CTalkCgImageScrollX().GetType());
}

}  // namespace
}  // namespace GameBaseTesting
