// Image loading conversions and text rendering of the surface layer.
#include <benchmark/benchmark.h>

#include <vector>

#include "sdk/base/math/BlendTables.h"
#include "sdk/graphics2d/font/TextSurface.h"
#include "sdk/graphics2d/image/ImageRowConverter.h"

using namespace VostGameSDK4th::Base::Graphics::Graphics2D;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// A 24-bit picture with its alpha plane into a 32-bit surface with a colour key, as a
// background image becomes a texture.
void BM_ConvertImageRowsColorKey(benchmark::State& state) {
  std::vector<BYTE> src(kWidth * 3 * kHeight, 0x5A), alpha(kWidth * kHeight, 0x80), dest(kWidth * 4 * kHeight);
  for (auto _ : state) {
    ConvertImageRowsColorKey(dest.data(), kWidth * 4, static_cast<DWORD>(state.range(0)), src.data(), kWidth * 3, 20,
                             alpha.data(), kWidth, 0x00FF00, kWidth, kHeight);
    benchmark::DoNotOptimize(dest.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 3);
}
BENCHMARK(BM_ConvertImageRowsColorKey)->Arg(21)->Arg(23)->Arg(26);

void BM_ConvertDibToSurface(benchmark::State& state) {
  std::vector<BYTE> src(kWidth * 3 * kHeight, 0x5A), dest(kWidth * 4 * kHeight);
  for (auto _ : state) {
    ConvertDibToSurface(dest.data(), src.data(), static_cast<DWORD>(state.range(0)), 20, kWidth * 4, kWidth * 3,
                        kWidth, kHeight);
    benchmark::DoNotOptimize(dest.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 3);
}
BENCHMARK(BM_ConvertDibToSurface)->Arg(20)->Arg(22)->Arg(23);

// One message-window line: 24-pixel Japanese text with an outline, 4x supersampled.
void BM_TextSurfaceDrawText(benchmark::State& state) {
  BuildBlendTables();
  CTextSurface text;
  text.m_Font.m_Height = 24;
  const std::string line = "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。";
  for (auto _ : state) benchmark::DoNotOptimize(text.DrawText(line, static_cast<int>(state.range(0)),
                                                              static_cast<int>(state.range(1)), 22, false));
}
BENCHMARK(BM_TextSurfaceDrawText)->Args({0, 0})->Args({0, 2})->Args({2, 2})->Unit(benchmark::kMillisecond);

}  // namespace
