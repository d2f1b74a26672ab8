// The movie path at 1280x720, 30 frames per second: the frame copy into an X8R8G8B8 texture
// beside memcpy of the same bytes, and decoding, conversion and copy of a clip together.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/dshow/MovieDecoder.h"
#include "sdk/multimedia/FrameCopy.h"
#include "sdk/multimedia/tests/MovieWriter.h"
#include "testsupport/ScratchFolder.h"

namespace {

using namespace VostGameSDK4th::Base::Multimedia;

constexpr int kWidth = 1280, kHeight = 720, kFramesPerSecond = 30;

std::vector<BYTE> Rgb24Frame() {
  std::vector<BYTE> frame(size_t(SourcePitch(kWidth)) * kHeight);
  // The product is cut to a byte, so the values run 0, 7, 14 and so on, wrap at 256 (i = 37 gives
  // 259, stored as 3) and repeat every 256 bytes.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = BYTE(i * 7);
  return frame;
}

void BM_FrameCopyX8R8G8B8(benchmark::State& state) {
  const auto source = Rgb24Frame();
  std::vector<BYTE> texture(size_t(kWidth) * 4 * kHeight);
  for (auto _ : state) {
    CopyFrame(FrameSource{source.data(), source.size(), kWidth, kHeight, SourcePitch(kWidth)},
              FrameTarget{texture.data(), kWidth * 4, kWidth, kHeight, 22});
    // Nothing reads the texture afterwards; handing its pointer to the library keeps the compiler
    // from dropping the copy.
    benchmark::DoNotOptimize(texture.data());
  }
  // The bytes counted are those written, 1280 * 4 * 720 = 3686400 a pass, not those read, so the
  // rate compares directly with the memcpy benchmark's.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(texture.size()));
}
BENCHMARK(BM_FrameCopyX8R8G8B8);

void BM_MemcpyOfTheTextureBytes(benchmark::State& state) {
  std::vector<BYTE> source(size_t(kWidth) * 4 * kHeight, 1), texture(source.size());
  for (auto _ : state) {
    std::memcpy(texture.data(), source.data(), source.size());
    benchmark::DoNotOptimize(texture.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(texture.size()));
}
BENCHMARK(BM_MemcpyOfTheTextureBytes);

// One second of a moving-ramp clip per iteration: "share of a core" is the time per iteration.
void BM_DecodeConvertCopyOneSecond(benchmark::State& state) {
  const std::filesystem::path folder = vost::test::MakeScratchFolder("vost-bench-movie");
  const std::string path = (folder / "clip.avi").string();
  MultimediaTesting::MovieRecipe recipe;
  recipe.width = kWidth, recipe.height = kHeight, recipe.framesPerSecond = kFramesPerSecond;
  recipe.colours = {0};
  // One colour held for 30 frames at 30 frames per second makes the clip one second long.
  recipe.framesPerColour = kFramesPerSecond;
  recipe.ramp = true;
  std::unique_ptr<vost::dshow::MovieDecoder> decoder;
  // The clip is opened only if writing it succeeded; either failure ends the benchmark before the
  // timed loop.
  if (!MultimediaTesting::WriteMovie(path, recipe) || FAILED(vost::dshow::MovieDecoder::Open(path, &decoder))) {
    state.SkipWithError("the clip could not be made");
    std::filesystem::remove_all(folder);
    return;
  }
  std::vector<BYTE> rows, texture(size_t(kWidth) * 4 * kHeight);
  int frames = 0;
  for (auto _ : state) {
    // The inner loop runs until NextFrame gives no more, so each iteration has to rewind first or
    // the later ones would have nothing to decode.
    decoder->Seek(0.0);
    double time;
    while (decoder->NextFrame(rows, &time)) {
      CopyFrame(FrameSource{rows.data(), rows.size(), kWidth, kHeight, SourcePitch(kWidth)},
                FrameTarget{texture.data(), kWidth * 4, kWidth, kHeight, 22});
      ++frames;
    }
  }
  // The count runs over all iterations and is divided by the measured time: 300 frames in 2
  // seconds show as 150.
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  std::filesystem::remove_all(folder);
}
// An iteration handles 1000 ms of film, so a time of 100 ms means a tenth of a core.
BENCHMARK(BM_DecodeConvertCopyOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
