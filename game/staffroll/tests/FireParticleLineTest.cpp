/*
 * Checks the flame lines used by the credits: a line sets emitters along a segment, Start and Stop
 * light and put them out in an order chosen by a mode number, and Update moves the particles on.
 * The fixture holds the clock still, so a reference generator seeded from the same reading can
 * predict an emitter's random draws exactly. Tests of order compare the emitting flags before and
 * after an update, while tests of motion and drawing read the particles, the recorded Direct3D
 * calls or the finished pixels. The flame bitmap has to exist before a line or emitter is created.
 */
#include "game/widget/tests/MenuFixture.h"

#include "game/staffroll/FireParticleLine.h"
#include "platform/win32/kernel/TimeApi.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/Random.h"

#include <algorithm>
#include <cmath>

namespace MenuTesting {
namespace {

using VostGameSDK4th::Base::Math::CRandom;
using VostGameSDK4th::Base::Math::Identity;
using VostGameSDK4th::Base::Math::ScalingAbout;

constexpr DWORD kClock = 123456;
// Width and height of the flame bitmap. Half of it, 8, is the shift between an emitter's x and the
// left edge of its flames in the expectations below.
constexpr int kFlameSize = 16;

// A horizontal segment in unscaled coordinates. The emitter count and the ignition frames together
// set the pace, so tests choose their ratio: equal numbers light one emitter per update.
FireLineDesc Segment(int emitters, int ignitionFrames) {
  return FireLineDesc{173, 160, 505, 160, emitters, ignitionFrames, 0, 1.0f, "effect\\_fireS.bmp"};
}

class FireParticleTest : public MenuFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // Must come before an emitter is created: tests read timeGetTime() themselves and count on
    // getting the value the emitter was seeded with.
    VostDriveClock(kClock);
    Open(640, 360);
    std::filesystem::create_directories(m_Folder.Path("effect"));
    Write({"effect/_fireS.bmp", kFlameSize, kFlameSize, {0x603010}});
    m_Params = CreditFlameParams();
  }
  void TearDown() override {
    VostReleaseClock();
    MenuFixture::TearDown();
  }
  // The emitters that changed their emitting flag in each of `updates` updates, in index
  // order within an update.
  static std::vector<std::vector<int>> Changes(CFireParticleLine& line, int updates) {
    // Reports a flag that flipped in either direction, so the same helper measures both ignition
    // and extinction. An update without a flip still adds an empty list, which keeps the outer
    // index equal to the update number.
    std::vector<std::vector<int>> changes;
    for (int update = 0; update < updates; ++update) {
      std::vector<bool> before;
      for (int i = 0; i < line.GetEmitterCount(); ++i) before.push_back(line.GetEmitter(i).IsEmitting());
      line.Update();
      changes.emplace_back();
      for (int i = 0; i < line.GetEmitterCount(); ++i)
        if (line.GetEmitter(i).IsEmitting() != before[i]) changes.back().push_back(i);
    }
    return changes;
  }
  // The emitters in the order they changed, one a change.
  static std::vector<int> Order(const std::vector<std::vector<int>>& changes) {
    std::vector<int> order;
    for (const auto& update : changes) order.insert(order.end(), update.begin(), update.end());
    return order;
  }

  // A member rather than a local, so the address handed to Create stays valid for as long as the
  // test's lines exist.
  FireParticleParams m_Params;
};

TEST_F(FireParticleTest, IgnitionSpreadsTheEmittersOverTheIgnitionFrames) {
  struct Case {
    int emitters, frames, every;
  };
  // The interval is the whole quotient of frames and emitters: 65 / 32 gives 2 and 90 / 20 gives
  // 4, so the second line is fully lit after about 80 updates, not 90.
  for (const Case& c : {Case{32, 65, 2}, Case{20, 90, 4}}) {
    CFireParticleLine line;
    ASSERT_TRUE(line.Create(Segment(c.emitters, c.frames), &m_Params));
    ASSERT_TRUE(line.Start(2));
    const auto changes = Changes(line, c.emitters * c.every);
    for (int update = 0; update < int(changes.size()); ++update) {
      const std::vector<int> expected =
          update % c.every == 0 ? std::vector<int>{update / c.every} : std::vector<int>{};
      EXPECT_EQ(expected, changes[update]) << c.emitters << " emitters, update " << update;
    }
    EXPECT_TRUE(line.IsAllEmitting());
  }
}

