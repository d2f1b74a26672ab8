/*
 * Checks the mask that CBitmapFadeInfo makes from a rule image: one byte per mask pixel, taken
 * from the image's blue channel, repeated to fill the asked size and stored in rows padded to four
 * bytes. Load starts from a BMP in a scratch folder, while _Build is given a CDIB directly.
 */
#include <gtest/gtest.h>

#include "sdk/graphics2d/surface/BitmapFadeInfo.h"
#include "sdk/graphics2d/surface/DIB.h"
#include "sdk/graphics2d/tests/BmpFixture.h"

using namespace VostGameSDK4th::Base::Graphics::Graphics2D;
using bmpfixture::Pixel;

namespace {

// Leaves out the padding between m_Width and m_Pitch, so the comparisons cover mask pixels alone.
std::vector<BYTE> MaskRow(const CBitmapFadeInfo& f, int y) {
  return std::vector<BYTE>(f.m_Mask + y * f.m_Pitch, f.m_Mask + y * f.m_Pitch + f.m_Width);
}

TEST(BitmapFadeInfo, RuleImagesTileOverTheMask) {
  bmpfixture::Folder dir;
  // Pixels are given blue first, so 0, 64, 128 and 255 are blue values; a 9 in the mask would mean
  // that green or red was read.
  const std::string rule = dir.Write(
      "rule.bmp", bmpfixture::MakeBmp({{{0, 9, 9, 0}, {64, 9, 9, 0}}, {{128, 9, 9, 0}, {255, 9, 9, 0}}}, 24));
  CBitmapFadeInfo fade;
  EXPECT_EQ(fade.m_VagueValue, 255);
  ASSERT_TRUE(fade.Load(rule, 3, 3));
  EXPECT_EQ(fade.m_Pitch, 4);
  EXPECT_EQ(MaskRow(fade, 0), (std::vector<BYTE>{0, 64, 0}));
  EXPECT_EQ(MaskRow(fade, 1), (std::vector<BYTE>{128, 255, 128}));
  EXPECT_EQ(MaskRow(fade, 2), (std::vector<BYTE>{0, 64, 0}));
  // A zero size takes the image's own, here 2 by 2.
  ASSERT_TRUE(fade.Load(rule, 0, 0));
  EXPECT_EQ(fade.m_Width, 2);
  EXPECT_EQ(fade.m_Height, 2);
  ASSERT_TRUE(fade.Load(rule, 1, 1));  // a larger image gives its top-left part
  EXPECT_EQ(MaskRow(fade, 0), (std::vector<BYTE>{0}));
  // A failed load also drops the mask left by the load before it.
  EXPECT_FALSE(fade.Load(dir.Path("missing.bmp"), 3, 3));
  EXPECT_EQ(fade.m_Mask, nullptr);
  EXPECT_EQ(fade.m_Width, 0);
}

TEST(BitmapFadeInfo, PitchRoundsUpToFour) {
  CDIB surface;
  ASSERT_TRUE(surface.Create(1, 1, false, false, 20, 0));
  CBitmapFadeInfo fade;
  for (auto [width, pitch] : {std::pair{5, 8}, {8, 8}, {1, 4}}) {
    ASSERT_TRUE(fade._Build(&surface, width, 1));
    EXPECT_EQ(fade.m_Pitch, pitch) << width;
  }
}

TEST(BitmapFadeInfo, SixteenBitKernelsTakeTheBlueField) {
  // Five blue bits move up by three, 31 to 248 and 16 to 128; four bits move up by four, 15 to
  // 240. 0xFFE0 has every bit but the blue ones set, so it must give 0.
  struct Case {
    DWORD format;
    WORD pixel;
    BYTE rule;
  } cases[] = {{23, 0x001F, 248}, {23, 0xFFE0, 0}, {24, 0x001F, 248}, {26, 0x000F, 240}, {25, 0x8010, 128}};
  for (const Case& c : cases) {
    CDIB surface;
    ASSERT_TRUE(surface.Create(1, 1, false, false, c.format, 0));
    std::memcpy(surface.GetBits(), &c.pixel, 2);
    CBitmapFadeInfo fade;
    ASSERT_TRUE(fade._Build(&surface, 2, 1));
    EXPECT_EQ(fade.m_Mask[0], c.rule) << c.format;
    EXPECT_EQ(fade.m_Mask[1], c.rule) << c.format;
  }
}

TEST(BitmapFadeInfo, EmptySurfacesBuildNothing) {
  CBitmapFadeInfo fade;
  CDIB empty;
  EXPECT_FALSE(fade._Build(&empty, 4, 4));
  EXPECT_FALSE(fade._Build(nullptr, 4, 4));
  EXPECT_EQ(fade.m_Mask, nullptr);
}

TEST(BitmapFadeInfo, TheSharedInstanceStartsEmptyWithFullSoftness) {
  CBitmapFadeInfo* info = CBitmapFadeInfo::GetInstance();
  ASSERT_NE(nullptr, info);
  EXPECT_EQ(info, CBitmapFadeInfo::GetInstance());
  EXPECT_EQ(nullptr, info->m_Mask);
  EXPECT_EQ(0, info->m_Width);
  EXPECT_EQ(0, info->m_Height);
  EXPECT_EQ(0, info->m_Pitch);
  EXPECT_EQ(255, info->m_VagueValue);
}

}  // namespace
