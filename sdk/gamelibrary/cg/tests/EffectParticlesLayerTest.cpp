/*
 * Checks the sand, rain and burst particle layers against rules written out here a second time.
 * Model repeats spawning, movement and death with a generator seeded from the clock, so its list
 * equals a layer's only if both are made at the same clock reading and draw random numbers in the
 * same order. The drawing tests take a layer's particles as given and work out the quads or pixels
 * Draw() should give, using recorded calls or the target read back. The rest covers limits:
 * extreme positions and speeds, maximum counts, effects switched off and a lost device.
 */
#include "sdk/gamelibrary/cg/tests/CgLayerFixture.h"

#include "platform/d3d8/TestHooks.h"
#include "sdk/base/math/Random.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/gamelibrary/cg/LayerPlacement.h"
#include "sdk/gamelibrary/cg/TalkCgImageEffectParticles.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;
using VostGameSDK4th::Base::Math::CRandom;
using VostGameSDK4th::Base::Math::CSinTable;

constexpr int kRainWidth = 256, kRainHeight = 6;

// Sine of i 512ths of a turn, scaled by 65536. The second modulo brings negative indices into the
// table: -5 becomes 507; indices past the end wrap as well, 895 to 383.
int T(int i) { return CSinTable::GetTable()[((i % 512) + 512) % 512]; }

// The particle rules written out again, drawing from a generator seeded as the layer's.
struct Model {
  enum Kind { kSand, kRain, kRainEx } kind;
  // The centre and the factor matter to kRainEx alone; the other kinds are born along the sides of
  // their field.
  int speed, maxCount, centerX = 0, centerY = 0;
  float factor = 1.0f;
  CRandom random;
  std::vector<EFFECT_PARTICLE> list;

  // The seed is the clock's reading now, so a test must set the clock first and leave it alone
  // until the layer is made too.
  Model(Kind k, int s, int m) : kind(k), speed(s), maxCount(m) { random.Seed(timeGetTime()); }
  // n must not be 0; callers whose n can be 0 check it first and then draw no number at all.
  int Mod(int n) { return int(random.GetRandom() % unsigned(n)); }
  // Spreads the speed by picture: for s = 160 picture 0 gives 120 to 199, picture 1 gives 60 to 99
  // and picture 2 gives 33 to 72. Speeds too small for a spread make n 0, and then nothing is
  // added.
  static int SpreadSpeed(int s, int picture, DWORD r) {
    auto mod = [r](int n) { return n == 0 ? 0 : int(r % unsigned(n)); };
    if (picture == 0) return s - s / 4 + mod(s / 2);
    if (picture == 1) return s / 2 - s / 8 + mod(s / 4);
    return s / 3 - s / 8 + mod(s / 4);
  }
  void Add() {
    EFFECT_PARTICLE p;
    // The order of the draws is part of the rules: picture, angle, scale for sand, two numbers for
    // the position, speed. One draw more, less or elsewhere would change every later particle.
    p.picture = Mod(3);
    if (kind == kSand) p.angle = Mod(40) - 20;
    if (kind == kRain) p.angle = Mod(11) - 10;
    if (kind == kRainEx) p.angle = int(random.GetRandom() & 511);
    // Sand draws -20 to 19 and rain -10 to 0. Left() tells the quadrants apart by angles from 0 to
    // 511, so -5 has to become 507 to count as the last quadrant.
    if (p.angle < 0) p.angle += 512;
    int m = 0;
    if (kind == kSand) {
      // Scales run from 0 to just under 20 in steps of 1/1024. The margin grows with them, 128
      // pixels at scale 1, so that a large grain starts outside the field.
      p.scale = float(Mod(20480)) / 1024.0f;
      m = int(p.scale * 128);
    }
    if (kind == kRainEx) {
      const int cx = int(float(centerX) * factor), cy = int(float(centerY) * factor);
      // Drawing puts the strip's column 202 at drawX + 202, so taking 202 off here lets that
      // column start within 10 pixels of the centre.
      p.x = cx + Mod(20) - 10 - 202;
      p.y = cy + Mod(20) - 10;
    } else {
      // Sides 0 and 1 are left and right, where r runs along the height; sides 2 and 3 are top and
      // bottom, where it runs along the width.
      const int side = int(random.GetRandom() & 3);
      const int r = int(random.GetRandom() % (kind == kSand ? (side < 2 ? 600u : 800u) : (side < 2 ? 1080u : 1920u)));
      if (kind == kSand) {
        const int xs[] = {-m, 800 + m, r, r}, ys[] = {r, r, -m, 600 + m};
        p.x = xs[side], p.y = ys[side];
      } else {
        // These lie 888 pixels outside a 1280 x 720 field. A streak born on the right at 2168 is
        // already past the limit of 1684 in Left(), so when it travels right it dies in its first
        // update, though its random numbers are used up.
        const int xs[] = {-888, 2168, r - 192, r - 192}, ys[] = {r - 108, r - 108, -888, 1608};
        p.x = xs[side], p.y = ys[side];
      }
    }
    // Positions count 16ths of a pixel, so slow particles can move by less than a pixel a frame.
    p.x *= 16;
    p.y *= 16;
    p.speed = SpreadSpeed(speed, p.picture, random.GetRandom());
    list.push_back(p);
  }
  // Tests just the two sides a particle travels towards: right and top below 128, left and top
  // below 256, and so on round the turn. One born beyond the opposite side must survive until it
  // has crossed the field.
  bool Left(const EFFECT_PARTICLE& p) const {
    const int m = kind == kSand ? int(p.scale * 128) : 0;
    const int l = kind == kSand ? -m : -404, t = kind == kSand ? -m : -404;
    const int r = kind == kSand ? 800 + m : 1684, b = kind == kSand ? 600 + m : 1124;
    if (p.angle < 128) return p.drawX > r || p.drawY < t;
    if (p.angle < 256) return p.drawX < l || p.drawY < t;
    if (p.angle < 384) return p.drawX < l || p.drawY > b;
    return p.drawX > r || p.drawY > b;
  }
  void Update() {
    const int count = int(list.size());
    // A list at exactly the maximum still grows, so it can end up above it. For a maximum of 300,
    // n is 2 below 100 particles and 12 from there on; k is less than n, and at least 5 are added.
    // A negative maximum adds nothing.
    if (count <= maxCount) {
      const int n = count < maxCount / 3 ? maxCount / 128 : maxCount / 24;
      // With n = 0 no number is drawn, which keeps the generator in step with the layer's.
      const int k = n == 0 ? 0 : Mod(n);
      for (int i = 0; i < std::max(k, 5); ++i) Add();
    }
    // Particles added above move in this same update.
    for (EFFECT_PARTICLE& p : list) {
      // The table value is -sin(angle), so angle 128 moves up. The product fits an int for speeds
      // below 32768, and the model is given none near that.
      p.y += (T(p.angle + 256) * p.speed) >> 16;
      p.x -= (T(p.angle + 384) * p.speed) >> 16;
      if (kind == kRainEx) {
        const double f = p.speed / 50.0;
        // The conversion cuts towards 0 in each frame: at speed 180, f is 3.6, so -128 becomes
        // -124 but 0 becomes 3. Below speed 50 an alpha of 0 stays at 0.
        p.tailAlpha = std::min(int(p.tailAlpha + f), 255);
        p.headAlpha = std::min(int(p.headAlpha + f), 255);
      }
      // Division cuts towards 0 as well: x = -5 is drawn at 0.
      p.drawX = p.x / 16;
      p.drawY = p.y / 16;
      if (p.speed == 0 || Left(p)) p.alive = false;
    }
    // Removal keeps the order of the rest, which the comparison by position in the list needs.
    list.erase(std::remove_if(list.begin(), list.end(), [](const EFFECT_PARTICLE& p) { return !p.alive; }),
               list.end());
  }
};

