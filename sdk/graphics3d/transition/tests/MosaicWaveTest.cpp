/*
 * Checks the mosaic, fading mosaic and wave transitions mostly by the draw calls the old and new
 * pictures record: source and target rectangles, colour and number. Some tests also look at the
 * screen's pixels or at the device calls. SetUp starts a 64x48 screen, and each test then makes
 * both pictures in the size its arithmetic needs. Taking a picture's calls also empties its list,
 * so a test has to take them between frames to keep the frames apart.
 */
#include "sdk/base/math/SinTable.h"
#include "sdk/graphics3d/transition/Trans3DMosaic.h"
#include "sdk/graphics3d/transition/Trans3DWave.h"
#include "sdk/graphics3d/transition/tests/TransEffectFixture.h"

namespace Graphics3DTesting {
namespace {

class MosaicWaveTest : public TransEffectFixture {
 protected:
  // The base class is set up first, since StartScreen builds on it.
  void SetUp() override {
    TransEffectFixture::SetUp();
    StartScreen(64, 48);
  }
  void MakePictures(int width, int height) {
    MakePicture(m_Old, width, height);
    MakePicture(m_New, width, height, 0xFF2040C0);
  }
  // Draws one frame with both pictures and returns the old one's calls. Earlier calls are dropped
  // first, so the result belongs to this frame alone. Without newCalls, the new picture's calls
  // stay in its list until the next Take.
  std::vector<PictureCall> Both(G3D::ITrans3DBase& effect, int level, std::vector<PictureCall>* newCalls = nullptr) {
    m_Old.Take();
    m_New.Take();
    EXPECT_TRUE(effect.DrawBoth(Device(), &m_Old, &m_New, level)) << level;
    if (newCalls) *newCalls = m_New.Take();
    return m_Old.Take();
  }

