/*
 * Drives the manager's shake by kind number and reads back the offset a layer gets after each
 * update. A step is one Update() followed by GetOffset(), so the expected numbers of a test are
 * consecutive frames counted from BeginShake(). Two states are watched side by side: IsShake(),
 * which tells whether a shake runs, and m_ShakeOn in the saved record, which can go off earlier.
 */
#include "sdk/gamelibrary/cg/tests/CgManagerFixture.h"

#include "sdk/base/math/SinTable.h"

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;

class CgShakeTest : public CgManagerFixture {
 protected:
  void SetUp() override {
    CgManagerFixture::SetUp();
    m_File = Picture("a.bmp", 8, 8);
    ASSERT_TRUE(Manager().LoadImage(100, true, m_File));
  }
  // The offset every layer has after one more update.
  POINT Step() {
    // Update() has to come first, since the offsets read below are the ones it sets. Layer 100 and
    // the ids in m_Extra must be loaded by then, because their pointers are used directly.
    Manager().Update();
    int offsetX = 0, offsetY = 0;
    Manager().GetImage(100)->GetOffset(&offsetX, &offsetY);
    const POINT offset{offsetX, offsetY};
    for (int id : m_Extra) {
      int x = 0, y = 0;
      Manager().GetImage(id)->GetOffset(&x, &y);
      EXPECT_EQ(offset.x, x);
      EXPECT_EQ(offset.y, y);
    }
    return offset;
  }
  std::vector<int> StepsX(int count) {
    std::vector<int> xs;
    for (int i = 0; i < count; ++i) xs.push_back(Step().x);
    return xs;
  }

  std::string m_File;
  std::vector<int> m_Extra;
};

TEST_F(CgShakeTest, SteadyJittersAlternateEveryFrame) {
  ASSERT_TRUE(Manager().BeginShake(0));
  EXPECT_TRUE(Manager().IsShake());
  for (POINT expected : {POINT{2, 0}, POINT{-2, 0}, POINT{2, 0}}) {
    const POINT offset = Step();
    EXPECT_EQ(expected.x, offset.x);
    EXPECT_EQ(expected.y, offset.y);
  }
  // Another kind can start without an EndShake() before it: the vertical jitter takes over and
  // begins at +2 again.
  Manager().BeginShake(1);
  EXPECT_EQ(2, Step().y);
  EXPECT_EQ(-2, Step().y);
  // Not gradual: every layer is back at 0 from the next update.
  Manager().EndShake(false);
  EXPECT_FALSE(Manager().IsShake());
  EXPECT_EQ(0, Step().y);
}

TEST_F(CgShakeTest, TheDampedSwingFadesAndThenStaysShakingWithoutARecord) {
  ASSERT_TRUE(Manager().BeginShake(4));
  EXPECT_TRUE(Saved().m_ShakeOn);
  // The peaks 29, 24, 18, 12, 6 change sign and are followed by a 0 each; the eleventh step is the
  // first of the lasting zeros.
  EXPECT_EQ((std::vector<int>{29, 0, -24, 0, 18, 0, -12, 0, 6, 0, 0}), StepsX(11));
  EXPECT_TRUE(Manager().IsShake());
  EXPECT_FALSE(Saved().m_ShakeOn);
  EXPECT_EQ((std::vector<int>{0, 0, 0}), StepsX(3));
  EXPECT_TRUE(Manager().IsShake());
  // IsShake() is still true here, yet the new swing starts at its full 29, now on y.
  ASSERT_TRUE(Manager().BeginShake(5));
  EXPECT_EQ(29, Step().y);
}

