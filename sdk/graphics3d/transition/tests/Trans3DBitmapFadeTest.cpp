/*
 * Checks a dissolve in which the old picture disappears over the new scene in the order given by a
 * grey rule image. LoadBitmapFade fills state that lives outside the effect: the mask in
 * CBitmapFadeInfo and, on capable cards, a rule texture. DrawOld then takes a pixel shader, a
 * texture whose opacity the processor writes, or a plain fade. The tests tell these apart by the
 * recorded draw calls, run the opacity writer directly on small arrays, and compare the resulting
 * pixels. A rule must be loaded before opacity can be written.
 */
#include "sdk/graphics2d/surface/BitmapFadeInfo.h"
#include "sdk/graphics2d/tests/BmpFixture.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/TextureSingle.h"
#include "sdk/graphics3d/tests/GraphicsFixture.h"
#include "sdk/graphics3d/transition/Trans3DBitmapFade.h"

namespace Graphics3DTesting {
namespace {

using Graphics2D::CBitmapFadeInfo;

// A grey rule image whose value at column x is value(x), in every row.
std::string WriteRule(bmpfixture::Folder& folder, int width, int height, int (*value)(int)) {
  std::vector<std::vector<bmpfixture::Pixel>> rows(height);
  for (auto& row : rows)
    for (int x = 0; x < width; ++x) {
      const BYTE v = BYTE(value(x));
      row.push_back({v, v, v, 0});
    }
  // Calls within one test share this file name, so load one rule before writing the next.
  return folder.Write("rule.bmp", bmpfixture::MakeBmp(rows, 24));
}

class Trans3DBitmapFadeTest : public GraphicsFixture {
 protected:
  void TearDown() override {
    // The rule image and the softness outlive the fixture object. Left alone, they would change
    // the path that the next test takes.
    G3D::ReleaseBitmapFade();
    CBitmapFadeInfo::GetInstance()->m_VagueValue = 255;
    GraphicsFixture::TearDown();
  }
  // A card, a red picture of the window's size, the new scene blue, and a rule image that runs
  // from 0 on the left to 252 on the right.
  void Start(const Machine& machine = Machine(), bool loadRule = true) {
    StartFrame(machine);
    ASSERT_TRUE(m_Frame->BeginScene());
    if (m_Picture.Create(kClientWidth, kClientHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false))
      m_Picture.Fill(0xFFFF0000);
    // A test whose card cannot hold a rule of the window's size skips this one and loads its own.
    if (!loadRule) return;
    ASSERT_TRUE(G3D::LoadBitmapFade(WriteRule(m_Folder, kClientWidth, kClientHeight, [](int x) { return x * 4; }).c_str(),
                                    kClientWidth, kClientHeight));
  }
  enum class Path { kNothing, kPlain, kShader, kAlphaTexture };
  // Which way the effect drew one frame over the blue scene.
  Path DrawnPath(G3D::ITexture* picture, int level, bool* result = nullptr) {
    // The blue ground lets RedAt read how much of the red picture is left after the draw.
    Device()->ClearTarget(0xFF0000FF);
    StartRecording();
    const bool drawn = m_Effect.DrawOld(Device(), picture, level);
    if (result) *result = drawn;
    Path path = Path::kNothing;
    for (const auto& call : Recorded()) {
      if (call.name == "DrawPrimitive") path = Path::kShader;
      // Both remaining paths use DrawPrimitiveUP, so the byte count decides: four
      // BITMAP_FADE_VERTEX records mean the opacity texture, other sizes the plain fade. If
      // several draws are recorded, the last one sets the answer.
      if (call.name == "DrawPrimitiveUP")
        path = call.vertices.size() == 4 * sizeof(G3D::BITMAP_FADE_VERTEX) ? Path::kAlphaTexture : Path::kPlain;
    }
    return path;
  }
  // The red share (0..255) of the frame at column x.
  int RedAt(int x) { return int(ReadTarget()[kClientWidth * 20 + x] >> 16 & 0xFF); }

