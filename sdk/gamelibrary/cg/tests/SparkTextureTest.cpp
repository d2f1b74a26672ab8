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
  std::vector<int> alphas;
  for (int draw = 1; draw <= 35; ++draw) {
    const auto quads = TexturedQuads(Record([&] { sparks.Draw(); }));
    ASSERT_EQ(1u, quads.size()) << draw;
    alphas.push_back(int(quads[0][0].diffuse >> 24));
    EXPECT_EQ(0xFFFFFFu, quads[0][0].diffuse & 0xFFFFFF);
  }
  EXPECT_EQ(248, alphas[0]);
  EXPECT_EQ(239, alphas[1]);
  EXPECT_EQ(231, alphas[2]);
  for (int n = 1; n <= 35; ++n) EXPECT_EQ(n >= 30 ? 0 : 256 + (-256 * n) / 30, alphas[n - 1]) << "draw " << n;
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

TEST_F(SparkTextureTest, SparkAddsOntoThePictureAndDrawsAgainAfterALostDevice) {
  WriteSparks(16, 16, 0xFF808080);
  CSparkTexture sparks;
  sparks.Load();
  sparks.Spawn(16, 16);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) LoseAndRestoreDevice();
    Device()->BeginScene();
    Device()->ClearTarget(0xFF404040);
    SetFilter(D3DTEXF_POINT);
    sparks.Draw();
    Device()->EndScene();
    const auto pixels = ReadTarget();
    // The additive stem adds the source colour weighted by itself.
    const int expected = 0x40 + 0x80 * 0x80 / 255;
    const int inside = int(pixels[kClientWidth * 16 + 16] & 0xFF), outside = int(pixels[kClientWidth * 30 + 30] & 0xFF);
    EXPECT_NEAR(expected, inside, 2) << pass;
    EXPECT_EQ(0x40, outside) << pass;
  }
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