TEST_F(FireParticleTest, EachModeLightsAndPutsOutInItsOrder) {
  struct Case {
    int mode, emitters;
    std::vector<int> order;
  };
  // Builds the middle-out order by steps of growing length and alternating sign: 10, then -1 gives
  // 9, +2 gives 11, -3 gives 8, and so on until +18 reaches 19 and -19 reaches 0.
  std::vector<int> middleOut20 = {10};
  for (int k = 1; k < 20; ++k) middleOut20.push_back(middleOut20.back() + (k % 2 == 0 ? k : -k));
  // Mode 3 runs from last to first, mode 4 from the middle outwards starting at index count / 2
  // and going to the lower side next, mode 5 from both ends inwards.
  const Case cases[] = {
      {3, 5, {4, 3, 2, 1, 0}},
      {4, 5, {2, 1, 3, 0, 4}},
      {4, 20, middleOut20},
      {5, 6, {0, 5, 1, 4, 2, 3}},
      {5, 5, {0, 4, 1, 3, 2}},
  };
  EXPECT_EQ(19, middleOut20[18]);
  EXPECT_EQ(0, middleOut20[19]);
  for (const Case& c : cases) {
    CFireParticleLine line;
    ASSERT_TRUE(line.Create(Segment(c.emitters, c.emitters), &m_Params));  // one a frame
    ASSERT_TRUE(line.Start(c.mode));
    // The three extra updates show that nothing flips again once the last emitter has changed.
    EXPECT_EQ(c.order, Order(Changes(line, c.emitters + 3))) << "ignition mode " << c.mode;
    // An extinction mode is the ignition mode of the same order plus 5, so one expected list
    // serves both directions.
    ASSERT_TRUE(line.Stop(c.mode + 5));
    EXPECT_EQ(c.order, Order(Changes(line, c.emitters + 3))) << "extinction mode " << c.mode + 5;
  }
  // Modes 1 and 6: all at once.
  CFireParticleLine line;
  ASSERT_TRUE(line.Create(Segment(4, 4), &m_Params));
  line.Start(1);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Changes(line, 1)[0]);
  line.Stop(6);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Changes(line, 1)[0]);
}

TEST_F(FireParticleTest, StartAndStopOnlyChangeALineInTheRightState) {
  CFireParticleLine line;
  ASSERT_TRUE(line.Create(Segment(4, 8), &m_Params));
  EXPECT_FALSE(line.Stop(7)) << "not active";
  EXPECT_FALSE(line.IsActive());
  ASSERT_TRUE(line.Start(2));
  // With 8 frames for 4 emitters the interval is 2: these updates, 0 to 2, light emitters 0 and 1.
  // Update 3 is then idle and update 4 lights emitter 2.
  Changes(line, 3);
  // Returns true although the mode is ignored. Had mode 3 taken over, the next emitter to light
  // would come from the far end instead of being number 2.
  EXPECT_TRUE(line.Start(3)) << "already active: no change";
  EXPECT_EQ((std::vector<int>{}), Changes(line, 1)[0]);
  EXPECT_EQ((std::vector<int>{2}), Changes(line, 1)[0]) << "still first to last, every two frames";

  CFireParticleLine empty;
  EXPECT_FALSE(empty.Start(1)) << "no emitters";
  EXPECT_FALSE(line.Create(Segment(4, 8), nullptr)) << "no parameter record";
}

