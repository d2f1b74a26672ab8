/*
 * Checks the motion blur by recording the quads it draws, reading pixels back from the target and
 * looking at its members directly. Begin sets an opacity and takes a texture, the first Draw puts
 * no trail on the target, and later draws blend the kept frame over the new one. Update steps a
 * running fade and drops the texture when the opacity reaches zero. Whether a texture is held also
 * depends on the card's memory and on a device loss being restored.
 */
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/transition/MotionBlur3D.h"

namespace Graphics3DTesting {
namespace {

class MotionBlur3DTest : public GraphicsFixture {
 protected:
  // The diffuse colour of every textured quad the trail drew in one frame.
  std::vector<D3DCOLOR> TrailDraws(G3D::CMotionBlur3D& blur) {
    StartRecording();
    EXPECT_TRUE(blur.Draw());
    std::vector<D3DCOLOR> colors;
    for (const auto& call : Recorded()) {
      // One trail quad is exactly four DRAW_VERTEX records, so other recorded calls are passed
      // over.
      if (call.name != "DrawPrimitiveUP" || call.vertices.size() != 4 * sizeof(G3D::DRAW_VERTEX)) continue;
      G3D::DRAW_VERTEX first;
      std::memcpy(&first, call.vertices.data(), sizeof first);
      colors.push_back(first.diffuse);
    }
    return colors;
  }
  uint32_t Pixel() { return ReadTarget()[kClientWidth * 10 + 10] & 0xFFFFFF; }
};

TEST_F(MotionBlur3DTest, TheFirstFrameOnlyCopiesThenTheTrailIsDrawnAtItsOpacity) {
  StartFrame();
  ASSERT_TRUE(m_Frame->BeginScene());
  // At 100 and 127 one quad carries the opacity itself, 100 being 0x64. At 128 and 200 three quads
  // carry half of it each, so 200 gives 100, again 0x64.
  const struct { int alpha; std::vector<D3DCOLOR> draws; } cases[] = {
      {100, {0x64FFFFFF}},
      {127, {0x7FFFFFFF}},
      {128, {0x40FFFFFF, 0x40FFFFFF, 0x40FFFFFF}},
      {200, {0x64FFFFFF, 0x64FFFFFF, 0x64FFFFFF}},
  };
  for (const auto& c : cases) {
    G3D::CMotionBlur3D blur;
    blur.Begin(c.alpha);
    ASSERT_NE(nullptr, blur.m_Texture);
    EXPECT_TRUE(TrailDraws(blur).empty()) << c.alpha;
    EXPECT_EQ(c.draws, TrailDraws(blur)) << c.alpha;
    // A second trail frame must match the first, since only the opening draw differs.
    EXPECT_EQ(c.draws, TrailDraws(blur)) << c.alpha;
  }
}

TEST_F(MotionBlur3DTest, TheTrailShowsThePreviousFrame) {
  StartFrame();
  ASSERT_TRUE(m_Frame->BeginScene());
  G3D::CMotionBlur3D blur;
  blur.Begin(100);
  Device()->ClearTarget(0xFFFF0000);
  blur.Draw();
  EXPECT_EQ(0xFF0000u, Pixel());  // the first frame is left alone
  Device()->ClearTarget(0xFF0000FF);
  blur.Draw();
  const uint32_t mixed = Pixel();
  // Red at 100/255 over blue.
  EXPECT_NEAR(100, int(mixed >> 16), 1);
  EXPECT_EQ(0u, (mixed >> 8) & 0xFF);
  EXPECT_NEAR(155, int(mixed & 0xFF), 1);
}

TEST_F(MotionBlur3DTest, AFadeLowersTheOpacityAndItsLastUpdateStopsTheTrail) {
  StartFrame();
  G3D::CMotionBlur3D blur;
  blur.Begin(200);
  blur.Update();
  EXPECT_EQ(200, blur.m_Alpha);  // no fade running
  blur.m_IsFade = true;
  // Four steps from 200 to 0 lower the opacity by 50 per Update.
  blur.m_Counter.Set(blur.m_Alpha, 0, 4);
  std::vector<int> alphas;
  while (blur.m_Texture) {
    blur.Update();
    alphas.push_back(blur.m_Alpha);
    // Ends the loop if the texture is never released.
    ASSERT_LE(alphas.size(), 4u);
  }
  EXPECT_EQ((std::vector<int>{150, 100, 50, 0}), alphas);
  EXPECT_FALSE(blur.m_IsFade);
  EXPECT_TRUE(blur.Draw());  // off: nothing to draw
}

TEST_F(MotionBlur3DTest, NeedsMoreThanFortyMebibytes) {
  for (DWORD mebibytes : {40u, 41u}) {
    Machine machine;
    machine.textureMiB = mebibytes;
    // The old device goes before one with other texture memory is made.
    m_Frame.reset();
    StartFrame(machine);
    G3D::CMotionBlur3D blur;
    blur.Begin(100);
    EXPECT_EQ(mebibytes > 40, blur.m_Texture != nullptr) << mebibytes;
    EXPECT_EQ(mebibytes > 40 ? 100 : 0, blur.m_Alpha);
  }
}

TEST_F(MotionBlur3DTest, ALossKeepsTheSettingsAndTakesTheTextureAgain) {
  StartFrame();
  G3D::CMotionBlur3D blur;
  blur.Begin(180);
  blur.Draw();
  blur.m_IsFade = true;
  blur.m_Counter.Set(180, 0, 10);
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->IsDeviceLost());
  ASSERT_TRUE(m_Frame->RestoreDevice());
  ASSERT_NE(nullptr, blur.m_Texture);
  EXPECT_EQ(180, blur.m_Alpha);
  EXPECT_TRUE(blur.m_IsFade);
  EXPECT_TRUE(blur.m_IsFirstFrame);  // the new texture holds no frame yet
  EXPECT_FALSE(blur.m_IsRestore);
  blur.Update();
  // The fade goes on where it stood: 180 less a tenth is 162.
  EXPECT_EQ(162, blur.m_Alpha);
}

TEST_F(MotionBlur3DTest, ReleasingAfterTheDeviceIsGoneTouchesNothing) {
  StartFrame();
  auto blur = std::make_unique<G3D::CMotionBlur3D>();
  blur->Begin(100);
  ASSERT_NE(nullptr, blur->m_Texture);
  m_Frame.reset();
  blur.reset();  // must not reach into the destroyed device's pool
}

}  // namespace
}  // namespace Graphics3DTesting
