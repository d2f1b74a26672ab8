// Frames per second of the software Direct3D device on full-screen textured, alpha-blended
// layers (plus one rotated, scaled layer), against a memcpy of one frame; the cost of one
// small draw, with the heap allocations a draw makes counted (goal: none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/RasterizerScenes.h"
#include "platform/win32/kernel/SystemApi.h"

namespace {

using rasterizer_scenes::D3DScene;

void BM_Scene(benchmark::State& state) {
  const UINT width = UINT(state.range(0)), height = UINT(state.range(1));
  const int layers = int(state.range(2));
  const bool rotated = state.range(3) != 0;
  const unsigned threads = state.range(4) ? unsigned(state.range(4)) : std::thread::hardware_concurrency();
  D3DScene scene(width, height, threads);
  for (auto _ : state) scene.Frame(layers, rotated);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["layers_per_s"] =
      benchmark::Counter(double(state.iterations()) * (layers + (rotated ? 1 : 0)), benchmark::Counter::kIsRate);
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(layers) + " layers" +
                 (rotated ? " + rotated" : "") + ", " + std::to_string(threads) + " threads");
}

void SceneArguments(benchmark::internal::Benchmark* b) {
  for (int threads : {0, 2, 1})
    for (auto size : {std::pair{800, 600}, std::pair{1280, 960}})
      for (int layers : {3, 6}) b->Args({size.first, size.second, layers, 1, threads});
  b->Args({1280, 960, 0, 1, 1});  // the rotated layer alone
  b->Args({1280, 960, 1, 0, 0});
  b->Args({1280, 960, 1, 0, 1});
}
BENCHMARK(BM_Scene)->Apply(SceneArguments)->Unit(benchmark::kMillisecond)->UseRealTime();

// One full-screen pass of a four-tap pixel shader (the blur transitions' shape).
void BM_BlurShaderPass(benchmark::State& state) {
  const unsigned threads = state.range(0) ? unsigned(state.range(0)) : std::thread::hardware_concurrency();
  D3DScene scene(1280, 960, threads);
  const int coordinateSets = int(state.range(1));
  for (auto _ : state) scene.ShaderFrame(coordinateSets);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel("1280x960, " + std::to_string(coordinateSets) + " coordinate sets, " + std::to_string(threads) +
                 " threads");
}
BENCHMARK(BM_BlurShaderPass)->Args({0, 1})->Args({1, 1})->Args({1, 4})->Unit(benchmark::kMillisecond)->UseRealTime();

// The four-tap sum and the programs that go on from it (grey, choice), with one or four coordinate
// sets, point-sampled or with filters and addressing mixed, on one thread.
void BM_TapProgramPass(benchmark::State& state) {
  using namespace rasterizer_scenes;
  D3DScene scene(1280, 960, 1);
  const auto program = TapProgram(state.range(0));
  const int sets = int(state.range(1));
  const TapSampling& sampling = state.range(2) ? kTapsMixed : kTapsPoint;
  for (auto _ : state) scene.ShaderFrame(sets, D3DScene::Ending::kFinish, sampling, program);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(std::string(program == kTapGrey ? "grey (dp3)" : program == kTapChoice ? "choice (cnd)" : "sum") +
                 ", " + std::to_string(sets) + " coordinate sets, " + (state.range(2) ? "mixed" : "point-sampled"));
}
BENCHMARK(BM_TapProgramPass)
    ->ArgsProduct({{0, 1, 2}, {1, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same pass on one thread with the SSE2 loops, as on a processor without AVX2.
void BM_BlurShaderPassSse2(benchmark::State& state) {
  const DWORD noExtendedFeatures[4] = {};
  VostOverrideCpuid(7, noExtendedFeatures);
  {
    D3DScene scene(1280, 960, 1);
    const int coordinateSets = int(state.range(0));
    for (auto _ : state) scene.ShaderFrame(coordinateSets);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("1280x960, " + std::to_string(coordinateSets) + " coordinate sets, SSE2");
  }
  VostClearCpuidOverrides();
}
BENCHMARK(BM_BlurShaderPassSse2)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// 240 draws of 16x16 pixels a frame on a small target, one thread: what a draw costs beyond
// its pixels.
void BM_SmallQuads(benchmark::State& state) {
  constexpr int kQuads = 240;
  D3DScene scene(320, 240, 1);
  scene.SmallQuadFrame(kQuads, 16);  // the device's buffers at their size
  const long long before = allocation_counter::Count();
  for (auto _ : state) scene.SmallQuadFrame(kQuads, 16);
  const double draws = double(state.iterations()) * kQuads;
  state.counters["allocs/draw"] = double(allocation_counter::Count() - before) / draws;
  state.counters["ns/draw"] = benchmark::Counter(draws * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SmallQuads)->Unit(benchmark::kMillisecond);

void BM_MemcpyFrame(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * 4;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpyFrame)->Args({800, 600})->Args({1280, 960})->Unit(benchmark::kMillisecond);

}  // namespace
