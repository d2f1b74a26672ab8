// Megapixels per second of the software fill, copy and blend kernels beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "sdk/base/math/BlendTables.h"
#include "sdk/base/system/CPUID.h"
#include "sdk/graphics2d/kernels/BlendBltBits.h"
#include "sdk/graphics2d/kernels/BltBits.h"
#include "sdk/graphics2d/kernels/FillRectBits.h"

namespace G = VostGameSDK4th::Base::Graphics::Graphics2D;

namespace {

enum : int { R5G6B5 = 23, A8R8G8B8 = 21, X8R8G8B8 = 22 };

int BytesPerPixel(int format) { return format == R5G6B5 ? 2 : 4; }

struct Frame {
  int width, height, format;
  std::vector<uint8_t> pixels, alpha;
  Frame(int w, int h, int f) : width(w), height(h), format(f), pixels(size_t(w) * h * BytesPerPixel(f)), alpha(size_t(w) * h) {
    std::mt19937 random(5);
    for (auto& b : pixels) b = uint8_t(random());
    for (auto& b : alpha) b = uint8_t(random());
  }
  int Pitch() const { return width * BytesPerPixel(format); }
  RECT Rect() const { return {0, 0, width, height}; }
};

void Report(benchmark::State& state, const Frame& f) {
  state.SetItemsProcessed(state.iterations() * int64_t(f.width) * f.height);
  state.SetBytesProcessed(state.iterations() * int64_t(f.pixels.size()));
}

void Memcpy(benchmark::State& state) {
  Frame src(state.range(0), state.range(1), int(state.range(2))), dst = src;
  for (auto _ : state) {
    std::memcpy(dst.pixels.data(), src.pixels.data(), src.pixels.size());
    benchmark::ClobberMemory();
  }
  Report(state, src);
}

void Fill(benchmark::State& state) {
  Frame dst(state.range(0), state.range(1), int(state.range(2)));
  const DWORD color = 0x80402010;
  const SIZE size{dst.width, dst.height};
  for (auto _ : state) {
    G::FillRectBits(dst.format, dst.pixels.data(), dst.Pitch(), nullptr, 0, &color, {0, 0}, dst.Rect(), dst.Rect(),
                    size, size);
    benchmark::ClobberMemory();
  }
  Report(state, dst);
}

void Copy(benchmark::State& state) {
  Frame src(state.range(0), state.range(1), int(state.range(2))), dst(src.width, src.height, int(state.range(3)));
  for (auto _ : state) {
    G::BltBits(dst.pixels.data(), src.pixels.data(), dst.format, src.format, nullptr, nullptr, false, dst.Pitch(),
               src.Pitch(), 0, 0, dst.width, dst.height, src.width, src.height, 0, 0, src.Rect(), dst.Rect());
    benchmark::ClobberMemory();
  }
  Report(state, dst);
}

void RunBlend(benchmark::State& state, Frame& src, Frame& dst, int mode) {
  const bool key = mode == 1, srcPlane = mode == 2 || mode == 4, dstPlane = mode >= 3;
  for (auto _ : state) {
    G::BlendBltBits(dst.format, src.format, dst.pixels.data(), src.pixels.data(),
                    dstPlane ? dst.alpha.data() : nullptr, srcPlane ? src.alpha.data() : nullptr, key, 0xFF00FF00,
                    dst.Pitch(), src.Pitch(), dst.width, src.width, 160, dst.width, dst.height, src.width,
                    src.height, 0, 0, src.Rect(), dst.Rect());
    benchmark::ClobberMemory();
  }
  Report(state, dst);
}

// Arguments: width, height, source format, destination format, mode (0..4).
void Blend(benchmark::State& state) {
  Frame src(state.range(0), state.range(1), int(state.range(2))), dst(src.width, src.height, int(state.range(3)));
  RunBlend(state, src, dst, int(state.range(4)));
}

// As Blend, with an A8R8G8B8 source shaped like a sprite: an opaque disc with a soft rim on a
// transparent ground, as most game images are, rather than random alpha.
void BlendSprite(benchmark::State& state) {
  Frame src(state.range(0), state.range(1), int(state.range(2))), dst(src.width, src.height, int(state.range(3)));
  const double radius = std::min(src.width, src.height) * 0.45, rim = 4;
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) {
      const double inside = (radius - std::hypot(x - src.width / 2.0, y - src.height / 2.0)) / rim;
      src.pixels[(size_t(y) * src.width + x) * 4 + 3] = uint8_t(255 * std::clamp(inside, 0.0, 1.0));
    }
  }
  RunBlend(state, src, dst, int(state.range(4)));
}

