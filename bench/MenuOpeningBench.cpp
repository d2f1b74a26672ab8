// A menu scene's loading as its opening click makes it: the scene made by the game's factory and
// initialised at 1280x720 with the demo's pictures read from archives, the title's frame picture
// held as the suspended title holds it; then the scene finalised and deleted, as leaving it does.
// Each iteration opens and leaves the menu named by the argument once, so the next opening finds
// the memory the last one gave back. Counters: CPU of the whole process and minor page faults an
// opening. The game's allocator settings are those of `Velmora` (game/main). Run as
//   taskset -c 2 build/release/bench/bench_MenuOpeningBench
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "bench/BenchFolder.h"
#include "bench/Graphics3DWindow.h"
#include "bench/ProcessCpu.h"
#include "game/main/AllocatorSettings.h"
#include "game/scene/SceneFactory.h"
#include "game/widget/ScenePictureFiles.h"
#include "tools/demodata/DemoData.h"
#include "tools/gamehost/StandAloneGame.h"

namespace {

namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;

bool WriteData(const std::filesystem::path& data) {
  DemoData::CDemoDataWriter writer(data.string());
  DemoData::WriteFrontSceneData(writer);
  DemoData::WriteMenuWidgetData(writer);
  DemoData::WriteDataSceneData(writer);
  DemoData::WriteConfigSceneData(writer);
  DemoData::WriteMenuViewData(writer);
  return writer.WriteSettings("");
}

struct MenuGame {
  MenuGame() {
    game.UseWideScreen();
    LoadScenePicture(titleFrame, "obj\\d000_002.bmp");
  }
  ToolApp::CStandAloneGame game;
  G3D::CTextureMulti titleFrame;
};

MenuGame& Game() {
  static MenuGame& made = *[] {
    Velmora::ApplyAllocatorSettings();
    Graphics3DBench::Device(kWidth, kHeight);
    static BenchData::CBenchFolder folder("menuopening", WriteData, BenchData::DataForm::kArchives);
    MenuGame& game = *new MenuGame();
    return &game;
  }();
  return made;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

const int kMenus[] = {Velmora::SCENE_SETTINGS, Velmora::SCENE_DATA_SAVE, Velmora::SCENE_CG_GALLERY,
                      Velmora::SCENE_PLAY_VIEW_LIST, Velmora::SCENE_SOUND_ROOM};
const char* const kMenuNames[] = {"settings", "save/load", "CG gallery", "replay list", "music room"};

void BM_OpenMenu(benchmark::State& state) {
  MenuGame& game = Game();
  Velmora::CSceneFactory factory(&game.game.app);
  const int kind = kMenus[state.range(0)];
  state.SetLabel(kMenuNames[state.range(0)]);
  const long faults = MinorFaults();
  {
    process_cpu::FrameCounter cpu(state);
    for (auto _ : state) {
      std::unique_ptr<VostGameSDK4th::GameBase::ITask> scene(factory.Create(kind));
      if (!scene) {
        state.SkipWithError("no such scene");
        break;
      }
      scene->Initialize();
      scene->Finalize();
    }
  }
  state.counters["faults"] = double(MinorFaults() - faults) / double(state.iterations() ? state.iterations() : 1);
}

}  // namespace

BENCHMARK(BM_OpenMenu)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
