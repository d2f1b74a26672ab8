// The first-start screen at 800 x 600 with the window-size preview shown over a hovered size
// (see FrontSceneBench.h).
#include "bench/FrontSceneBench.h"
#include "game/scene/StartUpScene.h"

namespace {

void BM_FirstStartScreen(benchmark::State& state) {
  static FrontBench::CBenchScene<Velmora::CStartUpScene> bench(800, 600);
  bench.Move(217 + 231 + 85, 278 + 18);  // 1024 x 768
  for (int i = 0; i < 40; ++i) bench.Frame();
  FrontBench::TimeFrames(state, bench);
  if (bench.Get().GetSelector().m_Alpha != 255) state.SkipWithError("the preview is not shown");
}

BENCHMARK(BM_FirstStartScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
