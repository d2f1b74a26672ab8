// What lets a caller keep something made from a texture while the texture stays the same: a
// content stamp that every way of changing the pixels renews and drawing leaves alone, and the
// device states a draw reads besides its own.
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/TextureSingle.h"

#include <functional>
#include <optional>

namespace Graphics3DTesting {
namespace {

using G3D::CD3DTexture;

// The base SetUp has to run before StartFrame, since it builds the blend tables and points the
// data home at the scratch folder that the window and device then use. Tests in this class can
// therefore use Device() from their first line.
class ContentStampTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    StartFrame();
  }
};

TEST_F(ContentStampTest, EveryWayThePixelsCanChangeGivesANewStampAndDrawingNone) {
  // Both textures live through the whole table, and each case starts from the state the previous
  // one left. `other` is the source of the copy case and is never written again by the test.
  CD3DTexture texture, other;
  ASSERT_TRUE(texture.Create(16, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(other.Create(16, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(other.Fill(0xFF00FF00));
  struct Case {
    const char* what;
    std::function<void()> act;
    bool changes;
  };
  const Case cases[] = {
      {"filled", [&] { texture.Fill(0xFF112233); }, true},
      {"a rectangle filled", [&] { texture.FillRect(0xFF445566, RECT{2, 2, 4, 4}); }, true},
      {"cleared", [&] { texture.Clear(); }, true},
      {"written while locked",
       [&] {
         // A failed ASSERT in a lambda leaves only the lambda, so the loop below still compares
         // the stamps for this case.
         ASSERT_TRUE(texture.Lock());
         texture.GetBits()[0] = 0x7F;
         texture.Unlock();
       },
       true},
      {"copied into", [&] { texture.CopyFromD3DTexture(&other, 0, 0, 0, 0, 4, 4); }, true},
      {"unloaded and reloaded",
       [&] {
         // The stamps are compared only after both calls, so the case doesn't tell which of the
         // two renews it.
         texture.Unload();
         texture.Reload();
       },
       true},
      {"created again", [&] { texture.Create(16, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false); }, true},
      {"remade by a device reset",
       [&] {
         vost::d3d8::LoseDevice(Raw(), TRUE);
         ASSERT_TRUE(m_Frame->RestoreDevice());
       },
       true},
      {"drawn",
       [&] {
         Device()->BeginScene();
         texture.Draw(0.0f, 0.0f, 0xFFFFFFFF);
         Device()->EndScene();
       },
       false},
      {"bound to a stage and taken off",
       [&] {
         Device()->SetTexture(1, &texture);
         // Taking the texture off again keeps the stage from holding it in the cases that follow.
         Device()->SetTexture(1, nullptr);
       },
       false},
      {"asked its sizes and format",
       [&] {
         texture.GetSize();
         texture.GetTextureSize();
         texture.GetFormat();
       },
       false},
  };
  for (const Case& c : cases) {
    // The stamp is read again before each act, so a case is judged by its own change and not by an
    // earlier one.
    const uint64_t before = texture.GetContentStamp();
    c.act();
    EXPECT_EQ(c.changes, texture.GetContentStamp() != before) << c.what;
    // Stamps must differ between textures too. A copy may not take over its source's stamp, and a
    // plain counter per texture could make two of them meet.
    EXPECT_NE(other.GetContentStamp(), texture.GetContentStamp()) << c.what;
  }
  // A texture made where a released one lived never repeats its stamp.
  std::optional<CD3DTexture> first;
  // An optional keeps its value inside itself, so the second emplace builds the new texture at the
  // address of the first. A stamp made from the address, or counted from zero in each object,
  // would repeat here.
  first.emplace();
  ASSERT_TRUE(first->Create(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  const uint64_t gone = first->GetContentStamp();
  first.reset();
  first.emplace();
  ASSERT_TRUE(first->Create(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_NE(gone, first->GetContentStamp());
}

TEST_F(ContentStampTest, APicturesStampFollowsEachTileAndRenderTargetsHaveNone) {
  G3D::CTextureMulti picture;
  // Zero means there is no stamp to compare. An uncreated picture gives it, and so does the render
  // target at the end of this test.
  EXPECT_EQ(0u, G3D::ContentStamp(&picture)) << "not created";
  ASSERT_TRUE(picture.Create(800, 600, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // Three columns (800 = 512 + 256 + 32) by two rows (600 fits in 512 + 128) make the 6 tiles.
  ASSERT_EQ(6, picture.GetTileNum().cx * picture.GetTileNum().cy);
  uint64_t stamp = G3D::ContentStamp(&picture);
  EXPECT_NE(0u, stamp);
  // A pixel in each tile's corner of the 512 + 256 + 32 by 512 + 128 grid.
  for (const POINT at : {POINT{0, 0}, POINT{600, 0}, POINT{790, 0}, POINT{0, 550}, POINT{600, 550}, POINT{790, 590}}) {
    // One texel lies in one tile only: x = 600 falls in the column from 512 to 767 and x = 790 in
    // the one from 768. A picture's stamp that missed some tile would stay the same for that
    // point.
    picture.FillRect(0xFF808080, RECT{at.x, at.y, at.x + 1, at.y + 1});
    const uint64_t now = G3D::ContentStamp(&picture);
    EXPECT_NE(stamp, now) << at.x << "," << at.y;
    // The baseline moves on, so each fill must change the stamp the previous fill left.
    stamp = now;
  }
  Device()->BeginScene();
  picture.Draw(0.0f, 0.0f, 0xFFFFFFFF);
  Device()->EndScene();
  EXPECT_EQ(stamp, G3D::ContentStamp(&picture)) << "drawn";

  G3D::CTextureSingle target;
  ASSERT_TRUE(target.Create(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  EXPECT_EQ(0u, G3D::ContentStamp(&target)) << "draws into a render target change no stamp";
}

TEST_F(ContentStampTest, PixelStatesShowTheStatesDrawsSeldomSet) {
  const G3D::CD3DDevice::PixelStates initial = Device()->GetPixelStates();
  // Two reads with no setter between them must be equal, or the differences found below would
  // prove nothing.
  EXPECT_TRUE(initial == Device()->GetPixelStates());
  struct Case {
    const char* what;
    std::function<void()> set, reset;
  };
  G3D::CD3DDevice* device = Device();
  const Case cases[] = {
      {"a stage's address mode", [&] { device->SetTextureAddressMode(3, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP); },
       [&] { device->SetTextureAddressMode(3, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP); }},
      {"a stage's filter", [&] { device->SetTextureFilter(1, D3DTEXF_LINEAR, D3DTEXF_LINEAR); },
       [&] { device->SetTextureFilter(1, D3DTEXF_POINT, D3DTEXF_POINT); }},
      {"the alpha test", [&] { device->EnableAlphaBlendTest(true); }, [&] { device->EnableAlphaBlendTest(false); }},
      {"fog", [&] { device->EnableFog(true); }, [&] { device->EnableFog(false); }},
      {"the depth test", [&] { device->SetZBufferFunc(D3DCMP_ALWAYS); }, [&] { device->SetZBufferFunc(D3DCMP_LESSEQUAL); }},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_FALSE(initial == Device()->GetPixelStates()) << c.what;
    // The reset puts back the initial value, so the states must compare equal again. This shows
    // they are compared by value, not by a count of changes, and gives the next case a clean
    // start.
    c.reset();
    EXPECT_TRUE(initial == Device()->GetPixelStates()) << c.what;
  }
}

}  // namespace
}  // namespace Graphics3DTesting
