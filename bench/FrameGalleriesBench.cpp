// The script frame's CG gallery and save and load scene on the demo game's layouts at 1280x720.
// - Opening the gallery on a full 3 x 4 page (the scene's Initialize: layout file, buttons,
//   twelve thumbnails and captions read). Goal: under 50 ms on one core.
// - Opening the load scene on a 4 x 3 page of saved slots (layout file, twelve slot files and
//   their thumbnails read). Goal: under 200 ms.
// - Turning the load scene's page (the twelve slots of the next page read again). Goal: under
//   100 ms.
// Each reports the process's peak resident memory; beside them, what 500 slot blocks would take.
// Run as
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy taskset -c 0 build/release/bench/bench_FrameGalleriesBench
#include <benchmark/benchmark.h>

#include "bench/DemoFrameBench.h"
#include "sdk/gameframewithscript/ExecuteCgViewScene.h"
#include "sdk/gameframewithscript/ExecuteDataScene.h"
#include "sdk/graphics2d/Surface.h"

#include <memory>
#include <vector>
#include <sys/resource.h>

namespace {

using namespace VostGameSDK4th::GameFrameWithScript;
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kSavedSlots = 24;  // two pages of the demo's 4 x 3 grid

// The demo data read loose, a frame on it with every CG unlocked, and two pages of saved slots
// with thumbnails.
struct DemoFrame {
  DemoFrame() : demo("framegalleries", kWidth, kHeight, FrameBench::DataForm::kLoose) {
    CGameFrameWithScript& frame = demo.Frame();
    for (int32_t& flag : frame.GetConfigData().CgViewFlag) flag = 1;
    VostGameSDK4th::Base::Graphics::Graphics2D::CDIB thumbnail;
    thumbnail.Create(154, 86, false, false, D3DFORMAT(103), 0);
    for (int number = 1; number <= kSavedSlots; ++number) {
      frame.GetGameData().Save(CExecuteDataScene::SlotPath(number), true);
      VostGameSDK4th::Base::Graphics::Graphics2D::ISurface::SaveBmp(&thumbnail, CExecuteDataScene::ThumbnailPath(number));
    }
  }
  FrameBench::CDemoFrame demo;
};

// Gone at exit before the sound manager it registered with.
DemoFrame& Demo() {
  static DemoFrame demo;
  return demo;
}

void PeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

template <class Scene, class... Args>
std::unique_ptr<Scene> MakeScene(Args... args) {
  auto scene = std::make_unique<Scene>(args...);
  scene->SetOwner(&Demo().demo.Frame());
  return scene;
}

void BM_GalleryOpen(benchmark::State& state) {
  Demo();
  for (auto _ : state) {
    auto gallery = MakeScene<CExecuteCgViewScene>();
    gallery->Initialize();
    if (!gallery->GetGrid()->Thumbnail(11)) state.SkipWithError("the first page is not full");
    gallery->Finalize();
  }
  PeakMemory(state);
}
BENCHMARK(BM_GalleryOpen)->Unit(benchmark::kMillisecond);

void BM_LoadSceneOpen(benchmark::State& state) {
  Demo();
  for (auto _ : state) {
    auto scene = MakeScene<CExecuteDataScene>(true);
    scene->Initialize();
    if (!scene->GetSlotData(11) || !scene->GetSlotData(11)->m_Saved) state.SkipWithError("the slots are not saved");
    scene->Finalize();
  }
  PeakMemory(state);
}
BENCHMARK(BM_LoadSceneOpen)->Unit(benchmark::kMillisecond);

void BM_LoadScenePageTurn(benchmark::State& state) {
  Demo();
  auto scene = MakeScene<CExecuteDataScene>(true);
  scene->Initialize();
  int page = 0;
  for (auto _ : state) {
    page = 1 - page;
    scene->_SelectSubPage(page);
  }
  if (!scene->GetSlotData(11)->m_Saved) state.SkipWithError("the slots are not saved");
  scene->Finalize();
  PeakMemory(state);
}
BENCHMARK(BM_LoadScenePageTurn)->Unit(benchmark::kMillisecond);

// What keeping a slot block for every one of 500 places would cost (the scene keeps one for each
// place of its page only): the resident growth of 500 empty blocks.
void BM_FiveHundredSlotBlocks(benchmark::State& state) {
  double grownMB = 0;
  for (auto _ : state) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::vector<VostGameSDK4th::GameLibrary::CGameData> blocks(500);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    grownMB = double(after.ru_maxrss - before.ru_maxrss) / 1024.0;
    benchmark::DoNotOptimize(blocks.data());
  }
  state.counters["grown_MB"] = grownMB;
}
BENCHMARK(BM_FiveHundredSlotBlocks)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
