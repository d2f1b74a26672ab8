// The story's question on the demo's data at 1280x720 on the software device: frames of the
// question opening (each the story scene's update and draw: the talk picture, the message window,
// the plate, its banner and the two options zooming and fading in), and the last-choice snapshot
// that a click takes, with a background and a character in the talk picture. Goals: 60 frames a
// second on 2 cores; the snapshot under 2 ms. Run as
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VOST_D3D8_THREADS=2 taskset -c 0,1
//     build/release/bench/bench_ChoiceBench
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BenchFolder.h"
#include "bench/Graphics3DWindow.h"
#include "game/scene/GameSelectionScene2.h"
#include "tools/demodata/DemoData.h"
#include "tools/gamehost/StandAloneGame.h"

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;
using namespace Velmora;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFirstQuestion = 10;  // the route's first choice
constexpr int kBackgroundLayer = 99, kCharacterLayer = 200;

// The application and its story scene with a background and a character on the talk picture.
struct CBenchStory {
  CBenchStory() {
    game.UseWideScreen();
    story.SetOwner(&game.app);
    story.Initialize();
    auto& cg = game.app.m_pTalkManager->GetCgManager();
    cg.LoadImage(kBackgroundLayer, true, "bg\\bg_010_000.bmp");
    cg.LoadImage(kCharacterLayer, true, "chr\\c001_000.bmp");
    for (int layer : {kBackgroundLayer, kCharacterLayer}) cg.EndInMotion(layer);
  }
  // The route asks the first question; the choice is made and has its first update.
  CGameSelectionScene2* Ask() {
    story._SetStory(kFirstQuestion);
    story._ExecuteStory();
    story.Update();
    return dynamic_cast<CGameSelectionScene2*>(story.GetSubSceneControl().GetTaskControl().GetTask(SUB_SCENE_SELECTION));
  }

  ToolApp::CStandAloneGame game;
  CGameMainScene story{false, false, false, false, false};
};

CBenchStory& Story(benchmark::State& state) {
  Device(kWidth, kHeight);
  // The demo game, removed with its folder at exit.
  static BenchData::CBenchFolder folder(
      "choice", [](const std::filesystem::path& data) { return DemoData::WriteDemoData(data.string(), ""); });
  if (!folder.Ok()) state.SkipWithError("no demo data");
  static CBenchStory& story = *new CBenchStory;
  return story;
}

void BM_ChoiceOpening(benchmark::State& state) {
  CBenchStory& bench = Story(state);
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  CGameSelectionScene2* choice = nullptr;
  for (auto _ : state) {
    if (!choice || choice->GetPhase() != CGameSelectionScene2::PHASE_OPENING) {
      state.PauseTiming();
      choice = bench.Ask();
      state.ResumeTiming();
      if (!choice) {
        state.SkipWithError("no question asked");
        break;
      }
    }
    bench.story.Update();
    device->BeginScene();
    bench.story.Draw();
    device->EndScene();
    device->Present();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_StoreSceneStartData(benchmark::State& state) {
  CBenchStory& bench = Story(state);
  auto& scenario = bench.game.app.m_GameData.LocalSenarioData;
  for (size_t i = 0; i < scenario.size(); i += 7) scenario[i] = int(i);
  for (auto _ : state) bench.story.StoreSceneStartData();
}

}  // namespace

BENCHMARK(BM_ChoiceOpening)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreSceneStartData)->Unit(benchmark::kMicrosecond)->UseRealTime();