TEST_F(FireParticleTest, AStoppedLineStaysActiveUntilItsLastFlameHasFaded) {
  CFireParticleLine line;
  ASSERT_TRUE(line.Create(Segment(3, 3), &m_Params));
  line.Start(1);
  Changes(line, 10);
  line.Stop(6);
  int updates = 0;
  float lastAlpha = 255;
  while (line.IsActive() && updates < 100) {
    // Taken before the update, so after the loop it holds the brightest flame of the last frame in
    // which the line was active. It stays at -1 if no particle was active, which meets the check
    // below as well.
    lastAlpha = -1;
    for (int i = 0; i < line.GetEmitterCount(); ++i)
      for (const FireParticle& p : line.GetEmitter(i).GetParticles())
        if (p.active) lastAlpha = std::max(lastAlpha, p.alpha);
    line.Update();
    ++updates;
  }
  EXPECT_FALSE(line.IsActive());
  EXPECT_LE(lastAlpha, 0.0f) << "the last live flame had faded out";
  EXPECT_GT(updates, 20) << "flames live about 26 frames";
  EXPECT_TRUE(line.Start(2)) << "it can start again";
  EXPECT_TRUE(line.IsActive());
}

TEST_F(FireParticleTest, TheSymmetricRandomValueHasStepsOfOneThousandth) {
  CFireParticleEmitter emitter;
  const DWORD now = timeGetTime();  // the driven clock stands still
  ASSERT_TRUE(emitter.Create(m_Params));
  CRandom reference;
  reference.Seed(now);
  for (int draw = 0; draw < 200; ++draw) {
    // A negative range counts by its size: -1 gives the same 2000 values from -1 to 0.999 as 1
    // would. The reference draws once per call, so the two generators stay in step.
    const float value = emitter._RandomSymmetric(-1.0f);
    EXPECT_EQ(float(reference.GetRandom() % 2000) / 1000.0f - 1.0f, value);
    EXPECT_GE(value, -1.0f);
    EXPECT_LT(value, 1.0f);
    EXPECT_NEAR(std::round(value * 1000), value * 1000, 1e-3);
  }
  // The number of steps is 2000 times the range, cut to a whole number. For 0.0004 that is 0,
  // which cannot serve as a modulus, so the result is simply the negated range. For 0.0005 it is
  // 1, and the remainder is 0 whatever is drawn.
  EXPECT_EQ(-0.0004f, emitter._RandomSymmetric(0.0004f)) << "no draw below 0.0005";
  EXPECT_EQ(float(reference.GetRandom() % 1) / 1000.0f - 0.0005f, emitter._RandomSymmetric(0.0005f));
}

TEST_F(FireParticleTest, ASpawnDrawsPositionThenSpeedsInOrder) {
  FireParticleParams params = m_Params;
  params.x = 100;
  params.y = 50;
  // Each range is different, so each draw uses its own modulus and a swapped order of draws would
  // show up in the values.
  params.spawnRangeX = 1;      // 2000 values
  params.spawnRangeY = 2;      // 4000
  params.xSpeedJitter = 3;     // 6000
  params.ySpeedJitter = 4;     // 8000
  params.alphaSpeedJitter = 5; // 10000
  CFireParticleEmitter emitter;
  const DWORD now = timeGetTime();
  ASSERT_TRUE(emitter.Create(params));
  emitter.SetEmitting(true);
  emitter.Update();
  CRandom reference;
  reference.Seed(now);
  auto next = [&](float a) { return float(reference.GetRandom() % DWORD(2000 * a)) / 1000.0f - a; };
  // These statements must keep the order in which the emitter draws: x, y, then the speeds in x, y
  // and alpha. Separate declarators are evaluated from left to right, whereas calls placed in one
  // argument list would have no fixed order. Half the texture width is taken off x, but nothing
  // off y.
  const float baseX = 100 - kFlameSize / 2 + next(1);
  const float baseY = 50 + next(2);
  const float speedX = 0 + next(3), speedY = -1.5f + next(4), speedAlpha = -10 + next(5);
  const FireParticle& p = emitter.GetParticles()[0];
  ASSERT_TRUE(p.active);
  EXPECT_FLOAT_EQ(baseX, p.baseX);
  EXPECT_FLOAT_EQ(baseY, p.baseY);
  EXPECT_FLOAT_EQ(speedX, p.speedX);
  EXPECT_FLOAT_EQ(speedY, p.speedY);
  EXPECT_FLOAT_EQ(speedAlpha, p.speedAlpha);
  // The first motion step follows at once.
  EXPECT_FLOAT_EQ(baseX + speedX, p.x);
  EXPECT_FLOAT_EQ(255 + speedAlpha, p.alpha);
  EXPECT_EQ(1, std::count_if(emitter.GetParticles().begin(), emitter.GetParticles().end(),
                             [](const FireParticle& q) { return q.active; }));
}

