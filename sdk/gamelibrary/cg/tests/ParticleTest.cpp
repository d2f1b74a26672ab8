/*
 * Checks the six kinds of particle effect, 0 to 5, by reading the particle list directly and by
 * recording or reading back what the layer draws. A ParticleInitializeInfo goes into Create, which
 * builds the system and, for some kinds, its first particles; Update then moves, spawns and
 * removes them, and Draw turns the ones on the screen into quads. Angles run 512 to a turn, with y
 * growing downwards. Amounts act per thousand, so 1000 gives a burst of 30 particles. Kinds that
 * spawn at random are checked against bounds and not exact counts.
 */
#include "sdk/gamelibrary/cg/tests/CgEffectFixture.h"

#include "sdk/base/math/SinTable.h"
#include "sdk/base/tests/LogCapture.h"
#include "sdk/gamelibrary/cg/TalkCgImageParticle1.h"

#include <algorithm>
#include <climits>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;
using VostGameSDK4th::Base::Math::CSinTable;

class ParticleTest : public CgEffectFixture {
 protected:
  void SetUp() override {
    CgEffectFixture::SetUp();
    WriteSolidBmp("fx/p.bmp", 8, 8, 0xFF404040);
  }
  static ParticleInitializeInfo Info(int amount, int direction = 0, int width = 0, float ex = 640, float ey = 360) {
    ParticleInitializeInfo info;
    // Only slot 2 is filled, so a spawned particle must carry image 2, which ExpectBurstAngles
    // checks.
    info.m_ImageFile[2] = "fx\\p.bmp";
    info.m_SpeedFactor = 1.0f;
    info.m_SwayFactor = 0.0f;
    info.m_Direction = direction;
    info.m_WindowWidth = width;
    // For a burst the count is 30 x amount / 1000, cut to an integer: 1000 gives 30 and 34 gives
    // 1.
    info.m_Amount = amount;
    info.m_EmitterX = ex;
    info.m_EmitterY = ey;
    return info;
  }
  std::unique_ptr<CTalkCgImageParticle1> Make(int kind, const ParticleInitializeInfo& info) {
    auto layer = std::make_unique<CTalkCgImageParticle1>();
    // The config and the manager are handed over before Create, which loads the pictures and may
    // already spawn.
    layer->m_Config = &m_Config;
    layer->m_Manager = m_Manager.get();
    EXPECT_TRUE(layer->Create(kind, info));
    return layer;
  }
  // The reference points into the layer's own list and is good only while the layer lives. In
  // Particles(*Make(...)) the layer lasts to the end of the full expression, so the list must be
  // used there and not kept.
  static const std::list<PARTICLE>& Particles(CTalkCgImageParticle1& layer) {
    return layer.GetSystem()->GetParticles();
  }
  // The burst angles 512 k / n that the window keeps, by their velocities 8 (cos u, sin u).
  static void ExpectBurstAngles(const std::list<PARTICLE>& particles, const std::vector<int>& angles) {
    // The sizes must match first, or the loop would step the iterator past the end of the list.
    ASSERT_EQ(angles.size(), particles.size());
    auto p = particles.begin();
    for (int u : angles) {
      EXPECT_FLOAT_EQ(8.0f * float(CSinTable::Cos(u)) / 65536.0f, p->vx) << u;
      EXPECT_FLOAT_EQ(8.0f * float(CSinTable::Sin(u)) / 65536.0f, p->vy) << u;
      EXPECT_EQ(2, p->image);
      ++p;
    }
  }
};

std::vector<int> BurstAngles(int n, const std::function<bool(int)>& kept) {
  std::vector<int> angles;
  // Each angle comes from k itself, so rounding does not add up: with n = 30 they are 0, 17, 34
  // and so on to 494. Of these the window 480..511 and 0..8 keeps just 0 and 494.
  for (int k = 0; k < n; ++k)
    if (kept(512 * k / n)) angles.push_back(512 * k / n);
  return angles;
}

