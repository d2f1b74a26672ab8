/*
 * Checks the flame strips and the pulsing outline that CTalkCgImageAura lays over a character
 * picture. The fixture writes a picture, its outline and an aura text; the tests load a layer from
 * them, run Update and Draw as a frame would, and judge the recorded quads or the strip's pixels.
 * FlameModel repeats the flame arithmetic on plain arrays so that pixels can be compared exactly,
 * which works while model and layer read the same timeGetTime(), the seed of the noise. The flame
 * toggle is static in CAura and shared by the layers, so the tests read it after a draw instead of
 * assuming its first value.
 */
#include "sdk/gamelibrary/cg/tests/CgLayerFixture.h"

#include "platform/d3d8/TestHooks.h"
#include "sdk/base/math/Random.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/gamelibrary/cg/TalkCgImageAura.h"

#include <algorithm>
#include <cstdint>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;
using VostGameSDK4th::Base::Math::CRandom;
using VostGameSDK4th::Base::Math::CSinTable;

constexpr int kPictureWidth = 64, kPictureHeight = 128;
constexpr const char* kAuraText = "the hero's aura\n#aura_pos\n300 40 120\n##\n40 0 8\n";

// The flame step written out again on plain pixel arrays: the seed row, then every row from the
// two below it, per channel.
struct FlameModel {
  int width, height;
  bool sixteen;
  // Raw texel values, row by row; in the 16-bit format each value sits in the low half of its
  // element.
  std::vector<uint32_t> pixels;
  int phase = 0, amplitude = 1;