  bmpfixture::Folder m_Folder;
  G3D::CTextureSingle m_Picture;
  G3D::CTrans3DBitmapFade m_Effect;
};

TEST_F(Trans3DBitmapFadeTest, TheOpacityTableAtTheEndsAndHalfway) {
  Start();
  // A rule of 512 columns whose column 2i holds i: the written pixel i reads the mask value i.
  ASSERT_TRUE(G3D::LoadBitmapFade(WriteRule(m_Folder, 512, 2, [](int x) { return x / 2; }).c_str(), 0, 0));
  // Halfway the opacity equals the rule value i. Next to either end it is already 255 or 0 for
  // every value, and levels on or beyond the ends, such as -40, give the same as the end they lie
  // at.
  const struct { int level; int (*expected)(int); } cases[] = {
      {1, [](int) { return 255; }}, {512, [](int i) { return i; }}, {1022, [](int) { return 0; }},
      {0, [](int) { return 255; }}, {1024, [](int) { return 0; }},  {-40, [](int) { return 255; }},
  };
  for (const auto& c : cases) {
    // The top byte starts at 0 and the low three hold a colour, so a write that spills out of the
    // alpha byte shows.
    std::vector<uint32_t> row(256, 0x00123456);
    const RECT rect{0, 0, 256, 1};
    ASSERT_TRUE(G3D::WriteBitmapFadeAlpha(reinterpret_cast<BYTE*>(row.data()), 1024, D3DFMT_A8R8G8B8,
                                          D3DFMT_A8R8G8B8, rect, POINT{0, 0}, rect, c.level, 255));
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(uint32_t(c.expected(i)), row[i] >> 24) << "level " << c.level << ", value " << i;
      ASSERT_EQ(0x123456u, row[i] & 0xFFFFFF);
    }
  }
}

TEST_F(Trans3DBitmapFadeTest, EachAlphaFormatKeepsItsColourBits) {
  Start();
  ASSERT_TRUE(G3D::LoadBitmapFade(WriteRule(m_Folder, 8, 2, [](int x) { return x < 4 ? 0 : 200; }).c_str(), 0, 0));
  // The alpha 200 is cut to the bits each format has: 200 >> 7 = 1 turns 0x7ABC into 0xFABC, and
  // the full byte 0xC8 turns 0x00BC into 0xC8BC.
  const struct { D3DFORMAT format; uint16_t before, dark, light; } cases[] = {
      {D3DFMT_A1R5G5B5, 0x7ABC, 0x7ABC, 0xFABC},
      {D3DFMT_A4R4G4B4, 0x0ABC, 0x0ABC, 0xCABC},  // 200 >> 4 = 12
      {D3DFMT_A8R3G3B2, 0x00BC, 0x00BC, 0xC8BC},
      {D3DFMT_R5G6B5, 0x1234, 0x1234, 0x1234},  // no alpha: left as it was
  };
  for (const auto& c : cases) {
    uint16_t row[4] = {c.before, c.before, c.before, c.before};
    const RECT rect{0, 0, 4, 1};
    // Halfway: the value 0 is gone, 200 still shows (table 200).
    ASSERT_TRUE(G3D::WriteBitmapFadeAlpha(reinterpret_cast<BYTE*>(row), 8, c.format, D3DFMT_A8R8G8B8, rect,
                                          POINT{0, 0}, rect, 512, 255));
    EXPECT_EQ(c.dark, row[0]) << c.format;
    // Pixel 2 reads rule column 4, the first column that holds 200, while pixel 0 reads column 0.
    EXPECT_EQ(c.light, row[2]) << c.format;
  }
  uint32_t pixel = 0;
  const RECT one{0, 0, 1, 1};
  // An unsupported format reports false, unlike R5G6B5 above, which succeeds without changing a
  // pixel.
  for (int format : {19, 28, 31, 100})
    EXPECT_FALSE(G3D::WriteBitmapFadeAlpha(reinterpret_cast<BYTE*>(&pixel), 4, D3DFORMAT(format), D3DFMT_A8R8G8B8,
                                           one, POINT{0, 0}, one, 512, 255))
        << format;
  // The second format is checked as well, even when the first one is supported.
  EXPECT_FALSE(G3D::WriteBitmapFadeAlpha(reinterpret_cast<BYTE*>(&pixel), 4, D3DFMT_A8R8G8B8, D3DFORMAT(28), one,
                                         POINT{0, 0}, one, 512, 255));
  G3D::ReleaseBitmapFade();
  EXPECT_FALSE(G3D::WriteBitmapFadeAlpha(reinterpret_cast<BYTE*>(&pixel), 4, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, one,
                                         POINT{0, 0}, one, 512, 255));  // no rule image
}

TEST_F(Trans3DBitmapFadeTest, ASmallRuleImageIsReadOnlyInsideItAndTheClipHolds) {
  Start();
  // A rule of 3 by 1 (0, 0, 240) under a rectangle of 8 by 4: every read past it takes its last
  // column and row.
  ASSERT_TRUE(G3D::LoadBitmapFade(WriteRule(m_Folder, 3, 1, [](int x) { return x == 2 ? 240 : 0; }).c_str(), 0, 0));
  std::vector<uint32_t> pixels(8 * 4, 0);
  const RECT rect{0, 0, 8, 4};
  ASSERT_TRUE(G3D::WriteBitmapFadeAlpha(reinterpret_cast<BYTE*>(pixels.data()), 32, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
                                        RECT{0, 0, 6, 3}, POINT{0, 0}, rect, 512, 255));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      // Pixel 1 reads column 2, and pixel 2 would read column 4, which is held at column 2. Pixels
      // from column 6 or row 3 on lie outside the clip and keep their initial 0.
      const uint32_t expected = (x >= 6 || y >= 3) ? 0 : x == 0 ? 0 : 240;  // 2x >= 2 reads 240
      EXPECT_EQ(expected, pixels[y * 8 + x] >> 24) << x << "," << y;
    }
}