TEST_F(ParticleTest, BurstSpreadsItsParticlesOverTheAngleWindow) {
  auto all = Make(0, Info(1000));
  const std::vector<int> every = BurstAngles(30, [](int) { return true; });
  EXPECT_EQ(0, every[0]);
  EXPECT_EQ(17, every[1]);
  EXPECT_EQ(34, every[2]);
  ExpectBurstAngles(Particles(*all), every);
  for (const PARTICLE& p : Particles(*all)) {
    EXPECT_EQ(640.0f, p.x);
    EXPECT_EQ(360.0f, p.y);
    EXPECT_EQ(255.0f, p.alpha);
    EXPECT_EQ(-3.0f, p.alphaStep);
  }
  // d = 500, w = 40: 480..511 and 0..8.
  ExpectBurstAngles(Particles(*Make(0, Info(1000, 500, 40))), BurstAngles(30, [](int u) { return u >= 480 || u <= 8; }));
  // d = 0, w = 128: a negative low end counts from 0, so 0..64.
  ExpectBurstAngles(Particles(*Make(0, Info(1000, 0, 128))), BurstAngles(30, [](int u) { return u <= 64; }));
  // The inward burst starts on a ring of radius 512 - 8 and moves in.
  auto inward = Make(1, Info(1000));
  // The first particle has angle 0, so it starts 504 to the right of the emitter and heads left.
  // At 8 a frame it covers that in 63 frames, and it starts at alpha 0 where the outward burst
  // starts at 255.
  const PARTICLE& first = Particles(*inward).front();
  EXPECT_EQ(640.0f + 504.0f, first.x);
  EXPECT_EQ(0.0f, first.alpha);
  EXPECT_EQ(-8.0f, first.vx);
}

TEST_F(ParticleTest, StreamSpawnsUpToItsRateEveryFrame) {
  // At amount 1000 a frame spawns at most 5. In proportion 100 would allow 0.5, which counts as
  // none, so nothing may ever appear.
  auto none = Make(2, Info(100));
  for (int frame = 0; frame < 100; ++frame) {
    none->Update();
    ASSERT_TRUE(Particles(*none).empty()) << frame;
  }
  auto stream = Make(2, Info(1000));
  size_t total = 0, busiest = 0;
  for (int frame = 0; frame < 60; ++frame) {  // none fades out before frame 64
    const size_t before = Particles(*stream).size();
    stream->Update();
    // The difference counts spawns only while nothing is removed; a removal would hide spawns or
    // wrap the unsigned value.
    const size_t spawned = Particles(*stream).size() - before;
    EXPECT_LE(spawned, 5u) << frame;
    total += spawned;
    busiest = std::max(busiest, spawned);
  }
  EXPECT_EQ(5u, busiest);
  // The mean over 60 frames is 150, and the two bounds leave 60 either way for the random counts.
  EXPECT_GT(total, 90u);  // 2.5 a frame on average
  EXPECT_LT(total, 210u);
}

TEST_F(ParticleTest, NegativeAmountSpawnsNothing) {
  for (int kind = 0; kind <= 5; ++kind) {
    auto layer = Make(kind, Info(-1000));
    for (int frame = 0; frame < 50; ++frame) layer->Update();
    EXPECT_TRUE(Particles(*layer).empty()) << kind;
  }
}

// A save record can carry any amount: above the bound it is cut to the bound, with a log line,
// and the kinds spawn as they do at the bound.
TEST_F(ParticleTest, AmountsAboveTheBoundAreCutToIt) {
  // Must exist before the layers are made, since the line is logged while they load.
  LogCapture log;
  for (int kind = 0; kind <= 5; ++kind) {
    SCOPED_TRACE(kind);
    auto huge = Make(kind, Info(INT_MAX));
    // An amount equal to the bound is not cut and logs nothing, so the six lines below come from
    // the six huge layers alone.
    auto bound = Make(kind, Info(CParticleBase::kAmountBound));
    for (int frame = 0; frame < 20; ++frame) huge->Update(), bound->Update();
    // The two layers spawn at random, so the limit is loose. Uncut, the amount would be over
    // 200000 times the bound and go far past it.
    EXPECT_LE(Particles(*huge).size(), 2 * Particles(*bound).size() + 50);
  }
  ASSERT_EQ(6u, log.lines.size());
  EXPECT_EQ("CParticleBase::Load() 量2147483647を10000に制限", log.lines[0]);
  // Making this layer logs another line, so it has to come after the count of six.
  EXPECT_EQ(300u, Particles(*Make(0, Info(INT_MAX))).size()) << "30 per thousand of the bound";
}

