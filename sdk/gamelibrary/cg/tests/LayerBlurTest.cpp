// A blurred still layer keeps its blurred picture between draws: the frame it draws from the kept
// picture is the frame a layer drawing it for the first time makes, and each thing that shapes
// the blur runs the passes again.
#include "sdk/gamelibrary/cg/tests/CgLayerFixture.h"

#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/gamelibrary/cg/TalkCgImageAnime.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"

#include <functional>
#include <string>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;

// 64 x 32: the half-size picture fills its 32 x 16 texture, so taps clamped at its edge sample
// the texture's last texel, where the address mode of their stage matters.
constexpr int kWidth = 64, kHeight = 32;

D3DCOLOR Pattern(int x, int y) {
  return 0xFF000000 | DWORD(x * 4) << 16 | DWORD(y * 8) << 8 | DWORD((x ^ y) & 1 ? 0xE0 : 0x20);
}

class LayerBlurTest : public CgLayerFixture {
 protected:
  void SetUp() override {
    CgLayerFixture::SetUp();
    WriteBmp("a.bmp", kWidth, kHeight, Pattern);
    WriteBmp("b.bmp", kWidth, kHeight, [](int x, int y) { return Pattern(kWidth - 1 - x, y); });
  }
  void TearDown() override {
    Device()->SetTextureAddressMode(1, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    CgLayerFixture::TearDown();
  }

  // A shown layer of the picture `file`, blurred at 128.
  std::unique_ptr<CTalkCgImage> MakeBlurred(const std::string& file = "a.bmp") {
    auto layer = Make<CTalkCgImage>();
    EXPECT_TRUE(layer->Load(file, false));
    Show(*layer);
    layer->SetPosition(0, 8);
    return layer;
  }
  static void Show(CTalkCgImage& layer) {
    layer.SetBlur(128);
    layer.BeginInMotion();
    layer.EndInMotion();
  }

  struct Frame {
    std::vector<uint32_t> pixels;
    bool passesRan;  // the Gaussian groups were drawn
  };
  Frame Draw(ITalkCgImageTaskBase& layer) {
    Device()->ClearTarget(0xFF102030);
    Device()->BeginScene();
    StartRecording();
    layer.Draw();
    const auto calls = Recorded();
    Device()->EndScene();
    bool passes = false;
    for (const auto& call : calls) passes |= call.name == "DrawPrimitive";
    return Frame{ReadTarget(), passes};
  }
};

TEST_F(LayerBlurTest, TheKeptPictureDrawsTheFrameThePassesMakeUntilSomethingShapingItChanges) {
  struct Case {
    const char* what;
    std::function<void(CTalkCgImage&)> change;
    bool shapesTheBlur;
  };
  const Case cases[] = {
      {"the blur amount", [](CTalkCgImage& l) { l.SetBlur(64); }, true},
      {"pixels of its picture",
       [](CTalkCgImage& l) { l.GetTexture()->FillRect(0xFFFFFFFF, RECT{20, 4, 40, 28}); }, true},
      {"another picture",
       [](CTalkCgImage& l) {
         l.Load("b.bmp", false);
         Show(l);
       },
       true},
      {"a picture of another size",
       [](CTalkCgImage& l) {
         l.Create(40, 24);
         l.GetTexture()->Fill(0xFFC08040);
         Show(l);
       },
       true},
      {"its picture unloaded and loaded again",
       [](CTalkCgImage& l) {
         l.GetTexture()->Unload();
         l.GetTexture()->Reload();
       },
       true},
      {"a stage state the passes read and do not set",
       [this](CTalkCgImage&) { Device()->SetTextureAddressMode(1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP); }, true},
      {"the position", [](CTalkCgImage& l) { l.SetPosition(6, 3); }, false},
      {"the bright", [](CTalkCgImage& l) { l.SetBright(120); }, false},
      {"the draw mode", [](CTalkCgImage& l) { l.SetDrawMode(1); }, false},
      {"scale and rotation",
       [](CTalkCgImage& l) {
         l.SetScale(0.75f, 1.25f, 32, 16);
         l.SetRotate(40, 32, 16);
       },
       false},
      {"the screen size", [this](CTalkCgImage&) { UseScreen(800); }, false},
  };
  for (const Case& c : cases) {
    UseScreen(1280);
    Device()->SetTextureAddressMode(1, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    auto kept = MakeBlurred();
    const Frame first = Draw(*kept);
    ASSERT_TRUE(first.passesRan) << c.what;
    const Frame again = Draw(*kept);
    EXPECT_FALSE(again.passesRan) << c.what;
    EXPECT_TRUE(first.pixels == again.pixels) << c.what;

    c.change(*kept);
    const Frame changed = Draw(*kept);
    EXPECT_EQ(c.shapesTheBlur, changed.passesRan) << c.what;
    // The change shows, so a stale picture would be seen.
    if (std::string(c.what) != "its picture unloaded and loaded again") {
      EXPECT_FALSE(first.pixels == changed.pixels) << c.what;
    }
    // A layer given the same state from the start draws it through the passes.
    auto fresh = MakeBlurred();
    c.change(*fresh);
    const Frame uncached = Draw(*fresh);
    ASSERT_TRUE(uncached.passesRan) << c.what;
    EXPECT_TRUE(uncached.pixels == changed.pixels) << c.what;
    // Kept again (the fresh layer's change may have touched a picture both share).
    Draw(*kept);
    EXPECT_FALSE(Draw(*kept).passesRan) << c.what;
  }
}

// A layer showing a picture of the test's own.
class CLayerOf : public CTalkCgImage {
 public:
  explicit CLayerOf(G3D::ITexture* picture) {
    m_Texture = picture;
    m_IsOwnTexture = true;  // not the pool's to take back
  }
};

TEST_F(LayerBlurTest, ADeviceResetEmptiesTheKeptPictureAndThePassesRunAgain) {
  // A picture outside the restore registry comes through the reset as it was, so only the
  // target's loss can tell the kept picture is gone.
  G3D::CTextureSingle picture;
  picture.SetManaged(false);
  ASSERT_TRUE(picture.Create(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) picture.FillRect(Pattern(x, y), RECT{x, y, x + 1, y + 1});
  CLayerOf layer(&picture);
  layer.m_Config = &m_Config;
  Show(layer);
  const Frame first = Draw(layer);
  ASSERT_FALSE(Draw(layer).passesRan);
  const uint64_t stamp = G3D::ContentStamp(&picture);
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  ASSERT_EQ(stamp, G3D::ContentStamp(&picture));
  const Frame restored = Draw(layer);
  EXPECT_TRUE(restored.passesRan);
  EXPECT_TRUE(first.pixels == restored.pixels);
  EXPECT_FALSE(Draw(layer).passesRan);
}

TEST_F(LayerBlurTest, ALayerHoldsOneHalfSizeTargetWhileBlurredOnly) {
  // 64 x 32 at half size: one 32 x 16 texture.
  const int target = 32 * 16 * 4;
  const int before = Caps()->GetTextureMemory();
  auto layer = Make<CTalkCgImage>();
  ASSERT_TRUE(layer->Create(kWidth, kHeight));
  layer->GetTexture()->Fill(0xFF808080);
  Show(*layer);
  const int picture = Caps()->GetTextureMemory() - before;
  for (int i = 0; i < 3; ++i) Draw(*layer);
  EXPECT_EQ(before + picture + target, Caps()->GetTextureMemory()) << "the pool's textures went back";
  layer->SetBlur(0);
  EXPECT_EQ(before + picture, Caps()->GetTextureMemory()) << "sharp";
  layer->SetBlur(128);
  Draw(*layer);
  layer.reset();
  EXPECT_EQ(before, Caps()->GetTextureMemory()) << "gone with the layer";

  // The frames of an animation share one.
  WriteBmp("strip.bmp", kWidth * 3, kHeight, Pattern);
  auto animation = Make<CTalkCgImageAnime>();
  ASSERT_TRUE(animation->Create("strip.bmp", 3, false));
  animation->SetSpeed(1);
  animation->SetBlur(128);
  animation->BeginInMotion();
  animation->EndInMotion();
  const int frames = Caps()->GetTextureMemory();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Draw(*animation).passesRan) << "frame " << animation->GetCurrentFrame();
    animation->Update();
  }
  EXPECT_EQ(frames + target, Caps()->GetTextureMemory());
  animation->Release();
  EXPECT_EQ(before, Caps()->GetTextureMemory());
}

}  // namespace
}  // namespace GameBaseTesting