void ExpectSameParticles(const std::vector<EFFECT_PARTICLE>& expected, const std::list<EFFECT_PARTICLE>& actual,
                         const char* what) {
  // Equal sizes come first, since the loop advances the list's iterator without testing for its
  // end. A failure leaves this helper, not the calling test.
  ASSERT_EQ(expected.size(), actual.size()) << what;
  auto it = actual.begin();
  for (size_t i = 0; i < expected.size(); ++i, ++it) {
    const EFFECT_PARTICLE &e = expected[i], &a = *it;
    ASSERT_TRUE(e.picture == a.picture && e.x == a.x && e.y == a.y && e.angle == a.angle && e.speed == a.speed &&
                e.drawX == a.drawX && e.drawY == a.drawY && e.scale == a.scale && e.tailAlpha == a.tailAlpha &&
                e.headAlpha == a.headAlpha)
        << what << " particle " << i << ": expected (" << e.x << ", " << e.y << ") angle " << e.angle << " speed "
        << e.speed << ", got (" << a.x << ", " << a.y << ") angle " << a.angle << " speed " << a.speed;
  }
}

// Gives the layers their pictures and makes them through Create(), which runs a thousand updates,
// so a new layer normally has particles already. Tests that compare with Model or need repeatable
// particles set the clock before making one.
class EffectParticlesTest : public CgLayerFixture {
 protected:
  void SetUp() override {
    CgLayerFixture::SetUp();
    // Red starts at 0, 40 or 80 and rises with x, so a grain drawn with the wrong picture changes
    // the pixels.
    for (int i = 0; i < 3; ++i)
      WriteBmp("parts/0_000_00" + std::to_string(i) + ".bmp", 64, 64,
               [i](int x, int) { return 0xFF000000 | DWORD(40 * i + x) << 16; });
    // Green holds the column and blue the row, so one pixel tells where it was copied from.
    WriteBmp("sys/rain.bmp", kRainWidth, kRainHeight, [](int x, int y) { return 0xFF000000 | DWORD(x % 256) << 8 | DWORD(y); });
  }
  std::unique_ptr<CTalkCgImageSand> MakeSand(int speed, int rotation, int maxCount) {
    auto layer = Make<CTalkCgImageSand>();
    EXPECT_TRUE(layer->Create(speed, rotation, maxCount));
    return layer;
  }
  std::unique_ptr<CTalkCgImageRain> MakeRain(int speed, int rotation, int maxCount) {
    auto layer = Make<CTalkCgImageRain>();
    EXPECT_TRUE(layer->Create(speed, rotation, maxCount));
    return layer;
  }
  std::unique_ptr<CTalkCgImageRainEx> MakeRainEx(int speed, int maxCount, int cx, int cy) {
    auto layer = Make<CTalkCgImageRainEx>();
    EXPECT_TRUE(layer->Create(speed, maxCount, cx, cy));
    return layer;
  }
  // The picture of one draw over a cleared target.
  std::vector<uint32_t> Drawn(const std::function<void()>& draw) {
    // Several tests count this colour in the result to make sure that something was drawn at all.
    Device()->ClearTarget(0xFF102030);
    Device()->BeginScene();
    draw();
    Device()->EndScene();
    return ReadTarget();
  }
};

