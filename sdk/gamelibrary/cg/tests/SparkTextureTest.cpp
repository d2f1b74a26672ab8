#include "sdk/gamelibrary/cg/tests/CgEffectFixture.h"

#include "platform/win32/kernel/TimeApi.h"
#include "sdk/gamelibrary/cg/SparkTexture.h"

namespace GameBaseTesting {
namespace {

using VostGameSDK4th::GameLibrary::CSparkTexture;

class SparkTextureTest : public CgEffectFixture {
 protected:
  // Both spark pictures of one size, so either choice draws the same rectangle.
  void WriteSparks(int width, int height, D3DCOLOR color = 0xFF808080) {
    WriteSolidBmp("zanobj/zan006-000.bmp", width, height, color);
    WriteSolidBmp("zanobj/zan006-001.bmp", width, height, color);
  }
};

TEST_F(SparkTextureTest, SparkIsCentredOnItsPointAndMovedByTheOffset) {
  WriteSparks(128, 96);
  CSparkTexture sparks;
  sparks.Load();
  sparks.Spawn(200, 150);
  const RECT& dest = sparks.GetSparks().front().dest;
  EXPECT_EQ(136, dest.left);
  EXPECT_EQ(102, dest.top);
  EXPECT_EQ(264, dest.right);
  EXPECT_EQ(198, dest.bottom);
  for (int offset : {0, 20}) {
    sparks.m_OffsetX = offset;
    const auto quads = TexturedQuads(Record([&] { sparks.Draw(); }));
    ASSERT_EQ(1u, quads.size()) << offset;
    EXPECT_FLOAT_EQ(136.0f + float(offset) - 0.5f, quads[0][0].x) << offset;
    EXPECT_FLOAT_EQ(102.0f - 0.5f, quads[0][0].y) << offset;
    EXPECT_FLOAT_EQ(264.0f + float(offset) - 0.5f, quads[0][3].x) << offset;
    EXPECT_FLOAT_EQ(198.0f - 0.5f, quads[0][3].y) << offset;
  }
  // The record keeps its own rectangle.
  EXPECT_EQ(136, sparks.GetSparks().front().dest.left);
}

TEST_F(SparkTextureTest, FadeRunsByDrawsAndLifeByUpdates) {
  WriteSparks(16, 16);
  CSparkTexture sparks;
  sparks.Load();
  sparks.Spawn(8, 8);
  // The fade is in the colour bytes, which the additive blend weighs by; the alpha stays full.
  std::vector<int> greys;
  for (int draw = 1; draw <= 35; ++draw) {
    const auto quads = TexturedQuads(Record([&] { sparks.Draw(); }));
    ASSERT_EQ(1u, quads.size()) << draw;
    const D3DCOLOR diffuse = quads[0][0].diffuse;
    greys.push_back(int(diffuse & 0xFF));
    EXPECT_EQ(0xFF000000u | (diffuse & 0xFF) * 0x010101u, diffuse) << draw;
  }
  EXPECT_EQ(248, greys[0]);
  EXPECT_EQ(239, greys[1]);
  EXPECT_EQ(231, greys[2]);
  for (int n = 1; n <= 35; ++n) EXPECT_EQ(n >= 30 ? 0 : 256 + (-256 * n) / 30, greys[n - 1]) << "draw " << n;
  // 35 draws leave it listed; the 35th update removes it.
  for (int update = 1; update < 35; ++update) {
    sparks.Update();
    EXPECT_EQ(1u, sparks.GetSparks().size()) << update;
  }
  sparks.Update();
  EXPECT_TRUE(sparks.GetSparks().empty());
}

TEST_F(SparkTextureTest, PictureChoiceFollowsTheMillisecond) {
  WriteSolidBmp("zanobj/zan006-000.bmp", 8, 8, 0xFF808080);
  WriteSolidBmp("zanobj/zan006-001.bmp", 16, 4, 0xFF808080);
  CSparkTexture sparks;
  sparks.Load();
  int chosenA = 0;
  for (DWORD ms = 0; ms < 64; ++ms) {
    VostDriveClock(5000 + ms);
    sparks.Spawn(100, 100);
    sparks.Spawn(100, 100);
    const auto& second = sparks.GetSparks().back();
    const auto& first = *std::prev(sparks.GetSparks().end(), 2);
    EXPECT_EQ(first.imageA, second.imageA) << "the same millisecond, the same picture";
    // The rectangle is the chosen picture's size.
    EXPECT_EQ(second.imageA ? 8 : 16, second.dest.right - second.dest.left);
    chosenA += second.imageA ? 1 : 0;
  }
  EXPECT_GT(chosenA, 8);
  EXPECT_LT(chosenA, 56);
}

// On the screen: the spark adds its light and the light fades with the draws, to nothing by the
// 30th, also after a lost device.
TEST_F(SparkTextureTest, SparkAddsOntoThePictureFadesAndDrawsAgainAfterALostDevice) {
  WriteSparks(16, 16, 0xFFFFFFFF);
  CSparkTexture sparks;
  sparks.Load();
  sparks.Spawn(16, 16);
  std::vector<int> added;
  for (int draw = 1; draw <= 30; ++draw) {
    if (draw == 10) LoseAndRestoreDevice();
    Device()->BeginScene();
    Device()->ClearTarget(0xFF101010);
    SetFilter(D3DTEXF_POINT);
    sparks.Draw();
    Device()->EndScene();
    const auto pixels = ReadTarget();
    const int inside = int(pixels[kClientWidth * 16 + 16] & 0xFF), outside = int(pixels[kClientWidth * 30 + 30] & 0xFF);
    added.push_back(inside - 0x10);
    EXPECT_EQ(0x10, outside) << draw;
  }
  // The additive stem adds the source colour weighted by itself: white darkened to 248 adds 241.
  EXPECT_NEAR(248 * 248 / 255, added.front(), 2);
  for (size_t n = 1; n < added.size(); ++n) EXPECT_LE(added[n], added[n - 1]) << "draw " << n + 1;
  EXPECT_LT(added[4], added.front() - 40);
  EXPECT_NEAR(128 * 128 / 255, added[14], 2) << "half way";
  EXPECT_EQ(0, added.back());
}

TEST_F(SparkTextureTest, MissingPicturesDrawNothing) {
  CSparkTexture sparks;
  sparks.Load();
  sparks.Spawn(10, 10);
  EXPECT_TRUE(TexturedQuads(Record([&] { sparks.Draw(); })).empty());
  EXPECT_EQ(1u, sparks.GetSparks().size());
}

}  // namespace
}  // namespace GameBaseTesting
