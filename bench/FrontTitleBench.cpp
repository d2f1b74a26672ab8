// The title's main menu at 1280 x 720: the strip scrolling, the menu open, a button hovered with
// its plate and note shown; and the frame of the click that opens it (see FrontSceneBench.h).
#include "bench/FrontSceneBench.h"
#include "game/scene/TitleScene.h"

namespace {

void BM_TitleMenu(benchmark::State& state) {
  static FrontBench::CBenchScene<Velmora::CTitleScene> bench(1280, 720);
  auto& title = bench.Get();
  FrontBench::OpenTitleMenu(bench, title, Velmora::CTitleScene::LOAD);
  FrontBench::TimeFrames(state, bench);
  if (title.GetState() != Velmora::CTitleScene::MAIN_MENU || !title.GetMainButton(1).IsOver())
    state.SkipWithError("the main menu is not open with a hovered button");
}

BENCHMARK(BM_TitleMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame at the waiting prompt (argument 0) or the frame of the click on it (1), which makes
// the menus' pictures and buttons. Each iteration makes the scene again, as a window change
// does, and runs its intro to the prompt untimed.
void BM_TitlePromptClick(benchmark::State& state) {
  static FrontBench::CBenchScene<Velmora::CTitleScene> bench(1280, 720);
  auto& title = bench.Get();
  const bool click = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    title.OnPreChangeWindow();
    title.OnPostChangeWindow();
    for (int i = 0; i < 400 && title.GetState() != Velmora::CTitleScene::PROMPT_WAIT; ++i) bench.Frame();
    if (click) bench.Button(true, 640, 400);
    state.ResumeTiming();
    bench.Frame();
    state.PauseTiming();
    const int after = title.GetState();
    if (click) bench.Button(false, 640, 400);
    state.ResumeTiming();
    if (after != (click ? Velmora::CTitleScene::PROMPT_BLINK : Velmora::CTitleScene::PROMPT_WAIT)) {
      state.SkipWithError("the click was not taken as asked");
      break;
    }
  }
}

BENCHMARK(BM_TitlePromptClick)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
