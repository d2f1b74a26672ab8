/*
 * Checks the two single-direction blur passes and the stretching variant, both by the shader
 * weights their draws carry and by the pixels they leave. The source is a one-pixel white line on
 * black, so what a pass does shows as a spread across that line. Each test starts a frame before
 * it makes the textures, runs a blur and then either compares the recorded weights or copies the
 * target back to read it. The textures are members, so a test that makes them more than once
 * releases them first.
 */
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include <cmath>

#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/transition/GaussianBlur.h"

namespace Graphics3DTesting {
namespace {

class GaussianBlurTest : public GraphicsFixture {
 protected:
  // A 32x16 picture: black with one white column at x = 8 (white rows for the vertical pass).
  void MakeLine(bool vertical) {
    ASSERT_TRUE(m_Source.Create(32, 16, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    ASSERT_TRUE(m_Source.Fill(0xFF000000));
    // RECT excludes its right and bottom edges, so {8, 0, 9, 16} is exactly column 8. The line
    // lies across the pass's axis, at position 8 in both directions, which lets Row and the
    // expectations serve both.
    const RECT line = vertical ? RECT{0, 8, 32, 9} : RECT{8, 0, 9, 16};
    ASSERT_TRUE(m_Source.FillRect(0xFFFFFFFF, line));
    // Direct3D 8 allows render-target textures only in the default pool, hence the different pool
    // from the source's.
    ASSERT_TRUE(m_Target.Create(32, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  }
  // The pass's pixel-shader weights, one array of the four tap weights per draw.
  std::vector<std::vector<float>> Pass(bool vertical, double sigma, bool* result) {
    StartRecording();
    *result = vertical ? G3D::GaussianBlurVertical(Device(), &m_Target, &m_Source, sigma)
                       : G3D::GaussianBlurHorizontal(Device(), &m_Target, &m_Source, sigma);
    std::vector<std::vector<float>> draws, pending;
    std::vector<float> weights;
    for (const auto& call : Recorded()) {
      if (call.name == "SetPixelShaderConstant") {
        weights.clear();
        // A shader constant is a register of four floats, and the weight is read from the first of
        // each: floats 0, 4, 8 and 12. The call therefore has to set at least four registers at
        // once.
        for (int k = 0; k < 4; ++k) weights.push_back(call.floats[k * 4]);
      }
      // The weights set last are the ones a draw uses, so they are stored at the draw and not when
      // they are set.
      if (call.name == "DrawPrimitive") draws.push_back(weights);
    }
    return draws;
  }
  // One channel of the blurred target along the pass's axis, at positions 0..15.
  std::vector<int> Row(bool vertical) {
    std::vector<int> row;
    D3DLOCKED_RECT locked;
    EXPECT_TRUE(m_Target.BeginSurface());
    IDirect3DSurface8* level = m_Target.GetD3DSurface()->m_D3DSurface;
    // A default-pool render target cannot be locked, so its pixels are copied to a separate
    // surface and read there.
    IDirect3DSurface8* copy = Device()->CreateSurface(32, 16, D3DFMT_A8R8G8B8);
    const RECT all{0, 0, 32, 16};
    const POINT origin{0, 0};
    Device()->CopyRects(copy, level, &origin, &all);
    copy->LockRect(&locked, nullptr, 0);
    // Sixteen positions are the full height but only the left half of the width, which is enough
    // for a line at position 8.
    for (int i = 0; i < 16; ++i) {
      const int x = vertical ? 4 : i, y = vertical ? i : 4;
      // Pitch counts bytes and may exceed 32 * 4, so the row is found on the byte pointer before
      // the cast to pixels. The low byte is blue, and in a grey picture it stands for the other
      // colours too.
      row.push_back(reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] & 0xFF);
    }
    copy->UnlockRect();
    copy->Release();
    m_Target.EndSurface();
    return row;
  }

  G3D::CD3DTexture m_Source, m_Target;
};

TEST_F(GaussianBlurTest, WeightsAndDrawsBySigma) {
  StartFrame();
  const float w1 = std::exp(-0.5f), w2 = std::exp(-2.0f), w3 = std::exp(-4.5f);
  const float total = 2 * (w1 + w2 + w3) + 1;
  EXPECT_NEAR(2.5059f, total, 1e-4);
  // Sigma 1 gives radius 3, so seven weights, too many for one draw of four taps. The first draw
  // takes offsets -3 to 0 (about 0.004, 0.054, 0.242, 0.399), the second 1 to 3 and a zero for the
  // spare tap. Over both draws they add up to 1, which keeps the brightness.
  const std::vector<std::vector<float>> sigmaOne = {{w3 / total, w2 / total, w1 / total, 1 / total},
                                                    {w1 / total, w2 / total, w3 / total, 0}};
  const struct { double sigma; std::vector<std::vector<float>> draws; } cases[] = {
      {0.0, {{1, 0, 0, 0}}},
      {0.3, {{1, 0, 0, 0}}},  // 0.9 truncates to no radius: the single weight 1
      {1.0, sigmaOne},
      {-1.0, sigmaOne},
  };
  for (bool vertical : {false, true}) {
    m_Source.Release();
    m_Target.Release();
    MakeLine(vertical);
    for (const auto& c : cases) {
      bool result = false;
      const auto draws = Pass(vertical, c.sigma, &result);
      EXPECT_TRUE(result);
      // Must stop the test on a mismatch, because the loop below indexes the expected draws by the
      // recorded ones.
      ASSERT_EQ(c.draws.size(), draws.size()) << c.sigma;
      for (size_t d = 0; d < draws.size(); ++d)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(c.draws[d][k], draws[d][k], 1e-6) << c.sigma << " draw " << d;
    }
  }
}

TEST_F(GaussianBlurTest, SigmaZeroCopiesAndSigmaOneSpreadsTheLine) {
  StartFrame();
  ASSERT_TRUE(m_Frame->BeginScene());
  for (bool vertical : {false, true}) {
    m_Source.Release();
    m_Target.Release();
    MakeLine(vertical);
    bool result = false;
    Pass(vertical, 0.0, &result);
    ASSERT_TRUE(result);
    // A single weight of 1 must reproduce the line exactly; a shift of even part of a texel would
    // change position 8 or a neighbour.
    std::vector<int> copy(16, 0);
    copy[8] = 255;
    EXPECT_EQ(copy, Row(vertical));
    // Sigma 1 spreads the line over its neighbours. The taps are clamped to the image at each
    // vertex of the full-target quad, so the spread is not the exact kernel (see the pass).
    Pass(vertical, 1.0, &result);
    const std::vector<int> row = Row(vertical);
    EXPECT_LT(row[8], 255);
    EXPECT_GT(row[8], 0);
    EXPECT_GT(row[7], 0);
    EXPECT_GT(row[9], 0);
    // Radius 3 around position 8 reaches 5 to 11, so these positions lie beyond the kernel and
    // stay black.
    for (int i : {0, 1, 2, 3, 13, 14, 15}) EXPECT_EQ(0, row[i]) << i;
  }
}

TEST_F(GaussianBlurTest, StatesComeBackAfterAPass) {
  StartFrame();
  MakeLine(false);
  Device()->EnableAlphaBlend(false);
  Device()->SetRenderState(D3DCULL_CW);
  G3D::CD3DViewport before;
  Device()->GetViewport(&before);
  bool result = false;
  Pass(false, 1.0, &result);
  ASSERT_TRUE(result);
  EXPECT_FALSE(Device()->IsAlphaBlend());
  EXPECT_EQ(D3DCULL_CW, Device()->GetRenderState());
  // A shader or source texture left bound would affect whatever is drawn next.
  EXPECT_EQ(0u, Device()->GetPixelShader());
  EXPECT_EQ(nullptr, Device()->GetTexture(0));
  G3D::CD3DViewport after;
  Device()->GetViewport(&after);
  EXPECT_EQ(before.Width, after.Width);
  EXPECT_EQ(kClientWidth, int(ReadTarget().size() / kClientHeight));
}

TEST_F(GaussianBlurTest, CardsWithoutFourStagesOrPixelShadersDrawNothing) {
  // Each card lacks just one requirement: the first has the shader version but three stages, the
  // second has eight stages but no shaders.
  const struct { DWORD pixelShader; DWORD stages; } cards[] = {{D3DPS_VERSION(1, 4), 3}, {0, 8}};
  for (const auto& card : cards) {
    Machine machine;
    machine.pixelShader = card.pixelShader;
    m_Source.Release();
    m_Target.Release();
    // The textures are released before the frame goes, and only then is a frame with the next card
    // started.
    m_Frame.reset();
    StartFrame(machine);
    Caps()->m_Caps.MaxTextureBlendStages = card.stages;
    MakeLine(false);
    bool result = true;
    EXPECT_TRUE(Pass(false, 1.0, &result).empty());
    EXPECT_FALSE(result);
    EXPECT_FALSE(G3D::GaussianBlurVertical(Device(), &m_Target, &m_Source, 1.0));
  }
  EXPECT_FALSE(G3D::GaussianBlurHorizontal(nullptr, &m_Target, &m_Source, 1.0));
  EXPECT_FALSE(G3D::GaussianBlurHorizontal(Device(), nullptr, &m_Source, 1.0));
}

TEST_F(GaussianBlurTest, StretchTakesAnyPictureToTheTargetsSizeFirst) {
  Machine machine;
  // The limit of 32 forces the 64 pixel wide picture into several tiles, while the 32x16 target
  // still fits in one texture.
  machine.maxTextureSize = 32;
  StartFrame(machine);
  ASSERT_TRUE(m_Frame->BeginScene());
  // A tiled picture of twice the target's size with a white line two pixels wide at x = 16.
  G3D::CTextureMulti picture;
  ASSERT_TRUE(picture.Create(64, 32, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_GT(picture.GetTileNum().cx, 1);
  ASSERT_TRUE(picture.Fill(0xFF000000));
  ASSERT_TRUE(picture.FillRect(0xFFFFFFFF, RECT{16, 0, 18, 32}));
  ASSERT_TRUE(m_Target.Create(32, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  // Getting the render target adds a reference to the surface, so both pointers are released after
  // the comparison.
  IDirect3DSurface8* before = Device()->GetRenderTargetSurface();
  ASSERT_TRUE(G3D::GaussianBlurHorizontalStretch(Device(), &m_Target, &picture, 0.0));
  IDirect3DSurface8* after = Device()->GetRenderTargetSurface();
  EXPECT_EQ(before, after);
  before->Release();
  after->Release();
  const std::vector<int> row = Row(false);
  // Halving the width takes columns 16 and 17 to column 8. The bound is below 255 to leave room
  // for the filter mixing in some black.
  EXPECT_GT(row[8], 200);
  for (int i : {0, 4, 12, 15}) EXPECT_EQ(0, row[i]) << i;
  // Sigma 1 spreads it.
  ASSERT_TRUE(G3D::GaussianBlurHorizontalStretch(Device(), &m_Target, &picture, 1.0));
  const std::vector<int> spread = Row(false);
  EXPECT_GT(spread[7], 0);
  EXPECT_GT(spread[9], 0);
  EXPECT_LT(spread[8], row[8]);
  EXPECT_FALSE(G3D::GaussianBlurHorizontalStretch(nullptr, &m_Target, &picture, 1.0));
  EXPECT_FALSE(G3D::GaussianBlurHorizontalStretch(Device(), nullptr, &picture, 1.0));
  EXPECT_FALSE(G3D::GaussianBlurHorizontalStretch(Device(), &m_Target, nullptr, 1.0));
}

}  // namespace
}  // namespace Graphics3DTesting
