/*
 * Checks which parts of a new picture the blind effects uncover at a given level. The fixture's
 * picture records the draw calls it receives, and a helper turns one frame of them into source
 * rectangles that the tests compare with hand-worked bands. Since these checks read calls rather
 * than pixels, the pictures may be larger than the 64 x 48 screen. One test reads the render
 * target instead, to show when the screen first changes.
 */
#include <memory>

#include "sdk/graphics3d/transition/Trans3DBlind.h"
#include "sdk/graphics3d/transition/tests/TransEffectFixture.h"

namespace Graphics3DTesting {
namespace {

class BlindTest : public TransEffectFixture {
 protected:
  void SetUp() override {
    TransEffectFixture::SetUp();
    StartScreen(64, 48);
  }
  // The bands drawn at a level: each a DrawSrc of the part where it lies.
  std::vector<G3D::RECTF> Bands(G3D::ITrans3DBase& effect, int level, D3DCOLOR color = 0xFFFFFFFF,
                                bool* result = nullptr) {
    // Drops calls left from earlier frames, so that the second Take returns this frame's bands
    // alone.
    m_Picture.Take();
    const bool drawn = effect.DrawNew(Device(), &m_Picture, level);
    if (result) *result = drawn;
    std::vector<G3D::RECTF> bands;
    for (const auto& call : m_Picture.Take()) {
      EXPECT_EQ("DrawSrc", call.form);
      // Equal source and destination mean the picture stays in place and is uncovered, not slid or
      // scaled.
      EXPECT_TRUE(SameRect(call.dst, call.src)) << Show(call.dst) << Show(call.src);
      EXPECT_EQ(color, call.color);
      bands.push_back(call.src);
    }
    return bands;
  }

