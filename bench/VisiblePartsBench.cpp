// Finding the visible parts of a 1024 x 512 tile (the largest tile of a 1280 x 720 picture), done
// once a picture is made: a frame of 6 texels round a clear middle, as menu frames are, and a
// picture opaque throughout (the scan's longest walk over visible texels). Run as
//   taskset -c 2 build/release/bench/bench_VisiblePartsBench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sdk/graphics3d/VisibleParts.h"

namespace {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

constexpr int kWidth = 1024, kHeight = 512;

std::vector<uint32_t> Tile(bool framed) {
  std::vector<uint32_t> texels(size_t(kWidth) * kHeight, framed ? 0u : 0xFF808080u);
  if (!framed) return texels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (x < 6 || y < 6 || x >= kWidth - 6 || y >= kHeight - 6) texels[size_t(y) * kWidth + x] = 0xFF8898D0u;
  return texels;
}

void BM_FindVisibleParts(benchmark::State& state) {
  const std::vector<uint32_t> texels = Tile(state.range(0) == 0);
  for (auto _ : state) {
    std::vector<RECT> parts =
        G3D::FindVisibleParts(reinterpret_cast<const BYTE*>(texels.data()), kWidth * 4, kWidth, kHeight);
    benchmark::DoNotOptimize(parts.data());
  }
  state.SetLabel(state.range(0) == 0 ? "frame" : "opaque");
}
BENCHMARK(BM_FindVisibleParts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