  Picture m_Old, m_New;
};

TEST_F(MosaicWaveTest, MosaicBlockFactorsOverTheTransition) {
  MakePictures(800, 600);
  const G3D::RECTF full{0, 0, 800, 600};
  G3D::CTrans3DMosaic1 bars;
  G3D::CTrans3DMosaic2 rows;
  G3D::CTrans3DMosaic3 blocks;
  // The factor is level >> 3 up to 511 and (1024 - level) >> 3 from 512, but at least 1: level 1
  // would give 0. The picture's size is divided by it and truncated, so level 100 gives 100 >> 3 =
  // 12 and 800 / 12 = 66. Bars reduce the width, rows the height (600 / 12 = 50) and blocks both.
  const struct { G3D::ITrans3DBase* effect; int level; bool old; G3D::RECTF reduced; } cases[] = {
      {&bars, 1, true, full},                  // factor 1: copied onto itself
      {&bars, 100, true, {0, 0, 66, 600}},     // factor 12
      {&bars, 511, true, {0, 0, 12, 600}},     // 63
      {&bars, 512, false, {0, 0, 12, 600}},    // the new picture at 64
      {&bars, 1016, false, full},              // 1
      {&rows, 100, true, {0, 0, 800, 50}},
      {&blocks, 100, true, {0, 0, 66, 50}},
  };
  for (const auto& c : cases) {
    std::vector<PictureCall> newCalls;
    const auto oldCalls = Both(*c.effect, c.level, &newCalls);
    ExpectSqueezedThroughCorner(c.old ? oldCalls : newCalls, full, c.reduced, 0xFFFFFFFF);
    // Only one picture is drawn on each side of the middle; the other must not be touched.
    EXPECT_TRUE((c.old ? newCalls : oldCalls).empty()) << c.level;
  }
}

TEST_F(MosaicWaveTest, MosaicFadeCoarsensBothAndCrossFades) {
  MakePictures(800, 600);
  G3D::CTrans3DMosaicFade1 effect;
  std::vector<PictureCall> newCalls;
  const auto oldCalls = Both(effect, 512, &newCalls);
  ExpectSqueezedThroughCorner(oldCalls, {0, 0, 800, 600}, {0, 0, 25, 600}, 0xFFFFFFFF);
  // At level 512 the factor is 512 >> 4 = 32 and the width 800 / 32 = 25. The old picture is
  // opaque and the new one lies over it with alpha 512 >> 2 = 128 = 0x80.
  ExpectSqueezedThroughCorner(newCalls, {0, 0, 800, 600}, {0, 0, 25, 600}, 0x80FFFFFF);
  G3D::CTrans3DMosaicFade3 squares;
  Both(squares, 100, &newCalls);
  // 800 / 57 = 14 and 600 / 57 = 10, both truncated; the alpha is 100 >> 2 = 25 = 0x19.
  ExpectSqueezedThroughCorner(newCalls, {0, 0, 800, 600}, {0, 0, 14, 10}, 0x19FFFFFF);  // factor 924 >> 4 = 57
}

TEST_F(MosaicWaveTest, MosaicBlocksOnTheScreen) {
  MakePictures(64, 48);
  G3D::CTrans3DMosaic1 effect;
  ASSERT_TRUE(effect.DrawBoth(Device(), &m_Old, &m_New, 64));  // factor 8: 8 columns
  const std::vector<uint32_t> target = ReadTarget();
  // Each block of eight columns shows one column of its eight, taken by the point filter.
  for (int block = 0; block < 8; ++block) {
    // The bars run the full height, so one row, here 20, is enough. The mask drops the alpha byte,
    // which plays no part in the comparison.
    const uint32_t shown = target[20 * 64 + block * 8] & 0xFFFFFF;
    bool ofTheBlock = false;
    for (int x = block * 8; x < block * 8 + 8; ++x) {
      EXPECT_EQ(shown, target[20 * 64 + x] & 0xFFFFFF) << x;
      ofTheBlock = ofTheBlock || (ColumnColor(x) & 0xFFFFFF) == shown;
    }
    EXPECT_TRUE(ofTheBlock) << block;
  }
}

TEST_F(MosaicWaveTest, MosaicEndsAndNulls) {
  MakePictures(64, 48);
  G3D::CTrans3DMosaic2 effect;
  ExpectBothEnds(effect, m_Old, m_New);
}

// The sine is in 16.16 fixed point with 512 steps to a turn, so the peak at index 128 gives the
// whole amplitude. The shift rounds down: a slightly negative product gives -1, not 0.
int SinOffset(int index, int amplitude) {
  return (VostGameSDK4th::Base::Math::CSinTable::Sin(index) * amplitude) >> 16;
}

TEST_F(MosaicWaveTest, WaveRowsOfTheOldPictureAtLevelFour) {
  MakePictures(800, 600);
  G3D::CTrans3DWave1 effect;
  m_Old.Take();
  ASSERT_TRUE(effect.DrawOld(Device(), &m_Old, 4));
  const auto calls = m_Old.Take();
  // Strips are four rows high: 600 / 4 = 150.
  ASSERT_EQ(150u, calls.size());
  int ones = 0;
  for (size_t k = 0; k < calls.size(); ++k) {
    const float p = 4.0f * k;
    // The index is the strip's top row plus the level, here 4.
    const int index = int(4 * k + 4);
    // Amplitude 1: -1 where the sine is negative (the shift floors), 1 only at the peak.
    const int expected = index % 512 == 128 ? 1 : VostGameSDK4th::Base::Math::CSinTable::Sin(index) < 0 ? -1 : 0;
    ones += expected == 1;
    EXPECT_TRUE(SameRect(G3D::RECTF{float(expected), p, 800.0f + expected, p + 4}, calls[k].dst))
        << k << Show(calls[k].dst);
    EXPECT_TRUE(SameRect(G3D::RECTF{0, p, 800, p + 4}, calls[k].src));
    // The old picture fades as the level rises: 255 - (4 >> 2) = 254 = 0xFE.
    EXPECT_EQ(0xFEFFFFFFu, calls[k].color);
  }
  // The indices run from 4 to 600, and only 128 (strip 31) is a peak; the next would be 640.
  EXPECT_EQ(1, ones);
}

TEST_F(MosaicWaveTest, WaveOfBothPicturesOverBlack) {
  MakePictures(800, 600);
  G3D::CTrans3DWave3 effect;
  StartRecording();
  std::vector<PictureCall> newCalls;
  const auto oldCalls = Both(effect, 512, &newCalls);
  const auto device = Recorded();
  ASSERT_FALSE(device.empty());
  // Shifted strips leave gaps at the sides, so black has to be laid down before either picture is
  // drawn.
  EXPECT_EQ("Clear", device[0].name);
  EXPECT_EQ(0xFF000000u, device[0].args[2]);
  ASSERT_EQ(150u, oldCalls.size());
  ASSERT_EQ(150u, newCalls.size());
  // Amplitude 256; strip 0 takes index 512 & 511 = 0.
  EXPECT_EQ(0.0f, oldCalls[0].dst.left);
  for (size_t k = 0; k < oldCalls.size(); ++k) {
    // The index moves on by 8 for each strip of four rows, twice the step of the test above. Strip
    // 16 has index 640, which is 128 in the table, so it shifts by the full 256.
    const float offset = float(SinOffset(512 + 8 * int(k), 256));
    EXPECT_EQ(offset, oldCalls[k].dst.left) << k;
    // Both pictures use the same offsets, so the blended strips cover each other exactly.
    EXPECT_TRUE(SameRect(oldCalls[k].dst, newCalls[k].dst)) << k;
    EXPECT_EQ(0xFFFFFFFFu, oldCalls[k].color);
    EXPECT_EQ(0x80FFFFFFu, newCalls[k].color);
  }
}

TEST_F(MosaicWaveTest, WaveColumnsAndStripCounts) {
  MakePictures(602, 602);
  G3D::CTrans3DWave5 columns;
  m_New.Take();
  ASSERT_TRUE(columns.DrawNew(Device(), &m_New, 300));
  auto calls = m_New.Take();
  // 602 / 4 leaves a rest of two columns, which get no strip of their own.
  ASSERT_EQ(150u, calls.size());
  // Strip 2 starts at column 8, so its index is 8 - 300 = -292. The amplitude shrinks as the new
  // picture arrives: 724 >> 2 = 181. The alpha is 300 >> 2 = 75 = 0x4B.
  const float offset = float(SinOffset(8 - 300, (1024 - 300) >> 2));
  EXPECT_TRUE(SameRect(G3D::RECTF{8, offset, 12, 602 + offset}, calls[2].dst)) << Show(calls[2].dst);
  EXPECT_TRUE(SameRect(G3D::RECTF{8, 0, 12, 602}, calls[2].src));
  EXPECT_EQ(0x4BFFFFFFu, calls[2].color);
  G3D::CTrans3DWave2 rows;
  ASSERT_TRUE(rows.DrawNew(Device(), &m_New, 300));
  EXPECT_EQ(150u, m_New.Take().size());  // the last two rows are not drawn
  m_New.Release();
  MakePicture(m_New, 64, 3);
  // Three rows are less than one strip, so nothing is drawn, and that still counts as success.
  EXPECT_TRUE(rows.DrawNew(Device(), &m_New, 300));
  EXPECT_TRUE(m_New.Take().empty());
}

TEST_F(MosaicWaveTest, WaveEndsBySlot) {
  MakePictures(64, 48);
  G3D::CTrans3DWave4 oldOnly;
  G3D::CTrans3DWave5 newOnly;
  G3D::CTrans3DWave6 both;
  EXPECT_TRUE(oldOnly.DrawOld(Device(), &m_Old, 0));
  // One call instead of many strips shows that the picture was drawn whole, without the wave.
  EXPECT_EQ(1u, m_Old.Take().size());
  EXPECT_TRUE(oldOnly.DrawOld(Device(), &m_Old, 1023));
  EXPECT_TRUE(m_Old.Take().empty());
  EXPECT_TRUE(newOnly.DrawNew(Device(), &m_New, 0));
  EXPECT_TRUE(m_New.Take().empty());
  EXPECT_TRUE(newOnly.DrawNew(Device(), &m_New, 1023));
  EXPECT_EQ(1u, m_New.Take().size());
  std::vector<PictureCall> newCalls;
  // A level below 0 acts like the start: the old picture whole and nothing of the new one.
  EXPECT_EQ(1u, Both(both, -1, &newCalls).size());
  EXPECT_TRUE(newCalls.empty());
  EXPECT_FALSE(oldOnly.DrawOld(Device(), nullptr, 5));
  EXPECT_FALSE(newOnly.DrawNew(nullptr, &m_New, 5));
  EXPECT_FALSE(both.DrawBoth(Device(), &m_Old, nullptr, 5));
}

}  // namespace
}  // namespace Graphics3DTesting