TEST_F(CgShakeTest, AGradualEndOfTheSwayWaitsForTheWrap) {
  ASSERT_TRUE(Manager().BeginShake(2));
  EXPECT_EQ((std::vector<int>{0, 12, 22}), StepsX(3));  // 32 sin(c / 512 turns) at c = 0, 32, 64
  // At c = 96 now: the sway goes on to c = 480 and ends on the update that finds c back at 0.
  Manager().EndShake(true);
  // The record goes off at once, while 14 updates are still to come: 13 in the loop and the one
  // that ends the shake.
  EXPECT_FALSE(Saved().m_ShakeOn);
  for (int c = 96; c < 512; c += 32) {
    // The shift rounds down, below zero too: c = 288 gives 32 sin = -12.2 and so -13, where a
    // division would give -12.
    const int expected = (32 * VostGameSDK4th::Base::Math::CSinTable::Sin(c)) >> 16;
    EXPECT_EQ(expected, Step().x) << c;
    EXPECT_TRUE(Manager().IsShake());
  }
  EXPECT_EQ(0, Step().x);
  EXPECT_FALSE(Manager().IsShake());
}

TEST_F(CgShakeTest, SteadyJitterEndsGraduallyAfterItsCycle) {
  ASSERT_TRUE(Manager().BeginShake(0));
  EXPECT_EQ(2, Step().x);
  Manager().EndShake(true);
  // The cycle has two steps, +2 and -2, so one is still owed when the end is asked for.
  EXPECT_EQ(-2, Step().x);
  EXPECT_TRUE(Manager().IsShake());
  EXPECT_EQ(0, Step().x);
  EXPECT_FALSE(Manager().IsShake());
}

TEST_F(CgShakeTest, RandomTremblesStayInTheirRanges) {
  struct Case {
    int kind, low, high;
  };
  // Both bounds are inclusive and lie unevenly around 0: 6 values for kind 6 and 60 for kind 7.
  for (const Case& c : {Case{6, -3, 2}, Case{7, -30, 29}}) {
    ASSERT_TRUE(Manager().BeginShake(c.kind));
    for (int i = 0; i < 200; ++i) {
      const POINT offset = Step();
      EXPECT_GE(offset.x, c.low);
      EXPECT_LE(offset.x, c.high);
      EXPECT_GE(offset.y, c.low);
      EXPECT_LE(offset.y, c.high);
    }
    // Their counter stays 0, so a gradual end stops them at the next step.
    Manager().EndShake(true);
    EXPECT_EQ(0, Step().x);
    EXPECT_FALSE(Manager().IsShake());
  }
}

TEST_F(CgShakeTest, TheQuakeNarrowsByTwoAFrameAndSettles) {
  ASSERT_TRUE(Manager().BeginShake(8));
  for (int step = 0; step < 15; ++step) {
    // The range is [-e, f - e), f values wide: step 0 allows -30 to 29, step 14 (c = 56, f = 4, e
    // = 2) just -2 to 1. At step 15 f would be 0, which is why the loop stops there.
    const int c = 4 * step, f = 60 - c, e = 30 - c / 2;
    const POINT offset = Step();
    EXPECT_GE(offset.x, -e) << step;
    EXPECT_LT(offset.x, f - e) << step;
    EXPECT_GE(offset.y, -e) << step;
    EXPECT_LT(offset.y, f - e) << step;
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(0, Step().x);
  EXPECT_TRUE(Manager().IsShake());
  EXPECT_FALSE(Saved().m_ShakeOn);
}

TEST_F(CgShakeTest, UnknownKindsShakeNothingAndNewLayersJoinTheShake) {
  // A kind without a motion is still accepted and counts as running.
  ASSERT_TRUE(Manager().BeginShake(9));
  EXPECT_TRUE(Manager().IsShake());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0, Step().x);
  ASSERT_TRUE(Manager().BeginShake(0));
  EXPECT_EQ(2, Step().x);
  ASSERT_TRUE(Manager().LoadImage(200, true, m_File));
  // Set after the load, because Step() looks up the ids listed here.
  m_Extra = {200};
  EXPECT_EQ(-2, Step().x);  // the new layer gets the same offset
  Manager().Reset();
  EXPECT_FALSE(Manager().IsShake());
}

}  // namespace
}  // namespace GameBaseTesting
