/*
 * Checks how the blur transitions mix an old and a new picture, and which path they take on a
 * given card. Each test starts a screen with two recording pictures, draws a frame, then examines
 * the pictures' calls, the recorded device calls or the pixels of the target. The expected paths
 * are a Gaussian blur in quarter-size scratch textures, a squeeze and stretch through the screen
 * corner, and a plain cross-fade when texture memory runs short.
 */
#include <cmath>

#include "sdk/graphics3d/transition/Trans3DBlur.h"
#include "sdk/graphics3d/transition/Trans3DLevelBounds.h"
#include "sdk/graphics3d/transition/tests/TransEffectFixture.h"

namespace Graphics3DTesting {
namespace {

class BlurTest : public TransEffectFixture {
 protected:
  // Has to run before anything else in a test, as there is no SetUp here: screen size and card
  // differ from test to test.
  void Start(int width, int height, const Machine& machine = Machine()) {
    StartScreen(width, height, machine);
    MakePicture(m_Old, width, height);
    MakePicture(m_New, width, height, 0xFF2040C0);
  }
  // What one frame did, seen from both sides: the calls the two pictures received and the draws
  // the device received.
  struct BlurFrame {
    std::vector<PictureCall> oldCalls, newCalls;
    std::vector<int> drawsPerPass;  // Gaussian draws between shader bindings
    std::vector<DrawnPrimitive> drawn;
    bool result = false;
  };
  BlurFrame Frame(G3D::ITrans3DBase& effect, int level) {
    // Empties both pictures' records first, so the calls taken after DrawBoth belong to this frame
    // alone.
    m_Old.Take();
    m_New.Take();
    StartRecording();
    BlurFrame frame;
    frame.result = effect.DrawBoth(Device(), &m_Old, &m_New, level);
    const auto calls = Recorded();
    for (const auto& call : calls) {
      // Binding a non-null pixel shader opens a new pass, and later DrawPrimitive calls count
      // towards it. Binding null only ends the use of a shader and adds no entry.
      if (call.name == "SetPixelShader" && call.args[0] != 0) frame.drawsPerPass.push_back(0);
      if (call.name == "DrawPrimitive") ++frame.drawsPerPass.back();
      // The vertex size picks out the textured quads of this layout. Their four vertices are
      // copied out so the tests can check colour and position.
      if (call.name == "DrawPrimitiveUP" && call.args[2] == sizeof(G3D::DRAW_VERTEX)) {
        DrawnPrimitive primitive;
        primitive.vertices.resize(4);
        std::memcpy(primitive.vertices.data(), call.vertices.data(), 4 * sizeof(G3D::DRAW_VERTEX));
        frame.drawn.push_back(primitive);
      }
    }
    frame.oldCalls = m_Old.Take();
    frame.newCalls = m_New.Take();
    return frame;
  }
  // Draws of one Gaussian pass: ceil((2R + 1) / 4) with R = trunc(3 sigma).
  static int PassDraws(double sigma) { return (2 * int(sigma * 3.0) + 1 + 3) / 4; }

