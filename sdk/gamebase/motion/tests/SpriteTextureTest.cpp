/*
 * Takes a sprite through loading, placement, drawing, release, and suspend and resume. The tests
 * load a small bitmap written to the fixture's folder, or name a missing one. They then check the
 * sprite's public fields, its texture, or the quads recorded from StartRecording on.
 */
#include "sdk/gamebase/tests/GameBaseFixture.h"

#include "sdk/gamebase/motion/SpriteTexture.h"

namespace GameBaseTesting {
namespace {

using VostGameSDK4th::GameBase::CSpriteTexture;

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class SpriteTextureTest : public GameBaseFixture {
 protected:
  std::string WritePicture(int width, int height) {
    // Pixels are given blue first: {10, 20, 30} reads back from the texture as 0xFF1E140A.
    std::vector<std::vector<bmpfixture::Pixel>> rows(height, std::vector<bmpfixture::Pixel>(width, {10, 20, 30, 0}));
    return m_Folder.Write("sprite.bmp", bmpfixture::MakeBmp(rows, 24));
  }
  bmpfixture::Folder m_Folder;
};

TEST_F(SpriteTextureTest, PlacesTheImageAndDrawsItWithTheOffset) {
  CSpriteTexture sprite;
  ASSERT_TRUE(sprite.Load(WritePicture(64, 32)));
  EXPECT_EQ(255, sprite.m_Alpha);
  sprite.SetPosition(10, 20);
  // Right is 10 + 64 = 74 and bottom 20 + 32 = 52. The inner parentheses keep the commas in the
  // braces from splitting the macro's arguments.
  EXPECT_TRUE((RECT{10, 20, 74, 52} == sprite.m_DestRect));
  EXPECT_TRUE((RECT{0, 0, 64, 32} == sprite.m_SrcRect));
  sprite.SetAlpha(300);
  EXPECT_EQ(255, sprite.m_Alpha);
  sprite.SetAlpha(-1);
  EXPECT_EQ(0, sprite.m_Alpha);
  sprite.SetAlpha(128);

  sprite.m_OffsetX = 5;
  sprite.m_OffsetY = 7;
  StartRecording();
  sprite.Draw();
  const auto quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  // 10 + 5 = 15, less the half pixel that lines texels up with pixels in Direct3D 8.
  EXPECT_FLOAT_EQ(15 - 0.5f, quads[0][0].x);
  EXPECT_FLOAT_EQ(27 - 0.5f, quads[0][0].y);
  EXPECT_FLOAT_EQ(79 - 0.5f, quads[0][3].x);
  EXPECT_FLOAT_EQ(59 - 0.5f, quads[0][3].y);
  // Alpha 128 is the 0x80 on top; white leaves the picture's colours unchanged.
  EXPECT_EQ(0x80FFFFFFu, quads[0][0].diffuse);
  EXPECT_TRUE((RECT{10, 20, 74, 52} == sprite.m_DestRect)) << "the offset moves the drawing only";

  sprite.Release();
  EXPECT_EQ(0, sprite.m_Alpha);
  EXPECT_TRUE((RECT{0, 0, 0, 0} == sprite.m_DestRect));
  EXPECT_EQ(5, sprite.m_OffsetX) << "the offset stays";
}

TEST_F(SpriteTextureTest, AFileThatCannotLoadDrawsNothing) {
  CSpriteTexture sprite;
  EXPECT_FALSE(sprite.Load(m_Folder.Path("missing.bmp")));
  StartRecording();
  sprite.Draw();
  EXPECT_TRUE(DrawnQuads().empty());
}

TEST_F(SpriteTextureTest, SuspendFreesTheDeviceTexturesAndResumeRemakesThem) {
  CSpriteTexture sprite;
  ASSERT_TRUE(sprite.Load(WritePicture(8, 8)));
  sprite.Suspend();
  EXPECT_FALSE(sprite.m_Texture.IsCreated());
  sprite.Resume();
  EXPECT_TRUE(sprite.m_Texture.IsCreated());
  // A texel of the last row and column shows that the pixels came back, not just a texture.
  EXPECT_EQ(0xFF1E140Au, G3D::GetTexturePixel(&sprite.m_Texture, 7, 7));
}

}  // namespace
}  // namespace GameBaseTesting
