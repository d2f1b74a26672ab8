// The CG manager's twelve-layer talk picture at 1280x720: a black base, a background with its
// glasses companion, four characters with theirs, a frame animation cross-fading every four
// frames. BM_CgRebuild rebuilds it from its save record, its files in
// the system's cache (goal: under 100 ms); BM_CgManagerPicture draws it with the pointer over
// the characters (goal: 60 frames per second on 2 cores). Run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_CgManagerBench
#include <benchmark/benchmark.h>

#include "bench/Graphics3DWindow.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics2d/tests/BmpFixture.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;
using namespace VostGameSDK4th::GameLibrary;

constexpr int kWidth = 1280, kHeight = 720;

// The picture's files in a folder of their own, the current folder while the program runs.
class Pictures {
 public:
  Pictures() {
    Write("bg.bmp", kWidth, kHeight, {90, 60, 30, 0});
    for (int i = 0; i < 4; ++i) Write("ch" + std::to_string(i) + ".bmp", 400, 600, {BYTE(40 * i), 120, 200, 0});
    Write("glasses.bmp", 400, 600, {200, 40, 40, 0});
    Write("strip.bmp", 8 * 240, 240, {30, 200, 90, 0});
    SetCurrentDirectoryA(m_Folder.Path("").c_str());
  }

 private:
  void Write(const std::string& name, int width, int height, bmpfixture::Pixel pixel) {
    m_Folder.Write(name, bmpfixture::MakeBmp(std::vector(size_t(height), std::vector(size_t(width), pixel)), 24));
  }
  bmpfixture::Folder m_Folder;
};

// The configuration, pool and manager of the picture, with the picture built through the loads.
struct Picture {
  Picture() {
    Device(kWidth, kHeight);
    static Pictures files;
    config.m_ScreenWidth = kWidth;
    config.m_ScreenHeight = kHeight;
    config.ConfigData[CONFIG_EFFECTS] = 1;
    config.ConfigData[CONFIG_GLASSES_FRAME] = 1;
    config.GlobalData[GLOBAL_CONTENT_FLAGS] = 1;
    manager = std::make_unique<CTalkCgImageManager>(&config, &pool);
    manager->LoadImageColor(CTalkCgImageManager::kBaseLayerId, true, 0xFF000000, kWidth, kHeight);
    Show(100, "bg.bmp", 0);
    manager->LoadImageGlasses2(1101, true, "glasses.bmp");
    const int bases[] = {200, 400, 300, 600};
    for (int i = 0; i < 4; ++i) {
      Show(bases[i], "ch" + std::to_string(i) + ".bmp", 40 + 300 * i);
      manager->LoadImageGlasses2(bases[i] + 1001, true, "glasses.bmp");
      manager->SetPosition(bases[i] + 1001, 40 + 300 * i, 100);
      manager->EndInMotion(bases[i] + 1001);
    }
    manager->LoadImageAnime(5000, true, "strip.bmp", 8, -4, true);
    manager->SetPosition(5000, 900, 40);
    manager->EndInMotion(5000);
    manager->GetSaveData(record);
  }
  void Show(int id, const std::string& file, int x) {
    manager->LoadImage(id, true, file);
    manager->SetPosition(id, x, id == 100 ? 0 : 100);
    manager->EndInMotion(id);
  }

  CConfigData config;
  VostGameSDK4th::GameBase::CTexturePool pool;
  std::unique_ptr<CTalkCgImageManager> manager;
  TalkCgImageManagerData record;
};

void BM_CgRebuild(benchmark::State& state) {
  Picture picture;
  for (auto _ : state) picture.manager->SetSaveData(picture.record);
  state.counters["layers"] = double(picture.record.m_GraphicsList.size());
}

void BM_CgManagerPicture(benchmark::State& state) {
  Picture picture;
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  int frame = 0;
  for (auto _ : state) {
    picture.manager->SetPointerPos(200 + (frame++ % 800), 400);
    picture.manager->Update();
    device->BeginScene();
    picture.manager->Draw();
    device->EndScene();
    device->Present();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CgRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CgManagerPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