  FlameModel(int w, int h, bool sixteenBit)
      : width(w), height(h), sixteen(sixteenBit), pixels(size_t(w) * h, sixteenBit ? 0xF000u : 0xFF000000u) {}
  uint32_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
  // Reseeds from the clock at each step, so steps taken at the same clock time draw the same
  // random sequence. A kind outside 0 to 2 leaves the pixels as they are.
  void Step(int kind) {
    if (kind < 0 || kind > 2) return;
    CRandom random;
    random.Seed(timeGetTime());
    const uint32_t dim32[] = {0xFF808000, 0xFF008080, 0xFF008080}, spark32[] = {0xFFFFFF00, 0xFF0080FF, 0xFF00FFFF};
    const uint32_t dim16[] = {0xF880, 0xF088, 0xF088}, spark16[] = {0xFFF0, 0xF08F, 0xF0FF};
    // The lit band sways around the left quarter: for width 24, q is 6 and a table value of 0 puts
    // the start at column 6.
    const int q = width >> 2;
    const int start = q + int((int64_t(CSinTable::GetTable()[(phase + 128) & 511]) * q) >> 16);
    // The amplitude widens the band up to half the strip at 128: for width 24, amplitude 40 gives
    // 12 * 40 >> 7 = 3 columns and 128 gives 12.
    const int band = ((width - 2 * q) * amplitude) >> 7;
    for (int x = 0; x < width; ++x) {
      if (start <= x && x < start + band) {
        At(x, height - 2) = sixteen ? dim16[kind] : dim32[kind];
      } else {
        // A random number is drawn just for columns outside the band. Drawing one for band columns
        // too would shift the sequence and break the match with the layer.
        const DWORD r = random.GetRandom() % 3;
        // About one column in three gets a spark. The others get 0, whose alpha is 0 as well,
        // unlike the opaque black of the constructor; an exact comparison sees that difference.
        At(x, height - 2) = r == 0 ? (sixteen ? spark16[kind] : spark32[kind]) : 0;
      }
    }
    // Works in place from the top down: row j - 1 is written after its last use as a source, and
    // rows j and j + 1 still hold the old values, apart from the fresh seed row. Going upwards
    // would feed new rows into the next ones within one step. The bottom row and the side columns
    // above the seed row keep their first colour.
    for (int j = 1; j <= height - 2; ++j)
      for (int i = 1; i <= width - 2; ++i) At(i, j - 1) = sixteen ? Rise16(i, j, kind) : Rise32(i, j, kind);
  }
  uint32_t Rise32(int i, int j, int kind) {
    auto ch = [&](int x, int y, int shift) { return (At(x, y) >> shift) & 0xFF; };
    auto plain = [&](int s) { return (ch(i - 1, j, s) + ch(i + 1, j, s) + ch(i, j, s) + ch(i, j + 1, s)) >> 2; };
    // The masks drop a few low bits, so this channel fades even in an evenly lit area: four values
    // of 255 give (249 + 242 + 255 + 255) >> 2 = 250, where the plain average stays 255. The
    // flame's colour therefore shifts towards the plain channel as it rises.
    auto cooled = [&](int s) {
      return ((ch(i, j, s) & 0xF9) + (ch(i, j + 1, s) & 0xF2) + ch(i - 1, j, s) + ch(i + 1, j, s)) >> 2;
    };
    if (kind == 0) return 0xFF000000u | plain(16) << 16 | cooled(8) << 8;
    if (kind == 1) return 0xFF000000u | cooled(8) << 8 | plain(0);
    return 0xFF000000u | plain(8) << 8 | cooled(0);
  }
  // With four bits a channel there are no cooling masks; the fading comes from neighbours that are
  // dark and from the rounding down, as a sum of 3 already gives 0. Kinds 1 and 2 share one
  // formula here and differ in their spark colour.
  uint32_t Rise16(int i, int j, int kind) {
    auto plain = [&](int s) {
      auto ch = [&](int x, int y) { return (At(x, y) >> s) & 0xF; };
      return (ch(i - 1, j) + ch(i + 1, j) + ch(i, j) + ch(i, j + 1)) >> 2;
    };
    if (kind == 0) return 0xF000u | plain(8) << 8 | plain(4) << 4;
    if (kind == 1) return 0xF000u | plain(4) << 4 | plain(0);
    return 0xF000u | plain(4) << 4 | plain(0);
  }
  // The load's warm-up: height / 2 steps with the amplitude growing to 40.
  void WarmUp(int kind) {
    // Heat climbs at most two rows a step, so height / 2 steps are enough for it to reach the top.
    // Height 300 ends at phase 150 and amplitude 40; height 40 ends at phase 20 and amplitude 21,
    // below the cap.
    for (int i = 0; i < height >> 1; ++i) Advance(kind, 40, true);
  }
  // Phase and amplitude move on even when the pixels are not stepped, as they do in a frame in
  // which the toggle is off.
  void Advance(int kind, int cap, bool step) {
    phase = (phase + 1) & 1023;
    amplitude = std::min(amplitude + 1, cap);
    if (step) Step(kind);
  }
};

// The strip texture's pixels as the model keeps them.
std::vector<uint32_t> StripPixels(G3D::CD3DTexture* texture) {
  const SIZE size = texture->GetSize();
  D3DSURFACE_DESC desc{};
  texture->GetDesc(&desc);
  const bool sixteen = desc.Format == D3DFMT_A4R4G4B4;
  std::vector<uint32_t> pixels;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(texture->Lock());
  for (int y = 0; y < size.cy; ++y) {
    // The pitch is in bytes and may be larger than a row of pixels, so each row is found from it
    // and not from the width.
    const BYTE* row = texture->GetBits() + ptrdiff_t(texture->GetPitch()) * y;
    for (int x = 0; x < size.cx; ++x)
      pixels.push_back(sixteen ? reinterpret_cast<const uint16_t*>(row)[x] : reinterpret_cast<const uint32_t*>(row)[x]);
  }
  texture->Unlock();
  return pixels;
}

