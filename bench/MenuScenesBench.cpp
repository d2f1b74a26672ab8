// The save screen's page change over ten filled slots (twenty game-data loads, ten thumbnails,
// ten comments), and one frame (update and draw) of the settings screen at 1280x720 on the
// software device, with the demo's pictures. Goals: the page under 100 ms on one core; the
// settings at 60 frames a second on 2 cores. Run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_MenuScenesBench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/Graphics3DWindow.h"
#include "game/app/App.h"
#include "game/menu/ConfigScene.h"
#include "game/menu/DataScene.h"
#include "sdk/base/file/AppInitializer.h"
#include "tools/demodata/DemoData.h"

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;

// The menus' demo pictures and ten saved slots on page 0, the user data folder inside the
// benchmark's own folder.
class CBenchData {
 public:
  CBenchData() {
    m_Folder = std::filesystem::temp_directory_path() / ("vost-menuscenes-bench-" + std::to_string(GetCurrentProcessId()));
    DemoData::CDemoDataWriter writer(m_Folder.string());
    DemoData::WriteMenuWidgetData(writer);
    DemoData::WriteDataSceneData(writer);
    DemoData::WriteConfigSceneData(writer);
    writer.WriteImage("obj\\bench_thumbnail.bmp", DemoData::CDemoImage(160, 90, 0xFF406080));
    writer.WriteSettings("");
    setenv("XDG_DATA_HOME", (m_Folder / "user").c_str(), 1);
    SetCurrentDirectoryA(m_Folder.c_str());
    m_Initializer = std::make_unique<VostGameSDK4th::Base::AppFrame::CAppInitializer>(nullptr, nullptr, m_Name, 1);
    SetCurrentDirectoryA(m_Folder.c_str());  // the initializer moves to the program's folder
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
  ~CBenchData() { std::filesystem::remove_all(m_Folder); }

 private:
  char m_Name[16] = "menuscenebench";
  std::filesystem::path m_Folder;
  std::unique_ptr<VostGameSDK4th::Base::AppFrame::CAppInitializer> m_Initializer;
};

Velmora::CApp& App() {
  Device(kWidth, kHeight);
  static CBenchData data;  // removed with its folder at exit
  static Velmora::CApp* app = [] {
    auto* made = new Velmora::CApp();
    made->GetConfigData().SetDefaultConfig();
    made->GetConfigData().GlobalData[Velmora::CDataScene::kLastSavedGlobal] = -1;
    static VostGameSDK4th::GameBase::CSceneTaskControl control;
    made->m_pSceneControl = &control;
    return made;
  }();
  return *app;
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
