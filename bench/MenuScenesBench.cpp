// The save screen's page change over ten filled slots (ten slot headings read, ten thumbnails,
// ten comments), and one frame (update and draw) of the settings screen at 1280x720 on the
// software device, with the demo's pictures. Goals: the page under 100 ms on one core; the
// settings at 60 frames a second on 2 cores. Run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_MenuScenesBench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/BenchFolder.h"
#include "bench/Graphics3DWindow.h"
#include "game/menu/ConfigScene.h"
#include "game/menu/DataScene.h"
#include "tools/demodata/DemoData.h"
#include "tools/gamehost/StandAloneGame.h"

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;

// The menus' demo pictures and a thumbnail for the slots.
bool WriteData(const std::filesystem::path& data) {
  DemoData::CDemoDataWriter writer(data.string());
  DemoData::WriteMenuWidgetData(writer);
  DemoData::WriteDataSceneData(writer);
  DemoData::WriteConfigSceneData(writer);
  writer.WriteImage("obj\\bench_thumbnail.bmp", DemoData::CDemoImage(160, 90, 0xFF406080));
  return writer.WriteSettings("");
}

// Ten saved slots on page 0, in the user data folder.
void SaveSlots() {
  for (int n = 1; n <= Velmora::CDataScene::kSlots; ++n) {
    VostGameSDK4th::GameLibrary::CGameData data;
    data.m_Comment = "slot " + std::to_string(n);
    for (int i = 0; i < 2000; ++i) data.LocalSenarioData[size_t(i * 5)] = i * n;
    const Velmora::SlotFiles files = Velmora::GetSlotFiles(n);
    data.Save(files.live, true);
    data.Save(files.sceneStart, true);
    CopyFileA("obj\\bench_thumbnail.bmp", files.thumbnail.c_str(), FALSE);
  }
}

Velmora::CApp& App() {
  Device(kWidth, kHeight);
  static BenchData::CBenchFolder folder("menuscenes", WriteData);
  static ToolApp::CStandAloneGame& game = *[] {
    SaveSlots();
    ToolApp::CStandAloneGame& made = *new ToolApp::CStandAloneGame();
    made.app.GetConfigData().GlobalData[Velmora::GLOBAL_LAST_SAVED_SLOT] = -1;
    return &made;
  }();
  return game.app;
}

void BM_SaveScreenSetPage(benchmark::State& state) {
  Velmora::CApp& app = App();
  Velmora::CDataScene scene(false);
  scene.SetOwner(&app);
  scene.Initialize();
  for (auto _ : state) scene.SetPage(0);
  for (int i = 0; i < Velmora::CDataScene::kSlots; ++i)
    if (!scene.HoldsData(i) || !scene.HasThumbnail(i)) state.SkipWithError("a slot was not read");
}

void BM_SettingsFrame(benchmark::State& state) {
  Velmora::CApp& app = App();
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  Velmora::CConfigScene scene;
  scene.SetOwner(&app);
  scene.Initialize();
  auto frame = [&] {
    scene.Update();
    device->BeginScene();
    scene.Draw();
    device->EndScene();
    device->Present();
  };
  for (int i = 0; i < 20; ++i) frame();  // the strip and the captions settle
  for (auto _ : state) frame();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_SaveScreenSetPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SettingsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