class AuraLayerTest : public CgLayerFixture {
 protected:
  void SetUp() override {
    CgLayerFixture::SetUp();
    WriteBmp("chara/hero.bmp", kPictureWidth, kPictureHeight, [](int, int) { return 0xFF406080; });
    WriteBmp("chara/hero_ol.bmp", kPictureWidth, kPictureHeight, [](int x, int) { return x < 4 ? 0xFFFFFFFF : 0; });
    WriteText("chara/hero.txt", kAuraText);
  }
  // Beginning and at once ending the entry motion lets the tests draw a settled layer.
  std::unique_ptr<CTalkCgImageAura> MakeAura(int kind = 0, const char* file = "chara\\hero.bmp") {
    auto layer = Make<CTalkCgImageAura>();
    EXPECT_TRUE(layer->Create(file, kind));
    layer->BeginInMotion();
    layer->EndInMotion();
    return layer;
  }
  // One frame of the layers: update all, then draw all; which of them stepped their flames.
  std::vector<bool> Frame(const std::vector<CTalkCgImageAura*>& layers) {
    // The new time gives the flames a new seed. The snapshots are taken after Update and before
    // any Draw, so a difference found afterwards comes from the draws.
    VostAdvanceClock(1);
    std::vector<std::vector<uint32_t>> before;
    for (CTalkCgImageAura* layer : layers) {
      layer->Update();
      before.push_back(StripPixels(layer->GetAura().GetStripTexture(0)));
    }
    for (CTalkCgImageAura* layer : layers) layer->Draw();
    std::vector<bool> stepped;
    for (size_t i = 0; i < layers.size(); ++i)
      stepped.push_back(before[i] != StripPixels(layers[i]->GetAura().GetStripTexture(0)));
    return stepped;
  }
};

TEST_F(AuraLayerTest, TheAuraFileHeaderIsOnTheSecondLine) {
  struct Case {
    const char* text;
    bool loads;
    size_t strips;
  } cases[] = {
      {kAuraText, true, 1},
      {"#aura_pos\n300 40 120\n", false, 0},
      {"free\n#aura_posx\n300 40 120\n", false, 0},
      {"only one line\n", false, 0},
      {"x\n#aura_pos\n", true, 0},
      // Lines too low or too narrow make no strip; the end of the text ends the list.
      {"x\n#aura_pos\n1 0 10\n30 5 5\n20 10 4\n16 0 8\n12, 2, 5 // a comment\n", true, 2},
  };
  // The five position lines of the last case are 1 high, 0 wide, -6 wide, 8 wide and 3 wide; the
  // last two count, and commas serve as separators as well as blanks.
  for (const Case& c : cases) {
    WriteText("fx/a.txt", c.text);
    CAura aura;
    EXPECT_EQ(c.loads, aura.Load("fx\\a.txt", 0)) << c.text;
    EXPECT_EQ(c.strips, aura.GetStrips().size()) << c.text;
  }
  CAura aura;
  EXPECT_FALSE(aura.Load("", 0));
  EXPECT_FALSE(aura.Load("fx\\missing.txt", 0));
  EXPECT_EQ("chara\\hero.txt", CTalkCgImageAura::AuraFileName("chara\\hero.bmp"));
  EXPECT_EQ("chara\\hero_ol.bmp", CTalkCgImageAura::OutlineFileName("chara\\hero.bmp"));
}