TEST_F(FireParticleTest, TheCreditFlamesNeverFillTheirPool) {
  CFireParticleLine line;
  ASSERT_TRUE(line.Create(Segment(32, 65), &m_Params));
  line.Start(1);
  // The highest number of live flames seen in one emitter. A spawn every 3 frames and a life of
  // about 26 frames settle near 9, well below the pool of 30.
  int most = 0;
  for (int update = 0; update < 400; ++update) {
    line.Update();
    for (int i = 0; i < line.GetEmitterCount(); ++i) {
      const auto& pool = line.GetEmitter(i).GetParticles();
      most = std::max<int>(most, int(std::count_if(pool.begin(), pool.end(), [](const FireParticle& p) { return p.active; })));
    }
  }
  EXPECT_LT(most, 30);
  EXPECT_GE(most, 8) << "one flame every 3 frames, each living about 26";
}

TEST_F(FireParticleTest, TheStaffRollsTwoFlameSets) {
  const FireParticleParams logo = LogoFlameParams(), credits = CreditFlameParams();
  EXPECT_STREQ("effect\\_fireL.bmp", logo.textureFile);
  EXPECT_STREQ("effect\\_fireS.bmp", credits.textureFile);
  for (const FireParticleParams& set : {logo, credits}) {
    EXPECT_EQ(30, set.particleCount);
    EXPECT_EQ(3, set.spawnInterval);
    EXPECT_EQ(1, set.particlesPerSpawn);
    EXPECT_EQ(0, set.spawnShape);
    EXPECT_EQ(10.0f, set.spawnRangeX);
    EXPECT_EQ(0.0f, set.xSpeed);
  }
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  // Both lists name the fields in the same order, and the comparison is exact.
  EXPECT_EQ((std::vector<float>{16, -9, 1, 1, -5, 1}),
            (std::vector<float>{logo.spawnRangeY, logo.alphaSpeed, logo.alphaSpeedJitter, logo.xSpeedJitter,
                                logo.ySpeed, logo.ySpeedJitter}));
  EXPECT_EQ((std::vector<float>{8, -10, 0.1f, 0.5f, -1.5f, 0.5f}),
            (std::vector<float>{credits.spawnRangeY, credits.alphaSpeed, credits.alphaSpeedJitter,
                                credits.xSpeedJitter, credits.ySpeed, credits.ySpeedJitter}));
}

