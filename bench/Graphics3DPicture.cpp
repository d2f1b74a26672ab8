// (a) A 1280x960 picture with alpha drawn as a tiled CTextureMulti (columns 1024, 256; rows 512,
// 256, 128, 64) beside the same picture as one 2048x1024 texture, presented so the rasterizer
// runs. Goal: at most 10 % slower. (b) A page of 400 distinct Japanese glyphs through the text
// pool (goal under 100 ms), then the same page again from the cache (goal under 1 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/Graphics3DWindow.h"
#include "sdk/base/math/BlendTables.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/TextureText.h"

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;
namespace Graphics2D = VostGameSDK4th::Base::Graphics::Graphics2D;

constexpr int kWidth = 1280, kHeight = 960;

G3D::CD3DDevice* BigDevice() { return Device(kWidth, kHeight); }

void FillTranslucent(G3D::ITexture* picture) {
  picture->Fill(0x80000000);
  picture->FillRect(0xC0C08040, RECT{100, 100, 1180, 860});
}

G3D::CTextureMulti* Tiled() {
  static G3D::CTextureMulti* picture = [] {
    BigDevice();
    auto* tiled = new G3D::CTextureMulti;
    tiled->Create(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    FillTranslucent(tiled);
    return tiled;
  }();
  return picture;
}

G3D::CD3DTexture* Single() {
  static G3D::CD3DTexture* texture = [] {
    BigDevice();
    auto* single = new G3D::CD3DTexture;
    single->Create(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    single->Fill(0x80000000);
    single->FillRect(0xC0C08040, RECT{100, 100, 1180, 860});
    return single;
  }();
  return texture;
}

template <class Picture>
void DrawFrames(benchmark::State& state, Picture* picture) {
  G3D::CD3DDevice* device = BigDevice();
  for (auto _ : state) {
    device->BeginScene();
    picture->Draw(0, 0, 0xFFFFFFFF);
    device->EndScene();
    device->Present();
  }
}

void BM_DrawTiledPicture(benchmark::State& state) {
  G3D::CTextureMulti* picture = Tiled();
  state.counters["tiles"] = double(picture->GetTileNum().cx * picture->GetTileNum().cy);
  DrawFrames(state, picture);
}
BENCHMARK(BM_DrawTiledPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawOneTexture(benchmark::State& state) { DrawFrames(state, Single()); }
BENCHMARK(BM_DrawOneTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

// 400 distinct characters from the hiragana, katakana and kanji rows of Shift-JIS.
std::vector<std::string> Glyphs() {
  std::vector<std::string> glyphs;
  for (int lead : {0x82, 0x83, 0x88, 0x89}) {
    for (int trail = 0x9F; trail <= 0xF1 && glyphs.size() < 400; ++trail) {
      glyphs.push_back(std::string{char(lead), char(trail)});
    }
  }
  for (int trail = 0x40; glyphs.size() < 400; ++trail) glyphs.push_back(std::string{char(0x8A), char(trail)});
  return glyphs;
}

void BM_TextPoolPage(benchmark::State& state) {
  BigDevice();
  Graphics2D::BuildBlendTables();
  const std::vector<std::string> glyphs = Glyphs();
  Graphics2D::CFont font;
  font.SetFaceType(0);
  font.m_Height = 24;
  const bool cached = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto pool = std::make_unique<G3D::CTextureTextPool>();
    std::vector<G3D::CTextureText*> page;
    if (cached) {
      for (const std::string& glyph : glyphs) page.push_back(pool->CreateTexture(glyph, font, 2, 2, 0xFFFFFFFF, 0xFF000000, 255, 2, 2));
      for (G3D::CTextureText* text : page) pool->ReleaseTexture(text);
      page.clear();
    }
    state.ResumeTiming();
    for (const std::string& glyph : glyphs) page.push_back(pool->CreateTexture(glyph, font, 2, 2, 0xFFFFFFFF, 0xFF000000, 255, 2, 2));
    state.PauseTiming();
    pool.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TextPoolPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
