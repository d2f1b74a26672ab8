// The story's question on the demo's data at 1280x720 on the software device: frames of the
// question opening (each the story scene's update and draw: the talk picture, the message window,
// the plate, its banner and the two options zooming and fading in), and the last-choice snapshot
// that a click takes, with a background and a character in the talk picture. Goals: 60 frames a
// second on 2 cores; the snapshot under 2 ms. Run as
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VOST_D3D8_THREADS=2 taskset -c 0,1 \
//     build/release/bench/bench_ChoiceBench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/Graphics3DWindow.h"
#include "game/app/App.h"
#include "game/app/ChangeWindow.h"
#include "game/scene/GameSelectionScene2.h"
#include "sdk/base/file/AppInitializer.h"
#include "tools/demodata/DemoData.h"

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;
using namespace Velmora;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFirstQuestion = 10;  // the route's first choice
constexpr int kBackgroundLayer = 99, kCharacterLayer = 200;

// The demo game in the benchmark's own folder, the user data folder inside it.
class CBenchData {
 public:
  CBenchData() {
    m_Folder = std::filesystem::temp_directory_path() / ("vost-choice-bench-" + std::to_string(GetCurrentProcessId()));
    m_Ok = DemoData::WriteDemoData(m_Folder.string(), "");
    setenv("XDG_DATA_HOME", (m_Folder / "user").c_str(), 1);
    SetCurrentDirectoryA(m_Folder.c_str());
    m_Initializer = std::make_unique<VostGameSDK4th::Base::AppFrame::CAppInitializer>(nullptr, nullptr, m_Name, 1);
    SetCurrentDirectoryA(m_Folder.c_str());  // the initializer moves to the program's folder
  }
  ~CBenchData() { std::filesystem::remove_all(m_Folder); }
  bool Ok() const { return m_Ok; }

 private:
  char m_Name[16] = "choicebench";
  std::filesystem::path m_Folder;
  std::unique_ptr<VostGameSDK4th::Base::AppFrame::CAppInitializer> m_Initializer;
  bool m_Ok = false;
};

// The application and its story scene with a background and a character on the talk picture.
struct CBenchStory {
  CBenchStory() {
    // The 1280 x 720 window type sizes the screen; the talk manager lays its window out for it.
    auto& config = app.GetConfigData();
    config.SetDefaultConfig();
    config.ConfigData[CONFIG_WINDOW_TYPE] = 0;
    config.ConfigData[CONFIG_ASPECT_CLASS] = config.ConfigData[CONFIG_SIZE_CLASS] = 0;
    config.SetScreenSize();
    app.CreateTalkManager();
    app.m_pSceneControl = &control;
    story.SetOwner(&app);
    story.Initialize();
    auto& cg = app.m_pTalkManager->GetCgManager();
    cg.LoadImage(kBackgroundLayer, true, "bg\\bg_010_000.bmp");
    cg.LoadImage(kCharacterLayer, true, "chr\\c001_000.bmp");
    for (int layer : {kBackgroundLayer, kCharacterLayer}) cg.EndInMotion(layer);
  }
  ~CBenchStory() { app.m_pSceneControl = nullptr; }
  // The route asks the first question; the choice is made and has its first update.
  CGameSelectionScene2* Ask() {
    story._SetStory(kFirstQuestion);
    story._ExecuteStory();
    story.Update();
    return dynamic_cast<CGameSelectionScene2*>(story.GetSubSceneControl().GetTaskControl().GetTask(SUB_SCENE_SELECTION));
  }

  CApp app;
  VostGameSDK4th::GameBase::CSceneTaskControl control;
  CGameMainScene story{false, false, false, false, false};
};

CBenchStory& Story(benchmark::State& state) {
  Device(kWidth, kHeight);
  static CBenchData data;  // removed with its folder at exit
  if (!data.Ok()) state.SkipWithError("no demo data");
  static auto* story = new CBenchStory;
  return *story;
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
  auto& scenario = bench.app.m_GameData.LocalSenarioData;
  for (size_t i = 0; i < scenario.size(); i += 7) scenario[i] = int(i);
  for (auto _ : state) bench.story.StoreSceneStartData();
}

}  // namespace

BENCHMARK(BM_ChoiceOpening)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreSceneStartData)->Unit(benchmark::kMicrosecond)->UseRealTime();