TEST_F(AuraLayerTest, AStripStandsAtThePositionAndIsDrawnFourTimesAdditively) {
  auto layer = MakeAura();
  ASSERT_EQ(1u, layer->GetAura().GetStrips().size());
  const AURA_STRIP& strip = layer->GetAura().GetStrips()[0];
  EXPECT_EQ(40, strip.place.left);
  EXPECT_EQ(120, strip.place.right);
  EXPECT_EQ(300, strip.place.bottom);
  EXPECT_EQ(80, strip.source.right);
  EXPECT_EQ(40, strip.amplitude);  // grown to 40 by the load's 150 steps
  const SIZE size = layer->GetAura().GetStripTexture(0)->GetSize();
  EXPECT_EQ(80, size.cx);
  EXPECT_EQ(300, size.cy);
  layer->SetPosition(100, 50);
  layer->Update();
  StartRecording();
  layer->Draw();
  const auto calls = Recorded();
  const auto quads = QuadsOf(calls);
  ASSERT_EQ(6u, quads.size());  // four strips, the picture, the outline
  const SIZE texture = layer->GetAura().GetStripTexture(0)->GetTextureSize();
  // All four copies cover the same place: 100 + 40 to 100 + 120 across and 50 to 50 + 298 down.
  // The strip's two lowest rows, the seed row and the one under it, are left out. The half pixel
  // is Direct3D 8's offset between pixels and texels.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(140.0f - 0.5f, quads[i][0].x, 1e-3);
    EXPECT_NEAR(50.0f - 0.5f, quads[i][0].y, 1e-3);
    EXPECT_NEAR(220.0f - 0.5f, quads[i][3].x, 1e-3);
    EXPECT_NEAR(348.0f - 0.5f, quads[i][3].y, 1e-3);
    EXPECT_NEAR(80.0f / float(texture.cx), quads[i][3].u, 1e-6);
    EXPECT_NEAR(298.0f / float(texture.cy), quads[i][3].v, 1e-6);
    EXPECT_EQ(0xFFFFFFFFu, quads[i][0].diffuse);
  }
  int additive = 0;
  for (const auto& call : calls)
    additive += call.name == "SetRenderState" && call.args.size() == 2 && call.args[0] == D3DRS_DESTBLEND &&
                call.args[1] == D3DBLEND_ONE;
  EXPECT_GE(additive, 5);
  // The outline over the picture at the position, every channel at the pulse's brightness.
  const DWORD b = DWORD(layer->GetOutline().GetBrightness());
  // The multiplication copies the brightness into all four bytes: 0xC0 gives 0xC0C0C0C0. It cannot
  // carry over while the value is at most 255.
  EXPECT_EQ(b * 0x01010101u, quads[5][0].diffuse);
  EXPECT_NEAR(100.0f - 0.5f, quads[5][0].x, 1e-3);
  EXPECT_NEAR(50.0f + kPictureHeight - 0.5f, quads[5][3].y, 1e-3);
}

// On a smaller screen the flames and the outline shrink and move with the picture: the strip
// (40..120, 298 rows shown) and the outline stand where the picture's own pixels do.
TEST_F(AuraLayerTest, FlamesAndOutlineScaleWithThePictureOnSmallerScreens) {
  for (int width : {1280, 1024, 800}) {
    SCOPED_TRACE(width);
    UseScreen(width);
    const float k = float(width) / 1280.0f;
    auto layer = MakeAura();
    layer->SetPosition(100, 50);
    layer->Update();
    const auto quads = DrawRecorded([&] { layer->Draw(); });
    ASSERT_EQ(6u, quads.size());
    // The position itself is not scaled, the distances from it are: at width 800 the strip runs
    // from 100 + 25 to 100 + 75 and is 186.25 high.
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(100.0f + 40.0f * k - 0.5f, quads[i][0].x, 1e-3);
      EXPECT_NEAR(50.0f - 0.5f, quads[i][0].y, 1e-3);
      EXPECT_NEAR(100.0f + 120.0f * k - 0.5f, quads[i][3].x, 1e-3);
      EXPECT_NEAR(50.0f + 298.0f * k - 0.5f, quads[i][3].y, 1e-3);
    }
    for (int i : {4, 5}) {  // the picture, then the outline over it
      EXPECT_NEAR(100.0f - 0.5f, quads[i][0].x, 1e-3) << i;
      EXPECT_NEAR(100.0f + kPictureWidth * k - 0.5f, quads[i][3].x, 1e-3) << i;
      EXPECT_NEAR(50.0f + kPictureHeight * k - 0.5f, quads[i][3].y, 1e-3) << i;
    }
  }
}

TEST_F(AuraLayerTest, AmplitudeGrowsOnePerDrawnFrameToTheCap) {
  auto layer = MakeAura();
  for (int frame = 1; frame <= 100; ++frame) {
    layer->Update();
    layer->Draw();
    layer->Draw();  // a second draw in the frame advances nothing
    // The load stops the amplitude at 40 and drawing lets it go on to 128, reached in frame 88.
    // The phase continues from the load's 150 steps.
    EXPECT_EQ(std::min(40 + frame, 128), layer->GetAura().GetStrips()[0].amplitude);
    EXPECT_EQ((frame + 150) & 1023, layer->GetAura().GetStrips()[0].phase);
  }
}