TEST_F(ParticleTest, DriftStraightDownLeavesBelowTheScreen) {
  // Direction 128 is a quarter turn, straight down, where the cosine is exactly 0.
  auto layer = Make(4, Info(1000, 128));
  bool sawHigh = false, sawLow = false;
  for (int frame = 0; frame < 400; ++frame) {
    layer->Update();
    for (const PARTICLE& p : Particles(*layer)) {
      EXPECT_EQ(0.0f, p.vx);
      EXPECT_GT(p.vy, 0.0f);
      ASSERT_LE(p.y, 812.0f) << "removed as soon as it passes 812";
      sawHigh |= p.y < -100.0f;  // entering from above is not outside
      // Seeing a particle below 780 shows that it is not removed long before the limit of 812.
      sawLow |= p.y > 780.0f;
    }
  }
  EXPECT_TRUE(sawHigh);
  EXPECT_TRUE(sawLow);
}

TEST_F(ParticleTest, PrefilledDriftHasParticlesBeforeItsFirstUpdate) {
  // Neither layer is updated, so the difference comes from Create alone.
  EXPECT_TRUE(Particles(*Make(4, Info(1000, 0))).empty());
  EXPECT_FALSE(Particles(*Make(5, Info(1000, 0))).empty());
}

TEST_F(ParticleTest, BurstIsGoneAfterTheWarmUp) {
  auto layer = Make(0, Info(1000));
  EXPECT_EQ(30u, Particles(*layer).size());
  // Alpha falls by 3 a frame from 255, so the burst has faded after about 85 frames; 1000 is well
  // past that. The system still counts as running with an empty list.
  for (int i = 0; i < 1000; ++i) layer->Update();
  EXPECT_TRUE(Particles(*layer).empty());
  EXPECT_TRUE(layer->GetSystem()->IsRunning());
}

TEST_F(ParticleTest, BrightSwayEffectsAndTheScreen) {
  // One particle at angle 0 with a sway of 30 pixels.
  ParticleInitializeInfo info = Info(34, 0, 0, 20, 20);
  info.m_SwayFactor = 1.0f;
  auto layer = Make(0, info);
  ASSERT_EQ(1u, Particles(*layer).size());
  auto quads = TexturedQuads(Record([&] { layer->Draw(); }));
  ASSERT_EQ(1u, quads.size());
  EXPECT_EQ(0xFFFFFFFFu, quads[0][0].diffuse);
  // The picture is 8 wide and centred on its particle, hence the 4, and the half pixel is the
  // Direct3D 9 shift. At phase 0 there is no sway yet.
  EXPECT_FLOAT_EQ(20.0f - 4.0f - 0.5f, quads[0][0].x);
  layer->SetBright(128);
  EXPECT_EQ(128, layer->GetBright());
  quads = TexturedQuads(Record([&] { layer->Draw(); }));
  ASSERT_EQ(1u, quads.size());
  // Brightness goes into the colour bytes while the alpha byte stays full.
  EXPECT_EQ(0xFF808080u, quads[0][0].diffuse);
  // After one frame: 8 pixels on, alpha 252, the sway phase 4.8 read as 4, across the travel.
  layer->Update();
  quads = TexturedQuads(Record([&] { layer->Draw(); }));
  ASSERT_EQ(1u, quads.size());
  // The particle travels along x, so the sway shows in y: about 1.5 pixels at phase 4.
  const float sway = float(CSinTable::Sin(4)) / 65536.0f * 30.0f;
  EXPECT_NEAR(28.0f - 4.0f - 0.5f, quads[0][0].x, 1e-4);
  EXPECT_NEAR(20.0f - 4.0f + sway - 0.5f, quads[0][0].y, 1e-4);
  EXPECT_EQ(0xFF000000u | 126u * 0x010101u, quads[0][0].diffuse);  // 128 x 252 / 255
  // Effects off: it moves on but draws nothing.
  m_Config.ConfigData[CONFIG_EFFECTS] = 0;
  layer->Update();
  EXPECT_TRUE(Record([&] { layer->Draw(); }).empty());
  // Two updates of 8 from 20 give 36, so the frame with effects off moved it as well.
  EXPECT_EQ(36.0f, Particles(*layer).front().x);
  m_Config.ConfigData[CONFIG_EFFECTS] = 1;
  // Off the screen: not drawn.
  auto away = Make(0, Info(1000, 0, 0, -500, -500));
  EXPECT_TRUE(TexturedQuads(Record([&] { away->Draw(); })).empty());
  // The same burst at the middle of the screen draws all 30, so it is the place that keeps the
  // other one from being drawn.
  EXPECT_EQ(30u, TexturedQuads(Record([&] { Make(0, Info(1000))->Draw(); })).size());
}