TEST_F(Trans3DBitmapFadeTest, ThePathFollowsTheCardThePictureAndTheSoftness) {
  Start();
  EXPECT_EQ(Path::kShader, DrawnPath(&m_Picture, 512));
  // One step below 255 is enough to leave the shader path.
  CBitmapFadeInfo::GetInstance()->m_VagueValue = 254;
  EXPECT_EQ(Path::kAlphaTexture, DrawnPath(&m_Picture, 512));
  CBitmapFadeInfo::GetInstance()->m_VagueValue = 255;
  // The capabilities are changed on the live device and take effect at the next draw: one blend
  // stage rules out both dissolving paths, two bring the shader back.
  Caps()->m_Caps.MaxTextureBlendStages = 1;
  EXPECT_EQ(Path::kPlain, DrawnPath(&m_Picture, 512));
  Caps()->m_Caps.MaxTextureBlendStages = 2;
  EXPECT_EQ(Path::kShader, DrawnPath(&m_Picture, 512));
  G3D::ReleaseBitmapFade();
  EXPECT_EQ(Path::kPlain, DrawnPath(&m_Picture, 512));  // nothing to dissolve along
  bool result = false;
  EXPECT_EQ(Path::kPlain, DrawnPath(&m_Picture, 0, &result));  // the old picture whole
  EXPECT_TRUE(result);
  // With the old picture gone there is nothing to draw, and that counts as success. A null device
  // or picture, below, is a failure.
  EXPECT_EQ(Path::kNothing, DrawnPath(&m_Picture, 1023, &result));
  EXPECT_TRUE(result);
  EXPECT_FALSE(m_Effect.DrawOld(nullptr, &m_Picture, 512));
  EXPECT_FALSE(m_Effect.DrawOld(Device(), nullptr, 512));
}

TEST_F(Trans3DBitmapFadeTest, CardsBelowPixelShadersOneTwoWriteTheAlphaThemselves) {
  Machine machine;
  machine.pixelShader = D3DPS_VERSION(1, 1);
  Start(machine);
  EXPECT_EQ(Path::kAlphaTexture, DrawnPath(&m_Picture, 512));
}

