// A message page laid out glyph by glyph: three lines of 40 distinct Japanese characters (80
// bytes a line, quality 2, outline) with the glyph cache cold and warm, beside the same 120
// characters rendered as one text surface; and one frame of the page typing itself in.
// Goals: warm layout under 0.5 ms; cold at most 1.5 times the text surface; a page drawn in
// under 2 ms on 2 cores.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/Graphics3DWindow.h"
#include "sdk/base/math/BlendTables.h"
#include "sdk/gamebase/text/StringTexture.h"
#include "sdk/graphics2d/font/TextSurface.h"

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;
namespace Graphics2D = VostGameSDK4th::Base::Graphics::Graphics2D;
using VostGameSDK4th::GameBase::CStringTexture;

constexpr int kFontHeight = 24;

// 120 distinct kanji and kana, 40 to a line.
const std::string& Page() {
  static const std::string page =
      "吾輩は猫である名前まだ無い何処生れたか頓と見当が付ぬ薄暗じめし所ニャー泣て事け記"
      "憶我此始人間うものを然聞くそ書中一番獰悪な種族っ春夏秋冬東西南北朝昼夜空海山川森"
      "林花鳥風月雪雨雲星光影声色香味赤青白黒金銀銅鉄石土木火水天地心体手足目耳口鼻歯首";
  return page;
}

std::string PageWithLineFeeds() {
  const std::string& page = Page();
  return page.substr(0, 80) + "\n" + page.substr(80, 80) + "\n" + page.substr(160, 80);
}

void Configure(CStringTexture& text, G3D::CTextureTextPool* pool) {
  text.SetTextPool(pool);
  text.SetMaxCharNum(80);
  text.SetFontQuality(2);
  text.SetFontType(2);
  text.GetFont()->m_Height = kFontHeight;
}

void BM_StringTextureSetTextCold(benchmark::State& state) {
  Device(1280, 720);
  Graphics2D::BuildBlendTables();
  for (auto _ : state) {
    state.PauseTiming();
    auto pool = std::make_unique<G3D::CTextureTextPool>();
    CStringTexture text;
    Configure(text, pool.get());
    state.ResumeTiming();
    benchmark::DoNotOptimize(text.SetText(Page()));
    state.PauseTiming();
    text.Clear();
    pool.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StringTextureSetTextCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StringTextureSetTextWarm(benchmark::State& state) {
  Device(1280, 720);
  Graphics2D::BuildBlendTables();
  G3D::CTextureTextPool pool;
  CStringTexture text;
  Configure(text, &pool);
  text.SetText(Page());
  for (auto _ : state) benchmark::DoNotOptimize(text.SetText(Page()));
  text.Clear();
}
BENCHMARK(BM_StringTextureSetTextWarm)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TextSurfaceOfThePage(benchmark::State& state) {
  Graphics2D::BuildBlendTables();
  Graphics2D::CTextSurface surface;
  surface.m_Font.m_Height = kFontHeight;
  const std::string page = PageWithLineFeeds();
  for (auto _ : state) benchmark::DoNotOptimize(surface.DrawText(page, 2, 2, 22, false));
}
BENCHMARK(BM_TextSurfaceOfThePage)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame while the page types itself in: every glyph started but the last drawn through
// its motion, presented so the rasterizer runs.
void BM_StringTextureTypingFrame(benchmark::State& state) {
  G3D::CD3DDevice* device = Device(1280, 720);
  Graphics2D::BuildBlendTables();
  G3D::CTextureTextPool pool;
  CStringTexture text;
  Configure(text, &pool);
  text.SetInMotionKind(1);
  text.SetInMotionFrame(20);
  text.SetPosition(40, 500);
  text.SetText(Page());
  text.StartIn();
  for (int i = 0; i < 119; ++i) text.Update();
  for (auto _ : state) {
    device->BeginScene();
    text.Draw();
    device->EndScene();
    device->Present();
  }
  text.Clear();
}
BENCHMARK(BM_StringTextureTypingFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame without the text: what presenting costs by itself.
void BM_EmptyFrame(benchmark::State& state) {
  G3D::CD3DDevice* device = Device(1280, 720);
  for (auto _ : state) {
    device->BeginScene();
    device->EndScene();
    device->Present();
  }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