TEST_F(EffectParticlesTest, CreateRunsAThousandUpdatesOfTheRules) {
  struct Case {
    const char* name;
    Model::Kind kind;
    int speed, maxCount, sizeIndex;
  } cases[] = {
      {"sand", Model::kSand, 96, 300, 0},        {"rain", Model::kRain, 400, 1000, 0},
      {"burst", Model::kRainEx, 300, 200, 0},    {"burst at 1024", Model::kRainEx, 250, 100, 1},
      {"slow sand", Model::kSand, 5, 50, 2},     {"burst at 800", Model::kRainEx, 120, 64, 2},
  };
  DWORD clock = 5000;
  for (const Case& c : cases) {
    // Set before both the model and the layer, which seed themselves from it; the step of 17 gives
    // the cases different seeds.
    VostDriveClock(clock += 17);
    // The size class has to be in place before Create(), because it scales the centre at which
    // streaks are born.
    m_Config.ConfigData[CONFIG_SIZE_CLASS] = c.sizeIndex;
    Model model(c.kind, c.speed, c.maxCount);
    std::unique_ptr<CTalkCgImageEffectParticles> layer;
    if (c.kind == Model::kSand) layer = MakeSand(c.speed, 0, c.maxCount);
    if (c.kind == Model::kRain) layer = MakeRain(c.speed, 0, c.maxCount);
    if (c.kind == Model::kRainEx) {
      model.centerX = 640;
      model.centerY = 360;
      // The centre (640, 360) becomes (512, 288) with 0.8 and (400, 225) with 0.625.
      model.factor = c.sizeIndex == 0 ? 1.0f : c.sizeIndex == 1 ? 0.8f : 0.625f;
      layer = MakeRainEx(c.speed, c.maxCount, 640, 360);
    }
    // The layer has done its thousand inside Create(); the model catches up here.
    for (int i = 0; i < 1000; ++i) model.Update();
    ExpectSameParticles(model.list, layer->GetParticles(), c.name);
    // Two empty lists would be equal too, so the case must have particles.
    EXPECT_FALSE(model.list.empty()) << c.name;
    // One frame's additions at most beyond the maximum.
    EXPECT_LE(layer->GetParticles().size(), size_t(c.maxCount + std::max(c.maxCount / 24, 5))) << c.name;
    // Ten more frames show that the generator is also in step after Create() and that Update()
    // follows the same rules.
    for (int i = 0; i < 10; ++i) {
      model.Update();
      layer->Update();
    }
    ExpectSameParticles(model.list, layer->GetParticles(), c.name);
  }
  m_Config.ConfigData[CONFIG_SIZE_CLASS] = 1;
  auto burst = MakeRainEx(0, 10, 640, 360);
  EXPECT_TRUE(burst->GetParticles().empty());  // a speed of 0 dies in its first step
}