TEST_F(Trans3DBitmapFadeTest, ATiledPictureFadesPlainly) {
  Machine machine;
  // No texture may be wider than 32 pixels, so a picture of the window's size has to be split into
  // tiles.
  machine.maxTextureSize = 32;
  Start(machine, false);
  // A rule image the card can hold, repeated over the picture.
  ASSERT_TRUE(G3D::LoadBitmapFade(WriteRule(m_Folder, 32, 32, [](int x) { return x * 8; }).c_str(), kClientWidth,
                                  kClientHeight));
  G3D::CTextureMulti tiled;
  ASSERT_TRUE(tiled.Create(kClientWidth, kClientHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // Without more than one tile across, the path check below would prove nothing about tiled
  // pictures.
  ASSERT_GT(tiled.GetTileNum().cx, 1);
  EXPECT_EQ(Path::kPlain, DrawnPath(&tiled, 512));
}

// Halfway, 1 - sat(2f - m) is the rule value itself: the old picture shows as much as the rule
// image is light, on both paths.
TEST_F(Trans3DBitmapFadeTest, HalfwayTheOldPictureShowsAsMuchAsTheRuleIsLight) {
  Start();
  // Softness 255 takes the shader path and 254 the opacity texture, so one loop holds both to the
  // same picture. Column 16 has the rule value 64 and must show about 64 of red.
  for (BYTE softness : {255, 254}) {
    CBitmapFadeInfo::GetInstance()->m_VagueValue = softness;
    DrawnPath(&m_Picture, 512);
    for (int x : {0, 16, 32, 62}) EXPECT_NEAR(x * 4, RedAt(x), 6) << "softness " << int(softness) << ", column " << x;
  }
  CBitmapFadeInfo::GetInstance()->m_VagueValue = 255;
  // Dark columns go first and light ones last, so each end is checked at the column slowest to
  // reach it. At 1022, column 62 holds 248: 2f - m is about 1.996 - 0.973, which saturates to 1
  // and leaves no red.
  DrawnPath(&m_Picture, 1022);
  EXPECT_NEAR(0, RedAt(62), 2);
  DrawnPath(&m_Picture, 2);
  EXPECT_NEAR(255, RedAt(0), 2);
}

// The processor path keeps its opacity texture from frame to frame: a frame after others, at
// other levels and of a picture of another size, equals the frame of a fresh effect.
TEST_F(Trans3DBitmapFadeTest, TheAlphaTextureKeepsNothingOfEarlierFrames) {
  Start();
  CBitmapFadeInfo::GetInstance()->m_VagueValue = 200;
  G3D::CTextureSingle small;
  ASSERT_TRUE(small.Create(kClientWidth / 2, kClientHeight / 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(small.Fill(0xFF00FF00));
  // Levels go up and down and the sizes alternate, so opacity left over from a larger picture or
  // another level would show in a later frame.
  const struct { G3D::ITexture* picture; int level; } frames[] = {
      {&m_Picture, 100}, {&m_Picture, 900}, {&small, 300}, {&small, 700}, {&m_Picture, 512}, {&small, 50},
  };
  const auto frameOf = [&](G3D::CTrans3DBitmapFade& effect, G3D::ITexture* picture, int level) {
    EXPECT_TRUE(Device()->ClearTarget(0xFF0000FF));
    EXPECT_TRUE(effect.DrawOld(Device(), picture, level));
    return ReadTarget();
  };
  for (const auto& frame : frames) {
    SCOPED_TRACE(testing::Message() << "level " << frame.level << (frame.picture == &small ? ", small" : ""));
    // The shared effect carries its texture through the whole list, while the fresh one lives for
    // a single frame.
    const auto afterOthers = frameOf(m_Effect, frame.picture, frame.level);
    G3D::CTrans3DBitmapFade fresh;
    ASSERT_EQ(frameOf(fresh, frame.picture, frame.level), afterOthers);
  }
}

TEST_F(Trans3DBitmapFadeTest, OnlyCardsForTheShaderPathLoadTheRuleTexture) {
  Start();
  EXPECT_TRUE(G3D::GetBitmapFadeTexture()->IsCreated());
  const std::string rule = WriteRule(m_Folder, 16, 16, [](int x) { return x * 16; });
  const struct { DWORD stages; DWORD pixelShader; bool loads; } cards[] = {
      {1, D3DPS_VERSION(1, 4), false}, {2, D3DPS_VERSION(1, 1), false}, {2, D3DPS_VERSION(1, 2), true}};
  for (const auto& card : cards) {
    // A texture left from Start or from the previous card would make IsCreated true whatever this
    // load did.
    G3D::GetBitmapFadeTexture()->Release();
    Caps()->m_Caps.MaxTextureBlendStages = card.stages;
    Caps()->m_Caps.PixelShaderVersion = card.pixelShader;
    ASSERT_TRUE(G3D::LoadBitmapFade(rule.c_str(), 32, 32));
    // The mask is loaded on every card, since the path that writes opacity on the processor needs
    // it without the texture.
    EXPECT_NE(nullptr, CBitmapFadeInfo::GetInstance()->m_Mask);
    EXPECT_EQ(card.loads, G3D::GetBitmapFadeTexture()->IsCreated()) << card.stages << " stages";
  }
}

TEST_F(Trans3DBitmapFadeTest, AMissingRuleFileLoadsNothing) {
  Start();
  EXPECT_FALSE(G3D::LoadBitmapFade(m_Folder.Path("missing.bmp").c_str(), kClientWidth, kClientHeight));
  // Start had loaded a rule, so a failed load also clears the earlier mask and its width.
  EXPECT_EQ(nullptr, CBitmapFadeInfo::GetInstance()->m_Mask);
  EXPECT_EQ(0, CBitmapFadeInfo::GetInstance()->m_Width);
  EXPECT_FALSE(G3D::LoadBitmapFade(nullptr, kClientWidth, kClientHeight));
}

}  // namespace
}  // namespace Graphics3DTesting