  Picture m_Picture;
};

TEST_F(BlindTest, StripsOf32AllOpenTogether) {
  MakePicture(m_Picture, 800, 600);
  G3D::CTrans3DBlind1 rows;
  auto bands = Bands(rows, 512);
  // 600 / 32 is 18.75, so a nineteenth strip starts at row 576. At level 512 a strip opens 32 *
  // 512 / 1024 = 16 rows, which ends at 592, still inside the picture.
  ASSERT_EQ(19u, bands.size());
  for (size_t k = 0; k < bands.size(); ++k)
    EXPECT_TRUE(SameRect(G3D::RECTF{0, 32.0f * k, 800, 32.0f * k + 16}, bands[k])) << Show(bands[k]);
  G3D::CTrans3DBlind2 columns;
  bands = Bands(columns, 512);
  ASSERT_EQ(25u, bands.size());
  EXPECT_TRUE(SameRect(G3D::RECTF{768, 0, 784, 600}, bands[24])) << Show(bands[24]);
  G3D::CTrans3DBlindFade1 fading;
  // The fading form keeps the same strips but draws them with alpha 512 >> 2 = 0x80.
  EXPECT_EQ(19u, Bands(fading, 512, 0x80FFFFFF).size());
}

TEST_F(BlindTest, LevelsUnder32ChangeNothing) {
  MakePicture(m_Picture, 64, 48, 0xFFFF0000);
  G3D::CTrans3DBlind1 blind1;
  G3D::CTrans3DBlindFade1 fade1;
  G3D::CTrans3DBlind2 blind2;
  G3D::CTrans3DBlindFade2 fade2;
  ASSERT_TRUE(Device()->ClearTarget(0xFF00FF00));
  const std::vector<uint32_t> before = ReadTarget();
  // A strip opens 32 * level / 1024 pixels in whole numbers: level 31 gives 0 and level 32 gives
  // 1. The frames below still have to report success although they leave the target as it was.
  for (G3D::ITrans3DBase* effect : std::initializer_list<G3D::ITrans3DBase*>{&blind1, &fade1, &blind2, &fade2})
    for (int level : {1, 16, 31}) EXPECT_TRUE(effect->DrawNew(Device(), &m_Picture, level));
  EXPECT_EQ(before, ReadTarget());
  EXPECT_TRUE(blind1.DrawNew(Device(), &m_Picture, 32));
  EXPECT_NE(before, ReadTarget());
}

TEST_F(BlindTest, SixteenStaggeredSlats) {
  MakePicture(m_Picture, 800, 600);
  G3D::CTrans3DBlind3 fromTop;
  // c = 37, p = 101 * 512 / 1024 = 50: slat k opens min(37, 50 - 4k) rows.
  auto bands = Bands(fromTop, 512);
  ASSERT_EQ(13u, bands.size());
  // With 50 - 4k, slat 3 would reach 38 and is held at 37, slat 12 gets 2 rows, and slat 13 would
  // get -2 and is not drawn, hence 13 bands.
  const int open[] = {37, 37, 37, 37, 34, 30, 26, 22, 18, 14, 10, 6, 2};
  for (int k = 0; k < 13; ++k)
    EXPECT_TRUE(SameRect(G3D::RECTF{0, 37.0f * k, 800, 37.0f * k + open[k]}, bands[k])) << k << Show(bands[k]);
  // Seventeen slats, the last over rows 592..599 (its rectangle reaches past the picture).
  bands = Bands(fromTop, 1022);
  // Sixteen slats of 37 rows cover only 592 of the 600, so a seventeenth takes the rest. Here p =
  // 101 * 1022 / 1024 = 100, which leaves that slat 100 - 64 = 36 rows.
  ASSERT_EQ(17u, bands.size());
  EXPECT_EQ(592.0f, bands[16].top);
  G3D::CTrans3DBlind5 fromBottom;
  bands = Bands(fromBottom, 512);
  ASSERT_EQ(13u, bands.size());
  // Counted from the bottom edge, slat 0 is the lowest one and its open part grows upward.
  EXPECT_TRUE(SameRect(G3D::RECTF{0, 563, 800, 600}, bands[0])) << Show(bands[0]);
  EXPECT_TRUE(SameRect(G3D::RECTF{0, 600 - 37 * 12 - 2, 800, 600 - 37 * 12}, bands[12])) << Show(bands[12]);
  // Columns: c = 50, p = 114 * 512 / 1024 = 57.
  G3D::CTrans3DBlind4 fromLeft;
  G3D::CTrans3DBlindFade6 fromRight;
  bands = Bands(fromLeft, 512);
  ASSERT_EQ(15u, bands.size());
  EXPECT_TRUE(SameRect(G3D::RECTF{0, 0, 50, 600}, bands[0])) << Show(bands[0]);
  // Slat 14 starts at 14 * 50 = 700 and opens 57 - 56 = 1 column; slat 15 would be negative.
  EXPECT_TRUE(SameRect(G3D::RECTF{700, 0, 701, 600}, bands[14])) << Show(bands[14]);
  bands = Bands(fromRight, 512, 0x80FFFFFF);
  ASSERT_EQ(15u, bands.size());
  EXPECT_TRUE(SameRect(G3D::RECTF{750, 0, 800, 600}, bands[0])) << Show(bands[0]);
}

TEST_F(BlindTest, SlatsNeedSixteenPixels) {
  MakePicture(m_Picture, 800, 15);
  G3D::CTrans3DBlind3 fromTop;
  for (int level : {1, 512, 1022}) {
    bool result = true;
    // 15 / 16 is 0 in whole numbers, so there is no slat height to work with: the effect draws
    // nothing and returns false at early, middle and late levels alike.
    EXPECT_TRUE(Bands(fromTop, level, 0xFFFFFFFF, &result).empty());
    EXPECT_FALSE(result) << level;
  }
  G3D::CTrans3DBlind4 fromLeft;
  // Column slats divide the width, so the small height does not stop them.
  EXPECT_EQ(15u, Bands(fromLeft, 512).size());
}

TEST_F(BlindTest, EndsAndNullArguments) {
  MakePicture(m_Picture, 64, 48);
  G3D::CTrans3DBlindFade3 fading;
  // Level 0 is a success with nothing to draw, unlike the null arguments below, which return
  // false.
  EXPECT_TRUE(fading.DrawNew(Device(), &m_Picture, 0));
  EXPECT_TRUE(m_Picture.Take().empty());
  EXPECT_TRUE(fading.DrawNew(Device(), &m_Picture, 1023));
  const auto whole = m_Picture.Take();
  ASSERT_EQ(1u, whole.size());
  // The last level draws the picture whole in one call, with no bands and no fading left.
  EXPECT_EQ("Draw", whole[0].form);
  EXPECT_EQ(0xFFFFFFFFu, whole[0].color);
  EXPECT_FALSE(fading.DrawNew(nullptr, &m_Picture, 100));
  EXPECT_FALSE(fading.DrawNew(Device(), nullptr, 100));
  EXPECT_EQ(G3D::Trans3DDrawMode_New, fading.GetDrawMode());
  EXPECT_FALSE(fading.DrawOld(Device(), &m_Picture, 100));
}

}  // namespace
}  // namespace Graphics3DTesting
