// The script frame's settings scene on the demo game's folder at 1280x720 (its layout file and
// pictures read from the game folder's archives).
// - Opening: the scene's Initialize (layout file, buttons, sliders, digit strips, captions and
//   their pictures). Goal: under 50 ms on one core; run as
//     SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VOST_D3D8_THREADS=1 taskset -c 0
//       build/release/bench/bench_FrameConfigSceneBench --benchmark_filter=Open
// - A frame of the frame showing the scene called from the title script, the cursor moving
//   between a navigation button and a slider whenever no caption moves, so one is nearly always
//   coming in or going out: the frame's update, draw and present. Goal: 60 frames per second on 2 cores; run
//   with VOST_D3D8_THREADS=2 taskset -c 0,1 and --benchmark_filter=Frame.
#include <benchmark/benchmark.h>

#include "bench/DemoFrameBench.h"
#include "sdk/gameframewithscript/ExecuteConfigScene.h"

#include <memory>

namespace {

using namespace VostGameSDK4th::GameFrameWithScript;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;
// Where the demo's layout puts the first navigation button and the first slider's bar.
constexpr POINT kNavigationButton{97, 48}, kSlider{900, 150};

FrameBench::CDemoFrame& Demo() {
  static FrameBench::CDemoFrame demo("frameconfig", kWidth, kHeight, FrameBench::DataForm::kArchives);
  return demo;
}

void BM_ConfigSceneOpen(benchmark::State& state) {
  if (!Demo().Ok()) {
    state.SkipWithError("the demo data was not written");
    return;
  }
  for (auto _ : state) {
    auto scene = std::make_unique<CExecuteConfigScene>();
    scene->SetOwner(&Demo().Frame());
    scene->Initialize();
    state.PauseTiming();
    if (!scene->GetLayout()->Button(CLayoutExecuteScene::PLACE_CONFIG) || !scene->GetSlider(0))
      state.SkipWithError("the layout file did not load");
    scene->Finalize();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ConfigSceneOpen)->Unit(benchmark::kMillisecond);

// The title script's frame has called the settings scene, as the title's button does; once for
// the whole run.
CExecuteConfigScene* OpenFromTheTitle(CGameFrameWithScript& frame) {
  frame.SetStartScript("pg\\title.txt", "scene");
  frame.Start();
  for (int i = 0; i < 2; ++i) frame.Update();
  frame._CallScene(ExecuteScene_Config, G3D::Trans_None, 0);
  for (int i = 0; i < 2; ++i) frame.Update();
  return dynamic_cast<CExecuteConfigScene*>(frame.GetSceneControl().GetCurrentScene());
}

// False when nothing could be drawn.
bool Frame(FrameBench::CDemoFrame& demo) {
  demo.Mouse().Update();
  demo.Frame().Update();
  if (!demo.DrawFrame().BeginScene()) return false;
  demo.Frame().Draw();
  demo.DrawFrame().EndScene();
  return demo.DrawFrame().Present();
}

bool IsACaptionMoving(CExecuteConfigScene& scene) {
  for (int place = 0; place < CSceneLayout::kCaptionPlaces; ++place) {
    const SCENE_CAPTION* caption = scene.GetLayout()->Caption(place);
    if (caption && caption->motion && caption->motion->IsMotion()) return true;
  }
  return false;
}

void BM_ConfigSceneFrame(benchmark::State& state) {
  FrameBench::CDemoFrame& demo = Demo();
  static CExecuteConfigScene* scene = demo.Ok() ? OpenFromTheTitle(demo.Frame()) : nullptr;
  if (!scene) {
    state.SkipWithError("the settings scene did not open");
    return;
  }
  int64_t moving = 0;
  bool atSlider = false;
  for (auto _ : state) {
    if (!IsACaptionMoving(*scene)) {
      atSlider = !atSlider;
      const POINT at = atSlider ? kSlider : kNavigationButton;
      demo.Mouse().SetPosXY(at.x, at.y);
    }
    if (!Frame(demo)) state.SkipWithError("the frame was not drawn");
    moving += IsACaptionMoving(*scene);
  }
  if (moving * 10 < state.iterations() * 9) state.SkipWithError("the captions did not move");
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["caption_moving"] = double(moving) / double(state.iterations());
}
BENCHMARK(BM_ConfigSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
