/*
 * Checks the ways a texture is drawn, first by the vertices handed to the device and then by the
 * pixels that result. Vertex tests call StartRecording, draw once, and compare the quad that
 * DrawnQuad finds with corners worked out by hand. Pixel tests draw between BeginScene and
 * EndScene and read the target back. The last test runs one mixed script with and without a draw
 * run around it, and demands the same picture and the same states for fewer state calls.
 */
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include "sdk/graphics3d/D3DTexture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <tuple>

namespace Graphics3DTesting {
namespace {

using G3D::CD3DTexture;
using G3D::DRAW_VERTEX;
using G3D::RECTF;

struct XYUV {
  float x, y, u, v;
};

class TextureDrawTest : public GraphicsFixture {
 protected:
  // The vertices of the one DrawPrimitiveUP recorded since recording started.
  std::vector<DRAW_VERTEX> DrawnQuad() {
    // Stays empty when no quad was drawn, which is how a refused draw shows. Calls of another
    // vertex size are skipped, and of several quads the last would win.
    std::vector<DRAW_VERTEX> quad;
    for (const auto& call : Recorded()) {
      if (call.name != "DrawPrimitiveUP" || call.vertices.size() != 4 * sizeof(DRAW_VERTEX)) continue;
      quad.resize(4);
      std::memcpy(quad.data(), call.vertices.data(), call.vertices.size());
    }
    return quad;
  }
  // Corners come as top left, top right, bottom left, bottom right. The size check ends the helper
  // before the loop could read past a short quad.
  static void ExpectQuad(const std::vector<DRAW_VERTEX>& quad, const std::vector<XYUV>& expected) {
    ASSERT_EQ(4u, quad.size());
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(expected[i].x, quad[i].x) << i;
      EXPECT_FLOAT_EQ(expected[i].y, quad[i].y) << i;
      EXPECT_FLOAT_EQ(expected[i].u, quad[i].u) << i;
      EXPECT_FLOAT_EQ(expected[i].v, quad[i].v) << i;
    }
  }
  // A draw must leave stage 0 empty, the vertex shader at 0 and culling at CCW, whatever it set
  // for itself.
  void ExpectStatesAfterADraw() {
    EXPECT_EQ(nullptr, Device()->GetTexture(0));
    EXPECT_EQ(0u, Device()->GetVertexShader());
    EXPECT_EQ(D3DCULL_CCW, Device()->GetRenderState());
  }
  // A managed texture of one colour.
  void MakeSolid(CD3DTexture& texture, int width, int height, D3DCOLOR color) {
    ASSERT_TRUE(texture.Create(width, height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    ASSERT_TRUE(texture.Fill(color));
  }
  // Pixels lie row by row, kClientWidth to a row. The mask drops the top byte, so only colour is
  // compared.
  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[y * kClientWidth + x] & 0xFFFFFF; }
};

TEST_F(TextureDrawTest, VerticesOfThePlainSourceAndPerspectiveForms) {
  StartFrame();
  CD3DTexture texture;
  ASSERT_TRUE(texture.Create(100, 60, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  StartRecording();
  ASSERT_TRUE(texture.Draw(10, 20, 0xFFFFFFFF));
  const std::vector<DRAW_VERTEX> plain = DrawnQuad();
  // The 100x60 picture sits in a 128x64 texture, so its far corner is at u = 100 / 128 = 0.78125
  // and v = 60 / 64 = 0.9375. Positions are half a pixel less than asked, as Direct3D 8 needs to
  // put texels on pixel centres: 10 becomes 9.5.
  ExpectQuad(plain, {{9.5f, 19.5f, 0, 0}, {109.5f, 19.5f, 0.78125f, 0}, {9.5f, 79.5f, 0, 0.9375f},
                     {109.5f, 79.5f, 0.78125f, 0.9375f}});
  EXPECT_EQ(0.0f, plain[0].z);
  EXPECT_EQ(1.0f, plain[0].rhw);
  EXPECT_EQ(0xFFFFFFFFu, plain[0].diffuse);
  ExpectStatesAfterADraw();

  StartRecording();
  // The source rectangle sets both size and texture coordinates: 32 / 128 = 0.25 to 64 / 128 = 0.5
  // across, 16 / 64 = 0.25 to 48 / 64 = 0.75 down.
  ASSERT_TRUE(texture.DrawSrc(0, 0, RECTF{32, 16, 64, 48}, 0x80FFFFFF));
  ExpectQuad(DrawnQuad(), {{-0.5f, -0.5f, 0.25f, 0.25f}, {31.5f, -0.5f, 0.5f, 0.25f}, {-0.5f, 31.5f, 0.25f, 0.75f},
                           {31.5f, 31.5f, 0.5f, 0.75f}});

  D3DMATRIX identity;
  G3D::MatrixIdentity(&identity);
  StartRecording();
  // An identity matrix must give the same corners as the plain Draw.
  ASSERT_TRUE(texture.DrawTransform(&identity, 10, 20, 0xFFFFFFFF));
  const std::vector<DRAW_VERTEX> same = DrawnQuad();
  ExpectQuad(same, {{9.5f, 19.5f, 0, 0}, {109.5f, 19.5f, 0.78125f, 0}, {9.5f, 79.5f, 0, 0.9375f},
                    {109.5f, 79.5f, 0.78125f, 0.9375f}});
  EXPECT_FLOAT_EQ(1.0f, same[3].rhw);
  ExpectStatesAfterADraw();

  CD3DTexture wide;
  ASSERT_TRUE(wide.Create(200, 100, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  D3DMATRIX away;
  // With the eye at distance 700, moving 700 further away halves the picture: 700 / (700 + 700) =
  // 0.5. It shrinks about its centre (100, 50), so the left edge is 100 - 50 - 0.5 = 49.5 and the
  // top 50 - 25 - 0.5 = 24.5.
  G3D::MatrixTranslation(&away, 0, 0, 700);
  StartRecording();
  ASSERT_TRUE(wide.DrawTransform(&away, 0, 0, 0xFFFFFFFF));
  const std::vector<DRAW_VERTEX> half = DrawnQuad();
  ASSERT_EQ(4u, half.size());
  EXPECT_FLOAT_EQ(49.5f, half[0].x);
  EXPECT_FLOAT_EQ(24.5f, half[0].y);
  EXPECT_FLOAT_EQ(149.5f, half[3].x);
  EXPECT_FLOAT_EQ(74.5f, half[3].y);
  // rhw carries the same factor of a half, and z is its reciprocal.
  EXPECT_FLOAT_EQ(0.5f, half[0].rhw);
  EXPECT_FLOAT_EQ(2.0f, half[0].z);

  // A corner at or behind the eye (D = 700 here) draws nothing.
  D3DMATRIX behind;
  // This puts the picture level with the eye, where the distance is 700 - 700 = 0 and no scale
  // exists.
  G3D::MatrixTranslation(&behind, 0, 0, -700);
  StartRecording();
  EXPECT_FALSE(wide.DrawTransform(&behind, 0, 0, 0xFFFFFFFF));
  EXPECT_TRUE(DrawnQuad().empty());
}

TEST_F(TextureDrawTest, FormsFailWithoutATextureOrADevice) {
  StartFrame();
  CD3DTexture texture;
  EXPECT_FALSE(texture.Draw(0, 0, 0xFFFFFFFF));
  EXPECT_FALSE(texture.DrawCopyClip(0, 0, RECT{0, 0, 8, 8}, 0xFFFFFFFF));
  ASSERT_TRUE(texture.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  bool drawn = true;
  // The texture exists by now, but the new thread has no device to draw it with. `drawn` starts as
  // true so that only the call itself can make it false, and join comes before it is read.
  std::thread([&] { drawn = texture.DrawAdd(0, 0, 0xFFFFFFFF); }).join();
  EXPECT_FALSE(drawn);
  EXPECT_FALSE(G3D::DrawFillRect(nullptr, 0, RECTF{0, 0, 1, 1}));
}

TEST_F(TextureDrawTest, PixelsOfTheStems) {
  StartFrame();
  ASSERT_TRUE(m_Frame->BeginScene());
  // Fill: black at alpha 128 over white leaves 127/255.
  Device()->ClearTarget(0xFFFFFFFF);
  // 255 * (1 - 128 / 255) = 127 = 0x7F. The first and the last pixel together show that the fill
  // reaches the edges.
  ASSERT_TRUE(G3D::DrawFillRect(Device(), 0x80000000, RECTF{0, 0, float(kClientWidth), float(kClientHeight)}));
  std::vector<uint32_t> pixels = ReadTarget();
  EXPECT_EQ(0x7F7F7Fu, At(pixels, 0, 0));
  EXPECT_EQ(0x7F7F7Fu, At(pixels, kClientWidth - 1, kClientHeight - 1));

  // Sub: white over grey 0.5 gives black under the quad and nothing else changed.
  CD3DTexture white;
  MakeSolid(white, 16, 16, 0xFFFFFFFF);
  Device()->ClearTarget(0xFF808080);
  // The quad covers 8 to 23 both ways. 0x80 - 0xFF falls below zero and stops at black, while 7
  // and 24 lie just outside.
  ASSERT_TRUE(white.DrawSub(8, 8, 0xFFFFFFFF));
  pixels = ReadTarget();
  EXPECT_EQ(0x000000u, At(pixels, 8, 8));
  EXPECT_EQ(0x000000u, At(pixels, 23, 23));
  EXPECT_EQ(0x808080u, At(pixels, 7, 7));
  EXPECT_EQ(0x808080u, At(pixels, 24, 24));
  ExpectStatesAfterADraw();

  // Copy at alpha 128: the texture's colour times 128/255 of its alpha replaces the picture.
  CD3DTexture colour;
  MakeSolid(colour, 16, 16, 0xFFC08040);
  Device()->ClearTarget(0xFF00FF00);
  // 0xC0, 0x80 and 0x40 times 128 / 255 give 0x60, 0x40 and 0x20. None of the green behind it
  // shows through, unlike with a blend.
  ASSERT_TRUE(colour.DrawCopy(0, 0, 0x80FFFFFF));
  pixels = ReadTarget();
  EXPECT_EQ(0x604020u, At(pixels, 0, 0));
  EXPECT_EQ(0x604020u, At(pixels, 15, 15));
  EXPECT_EQ(0x00FF00u, At(pixels, 16, 16));

  // Clip: only inside, and the viewport comes back.
  G3D::CD3DViewport before;
  Device()->GetViewport(&before);
  Device()->ClearTarget(0xFF000000);
  // The 16x16 source is stretched to 64x48, but the clip ends at 50 and 40. Those edges are
  // exclusive, so (49, 39) is the last white pixel.
  ASSERT_TRUE(white.DrawRectClip(RECTF{0, 0, 64, 48}, RECTF{0, 0, 16, 16}, RECT{0, 0, 50, 40}, 0xFFFFFFFF));
  pixels = ReadTarget();
  EXPECT_EQ(0xFFFFFFu, At(pixels, 49, 39));
  EXPECT_EQ(0x000000u, At(pixels, 50, 39));
  EXPECT_EQ(0x000000u, At(pixels, 49, 40));
  G3D::CD3DViewport after;
  Device()->GetViewport(&after);
  EXPECT_EQ(before.Width, after.Width);
  EXPECT_EQ(before.Height, after.Height);
  m_Frame->EndScene();
}

// A run of one stem's draws gives the pixels and leaves the states of the same draws each
// setting its own states, with draws of other stems, an untextured fill and a change of the
// filter inside it; and it really skips the shared states.
TEST_F(TextureDrawTest, DrawsInARunEqualDrawsSettingTheirOwnStates) {
  StartFrame();
  ASSERT_TRUE(m_Frame->BeginScene());
  CD3DTexture a, b, c;
  // Colours, sizes and alphas differ, so a draw made with the wrong texture or blend changes the
  // picture.
  MakeSolid(a, 16, 16, 0x80C08040);
  MakeSolid(b, 32, 8, 0xFF2060A0);
  MakeSolid(c, 8, 8, 0x40FFFFFF);
  D3DMATRIX turn;
  G3D::MatrixIdentity(&turn);
  // Turns by 0.4 radians about z and then moves by (30, 12).
  turn._11 = turn._22 = std::cos(0.4f);
  turn._12 = std::sin(0.4f);
  turn._21 = -turn._12;
  turn._41 = 30.0f, turn._42 = 12.0f;
  const auto script = [&] {
    a.DrawTransform(&turn, 3, 4, 0xFFFFFFFF);
    a.Draw(20, 10, 0xC0FFFFFF);  // the same texture again
    b.Draw(14, 6, 0xFFFF8080);
    c.DrawAdd(10, 10, 0xFFFFFFFF);
    b.DrawTransform(&turn, 0, 0, 0x80FFFFFF);
    // The fill needs no texture, so the textured draw after it must set up again whatever the fill
    // changed.
    G3D::DrawFillRect(Device(), 0x40FF0000, RECTF{5, 5, 40, 30});
    a.Draw(6, 30, 0xFFFFFFFF);
    c.DrawSub(2, 2, 0xFFFFFFFF);
    b.DrawCopy(40, 40, 0xFFFFFFFF);
    // A filter changed in the middle of a run must still take effect on the next draws. The script
    // sets point filtering again at its end, so that each pass leaves the same filter behind.
    Device()->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
    a.DrawTransform(&turn, 9, 1, 0xFFFFFFFF);
    c.Draw(50, 20, 0xFFFFFFFF);
    Device()->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  };
  // Draws on a fresh background and returns the picture, the states left behind and the number of
  // stage state calls. The calls are fetched before the target is read, so the reading adds
  // nothing to the count.
  const auto drawn = [&](const std::function<void()>& draw) {
    Device()->ClearTarget(0xFF406080);
    StartRecording();
    draw();
    const auto calls = Recorded();
    return std::make_tuple(ReadTarget(), Device()->GetPixelStates(), Device()->GetTexture(0),
                           Device()->GetVertexShader(), Device()->GetRenderState(), Device()->IsAlphaBlend(),
                           std::count_if(calls.begin(), calls.end(),
                                         [](const auto& call) { return call.name == "SetTextureStageState"; }));
  };
  const auto alone = drawn(script);
  // At least one pixel must differ from the background, or the comparisons below could pass on two
  // empty pictures.
  EXPECT_NE(std::count(std::get<0>(alone).begin(), std::get<0>(alone).end(), 0xFF406080u),
            std::ptrdiff_t(std::get<0>(alone).size()));
  for (G3D::DrawStem stem : {G3D::DrawStem::kAlpha, G3D::DrawStem::kAdd, G3D::DrawStem::kSub, G3D::DrawStem::kCopy}) {
    const auto run = drawn([&] {
      // The run lasts as long as this object. It ends with the lambda, so the states are read
      // after the run has closed.
      G3D::CD3DTextureDrawRun drawRun(stem, G3D::kDrawVertexFvf);
      script();
    });
    const int s = int(stem);
    EXPECT_EQ(std::get<0>(alone), std::get<0>(run)) << "stem " << s;
    EXPECT_TRUE(std::get<1>(alone) == std::get<1>(run)) << "stem " << s;
    EXPECT_EQ(std::get<2>(alone), std::get<2>(run)) << "stem " << s;
    EXPECT_EQ(std::get<3>(alone), std::get<3>(run)) << "stem " << s;
    EXPECT_EQ(std::get<4>(alone), std::get<4>(run)) << "stem " << s;
    EXPECT_EQ(std::get<5>(alone), std::get<5>(run)) << "stem " << s;
    // Five draws of the stem but one of them each set the three shared stage states.
    if (stem == G3D::DrawStem::kAlpha) {
      // The bound is 4 * 3 = 12 calls saved. It is a minimum, and only the alpha run is held to
      // it.
      EXPECT_GE(std::get<6>(alone) - std::get<6>(run), 4 * 3) << "stem " << s;
    }
  }
  ExpectStatesAfterADraw();
  m_Frame->EndScene();
}

}  // namespace
}  // namespace Graphics3DTesting
