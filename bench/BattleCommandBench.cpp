// Frames of the battle command window unrolling over the demo's pictures on the software device
// at 1280x720: each frame the scene's update and draw (status panel, digits, the window and the
// figure scaled about their middle line). Goal: 60 frames per second on 2 cores. Run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_BattleCommandBench
#include <benchmark/benchmark.h>

#include "bench/Graphics3DWindow.h"
#include "game/battle/GameRPGSelectionScene.h"
#include "sdk/graphics2d/tests/BmpFixture.h"
#include "tools/demodata/DemoData.h"
#include "tools/gamehost/DemoStoryHost.h"

#include <memory>

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;

void BM_CommandWindowUnrolling(benchmark::State& state) {
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  bmpfixture::Folder folder;
  if (!DemoData::WriteDemoData(folder.Path("game"), "")) state.SkipWithError("no demo data");
  char saved[4096] = {};
  GetCurrentDirectoryA(sizeof saved, saved);
  SetCurrentDirectoryA(folder.Path("game").c_str());
  ToolApp::CDemoStoryHost host;
  std::vector<int32_t>& local = host.GetGameData().LocalSystemData;
  local[BATTLE_COMMAND_COUNT] = 4;
  local[BATTLE_VALUE_1] = 405;
  local[BATTLE_VALUE_2] = 63;
  local[BATTLE_LAST_COMMAND_ON] = 1;
  std::unique_ptr<CGameRPGSelectionScene> scene;
  for (auto _ : state) {
    if (!scene || scene->GetPhase() == 2) {
      state.PauseTiming();
      scene = std::make_unique<CGameRPGSelectionScene>(&host);
      scene->Initialize();
      state.ResumeTiming();
    }
    scene->Update();
    device->BeginScene();
    device->ClearTarget(0xFF000000);
    scene->Draw();
    device->EndScene();
    device->Present();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  scene.reset();
  SetCurrentDirectoryA(saved);
}

BENCHMARK(BM_CommandWindowUnrolling)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
