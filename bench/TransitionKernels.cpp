// Megapixels per second of the software dissolve and noise kernels on a 1280x960 frame, beside the
// plain blend of the same pair (at the kernels' full opacity and at 160) in the same run.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "sdk/base/math/BlendTables.h"
#include "sdk/graphics2d/kernels/BlendBltBits.h"
#include "sdk/graphics3d/transition/dissolve/RandomBlockKernels.h"
#include "sdk/graphics3d/transition/dissolve/ThresholdMaskKernels.h"
#include "sdk/graphics3d/transition/noise/ColumnNoiseKernels.h"
#include "sdk/graphics3d/transition/noise/RowNoiseKernels.h"

namespace G2 = VostGameSDK4th::Base::Graphics::Graphics2D;
namespace G3 = VostGameSDK4th::Base::Graphics::Graphics3D;

namespace {

// These values are passed on as format codes to ColorFormatIndex and BlendBltBits.
enum : int { A8R8G8B8 = 21, X8R8G8B8 = 22, R5G6B5 = 23 };

// Any format other than R5G6B5 counts as four bytes, so another 16-bit format has to be added here
// too.
int BytesPerPixel(int format) { return format == R5G6B5 ? 2 : 4; }

struct Frame {
  int width, height, format;
  std::vector<uint8_t> pixels;
  // Widening w first keeps the whole product in size_t; a 1280x960 frame takes 4,915,200 bytes at
  // four bytes a pixel and half that in R5G6B5.
  Frame(int w, int h, int f) : width(w), height(h), format(f), pixels(size_t(w) * h * BytesPerPixel(f)) {
    // Seeding with the format repeats the same noise in each run, and two frames of equal format
    // and size start out identical.
    std::mt19937 random(f);
    for (auto& b : pixels) b = uint8_t(random());
  }
  int Pitch() const { return width * BytesPerPixel(format); }
  RECT Rect() const { return {0, 0, width, height}; }
};

const G3::TransKernel* const kFamilies[] = {G3::kTransBit1Kernels, G3::kTransBit2Kernels, G3::kTransBit3Kernels,
                                            G3::kTransZyamiZyami1Kernels, G3::kTransZyamiZyami2Kernels};
// Same order as kFamilies, since one family number indexes both.
const char* const kFamilyNames[] = {"Bit1", "Bit2", "Bit3", "ZyamiZyami1", "ZyamiZyami2"};

void Report(benchmark::State& state, const Frame& f) {
  // One item is one pixel, 1,228,800 per iteration at 1280x960, so the items-per-second figure
  // reads as pixels per second.
  state.SetItemsProcessed(state.iterations() * int64_t(f.width) * f.height);
}

// Arguments: family (0..4, 5 for the plain blend), source format, destination format, level (the
// blend's opacity for family 5).
void Transition(benchmark::State& state) {
  const int family = int(state.range(0));
  Frame src(1280, 960, int(state.range(1))), dst(1280, 960, int(state.range(2)));
  const int32_t level = int32_t(state.range(3));
  state.SetLabel(family < 5 ? kFamilyNames[family] : "plain blend");
  // A kernel table holds ten source entries per destination format: destination index 2 with
  // source index 1 picks entry 21.
  const int member = G2::ColorFormatIndex(dst.format) * 10 + G2::ColorFormatIndex(src.format);
  for (auto _ : state) {
    if (family < 5) {
      kFamilies[family][member](dst.pixels.data(), src.pixels.data(), nullptr, nullptr, 0, 0, dst.Pitch(),
                                src.Pitch(), 0, 0, level, dst.width, dst.height, src.width, src.height, 0, 0,
                                src.Rect(), dst.Rect());
    } else {
      G2::BlendBltBits(dst.format, src.format, dst.pixels.data(), src.pixels.data(), nullptr, nullptr, false, 0,
                       dst.Pitch(), src.Pitch(), 0, 0, level, dst.width, dst.height, src.width, src.height, 0, 0,
                       src.Rect(), dst.Rect());
    }
    // Makes the pixel writes count as observed, so the compiler cannot drop them.
    benchmark::ClobberMemory();
  }
  Report(state, dst);
}

void TransitionArgs(benchmark::internal::Benchmark* b) {
  // Each format pair gets 2 blend runs and 5 x 4 kernel runs, 66 in all.
  for (auto [s, d] : {std::pair{A8R8G8B8, X8R8G8B8}, {X8R8G8B8, X8R8G8B8}, {R5G6B5, R5G6B5}}) {
    for (int opacity : {255, 160}) b->Args({5, s, d, opacity});
    for (int family = 0; family < 5; ++family)
      for (int level : {0, 512, 1000, 1024}) b->Args({family, s, d, level});
  }
}

// A namespace-scope object, so its constructor builds the blend tables before main starts any
// benchmark.
struct TablesAtStartUp {
  TablesAtStartUp() { G2::BuildBlendTables(); }
} tablesAtStartUp;

}  // namespace

BENCHMARK(Transition)->Apply(TransitionArgs)->ArgNames({"family", "src", "dst", "level"})->Unit(benchmark::kMillisecond);