// The rows of A8R8G8B8 onto X8R8G8B8 and R5G6B5 with the SSE2 rows (last argument 0), the AVX2 rows
// (1) or the AVX-512 rows (2), where the processor has them, on random alpha (mode 0 plain, 2 source
// alpha).
void BlendRowsBySet(benchmark::State& state) {
  using VostGameSDK4th::Base::Auxiliary::CCPUID;
  auto& features = CCPUID::GetInstance()->m_Feature;
  const DWORD found = features;
  const DWORD wanted[] = {0, CCPUID::kAVX2, CCPUID::kAVX2 | CCPUID::kAVX512};
  const DWORD set = wanted[state.range(5)];
  if ((found & set) != set) {
    state.SkipWithError("not on this processor");
    return;
  }
  features = (found & ~(CCPUID::kAVX2 | CCPUID::kAVX512)) | set;
  Frame src(state.range(0), state.range(1), int(state.range(2))), dst(src.width, src.height, int(state.range(3)));
  RunBlend(state, src, dst, int(state.range(4)));
  features = found;
}

// The scaled blit checks its formats and clips both rectangles but writes no pixel (the framework's
// own rule): this times that work, a call at a time, for a half-size target rectangle; it moves no
// bytes, so none are reported.
void StretchClip(benchmark::State& state) {
  Frame src(state.range(0), state.range(1), int(state.range(2))), dst = src;
  const SIZE size{dst.width, dst.height};
  RECT target{0, 0, dst.width / 2, dst.height / 2};
  for (auto _ : state) {
    // Unknown to the compiler each time round: the call cannot be taken out of the loop.
    benchmark::DoNotOptimize(target);
    benchmark::DoNotOptimize(G::StretchBltBits(dst.pixels.data(), dst.format, src.pixels.data(), src.format, size,
                                               size, target, src.Rect(), dst.Rect()));
  }
  state.SetItemsProcessed(state.iterations());
}

const std::vector<std::pair<int, int>> kSizes = {{800, 600}, {1280, 960}};

void FrameArgs(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : kSizes)
    for (int f : {X8R8G8B8, R5G6B5}) b->Args({w, h, f});
}
void CopyArgs(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : kSizes)
    for (auto [s, d] : {std::pair{X8R8G8B8, X8R8G8B8}, {R5G6B5, R5G6B5}, {A8R8G8B8, R5G6B5}}) b->Args({w, h, s, d});
}
void BlendArgs(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : kSizes)
    for (auto [s, d] : {std::pair{A8R8G8B8, X8R8G8B8}, {X8R8G8B8, X8R8G8B8}, {R5G6B5, R5G6B5}, {A8R8G8B8, R5G6B5}})
      for (int mode = 0; mode < 5; ++mode) b->Args({w, h, s, d, mode});
}

void SpriteArgs(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : kSizes)
    for (int d : {X8R8G8B8, R5G6B5})
      for (int mode = 0; mode < 3; ++mode) b->Args({w, h, A8R8G8B8, d, mode});
}

void RowSetArgs(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : kSizes)
    for (int d : {X8R8G8B8, R5G6B5})
      for (int mode : {0, 2})
        for (int set : {0, 1, 2}) b->Args({w, h, A8R8G8B8, d, mode, set});
}

struct TablesAtStartUp {
  TablesAtStartUp() { G::BuildBlendTables(); }
} tablesAtStartUp;

}  // namespace

BENCHMARK(Memcpy)->Apply(FrameArgs)->ArgNames({"w", "h", "fmt"});
BENCHMARK(Fill)->Apply(FrameArgs)->ArgNames({"w", "h", "fmt"});
BENCHMARK(Copy)->Apply(CopyArgs)->ArgNames({"w", "h", "src", "dst"});
BENCHMARK(Blend)->Apply(BlendArgs)->ArgNames({"w", "h", "src", "dst", "mode"});
BENCHMARK(BlendSprite)->Apply(SpriteArgs)->ArgNames({"w", "h", "src", "dst", "mode"});
BENCHMARK(BlendRowsBySet)->Apply(RowSetArgs)->ArgNames({"w", "h", "src", "dst", "mode", "set"});
BENCHMARK(StretchClip)->Apply(FrameArgs)->ArgNames({"w", "h", "fmt"});