TEST_F(FireParticleTest, FlamesDrawAdditivelyScaledAboutTheirCentre) {
  // Zeroed ranges and jitters leave nothing to chance, so the one flame sits exactly at its start
  // position with alpha 255 - 10 = 245 after the update.
  FireParticleParams params{};
  params.textureFile = "effect\\_fireS.bmp";
  params.x = 100;
  params.y = 50;
  params.particleCount = 1;
  params.alphaSpeed = -10;
  params.drawScale = 2.0f;
  params.spawnInterval = 1;
  params.particlesPerSpawn = 1;
  CFireParticleEmitter emitter;
  ASSERT_TRUE(emitter.Create(params));
  emitter.SetEmitting(true);
  emitter.Update();
  // The drawn size follows the alpha as well as drawScale: 245 / 255 * 2 is about 1.92, so a flame
  // shrinks while it fades.
  const float k = 245.0f / 255.0f * 2.0f;
  const float centerX = 92 + 8, centerY = 50 + 8;  // placed at x - half the texture width
  struct Case {
    float extra;  // the caller's scaling about the texture centre
    bool transform;
  };
  for (const Case& c : {Case{1.0f, false}, Case{1.5f, true}}) {
    StartRecording();
    if (c.transform)
      emitter.DrawTransform(ScalingAbout(c.extra, c.extra, 8, 8));
    else
      emitter.Draw();
    const auto calls = Recorded();
    bool additive = false;
    for (const auto& call : calls)
      additive |= call.name == "SetRenderState" && call.args.size() == 2 && call.args[0] == D3DRS_DESTBLEND &&
                  call.args[1] == D3DBLEND_ONE;
    EXPECT_TRUE(additive);
    // Records the same draw again for its vertices. The emitter isn't updated in between, so alpha
    // and size are those of the first recording.
    StartRecording();
    if (c.transform)
      emitter.DrawTransform(ScalingAbout(c.extra, c.extra, 8, 8));
    else
      emitter.Draw();
    const auto quads = DrawnQuads();
    ASSERT_EQ(1u, quads.size());
    // About 15.4 without the extra scaling and 23.1 with 1.5. The 0.5 taken off below is
    // Direct3D's half-pixel offset, which lines texels up with pixel centres.
    const float half = 8 * k * c.extra;
    EXPECT_NEAR(centerX - half - 0.5f, quads[0][0].x, 1e-3) << c.extra;
    EXPECT_NEAR(centerX + half - 0.5f, quads[0][3].x, 1e-3);
    EXPECT_NEAR(centerY - half - 0.5f, quads[0][0].y, 1e-3);
    // White with 0xF5 = 245 as its alpha: the fade reaches the blend through the vertex colour.
    EXPECT_EQ(0xF5FFFFFFu, quads[0][0].diffuse);
  }
  // Pixels: additive over a grey background, brighter where the flame is.
  DrawFrame(0xFF404040, [&] { emitter.Draw(); });
  const uint32_t lit = Pixel(int(centerX), int(centerY));
  EXPECT_GT(lit & 0xFF0000, 0x400000u);
  EXPECT_EQ(0x404040u, Pixel(10, 10));
}

TEST_F(FireParticleTest, EmittersSpreadEvenlyAlongTheScaledSegment) {
  FireLineDesc desc = Segment(5, 10);
  desc.x0 = 100;
  desc.x1 = 300;
  desc.y0 = desc.y1 = 40;
  desc.scale = 0.5f;
  CFireParticleLine line;
  ASSERT_TRUE(line.Create(desc, &m_Params));
  line.Start(1);
  line.Update();
  for (int i = 0; i < 5; ++i) {
    const FireParticle& p = line.GetEmitter(i).GetParticles()[0];
    ASSERT_TRUE(p.active);
    // The segment 100 to 300 becomes 50 to 150 at scale 0.5, and five emitters including both ends
    // lie 25 apart. The half texture width is taken off unscaled.
    const float emitterX = 50 + 25 * i - kFlameSize / 2;
    EXPECT_LE(std::fabs(p.baseX - emitterX), 5.0f) << "spawn range 10 scaled to 5, emitter " << i;
    EXPECT_LE(std::fabs(p.baseY - 20), 4.0f);
  }
  // Release drops the emitters at once, even with flames alive, unlike Stop, which lets them fade
  // first.
  line.Release();
  EXPECT_EQ(0, line.GetEmitterCount());
  EXPECT_FALSE(line.IsActive());
}

}  // namespace
}  // namespace MenuTesting
