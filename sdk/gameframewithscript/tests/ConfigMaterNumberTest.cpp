/*
 * Checks the slider and the digit display of the settings on their own, without a scene, through
 * their values and the quads they draw. Both are used in two steps: file names and positions are
 * set first, then Load takes the images, and without them nothing is drawn. StartRecording comes
 * before each Draw whose quads are read.
 */
#include "sdk/gameframewithscript/ConfigMater.h"
#include "sdk/gameframewithscript/ConfigNumber.h"
#include "sdk/gameframewithscript/tests/LayoutFixture.h"

namespace GameFrameWithScriptTesting {
namespace {

class ConfigMaterTest : public LayoutFixture {
 protected:
  // A slider whose bar is width x height at (x, y), with the image and knob given.
  std::unique_ptr<CConfigMater> Make(int width, int height, int x, int y, int max) {
    auto mater = std::make_unique<CConfigMater>(m_Pool.get());
    mater->m_ImageFile = Image("over.bmp", 4, 4);
    mater->m_BarFile = Image("bar.bmp", width, height);
    mater->m_KnobFile = Image("knob.bmp", 2, 2);
    mater->m_BarPos = POINT{x, y};
    mater->m_ImagePos = POINT{x, y};
    mater->m_KnobPos = POINT{x, y + height};
    mater->m_Max = max;
    mater->Load();
    return mater;
  }
};

TEST_F(ConfigMaterTest, HeldCursorSetsTheValueOverTheBarAndItsMargins) {
  auto mater = Make(200, 20, 100, 50, 100);
  // The value is the offset into the bar times max over width: (150 - 100) * 100 / 200 = 25. The
  // area that reacts reaches 5 rows above the bar and 10 below it, so y 45 and 79 set the value
  // while 44 and 80 do not. Beside the bar the value stops at 0 or 100, as at x 85 and 310. No
  // accepted position gives 60, so a 60 afterwards means that nothing was set.
  struct Case {
    int x, y;
    bool held;
    int expected;  // from a value of 60
  } const cases[] = {
      {100, 60, true, 0},   {150, 60, true, 25},  {299, 60, true, 100}, {85, 60, true, 0},  {310, 60, true, 100},
      {79, 60, true, 60},   {320, 60, true, 60},  {150, 45, true, 25},  {150, 79, true, 25}, {150, 44, true, 60},
      {150, 80, true, 60},  {150, 60, false, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " held " << c.held);
    mater->m_Value = 60;
    mater->UpdateCursor(c.held, c.x, c.y);
    EXPECT_EQ(c.expected, mater->m_Value);
  }
}

TEST_F(ConfigMaterTest, WithoutBarNothingMovesOrDraws) {
  auto mater = std::make_unique<CConfigMater>(m_Pool.get());
  mater->m_BarFile = "missing.bmp";
  mater->m_Max = 100;
  mater->Load();
  mater->UpdateCursor(true, 0, 0);
  EXPECT_EQ(0, mater->m_Value);
  StartRecording();
  mater->Draw();
  EXPECT_TRUE(DrawnQuads().empty());
}

TEST_F(ConfigMaterTest, FillAndKnobFollowTheValue) {
  auto mater = Make(32, 4, 8, 20, 10);
  for (int value : {10, 5}) {
    SCOPED_TRACE(value);
    mater->m_Value = value;
    StartRecording();
    mater->Draw();
    const auto quads = DrawnQuads();
    ASSERT_EQ(3u, quads.size()) << "bar, image, knob";
    // Value 5 fills 5 * 32 / 10 = 16 pixels, so the bar ends and the knob starts at x 24; value 10
    // gives 40.
    const int fill = value * 32 / 10;
    EXPECT_EQ(8, TopLeft(quads[0]).x);
    EXPECT_EQ(8 + fill, BottomRight(quads[0]).x);
    EXPECT_EQ(8, TopLeft(quads[1]).x);
    EXPECT_EQ(8 + fill, TopLeft(quads[2]).x) << "the knob stands at the fill's end";
    EXPECT_EQ(24, TopLeft(quads[2]).y);
  }
}

TEST_F(ConfigMaterTest, ReleaseGivesTheImagesBackAndLoadTakesThemAgain) {
  auto mater = Make(32, 4, 8, 20, 10);
  // Release keeps the file names, so the Load further down needs no new setup.
  mater->Release();
  StartRecording();
  mater->Draw();
  EXPECT_TRUE(DrawnQuads().empty());
  mater->Load();
  mater->m_Value = 10;
  mater->Suspend();
  mater->Resume();
  StartRecording();
  mater->Draw();
  EXPECT_EQ(3u, DrawnQuads().size());
}

TEST_F(ConfigMaterTest, NumberLoadsOnlyNamedEntriesAndIgnoresOthers) {
  const std::string digits = Image("digits.bmp", 40, 8);
  CConfigNumber number(m_Pool.get());
  for (int i = 0; i < 3; ++i) number.SetEntry(digits, i, 10, 1, i, 0);
  number.SetEntry(digits, 200, 10, 1, 0, 0);
  number.SetEntry(digits, -1, 10, 1, 0, 0);
  // Index 7 has a name but no file behind it, so it stays unloaded like the indexes out of range,
  // and drawing it adds no quad.
  number.SetEntry("missing.bmp", 7, 10, 1, 0, 0);
  number.Load();
  for (int i = 0; i < CConfigNumber::kEntries; ++i) EXPECT_EQ(i < 3, number.IsLoaded(i)) << i;
  StartRecording();
  number.Draw(2, 5, 6, 0xFFFFFFFF);
  number.Draw(7, 5, 6, 0xFFFFFFFF);
  number.Draw(200, 5, 6, 0xFFFFFFFF);
  number.Draw(-3, 5, 6, 0xFFFFFFFF);
  const auto quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  EXPECT_EQ(5, TopLeft(quads[0]).x);
  EXPECT_EQ(9, BottomRight(quads[0]).x) << "one 4-pixel cell";
  number.Release();
  EXPECT_FALSE(number.IsLoaded(0));
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