TEST_F(ParticleTest, ParticlesAddOntoThePictureAndDrawAgainAfterALostDevice) {
  WriteSolidBmp("fx/bright.bmp", 8, 8, 0xFF808080);
  ParticleInitializeInfo info = Info(34, 0, 0, 20, 20);
  info.m_ImageFile[2] = "fx\\bright.bmp";
  auto layer = Make(0, info);
  for (int pass = 0; pass < 2; ++pass) {
    // The layer is not created again, so it has to get its picture back by itself.
    if (pass == 1) LoseAndRestoreDevice();
    Device()->BeginScene();
    Device()->ClearTarget(0xFF202020);
    // Set inside the loop because a device reset puts filter states back to their defaults.
    SetFilter(D3DTEXF_POINT);
    layer->Draw();
    Device()->EndScene();
    const auto pixels = ReadTarget();
    // The additive stem adds the source colour weighted by itself.
    EXPECT_NEAR(0x20 + 0x80 * 0x80 / 255, int(pixels[kClientWidth * 20 + 20] & 0xFF), 2) << pass;
    // The 8 x 8 picture covers about 16 to 24 on both axes, so (40, 40) must keep the clear
    // colour. The mask leaves the alpha byte out.
    EXPECT_EQ(0x202020u, pixels[kClientWidth * 40 + 40] & 0xFFFFFF) << pass;
  }
}

TEST_F(ParticleTest, UnknownKindOrMissingPictureFails) {
  // Built by hand because Make expects Create to succeed. The same layer then goes through three
  // Create calls, so a failed one must not block the next.
  CTalkCgImageParticle1 layer;
  layer.m_Config = &m_Config;
  EXPECT_FALSE(layer.Create(6, Info(1000)));
  EXPECT_EQ(nullptr, layer.GetSystem());
  ParticleInitializeInfo missing = Info(1000);
  // Slot 2 still names a good picture; one bad name in another slot is enough to fail.
  missing.m_ImageFile[0] = "fx\\none.bmp";
  EXPECT_FALSE(layer.Create(0, missing));
  // An unknown kind leaves no system at all, while a missing picture leaves one that is not
  // running.
  ASSERT_NE(nullptr, layer.GetSystem());
  EXPECT_FALSE(layer.GetSystem()->IsRunning());
  EXPECT_EQ(15, layer.GetType());
  // Without any picture nothing is spawned.
  EXPECT_TRUE(layer.Create(0, ParticleInitializeInfo()));
  EXPECT_TRUE(layer.GetSystem()->GetParticles().empty());
}

}  // namespace
}  // namespace GameBaseTesting