TEST_F(AuraLayerTest, OneLayerStepsEverySecondFrameAndTwoShareTheToggle) {
  VostDriveClock(1000);
  auto first = MakeAura();
  std::vector<bool> pattern;
  for (int frame = 0; frame < 6; ++frame) {
    const bool stepped = Frame({first.get()})[0];
    // Read after the draw, the toggle tells whether that draw stepped the flames.
    EXPECT_EQ(CAura::GetFlameToggle(), stepped);
    pattern.push_back(stepped);
  }
  for (size_t i = 1; i < pattern.size(); ++i) EXPECT_NE(pattern[i - 1], pattern[i]);
  // A second draw in the frame: the toggle and the flames stay.
  first->Update();
  first->Draw();
  const bool toggle = CAura::GetFlameToggle();
  const auto pixels = StripPixels(first->GetAura().GetStripTexture(0));
  first->Draw();
  EXPECT_EQ(toggle, CAura::GetFlameToggle());
  EXPECT_EQ(pixels, StripPixels(first->GetAura().GetStripTexture(0)));
  // Two layers: the toggle turns twice a frame, so one of them steps every frame, the other never.
  auto second = MakeAura(1);
  // Which of the two steps depends on the toggle's state so far, so the test asks that they differ
  // and that the same one keeps stepping.
  const std::vector<bool> start = Frame({first.get(), second.get()});
  EXPECT_NE(start[0], start[1]);
  for (int frame = 0; frame < 4; ++frame) EXPECT_EQ(start, Frame({first.get(), second.get()}));
}

TEST_F(AuraLayerTest, FlameRowsFollowTheStepInBothFormats) {
  struct Case {
    bool sixteen;
    int kind;
  } cases[] = {{false, 0}, {false, 1}, {false, 2}, {true, 0}, {true, 1}, {true, 2}, {false, 3}, {true, 3}};
  for (const Case& c : cases) {
    Graphics3DTesting::Machine machine;
    // The bits count from format 20; refusing A8R8G8B8 makes the strip fall back to A4R4G4B4.
    if (c.sixteen) machine.refusedTextureFormats = 1u << (D3DFMT_A8R8G8B8 - 20);
    m_Frame.reset();
    CloseWindow();
    StartFrame(machine);
    // Set before the load, so that the warm-up of the strip and that of the model start from the
    // same seed.
    VostDriveClock(2000 + c.kind);
    WriteText("fx/strip.txt", "x\n#aura_pos\n40 10 34\n");
    CAura aura;
    ASSERT_TRUE(aura.Load("fx\\strip.txt", c.kind));
    G3D::CD3DTexture* texture = aura.GetStripTexture(0);
    D3DSURFACE_DESC desc{};
    texture->GetDesc(&desc);
    ASSERT_EQ(c.sixteen ? D3DFMT_A4R4G4B4 : D3DFMT_A8R8G8B8, desc.Format);
    FlameModel model(24, 40, c.sixteen);
    model.WarmUp(c.kind);
    EXPECT_EQ(model.pixels, StripPixels(texture)) << "after the load, kind " << c.kind << (c.sixteen ? " 16" : " 32");
    for (int frame = 0; frame < 3; ++frame) {
      VostAdvanceClock(3);
      aura.BeginFrame(0, 0);
      aura.Draw();
      // Must come after the draw, which turns the toggle, and before the clock moves, since both
      // sides seed from the current time.
      model.Advance(c.kind, 128, CAura::GetFlameToggle());
      EXPECT_EQ(model.pixels, StripPixels(texture)) << "frame " << frame << ", kind " << c.kind;
    }
    // Without flames (kind 3) the strip stays opaque black, invisible when added.
    const uint32_t black = c.sixteen ? 0xF000u : 0xFF000000u;
    const bool lit = std::any_of(model.pixels.begin(), model.pixels.end(), [&](uint32_t p) { return p != black; });
    EXPECT_EQ(c.kind != 3, lit) << c.kind;
  }
}

