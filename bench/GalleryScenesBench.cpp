// The CG gallery's sheet change (twelve seen CGs, their thumbnails read from the game folder's
// obj.pak, the seen and variant counts) and one frame (update and draw) of the CG viewer
// scrolling a 2560 x 1440 CG at 1280 x 720 as the cursor sweeps across, on the software device.
// Goals: the sheet under 100 ms; the viewer at 60 frames a second on 2 cores. Run as
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VOST_D3D8_THREADS=2 taskset -c 0,1
//     build/release/bench/bench_GalleryScenesBench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchFolder.h"
#include "bench/Graphics3DWindow.h"
#include "game/menu/CgViewScene.h"
#include "game/menu/InnerCgViewScene.h"
#include "tools/demodata/DemoData.h"
#include "tools/gamehost/StandAloneGame.h"

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kSheetCgs = 12;
constexpr int kVariants = 3;  // each CG's; the first two seen
constexpr int kFirstUnlock = 500;
constexpr const char* kLargeCg = "ev\\bench_large.bmp";

std::string Numbered(const char* format, int index) {
  char name[64];
  std::snprintf(name, sizeof name, format, index);
  return name;
}

// The menus' demo pictures with twelve CGs of three variants ahead of the demo's own in category
// 0, the first a 2560 x 1440 picture, laid out as the game folder (top folders packed).
bool WriteData(const std::filesystem::path& data) {
  DemoData::CDemoDataWriter writer(data.string());
  for (int cg = 0; cg < kSheetCgs; ++cg) {
    const std::string thumbnail = Numbered("obj\\thumb\\bench_%02d.bmp", cg);
    writer.WriteImage(thumbnail, DemoData::CDemoImage(160, 90, 0xFF304050 + 0x00000A00 * uint32_t(cg)));
    writer.AddListLine("cfg\\cg_view2.ini", "#p 0 " + thumbnail + " none");
    for (int v = 0; v < kVariants; ++v)
      writer.AddListLine("cfg\\cg_view2.ini", "0 " + std::to_string(kFirstUnlock + cg * kVariants + v) + " " +
                                                  (cg == 0 ? kLargeCg : "ev\\ev_001_000.bmp"));
    writer.AddListLine("cfg\\cg_view2.ini", "##");
  }
  DemoData::CDemoImage large(2560, 1440, 0xFF406080);
  for (int band = 0; band < 16; ++band)  // something to see move
    large.FillRect(band * 160, 0, band * 160 + 80, 1440, 0xFF805040 + 0x00000800 * uint32_t(band));
  writer.WriteImage(kLargeCg, large);
  DemoData::WriteMenuWidgetData(writer);
  DemoData::WriteDataSceneData(writer);
  DemoData::WriteMenuViewData(writer);
  writer.SetKey("AppName", "gallerybench");
  writer.SetKey("FPS", 60);
  return writer.WriteLists() && writer.WriteSettings("") && writer.Ok();
}

// The first two variants of each sheet CG seen.
Velmora::CApp& App() {
  Device(kWidth, kHeight);
  static BenchData::CBenchFolder folder("gallery", WriteData, BenchData::DataForm::kArchives);
  static ToolApp::CStandAloneGame& game = *[] {
    ToolApp::CStandAloneGame& made = *new ToolApp::CStandAloneGame();
    for (int cg = 0; cg < kSheetCgs; ++cg)
      for (int v = 0; v < kVariants - 1; ++v)
        made.app.m_ConfigData.CgViewFlag[size_t(kFirstUnlock + cg * kVariants + v)] = 1;
    return &made;
  }();
  return game.app;
}

void BM_GallerySheet(benchmark::State& state) {
  Velmora::CApp& app = App();
  CCgViewScene scene;
  scene.SetOwner(&app);
  scene.Initialize();
  for (auto _ : state) scene._UpdatePage(0);
  if (std::filesystem::exists("obj/thumb/bench_00.bmp")) state.SkipWithError("the thumbnails lie loose, not in obj.pak");
  for (int slot = 0; slot < kSheetCgs; ++slot)
    if (scene.m_Sheet.GetSlotState(slot) != SlotState::Unlocked || scene.m_SeenCount[slot] != kVariants - 1 ||
        scene.m_VariantCount[slot] != kVariants)
      state.SkipWithError("a CG of the sheet is not shown as seen");
}

void BM_ViewerScroll(benchmark::State& state) {
  Velmora::CApp& app = App();
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  app.m_CgViewCategory = 0;
  app.m_CgViewIndex = 0;
  CInnerCgViewScene scene;
  scene.SetOwner(&app);
  scene.Initialize();
  if (scene.m_Picture.GetSize().cx != 2560) state.SkipWithError("the large CG was not loaded");
  int step = 0;
  auto frame = [&] {
    // The cursor sweeps the window's diagonal, back and forth, so every frame scrolls.
    const int t = step++ % 240, along = t < 120 ? t : 240 - t;
    SetCursorPos(along * kWidth / 120, along * kHeight / 120);
    scene.Update();
    device->BeginScene();
    scene.Draw();
    device->EndScene();
    device->Present();
  };
  for (int i = 0; i < 20; ++i) frame();  // the panel settles
  for (auto _ : state) frame();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_GallerySheet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ViewerScroll)->Unit(benchmark::kMillisecond)->UseRealTime();