  Picture m_Old, m_New;
};

TEST_F(BlurTest, BlurPathReducesBlursAndStretchesBothPictures) {
  Start(800, 600);
  G3D::CTrans3DBlur1 rows;
  G3D::CTrans3DBlur3 both;
  // The row blur needs one Gaussian pass per picture, the two-way blur one for each direction.
  const struct { G3D::ITrans3DBase* effect; int level; int passesPerPicture; } cases[] = {
      {&rows, 512, 1}, {&rows, 100, 1}, {&both, 512, 2}};
  for (const auto& c : cases) {
    const BlurFrame frame = Frame(*c.effect, c.level);
    EXPECT_TRUE(frame.result);
    // Each picture reduced into the 200 x 150 scratch texture.
    for (const auto* calls : {&frame.oldCalls, &frame.newCalls}) {
      ASSERT_EQ(1u, calls->size());
      EXPECT_TRUE(SameRect(G3D::RECTF{0, 0, 200, 150}, (*calls)[0].dst)) << Show((*calls)[0].dst);
      EXPECT_TRUE(SameRect(G3D::RECTF{0, 0, 800, 600}, (*calls)[0].src));
    }
    // The old picture blurs more as the level rises while the new one sharpens. At level 100 the
    // sigmas are 2.34 and 21.66, so R is 7 and 64, and the passes take (15 + 3) / 4 = 4 and (129 +
    // 3) / 4 = 33 draws. Passes are expected with the old picture first.
    const double oldSigma = c.level * 24 / 1024.0, newSigma = (1024 - c.level) * 24 / 1024.0;
    std::vector<int> expected;
    for (double sigma : {oldSigma, newSigma})
      for (int pass = 0; pass < c.passesPerPicture; ++pass) expected.push_back(PassDraws(sigma));
    EXPECT_EQ(expected, frame.drawsPerPass) << c.level;
    // Two reductions, then each blurred result enlarged: the old opaque, the new at level >> 2.
    ASSERT_EQ(4u, frame.drawn.size());
    EXPECT_EQ(0xFFFFFFFFu, frame.drawn[1].vertices[0].diffuse);
    EXPECT_EQ(G3D::WhiteWithAlpha(c.level >> 2), frame.drawn[3].vertices[0].diffuse);
    // Direct3D 9 puts pixel centres on whole coordinates, so the far edge of a full-screen quad
    // lies half a pixel before 800.
    EXPECT_FLOAT_EQ(800 - 0.5f, frame.drawn[3].vertices[3].x);
  }
  // Pins the helper itself with a known case: R = 36 gives 73 samples, and 73 / 4 rounded up is
  // 19.
  EXPECT_EQ(19, PassDraws(12.0));
}

TEST_F(BlurTest, ScratchTexturesAreAQuarterOfTheScreen) {
  Start(802, 602);
  G3D::CTrans3DBlur2 effect;
  const BlurFrame frame = Frame(effect, 512);
  ASSERT_EQ(1u, frame.oldCalls.size());
  // 802 / 4 and 602 / 4 are rounded down to 200 and 150, yet the source must still be the whole
  // picture, without losing the two odd pixels.
  EXPECT_TRUE(SameRect(G3D::RECTF{0, 0, 200, 150}, frame.oldCalls[0].dst)) << Show(frame.oldCalls[0].dst);
  EXPECT_TRUE(SameRect(G3D::RECTF{0, 0, 802, 602}, frame.oldCalls[0].src));
}

TEST_F(BlurTest, DepthSettingsAfterAFrame) {
  // The device has no depth buffer, so the depth test never shows on: the row and both-way blurs
  // leave it off, the column blur as it found it.
  Start(64, 48);
  G3D::CTrans3DBlur1 rows;
  G3D::CTrans3DBlur2 columns;
  G3D::CTrans3DBlur3 both;
  const struct { G3D::ITrans3DBase* effect; bool kept; } cases[] = {{&rows, false}, {&columns, true}, {&both, false}};
  for (const auto& c : cases) {
    // Switched on again for each effect, because the one before may have left the depth settings
    // off.
    Device()->EnableZBuffer(true, true);
    const bool before = Device()->IsZBuffer(), beforeWrite = Device()->IsZBufferWrite();
    EXPECT_TRUE(c.effect->DrawBoth(Device(), &m_Old, &m_New, 300));
    EXPECT_EQ(c.kept && before, Device()->IsZBuffer());
    EXPECT_EQ(c.kept && beforeWrite, Device()->IsZBufferWrite());
  }
}

TEST_F(BlurTest, StretchPathOnWeakCardsAndTiledPictures) {
  Machine threeStages, noShaders, tiles;
  noShaders.pixelShader = 0;
  const struct { Machine machine; int stages; bool tiled; } cards[] = {
      {threeStages, 3, false}, {noShaders, 8, false}, {tiles, 8, true}};
  for (const auto& card : cards) {
    // Pictures of the previous card are released before its window closes, and made again once the
    // next screen has started.
    m_Old.Release();
    m_New.Release();
    m_Frame.reset();
    CloseWindow();
    StartScreen(800, 600, card.machine);
    // Set after StartScreen, on the capabilities of the device just started, and before the effect
    // draws its first frame.
    Caps()->m_Caps.MaxTextureBlendStages = card.stages;
    TiledPicture tiledOld;
    if (card.tiled) {
      MakePicture(tiledOld, 800, 600);
      // Makes sure the picture really is split, otherwise this case would not test tiling at all.
      ASSERT_GT(tiledOld.GetTileNum().cx, 1);
    }
    MakePicture(m_Old, 800, 600);
    MakePicture(m_New, 800, 600, 0xFF2040C0);
    G3D::CTrans3DBlur1 effect;
    // The widths agree with 800 / (level / 8) in whole numbers, using 1024 - level for the new
    // picture. Level 100 gives 800 / 12 = 66 for the old and 800 / 115 = 6 for the new; level 512
    // gives 800 / 64 = 12 for both.
    for (auto [level, oldWidth, newWidth] : {std::tuple{512, 12, 12}, std::tuple{100, 66, 6}}) {
      m_New.Take();
      StartRecording();
      EXPECT_TRUE(effect.DrawBoth(Device(), card.tiled ? static_cast<G3D::ITexture*>(&tiledOld) : &m_Old, &m_New,
                                  level));
      // The Gaussian passes draw with DrawPrimitive, so a count of zero shows that the blur path
      // was not taken.
      EXPECT_EQ(0, CountCalls(Recorded(), "DrawPrimitive"));
      const auto oldCalls = card.tiled ? tiledOld.Take() : m_Old.Take();
      const auto newCalls = m_New.Take();
      const G3D::RECTF full{0, 0, 800, 600};
      ExpectSqueezedThroughCorner(oldCalls, full, {0, 0, float(oldWidth), 600}, 0xFFFFFFFF);
      ExpectSqueezedThroughCorner(newCalls, full, {0, 0, float(newWidth), 600}, G3D::WhiteWithAlpha(level >> 2));
    }
  }
}

// At 1280 x 960 on a card of 48 MiB the driver's two captured pictures fill the pool's budget:
// the frame cross-fades plainly instead of blurring, and blurs again once there is room.
TEST_F(BlurTest, WithoutRoomForTheScratchTexturesTheFrameCrossFades) {
  constexpr D3DFORMAT kCaptureFormat = D3DFORMAT(103);  // the back buffer's
  Machine card;
  card.textureMiB = 48;
  Start(1280, 960, card);
  // Held until the end of the test so that their memory stays taken while the effects ask for
  // scratch textures.
  G3D::CD3DTexture* captures[2] = {Device()->CreatePoolTexture(kCaptureFormat, 1280, 960),
                                   Device()->CreatePoolTexture(kCaptureFormat, 1280, 960)};
  ASSERT_TRUE(captures[0] && captures[1]);
  G3D::CTrans3DBlur1 rows;
  G3D::CTrans3DBlur3 both;
  for (G3D::ITrans3DBase* effect : {static_cast<G3D::ITrans3DBase*>(&rows), static_cast<G3D::ITrans3DBase*>(&both)}) {
    const BlurFrame frame = Frame(*effect, 600);
    EXPECT_TRUE(frame.result);
    EXPECT_TRUE(frame.drawsPerPass.empty()) << "no blur pass";
    ASSERT_EQ(1u, frame.oldCalls.size());
    // Both pictures are drawn directly: the old one opaque, then the new one over it with alpha
    // 600 >> 2 = 150.
    EXPECT_EQ("Draw", frame.oldCalls[0].form);
    EXPECT_EQ(0xFFFFFFFFu, frame.oldCalls[0].color);
    ASSERT_EQ(1u, frame.newCalls.size());
    EXPECT_EQ("Draw", frame.newCalls[0].form);
    EXPECT_EQ(G3D::WhiteWithAlpha(600 >> 2), frame.newCalls[0].color);
  }
  // On the screen: the two one-colour pictures mixed at the level, no black.
  Picture red, blue;
  MakePicture(red, 1280, 960, 0xFFFF0000);
  MakePicture(blue, 1280, 960, 0xFF0000FF);
  // Black is in neither picture, so a missing or partly covering draw would darken the pixel read
  // below.
  Device()->ClearTarget(0xFF000000);
  ASSERT_TRUE(rows.DrawBoth(Device(), &red, &blue, 512));
  // The centre pixel, row 480 and column 640. Alpha 512 >> 2 = 128 leaves 127 / 255 of the red and
  // adds 128 / 255 of the blue; the tolerance of 2 allows for rounding.
  const D3DCOLOR mixed = ReadTarget()[480 * 1280 + 640];
  EXPECT_NEAR(0x7F, int(mixed >> 16 & 0xFF), 2);
  EXPECT_NEAR(0x80, int(mixed & 0xFF), 2);
  // The same effect object is used again after the release, which shows that one failed frame does
  // not keep it from blurring later.
  for (auto* capture : captures) Device()->ReleasePoolTexture(capture);
  EXPECT_EQ(1u, Frame(rows, 600).oldCalls.size());
  EXPECT_FALSE(Frame(rows, 600).drawsPerPass.empty()) << "the blur again";
}

TEST_F(BlurTest, EndsAndNulls) {
  Start(64, 48);
  G3D::CTrans3DBlur2 effect;
  ExpectBothEnds(effect, m_Old, m_New);
}

}  // namespace
}  // namespace Graphics3DTesting
