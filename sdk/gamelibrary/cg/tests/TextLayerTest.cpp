/*
 * Tests the talk image layer that shows text by comparing its picture, pixel for pixel, with the
 * same text rendered directly through CTextureText. One fixture helper builds the layer and
 * another the reference, and both must use the same colours and font size. Further cases cover a
 * refused effect, settings passed on to the still layer inside, and a lost device, where the frame
 * is restored before the layer.
 */
#include "sdk/gamelibrary/cg/tests/CgLayerFixture.h"

#include "platform/d3d8/TestHooks.h"
#include "sdk/gamelibrary/cg/TalkCgImageText.h"
#include "sdk/graphics3d/TextureText.h"

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;

// Both are opaque but far apart in red, green and blue, so a tolerance of 6 per channel cannot
// take one for the other.
constexpr D3DCOLOR kInk = 0xFFFFE0C0, kEdge = 0xFF202040;

class TextLayerTest : public CgLayerFixture {
 protected:
  // The layer is returned even when SetText is expected to fail (ok = false), so that a test can
  // look at its state afterwards.
  std::unique_ptr<CTalkCgImageText> MakeText(const std::string& text, int effect, int faceType, bool ok = true) {
    auto layer = Make<CTalkCgImageText>();
    EXPECT_EQ(ok, layer->SetText(text, kInk, kEdge, effect, faceType, 0, 24)) << faceType << " " << effect;
    return layer;
  }
  // The same text rendered as the layer renders it, in a face type of 0..3.
  std::vector<D3DCOLOR> Reference(const std::string& text, int effect, int faceType, SIZE* size) {
    G3D::CTextureText rendered;
    rendered.SetColor(kInk);
    rendered.m_Font.m_TextColor = kInk;
    rendered.SetEffectColor(kEdge);
    rendered.m_Font.SetFaceType(faceType);
    // Width 0 and height 24 must stay in step with the last two arguments in MakeText, or the
    // pixel comparison fails.
    rendered.m_Font.m_Width = 0;
    rendered.m_Font.m_Height = 24;
    EXPECT_TRUE(rendered.SetText(text, effect, 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    *size = rendered.GetSize();
    return Pixels(&rendered);
  }
};

TEST_F(TextLayerTest, TheTextIsRenderedIntoTheInnerPicture) {
  const std::string text = "炎の剣 Ab";
  // renderedAs is the face type given to the reference: 4 and -1 lie outside 0..3 and must look
  // the same as face type 0.
  struct Case {
    int faceType, renderedAs, effect;
  } cases[] = {{0, 0, 0}, {2, 2, 1}, {4, 0, 2}, {-1, 0, 0}, {3, 3, 8}};
  for (const Case& c : cases) {
    auto layer = MakeText(text, c.effect, c.faceType);
    EXPECT_EQ(14, layer->GetType());
    EXPECT_TRUE(layer->IsCreated());
    SIZE size{};
    const std::vector<D3DCOLOR> expected = Reference(text, c.effect, c.renderedAs, &size);
    int w = 0, h = 0;
    layer->GetImageSize(&w, &h);
    EXPECT_EQ(size.cx, w) << c.faceType;
    EXPECT_EQ(size.cy, h) << c.faceType;
    EXPECT_EQ(expected, Pixels(layer->GetPicture())) << "face type " << c.faceType << " effect " << c.effect;
    // Two blank pictures would also compare equal, so at least one pixel must not be fully
    // transparent.
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](D3DCOLOR p) { return (p >> 24) != 0; }));
  }
}

TEST_F(TextLayerTest, TheTextIsDrawnInItsColourAndTheEffectInItsOwn) {
  for (int effect : {0, 2}) {
    auto layer = MakeText("■田", effect, 0);
    const std::vector<D3DCOLOR> pixels = Pixels(layer->GetPicture());
    // Opaque pixels of either colour (the outline's may be blended a little at its rim).
    auto near = [](D3DCOLOR p, D3DCOLOR c) {
      // Compares channel by channel: against the edge's blue of 0x40 (64), values from 58 to 70
      // pass.
      for (int shift : {0, 8, 16, 24})
        if (std::abs(int(p >> shift & 0xFF) - int(c >> shift & 0xFF)) > 6) return false;
      return true;
    };
    bool ink = false, edge = false;
    for (D3DCOLOR p : pixels) {
      ink |= p == kInk;
      edge |= near(p, kEdge);
    }
    EXPECT_TRUE(ink) << effect;
    EXPECT_EQ(effect != 0, edge) << effect;
  }
}

TEST_F(TextLayerTest, AnEffectOutsideTheKindsFails) {
  auto layer = MakeText("字", 9, 0, false);
  EXPECT_FALSE(layer->IsCreated());
  // Starting from -1 proves that GetImageSize writes the zeros itself when there is no picture.
  int w = -1, h = -1;
  layer->GetImageSize(&w, &h);
  EXPECT_EQ(0, w);
  EXPECT_EQ(0, h);
}

TEST_F(TextLayerTest, SettingsAndDrawsReachTheInnerStillLayer) {
  auto layer = MakeText("Text", 0, 1);
  layer->SetPosition(30, 40);
  layer->SetPositionZ(2);
  layer->SetBright(128);
  layer->SetDrawMode(1);
  layer->SetOffset(3, 4);
  int x = 0, y = 0;
  layer->GetPosition(&x, &y);
  EXPECT_EQ(30, x);
  EXPECT_EQ(40, y);
  EXPECT_EQ(2, layer->GetPositionZ());
  EXPECT_EQ(128, layer->GetBright());
  EXPECT_EQ(1, layer->GetDrawMode());
  layer->SetPositionZ(0);
  // Hidden until its in motion has run, as a still image is.
  EXPECT_TRUE(DrawRecorded([&] { layer->Draw(); }).empty());
  layer->SetInMotion(0, 0);
  layer->BeginInMotion();
  layer->EndInMotion();
  layer->Update();
  const auto quads = DrawRecorded([&] { layer->Draw(); });
  ASSERT_EQ(1u, quads.size());
  EXPECT_NEAR(33.0f - 0.5f, quads[0][0].x, 1e-3);  // position and shake
  EXPECT_NEAR(44.0f - 0.5f, quads[0][0].y, 1e-3);
  EXPECT_EQ(128u, quads[0][0].diffuse >> 24);
  // An animation on the text layer takes effect when it is ended, through the forwarded setters.
  layer->SetSpriteInfoAnimeText("pos_x 200 0 10\n");
  layer->StartSpriteInfoAnime(false);
  layer->EndSpriteInfoAnime();
  layer->GetPosition(&x, &y);
  EXPECT_EQ(200, x);
}

TEST_F(TextLayerTest, TheTextShowsAgainAfterADeviceLoss) {
  auto layer = MakeText("復元", 2, 0);
  // Copied out before the loss, so the comparison does not depend on the texture surviving it.
  const std::vector<D3DCOLOR> before = Pixels(layer->GetPicture());
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  layer->Restore();
  EXPECT_EQ(before, Pixels(layer->GetPicture()));
}

}  // namespace
}  // namespace GameBaseTesting