TEST_F(AuraLayerTest, OutlinePulsesBetween128And255Every128Frames) {
  auto layer = MakeAura();
  EXPECT_EQ(0, layer->GetOutline().GetBrightness());
  std::vector<int> seen;
  for (int frame = 0; frame < 256; ++frame) {
    layer->Update();
    seen.push_back(layer->GetOutline().GetBrightness());
  }
  EXPECT_EQ(128, *std::min_element(seen.begin(), seen.end()));
  EXPECT_EQ(255, *std::max_element(seen.begin(), seen.end()));
  // The sine index moves by 4 a frame, so 128 frames go once round the 512 entries.
  for (int i = 0; i < 128; ++i) EXPECT_EQ(seen[i], seen[i + 128]);
  EXPECT_EQ(192 + ((CSinTable::Sin(4) * 64) >> 16), seen[0]);
}

TEST_F(AuraLayerTest, WithoutTheOutlineThereAreNoFlames) {
  // Removed before the layer is made, because Create loads the outline. The picture alone still
  // makes a valid layer that draws one quad; a missing picture makes Create fail.
  std::filesystem::remove(m_Folder.Path("chara/hero_ol.bmp"));
  auto layer = MakeAura();
  EXPECT_TRUE(layer->IsCreated());
  EXPECT_TRUE(layer->GetAura().GetStrips().empty());
  layer->Update();
  EXPECT_EQ(1u, DrawRecorded([&] { layer->Draw(); }).size());
  auto missing = Make<CTalkCgImageAura>();
  EXPECT_FALSE(missing->Create("chara\\nobody.bmp", 0));
}

TEST_F(AuraLayerTest, EffectsOffHidesFlamesAndOutlineButTheThumbnailShowsThem) {
  auto layer = MakeAura();
  layer->Update();
  Effects(false);
  const int phase = layer->GetAura().GetStrips()[0].phase;
  EXPECT_EQ(1u, DrawRecorded([&] { layer->Draw(); }).size());
  EXPECT_EQ(phase, layer->GetAura().GetStrips()[0].phase);  // the flames did not advance
  EXPECT_EQ(6u, DrawRecorded([&] { layer->DrawSmall(); }).size());
}

TEST_F(AuraLayerTest, ScaleAndRotationMoveOnlyThePicture) {
  auto layer = MakeAura();
  layer->SetPosition(200, 100);
  layer->Update();
  const auto plain = DrawRecorded([&] { layer->Draw(); });
  layer->SetScale(2.0f, 2.0f, 0, 0);
  layer->SetRotate(64, 10, 10);
  layer->Update();
  const auto turned = DrawRecorded([&] { layer->Draw(); });
  ASSERT_EQ(6u, plain.size());
  ASSERT_EQ(6u, turned.size());
  // Quads 0 and 3 are the first and last flame copies and 5 is the outline; quad 4 is the picture,
  // the one that must change.
  for (int i : {0, 3, 5})
    for (int j = 0; j < 4; ++j) {
      EXPECT_FLOAT_EQ(plain[i][j].x, turned[i][j].x);
      EXPECT_FLOAT_EQ(plain[i][j].y, turned[i][j].y);
    }
  EXPECT_NE(plain[4][3].x, turned[4][3].x);
}

TEST_F(AuraLayerTest, StripsComeBackAfterADeviceLoss) {
  // The clock stands still through the test, so the warm-up repeated by Restore uses the same
  // seeds and must give the same pixels. The device has to be back before the layer is restored.
  VostDriveClock(3000);
  auto layer = MakeAura(2);
  const auto loaded = StripPixels(layer->GetAura().GetStripTexture(0));
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  layer->Restore();
  ASSERT_EQ(1u, layer->GetAura().GetStrips().size());
  EXPECT_EQ(40, layer->GetAura().GetStrips()[0].amplitude);
  EXPECT_EQ(loaded, StripPixels(layer->GetAura().GetStripTexture(0)));
  EXPECT_EQ(4, layer->GetType());
}

}  // namespace
}  // namespace GameBaseTesting