// Save records can carry any speed: a step saturates at the int range instead of wrapping round.
TEST(EffectParticlesMoveTest, StepsSaturateAtTheIntRange) {
  struct Case {
    const char* name;
    int x, y, angle, speed;
  } cases[] = {
      {"a step right", 1600, 1600, 0, 32},
      {"a slanted step", 1600, -1600, 40, 300},
      {"right past the range", INT_MAX - 10, 0, 0, 1000},
      {"left past the range", INT_MIN + 10, 0, 256, 1000},
      {"up past the range", 0, INT_MIN + 5, 128, 30000},
      {"down past the range", 0, INT_MAX - 5, 384, 30000},
      {"slanted at the largest speed", INT_MAX, INT_MIN, 64, INT_MAX},
  };
  // The product is cut to its low 32 bits before the shift; just the addition to the position
  // saturates. At angle 0 and speed 1000 the step is 1000, so INT_MAX - 10 ends at INT_MAX.
  auto product = [](int index, int speed) { return int64_t(int32_t(int64_t(T(index)) * speed) >> 16); };
  auto clamp = [](int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
  for (const Case& c : cases) {
    EFFECT_PARTICLE p;
    p.x = c.x, p.y = c.y, p.angle = c.angle, p.speed = c.speed;
    CTalkCgImageEffectParticles::Move(p);
    // Subtraction and addition are done in 64 bits, so the true sum exists before it is clamped.
    const int x = clamp(c.x - product(c.angle + 384, c.speed)), y = clamp(c.y + product(c.angle + 256, c.speed));
    EXPECT_EQ(x, p.x) << c.name;
    EXPECT_EQ(y, p.y) << c.name;
    // The drawn position comes from the saturated one, so it stays within a 16th of the int range.
    EXPECT_EQ(x / 16, p.drawX) << c.name;
    EXPECT_EQ(y / 16, p.drawY) << c.name;
  }
}

// Save records can carry any centre and speed: streaks born far out stay on their side of the int
// range, and their ends fade only the way their speed goes.
TEST_F(EffectParticlesTest, BurstsFarOutOrFastStayWithinTheIntRange) {
  // sideX and sideY give the expected sign of the drawn position, and 0 leaves the axis unchecked.
  // INT_MAX / 16 is about 134 million, and 107 million after the factor 0.8, so both lie beyond
  // the 100 million tested below.
  struct Case {
    const char* name;
    int speed, cx, cy, sizeIndex, sideX, sideY;
  } cases[] = {
      {"far right and up", 180, INT_MAX, INT_MIN, 0, 1, -1},
      {"far left and down", 180, INT_MIN, INT_MAX, 0, -1, 1},
      {"far right and down at 1024", 180, INT_MAX, INT_MAX, 1, 1, 1},
      {"at huge speeds either way", -2000000000, 640, 360, 0, 0, 0},
  };
  DWORD clock = 900;
  for (const Case& c : cases) {
    VostDriveClock(clock += 31);
    m_Config.ConfigData[CONFIG_SIZE_CLASS] = c.sizeIndex;
    auto burst = MakeRainEx(c.speed, 50, c.cx, c.cy);
    for (int frame = 0; frame < 20; ++frame) burst->Update();
    // Far right and up, the survivors are the streaks heading left and down; the other quadrants
    // are past a side they travel towards at birth. The list must hold some, or the loop would
    // check nothing.
    ASSERT_FALSE(burst->GetParticles().empty()) << c.name;
    for (const EFFECT_PARTICLE& p : burst->GetParticles()) {
      // Zero for a centre on the screen.
      EXPECT_TRUE(!c.sideX || int64_t(p.drawX) * c.sideX > 100000000) << c.name << " x " << p.drawX;
      EXPECT_TRUE(!c.sideY || int64_t(p.drawY) * c.sideY > 100000000) << c.name << " y " << p.drawY;
      EXPECT_LE(p.tailAlpha, p.headAlpha) << c.name;
      // A negative speed lowers both alphas, so the head may not rise above 0 nor the tail above
      // -128.
      EXPECT_LE(p.headAlpha, p.speed < 0 ? 0 : 255) << c.name;
      EXPECT_LE(p.tailAlpha, p.speed < 0 ? -128 : 255) << c.name;
    }
  }
}

TEST_F(EffectParticlesTest, SpawningFollowsTheMaximumCount) {
  // A maximum of 0 adds 5 while the list is empty, a negative one none, and a speed of 0 dies at
  // once.
  auto none = MakeSand(200, 0, -1);
  auto still = MakeRain(0, 0, 100);
  auto few = MakeRain(600, 0, 0);
  bool seenFew = false;
  for (int frame = 0; frame < 300; ++frame) {
    // The size before the update decides what is allowed: an empty list may gain 5, one with
    // particles may shrink or stay but not grow.
    const size_t before = few->GetParticles().size();
    few->Update();
    none->Update();
    still->Update();
    EXPECT_TRUE(none->GetParticles().empty());
    EXPECT_TRUE(still->GetParticles().empty());
    ASSERT_LE(few->GetParticles().size(), before == 0 ? 5u : before);
    // Remembers that particles did appear, since a layer that stays empty would meet the limit
    // above as well.
    seenFew |= !few->GetParticles().empty();
  }
  EXPECT_TRUE(seenFew);
}

// A maximum count beyond the bound is taken as the bound, with a log line; below it nothing
// changes. With a negative speed few grains reach the sides where they die, so the list fills up
// to the maximum; one that dies in a frame can leave it exactly at the maximum until the next
// frame adds again, so a few frames are watched.
TEST_F(EffectParticlesTest, MaximumCountsBeyondTheBoundAreTakenAsTheBound) {
  constexpr int kBound = CTalkCgImageEffectParticles::kMaxCountBound;
  const std::string clamped = "CTalkCgImageEffectParticles::Create() 最大数";
  struct Case {
    int given, taken;
  } cases[] = {{kBound - 1, kBound - 1}, {kBound, kBound}, {kBound + 1, kBound}};
  for (const Case& c : cases) {
    // Lines from the case before would otherwise count as this one's.
    m_Log.lines.clear();
    auto sand = MakeSand(-160, 0, c.given);
    EXPECT_EQ(c.taken, sand->GetMaxCount()) << c.given;
    // Filled past the maximum, by one frame's additions at most.
    bool past = false;
    // The update runs after the body, so the first look is at the list as Create() left it.
    for (int frame = 0; frame < 5 && !past; ++frame, sand->Update()) {
      past = sand->GetParticles().size() > size_t(c.taken);
      EXPECT_LE(sand->GetParticles().size(), size_t(c.taken + c.taken / 24)) << c.given;
    }
    EXPECT_TRUE(past) << c.given;
    const bool logged = std::any_of(m_Log.lines.begin(), m_Log.lines.end(),
                                    [&](const std::string& line) { return line.rfind(clamped, 0) == 0; });
    // The bound itself is accepted without a log line; one more is not.
    EXPECT_EQ(c.given > kBound, logged) << c.given;
  }
}

TEST_F(EffectParticlesTest, SpeedSpreadByPicture) {
  // The random number is reduced by the picture's spread: 85 % 80 = 5 for speed 160 and picture 0,
  // 45 % 40 = 5 for picture 1. At speeds 3, 1 and 0 some spreads are 0, and the number must then
  // be ignored.
  struct Case {
    int speed, picture;
    DWORD random;
    int expected;
  } cases[] = {
      {160, 0, 7, 160 - 40 + 7},  {160, 0, 85, 120 + 5},    {160, 1, 45, 80 - 20 + 5},
      {160, 2, 39, 53 - 20 + 39}, {3, 0, 12345, 3},         {3, 1, 999, 1},
      {3, 2, 999, 1},             {1, 0, 5, 1},             {0, 2, 77, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, CTalkCgImageEffectParticles::ParticleSpeed(c.speed, c.picture, c.random))
        << c.speed << " " << c.picture;
}

TEST_F(EffectParticlesTest, ParticlesDieOnTheSidesTheirQuadrantTravelsTowards) {
  // The limits themselves still belong to the field: 928 lives and 929 dies for sand travelling
  // right. The angles 127, 128, 383 and 384 sit at the changes of quadrant, and (200, 0, 1200) is
  // beyond the bottom while moving up, so it lives.
  struct Case {
    int angle, drawX, drawY;
    bool sandDies, rainDies;  // sand with scale 1 (margin 128)
  } cases[] = {
      {0, 929, 0, true, false},      {0, 928, 0, false, false},    {100, 0, -129, true, false},
      {100, 1685, 0, true, true},    {127, 0, -405, true, true},   {128, -129, 0, true, false},
      {200, 0, -405, true, true},    {200, 0, 1200, false, false}, {256, -405, 0, true, true},
      {300, 0, 729, true, false},    {383, 0, 1125, true, true},   {384, 929, 0, true, false},
      {450, 0, 1125, true, true},    {511, -1000, -1000, false, false},
  };
  for (const Case& c : cases) {
    EFFECT_PARTICLE p;
    p.angle = c.angle;
    p.drawX = c.drawX;
    p.drawY = c.drawY;
    EXPECT_EQ(c.rainDies, RainHasLeft(p)) << c.angle << " " << c.drawX << "," << c.drawY;
    EXPECT_EQ(c.sandDies, CTalkCgImageEffectParticles::HasLeftField(p, -128, -128, 928, 728))
        << c.angle << " " << c.drawX << "," << c.drawY;
  }
  // Movement along (cos, -sin): angle 128 moves up, 384 down; a speed of 0 dies.
  EFFECT_PARTICLE up;
  up.angle = 128;
  // 32 sixteenths make the 2 pixels expected below.
  up.speed = 32;
  CTalkCgImageEffectParticles::Move(up);
  EXPECT_EQ(0, up.drawX);
  EXPECT_EQ(-2, up.drawY);
  EXPECT_TRUE(up.alive);
  EFFECT_PARTICLE stopped;
  // No speed is set, so x stays at 160; the drawn position is still worked out, 160 / 16 = 10,
  // before the particle is dropped.
  stopped.x = 160;
  CTalkCgImageEffectParticles::Move(stopped);
  EXPECT_EQ(10, stopped.drawX);
  EXPECT_FALSE(stopped.alive);
}

// Turns a point about the origin by 512ths of a turn. The cosine is the sine a quarter turn, 128
// entries, further on; negative angles work because T() wraps them.
Point2 Turn(Point2 p, int angle) {
  const float c = float(T(angle + 128)) / 65536.0f, s = float(T(angle)) / 65536.0f;
  return Point2{p.x * c - p.y * s, p.x * s + p.y * c};
}

TEST_F(EffectParticlesTest, SandAndRainDrawEachParticleWithItsMatrix) {
  // The rotation given to Create() counts in steps of two table entries, hence the doubled values
  // in the expected turns.
  const int sandTurn = 5, rainTurn = 10;
  VostDriveClock(777);
  auto sand = MakeSand(160, sandTurn, 12);
  auto rain = MakeRain(500, rainTurn, 12);
  ASSERT_FALSE(sand->GetParticles().empty());
  ASSERT_FALSE(rain->GetParticles().empty());
  StartRecording();
  // Drawn twice, once for the state calls and once for the quads; Draw() moves nothing, so both
  // show the same particles.
  sand->Draw();
  const auto sandCalls = Recorded();
  auto quads = DrawRecorded([&] { sand->Draw(); });
  ASSERT_EQ(sand->GetParticles().size(), quads.size());
  // Linear for all the grains, point after them: one setting each.
  EXPECT_EQ(1, FilterSets(sandCalls, D3DTEXF_LINEAR));
  EXPECT_EQ(1, FilterSets(sandCalls, D3DTEXF_POINT));
  size_t i = 0;
  for (const EFFECT_PARTICLE& p : sand->GetParticles()) {
    const Point2 corners[] = {{0, 0}, {64, 0}, {0, 64}, {64, 64}};
    for (int j = 0; j < 4; ++j) {
      // A grain is scaled about its middle, which lands at drawX + 32. With scale 2 and drawX =
      // 100 the corners at 0 and 64 go to 68 and 196.
      Point2 q{(corners[j].x - 32) * p.scale + float(p.drawX) + 32, (corners[j].y - 32) * p.scale + float(p.drawY) + 32};
      // The layer's turn comes last and is about the target's origin, unlike the rain's below.
      q = Turn(q, 2 * sandTurn);
      // Direct3D 8 puts pixel centres at whole coordinates, so quads are moved by half a pixel to
      // meet the texels.
      EXPECT_NEAR(q.x - 0.5f, quads[i][j].x, 0.02f) << "grain " << i << " corner " << j;
      EXPECT_NEAR(q.y - 0.5f, quads[i][j].y, 0.02f) << "grain " << i << " corner " << j;
    }
    EXPECT_EQ(0xFFFFFFFFu, quads[i][0].diffuse);
    ++i;
  }
  quads = DrawRecorded([&] { rain->Draw(); });
  ASSERT_EQ(rain->GetParticles().size(), quads.size());
  i = 0;
  for (const EFFECT_PARTICLE& p : rain->GetParticles()) {
    // The strip's visible rows: the picture's and one below it.
    const Point2 corners[] = {{0, 0}, {kRainWidth, 0}, {0, kRainHeight + 1}, {kRainWidth, kRainHeight + 1}};
    for (int j = 0; j < 4; ++j) {
      // The strip shrinks to 0.5 by 0.3 about its point (202, 3) and is then turned. The angle is
      // negated because movement goes along (cos, -sin) with y pointing down; otherwise a streak
      // would not lie along its path.
      Point2 q = Turn(Point2{(corners[j].x - 202) * 0.5f, (corners[j].y - 3) * 0.3f}, -p.angle);
      // The rain's turn is about (400, 300): that point is subtracted before the turn and added
      // back in the checks.
      q = Turn(Point2{q.x + float(p.drawX) + 202 - 400, q.y + float(p.drawY) + 3 - 300}, 2 * rainTurn);
      EXPECT_NEAR(q.x + 400 - 0.5f, quads[i][j].x, 0.05f) << "streak " << i << " corner " << j;
      EXPECT_NEAR(q.y + 300 - 0.5f, quads[i][j].y, 0.05f) << "streak " << i << " corner " << j;
    }
    EXPECT_EQ(0x80C8C8C8u, quads[i][0].diffuse);
    ++i;
  }
}

TEST_F(EffectParticlesTest, GrainsDrawOnlyTheVisiblePartOfTheirPictures) {
  // A dot in the middle of a transparent picture.
  for (int i = 0; i < 3; ++i) {
    const std::string name = "parts/0_000_00" + std::to_string(i);
    WriteBmp(name + ".bmp", 64, 64, [](int x, int y) { return 0xFF000000 | DWORD(x * 4) << 16 | DWORD(y * 4); });
    // The dot covers columns 30 to 32 and rows 31 to 33. The bounds expected below have one more
    // pixel on each side, as linear filtering spreads the dot's edge into its neighbours, and
    // right and bottom are exclusive: 33 + 1 = 34.
    WriteAlpha(name + ".alp", 64, 64, [](int x, int y) { return BYTE(x >= 30 && x < 33 && y >= 31 && y < 34 ? 200 : 0); });
  }
  WriteAlpha("sys/rain.alp", kRainWidth, kRainHeight, [](int, int) { return BYTE(0); });
  VostDriveClock(99);
  auto sand = MakeSand(160, 3, 12);
  auto rain = MakeRain(400, 0, 12);
  const RECT bounds = CTalkCgImageEffectParticles::VisibleBounds(sand->GetPicture(1));
  EXPECT_EQ(29, bounds.left);
  EXPECT_EQ(30, bounds.top);
  EXPECT_EQ(34, bounds.right);
  EXPECT_EQ(35, bounds.bottom);
  const RECT none = CTalkCgImageEffectParticles::VisibleBounds(rain->GetPicture(0));
  EXPECT_EQ(none.left, none.right);
  EXPECT_TRUE(DrawRecorded([&] { rain->Draw(); }).empty());  // nothing visible, nothing drawn
  // Each grain's quad is its dot's bounds, placed by the grain's matrix.
  const auto quads = DrawRecorded([&] { sand->Draw(); });
  ASSERT_EQ(sand->GetParticles().size(), quads.size());
  size_t i = 0;
  for (const EFFECT_PARTICLE& p : sand->GetParticles()) {
    // (29, 30) is the top left of the visible bounds, not of the picture, but it is still scaled
    // about the picture's middle at 32.
    Point2 q{(29.0f - 32) * p.scale + float(p.drawX) + 32, (30.0f - 32) * p.scale + float(p.drawY) + 32};
    q = Turn(q, 6);
    EXPECT_NEAR(q.x - 0.5f, quads[i][0].x, 0.02f) << i;
    EXPECT_NEAR(q.y - 0.5f, quads[i][0].y, 0.02f) << i;
    ++i;
  }
  // The visible part gives the pixels of the whole picture, linear filtering included.
  G3D::ITexture* picture = sand->GetPicture(0);
  D3DMATRIX matrix{};
  // Enlarging 7 times spreads the filtered edge over several pixels, where a cut made too tight
  // would show. The translation brings the dot's middle (31.5, 32.5) to (32, 24).
  matrix._11 = matrix._22 = 7.0f;
  matrix._33 = matrix._44 = 1.0f;
  matrix._41 = 32.0f - 31.5f * 7.0f;
  matrix._42 = 24.0f - 32.5f * 7.0f;
  const G3D::RECTF area{29, 30, 34, 35};
  std::vector<uint32_t> whole, part;
  for (bool visibleOnly : {false, true}) {
    Device()->ClearTarget(0xFF203040);
    SetFilter(D3DTEXF_LINEAR);
    Device()->BeginScene();
    if (visibleOnly)
      picture->DrawTransformRect(&matrix, area, area, 0xFFFFFFFF);
    else
      picture->DrawTransform(&matrix, 0, 0, 0xFFFFFFFF);
    Device()->EndScene();
    (visibleOnly ? part : whole) = ReadTarget();
  }
  // The filter belongs to the device, so it is put back for whatever draws next.
  SetFilter(D3DTEXF_POINT);
  EXPECT_EQ(whole, part);
  // Two blank targets would be equal as well, so some pixel must differ from the background.
  EXPECT_NE(std::count(whole.begin(), whole.end(), 0xFF203040u), std::ptrdiff_t(whole.size()));
}

TEST_F(EffectParticlesTest, BurstStreaksArePretransformedQuadsWithFadingEnds) {
  VostDriveClock(4242);
  auto burst = MakeRainEx(180, 40, 640, 360);
  // Both ends of the fade have to turn up during the 40 frames, or the clamping below would go
  // untested.
  bool tailHidden = false, bothCapped = false;
  for (int frame = 0; frame < 40; ++frame) {
    burst->Update();
    StartRecording();
    burst->Draw();
    const auto calls = Recorded();
    std::vector<const vost::d3d8::RecordedCall*> draws;
    bool fvf = false;
    for (const auto& call : calls) {
      if (call.name == "DrawPrimitiveUP") draws.push_back(&call);
      fvf |= call.name == "SetVertexShader" && call.args[0] == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    }
    ASSERT_EQ(burst->GetParticles().size(), draws.size());
    EXPECT_TRUE(fvf);
    const SIZE texture = burst->GetPicture(0)->GetTextureSize();
    size_t i = 0;
    for (const EFFECT_PARTICLE& p : burst->GetParticles()) {
      const auto& call = *draws[i++];
      // One strip of two triangles per streak. A vertex has 28 bytes: four floats of position, a
      // colour and two texture coordinates.
      ASSERT_EQ((std::vector<DWORD>{D3DPT_TRIANGLESTRIP, 2, 28}), call.args);
      ASSERT_EQ(4 * 28u, call.vertices.size());
      DRAW_VERTEX v[4];
      std::memcpy(v, call.vertices.data(), sizeof v);
      // The stored alphas may be negative or reach 255, but what is drawn stays between 0 and 200.
      // The tail thus remains invisible while it counts up to 0.
      const DWORD tail = DWORD(std::clamp(p.tailAlpha, 0, 200)), head = DWORD(std::clamp(p.headAlpha, 0, 200));
      // The strip's length, and its rows that show: the picture's and one below it.
      const float bottom = kRainHeight + 1 - 0.5f;
      // Here the half pixel is taken off before the matrix, so it is scaled and turned along with
      // the strip.
      const Point2 corners[] = {{-0.5f, -0.5f}, {kRainWidth - 0.5f, -0.5f}, {-0.5f, bottom}, {kRainWidth - 0.5f, bottom}};
      for (int j = 0; j < 4; ++j) {
        Point2 q = Turn(Point2{(corners[j].x - 202) * 0.5f, (corners[j].y - 3) * 0.3f}, -p.angle);
        EXPECT_NEAR(q.x + float(p.drawX) + 202, v[j].x, 0.02f);
        EXPECT_NEAR(q.y + float(p.drawY) + 3, v[j].y, 0.02f);
        EXPECT_EQ(1.0f, v[j].rhw);
        // Odd corners are the right end, the streak's head; even ones are the tail.
        EXPECT_EQ(((j % 2) ? head : tail) << 24 | 0xFFFFFFu, v[j].diffuse);
      }
      EXPECT_EQ(0.0f, v[0].u);
      // Texture coordinates are divided by the texture's size, which need not be the picture's.
      EXPECT_FLOAT_EQ(float(kRainWidth) / float(texture.cx), v[3].u);
      EXPECT_FLOAT_EQ(float(kRainHeight + 1) / float(texture.cy), v[3].v);
      EXPECT_GE(p.headAlpha, p.tailAlpha);
      // Head and tail gain the same amount a frame apart from rounding and the cap at 255, so
      // their distance cannot grow beyond 128.
      EXPECT_LE(p.headAlpha - p.tailAlpha, 128);
      EXPECT_LE(p.headAlpha, 255);
      tailHidden |= tail == 0 && head > 0;
      bothCapped |= tail == 200 && head == 200;
    }
  }
  EXPECT_TRUE(tailHidden);
  EXPECT_TRUE(bothCapped);
}

TEST_F(EffectParticlesTest, BurstStreaksCutToTheirRowsShowTheWholeStripsPixels) {
  VostDriveClock(515);
  auto burst = MakeRainEx(240, 30, 32, 24);
  for (int i = 0; i < 12; ++i) burst->Update();
  const std::vector<uint32_t> cut = Drawn([&] { burst->Draw(); });
  // Every streak as a quad of the whole 20-row strip.
  const std::vector<uint32_t> whole = Drawn([&] {
    for (const EFFECT_PARTICLE& p : burst->GetParticles()) {
            // The factors apply from left to right: the strip's point (202, 3) goes to the origin,
            // is scaled and turned there, and is then put in place. The mask makes a negated angle
            // a table index, 5 becoming 507.
            const D3DMATRIX m = Product({Translation3(-202, -3), Scaling3(0.5f, 0.3f, 0), SinTableRotationZ(-p.angle & 511),
                                   Translation3(float(p.drawX) + 202, float(p.drawY) + 3)});
      G3D::CD3DTexture* texture = burst->GetPicture(p.picture)->GetTexture(0, 0);
      const SIZE t = texture->GetTextureSize();
      const D3DCOLOR tail = DWORD(std::clamp(p.tailAlpha, 0, 200)) << 24 | 0xFFFFFF;
      const D3DCOLOR head = DWORD(std::clamp(p.headAlpha, 0, 200)) << 24 | 0xFFFFFF;
      // All 20 rows are mapped here, while the layer draws 7: the picture's 6 and the next one,
      // into which linear filtering still carries colour. The rows left out are transparent, so
      // the pixels must come out equal.
      const float w = kRainWidth, u = w / float(t.cx), v = 20.0f / float(t.cy);
      const float xs[] = {-0.5f, w - 0.5f, -0.5f, w - 0.5f}, ys[] = {-0.5f, -0.5f, 19.5f, 19.5f};
      DRAW_VERTEX vertices[4];
      for (int i = 0; i < 4; ++i)
        vertices[i] = DRAW_VERTEX{xs[i] * m.m[0][0] + ys[i] * m.m[1][0] + m.m[3][0],
                                  xs[i] * m.m[0][1] + ys[i] * m.m[1][1] + m.m[3][1], 0.0f, 1.0f, i % 2 ? head : tail,
                                  i % 2 ? u : 0.0f, i < 2 ? 0.0f : v};
      SetFilter(D3DTEXF_LINEAR);
      texture->DrawPrimitive(vertices, sizeof(DRAW_VERTEX), G3D::kDrawVertexFvf, D3DPT_TRIANGLESTRIP, 2);
      SetFilter(D3DTEXF_POINT);
    }
  });
  EXPECT_EQ(whole, cut);
  EXPECT_NE(std::count(cut.begin(), cut.end(), 0xFF102030u), std::ptrdiff_t(cut.size()));
}

// Frame after frame of moving grains and streaks, the layers' pictures are those of each particle
// drawn on its own, linear filtering and every state set for its draw alone, in the list's order.
TEST_F(EffectParticlesTest, FramesEqualEachParticleDrawnWithItsOwnStates) {
  // Grains with soft edges and streaks whose alpha fades, so order, filtering and blending show.
  for (int i = 0; i < 3; ++i) {
    const std::string name = "parts/0_000_00" + std::to_string(i);
    WriteBmp(name + ".bmp", 64, 64, [i](int x, int y) { return 0xFF000000 | DWORD(60 * i + x) << 16 | DWORD(y * 3) << 8; });
    // The alpha falls off from a peak of 200 near the middle, one row higher for each further
    // picture, and is 0 towards the corners, so the visible bounds really cut something off.
    WriteAlpha(name + ".alp", 64, 64, [i](int x, int y) { return BYTE(std::max(0, 200 - 9 * std::abs(x - 32) - 7 * std::abs(y - 32 + i))); });
  }
  // The alpha rises from 0 at the left end to 255 at the right, one step a column.
  WriteAlpha("sys/rain.alp", kRainWidth, kRainHeight, [](int x, int) { return BYTE(x); });
  VostDriveClock(2024);
  const int sandTurn = 7, rainTurn = 3;
  auto sand = MakeSand(90, sandTurn, 60);
  auto rain = MakeRain(300, rainTurn, 160);
  // The plain way to draw, used as the reference: one draw per particle, with the filter set
  // before it and put back after it. Overlapping particles blend, so the list's order must be
  // kept.
  auto eachAlone = [&](CTalkCgImageEffectParticles& layer, D3DCOLOR color,
                       const std::function<D3DMATRIX(const EFFECT_PARTICLE&)>& matrixOf) {
    for (const EFFECT_PARTICLE& p : layer.GetParticles()) {
      const RECT b = CTalkCgImageEffectParticles::VisibleBounds(layer.GetPicture(p.picture));
      const G3D::RECTF area{float(b.left), float(b.top), float(b.right), float(b.bottom)};
      const D3DMATRIX m = matrixOf(p);
      SetFilter(D3DTEXF_LINEAR);
      layer.GetPicture(p.picture)->DrawTransformRect(&m, area, area, color);
      SetFilter(D3DTEXF_POINT);
    }
  };
  // The same placement as in the matrix test: scaled about the middle, moved, then turned about
  // the target's origin.
  const auto grain = [&](const EFFECT_PARTICLE& p) {
    return Product({Translation3(-32, -32), Scaling3(p.scale, p.scale, 0),
                    Translation3(float(p.drawX) + 32.0f, float(p.drawY) + 32.0f), SinTableRotationZ(2 * sandTurn)});
  };
  // Scaled and turned about (202, 3), moved into place, then turned with the whole rain about
  // (400, 300).
  const auto streak = [&](const EFFECT_PARTICLE& p) {
    return Product({Translation3(-202, -3), Scaling3(0.5f, 0.3f, 0), SinTableRotationZ(-p.angle & 511),
                    Translation3(float(p.drawX) + 202, float(p.drawY) + 3), Translation3(-400, -300),
                    SinTableRotationZ(2 * rainTurn), Translation3(400, 300)});
  };
  int sandShown = 0, rainShown = 0;
  for (int frame = 0; frame < 8; ++frame) {
    sand->Update();
    rain->Update();
    // Layer and reference are drawn between two updates, so both see the same particles.
    const std::vector<uint32_t> sandFrame = Drawn([&] { sand->Draw(); });
    EXPECT_EQ(Drawn([&] { eachAlone(*sand, 0xFFFFFFFF, grain); }), sandFrame) << "sand frame " << frame;
    const std::vector<uint32_t> rainFrame = Drawn([&] { rain->Draw(); });
    EXPECT_EQ(Drawn([&] { eachAlone(*rain, CTalkCgImageRain::kColor, streak); }), rainFrame) << "rain frame " << frame;
    // Counts the frames that show more than the background; all eight have to, or blank pictures
    // could pass as equal.
    sandShown += std::count(sandFrame.begin(), sandFrame.end(), 0xFF102030u) != std::ptrdiff_t(sandFrame.size());
    rainShown += std::count(rainFrame.begin(), rainFrame.end(), 0xFF102030u) != std::ptrdiff_t(rainFrame.size());
  }
  EXPECT_EQ(8, sandShown);
  EXPECT_EQ(8, rainShown);
}

TEST_F(EffectParticlesTest, EffectsOffKeepsMovingWithoutDrawing) {
  VostDriveClock(31);
  auto sand = MakeSand(160, 0, 40);
  auto burst = MakeRainEx(160, 40, 100, 100);
  Effects(false);
  // A copy, because the layer's own list changes with the update below.
  const std::list<EFFECT_PARTICLE> before = sand->GetParticles();
  sand->Update();
  burst->Update();
  EXPECT_TRUE(DrawRecorded([&] { sand->Draw(); }).empty());
  // The raw recording also holds state changes, so an empty one shows that the burst leaves the
  // device untouched.
  StartRecording();
  burst->Draw();
  EXPECT_TRUE(Recorded().empty());
  ASSERT_FALSE(before.empty());
  // Movement goes on while nothing is shown, so the effect does not continue from an old position
  // when it is switched on again.
  EXPECT_NE(before.front().x, sand->GetParticles().front().x);
  Effects(true);
  EXPECT_EQ(sand->GetParticles().size(), DrawRecorded([&] { sand->Draw(); }).size());
}

TEST_F(EffectParticlesTest, RainStripsComeBackAfterADeviceLoss) {
  auto rain = MakeRain(300, 0, 20);
  auto burst = MakeRainEx(300, 20, 640, 360);
  auto sand = MakeSand(300, 0, 20);
  for (CTalkCgImageEffectParticles* layer : {static_cast<CTalkCgImageEffectParticles*>(rain.get()),
                                              static_cast<CTalkCgImageEffectParticles*>(burst.get())}) {
    const SIZE size = layer->GetPicture(1)->GetSize();
    EXPECT_EQ(kRainWidth, size.cx);
    // The strip is 20 rows high although the file has 6; the added rows are transparent.
    EXPECT_EQ(20, size.cy);
    EXPECT_EQ(0xFF000000u | 200 << 8 | 4, G3D::GetTexturePixel(layer->GetPicture(1), 200, 4));
    EXPECT_EQ(0u, G3D::GetTexturePixel(layer->GetPicture(1), 200, kRainHeight));  // transparent below the copy
  }
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  for (CTalkCgImageEffectParticles* layer : {static_cast<CTalkCgImageEffectParticles*>(rain.get()),
                                              static_cast<CTalkCgImageEffectParticles*>(burst.get())}) {
    // The strips are copies held by the layer, so after the device is back they have to be filled
    // again by Restore(). The pixels checked give their column in green and their row in blue.
    layer->Restore();
    EXPECT_EQ(0xFF000000u | 200 << 8 | 4, G3D::GetTexturePixel(layer->GetPicture(1), 200, 4));
    EXPECT_EQ(0xFF000000u | 10 << 8 | 2, G3D::GetTexturePixel(layer->GetPicture(2), 10, 2));
  }
  // The sand's managed pictures reload themselves; it unloads and reloads them when suspended.
  EXPECT_TRUE(sand->GetPicture(0)->IsCreated());
  sand->Suspend();
  EXPECT_FALSE(sand->GetPicture(0)->IsCreated());
  // Drawing while suspended must simply produce nothing, since the particles are still there but
  // their pictures are not.
  EXPECT_TRUE(DrawRecorded([&] { sand->Draw(); }).empty());
  sand->Resume();
  EXPECT_TRUE(sand->GetPicture(2)->IsCreated());
}

}  // namespace
}  // namespace GameBaseTesting
