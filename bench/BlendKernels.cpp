// Megapixels per second of the software fill, copy and blend kernels beside memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <time.h>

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
using VostGameSDK4th::Base::Auxiliary::CCPUID;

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

// Runs the rows of one vector set while it lives: the SSE2 rows (0), the AVX2 rows (1) or the
// AVX-512 rows (2); `present` is false where the processor lacks the set.
class VectorSetScope {
 public:
  explicit VectorSetScope(int set) : features_(CCPUID::GetInstance()->m_Feature), found_(features_) {
    const DWORD wanted[] = {0, CCPUID::kAVX2, CCPUID::kAVX2 | CCPUID::kAVX512};
    present_ = (found_ & wanted[set]) == wanted[set];
    if (present_) features_ = (found_ & ~(CCPUID::kAVX2 | CCPUID::kAVX512)) | wanted[set];
  }
  ~VectorSetScope() { features_ = found_; }
  VectorSetScope(const VectorSetScope&) = delete;
  VectorSetScope& operator=(const VectorSetScope&) = delete;
  bool present() const { return present_; }

 private:
  DWORD& features_;
  const DWORD found_;
  bool present_ = false;
};

// The rows of A8R8G8B8 onto X8R8G8B8 and R5G6B5 with the vector set of the last argument (see
// VectorSetScope), on random alpha (mode 0 plain, 2 source alpha).
void BlendRowsBySet(benchmark::State& state) {
  const VectorSetScope set(int(state.range(5)));
  if (!set.present()) return state.SkipWithError("not on this processor");
  Frame src(state.range(0), state.range(1), int(state.range(2))), dst(src.width, src.height, int(state.range(3)));
  RunBlend(state, src, dst, int(state.range(4)));
}

double MicrosecondsNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// The plain A8R8G8B8 onto X8R8G8B8 rows at opacity 160 beside memcpy of the frame's bytes into a
// buffer of their own, one call of each in turn, so that both meet the same machine: the best and
// median microseconds of each, and memcpy's time over the blend's (the blend's speed as a fraction
// of memcpy's), of the best times and the median of the pairs. The blend's time is the benchmark's.
// Arguments: width, height, vector set (see VectorSetScope).
void BlendRowOfMemcpy(benchmark::State& state) {
  const VectorSetScope set(int(state.range(2)));
  if (!set.present()) return state.SkipWithError("not on this processor");
  Frame src(state.range(0), state.range(1), A8R8G8B8), dst(src.width, src.height, X8R8G8B8);
  std::vector<uint8_t> copy(src.pixels.size());
  std::vector<double> blendTimes, copyTimes, ratios;
  for (auto _ : state) {
    const double start = MicrosecondsNow();
    std::memcpy(copy.data(), src.pixels.data(), copy.size());
    benchmark::ClobberMemory();
    const double copied = MicrosecondsNow();
    G::BlendBltBits(dst.format, src.format, dst.pixels.data(), src.pixels.data(), nullptr, nullptr, false, 0,
                    dst.Pitch(), src.Pitch(), dst.width, src.width, 160, dst.width, dst.height, src.width,
                    src.height, 0, 0, src.Rect(), dst.Rect());
    benchmark::ClobberMemory();
    const double copyTime = copied - start, blendTime = MicrosecondsNow() - copied;
    state.SetIterationTime(blendTime * 1e-6);
    copyTimes.push_back(copyTime);
    blendTimes.push_back(blendTime);
    ratios.push_back(copyTime / blendTime);
  }
  const double bestCopy = *std::min_element(copyTimes.begin(), copyTimes.end());
  const double bestBlend = *std::min_element(blendTimes.begin(), blendTimes.end());
  state.counters["blend_best_us"] = bestBlend;
  state.counters["blend_median_us"] = Median(blendTimes);
  state.counters["memcpy_best_us"] = bestCopy;
  state.counters["memcpy_median_us"] = Median(copyTimes);
  state.counters["of_memcpy_best"] = bestCopy / bestBlend;
  state.counters["of_memcpy_median"] = Median(ratios);
  Report(state, dst);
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

// The sizes of the rows against memcpy, and one small enough for both frames to stay in the second
// level cache (the rows' arithmetic alone).
void OfMemcpyArgs(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{1280, 960}, {800, 600}, {320, 240}})
    for (int set : {0, 1, 2}) b->Args({w, h, set});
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
BENCHMARK(BlendRowOfMemcpy)->Apply(OfMemcpyArgs)->ArgNames({"w", "h", "set"})->UseManualTime();
BENCHMARK(StretchClip)->Apply(FrameArgs)->ArgNames({"w", "h", "fmt"});
