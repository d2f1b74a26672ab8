// Update and draw of one frame of each atmosphere layer of the talk picture on the software
// device at 1280x720, with the demo's pictures: noise, a horizontal scroll, sand, rain and bursting rain at a maximum of
// 1000 particles, an aura character with four 80x300 flame strips, and a text layer; and the
// flame step of all four strips alone. Goals: each frame under 4 ms on 2 cores, the flame step
// under 2 ms on one core. "all threads ms" is the CPU time of every thread a frame (the raster
// threads' work beside the benchmark thread's). Run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_CgAtmosphereLayersBench
// and, for the strips in A4R4G4B4 (a card refusing A8R8G8B8), once more with
// VOST_BENCH_SIXTEEN_BIT=1.
#include <benchmark/benchmark.h>

#include "bench/Graphics3DWindow.h"
#include "bench/ProcessCpu.h"
#include "platform/d3d8/DeviceProfile.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImageAura.h"
#include "sdk/gamelibrary/cg/TalkCgImageEffectParticles.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/cg/TalkCgImageNoise.h"
#include "sdk/gamelibrary/cg/TalkCgImageScroll.h"
#include "sdk/gamelibrary/cg/TalkCgImageText.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "tools/demodata/DemoData.h"
#include "sdk/graphics3d/TextureSingle.h"
#include "testsupport/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>


namespace {

using namespace VostGameSDK4th::GameLibrary;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;

// The device, the configuration at 1280x720, a manager for the pool (made before the device, so
// it starts no preload thread) and the pictures in a folder of their own, the current folder.
// The demo's pictures in a folder of this process's own, so copies side by side keep theirs;
// removed at exit.
struct DemoFolder {
  std::filesystem::path path =
      vost::test::MakeScratchFolder("vost-cgfx-bench");
  ~DemoFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

struct Scene {
  Scene() {
    if (std::getenv("VOST_BENCH_SIXTEEN_BIT")) {
      static vost::d3d8::DeviceProfile profile = vost::d3d8::DefaultProfile();
      profile.refusedTextureFormats = 1u << (D3DFMT_A8R8G8B8 - 20);
      vost::d3d8::SetProfile(&profile);
    }
    device = Graphics3DBench::Device(kWidth, kHeight);
    config.m_ScreenWidth = kWidth;
    config.m_ScreenHeight = kHeight;
    config.ConfigData[CONFIG_EFFECTS] = 1;
    static DemoFolder demo;
    const std::string folder = demo.path;
    // The demo's pictures, with the aura character standing in four 80 x 300 flame columns
    // (written first: the writer keeps a path's first text).
    DemoData::CDemoDataWriter writer(folder);
    writer.WriteText("chara\\fx_aura.txt", "bench\n#aura_pos\n300 0 80\n300 80 160\n300 160 240\n300 240 320\n");
    DemoData::WriteAtmosphereData(writer);
    SetCurrentDirectoryA(folder.c_str());
  }
  G3D::CD3DDevice* device;
  CConfigData config;
  VostGameSDK4th::GameBase::CTexturePool pool;
  CTalkCgImageManager manager{&config, &pool};
};

Scene& TheScene() {
  static Scene& scene = *new Scene();
  return scene;
}

template <class Layer>
std::unique_ptr<Layer> Make(Scene& scene) {
  auto layer = std::make_unique<Layer>();
  layer->m_Config = &scene.config;
  layer->m_Manager = &scene.manager;
  return layer;
}

// A particle layer whose random source starts from a fixed seed rather than the clock: every run
// draws the same particles, so that two builds can be compared frame for frame.
template <class Layer>
struct Seeded : Layer {
  Seeded() { this->m_Random.Seed(20261214u); }
};

void RunFrames(benchmark::State& state, Scene& scene, ITalkCgImageTaskBase& layer) {
  process_cpu::FrameCounter cpu(state);
  for (auto _ : state) {
    layer.Update();
    scene.device->BeginScene();
    layer.Draw();
    scene.device->EndScene();
    scene.device->Present();
  }
}

void BM_Noise(benchmark::State& state) {
  Scene& scene = TheScene();
  auto layer = Make<CTalkCgImageNoise>(scene);
  layer->Create(kWidth, kHeight);
  RunFrames(state, scene, *layer);
}

void BM_ScrollX(benchmark::State& state) {
  Scene& scene = TheScene();
  auto layer = Make<CTalkCgImageScrollX>(scene);
  layer->m_ScrollConfig = &scene.config;
  layer->Create(DemoData::kAtmosphereMistPicture, 3.0f);
  layer->SetBright(255);
  RunFrames(state, scene, *layer);
}

void BM_Sand(benchmark::State& state) {
  Scene& scene = TheScene();
  auto layer = Make<Seeded<CTalkCgImageSand>>(scene);
  layer->Create(160, 4, 1000);
  RunFrames(state, scene, *layer);
  state.counters["particles"] = double(layer->GetParticles().size());
}

void BM_Rain(benchmark::State& state) {
  Scene& scene = TheScene();
  auto layer = Make<Seeded<CTalkCgImageRain>>(scene);
  layer->Create(400, 8, 1000);
  RunFrames(state, scene, *layer);
  state.counters["particles"] = double(layer->GetParticles().size());
}

void BM_RainEx(benchmark::State& state) {
  Scene& scene = TheScene();
  auto layer = Make<Seeded<CTalkCgImageRainEx>>(scene);
  layer->Create(300, 1000, 640, 360);
  RunFrames(state, scene, *layer);
  state.counters["particles"] = double(layer->GetParticles().size());
}

// The particle rules alone (spawn, movement, removal) of the three kinds at 1000 particles.
void BM_ParticleUpdates(benchmark::State& state) {
  Scene& scene = TheScene();
  auto sand = Make<CTalkCgImageSand>(scene);
  auto rain = Make<CTalkCgImageRain>(scene);
  auto burst = Make<CTalkCgImageRainEx>(scene);
  sand->Create(160, 4, 1000);
  rain->Create(400, 8, 1000);
  burst->Create(300, 1000, 640, 360);
  for (auto _ : state) {
    sand->Update();
    rain->Update();
    burst->Update();
  }
}

void BM_Aura(benchmark::State& state) {
  Scene& scene = TheScene();
  auto layer = Make<CTalkCgImageAura>(scene);
  layer->Create(DemoData::kAtmosphereAuraPicture, 0);
  layer->BeginInMotion();
  layer->EndInMotion();
  layer->SetPosition(400, 60);
  if (layer->GetAura().GetStrips().size() != 4) {
    state.SkipWithError("the aura's strips did not load");
    return;
  }
  RunFrames(state, scene, *layer);
  D3DSURFACE_DESC desc{};
  layer->GetAura().GetStripTexture(0)->GetDesc(&desc);
  state.SetLabel(desc.Format == D3DFMT_A4R4G4B4 ? "A4R4G4B4" : "A8R8G8B8");
}

// The flame step of the four strips, as every second frame runs it.
void BM_AuraFlameStep(benchmark::State& state) {
  Scene& scene = TheScene();
  auto layer = Make<CTalkCgImageAura>(scene);
  layer->Create(DemoData::kAtmosphereAuraPicture, 0);
  CAura& aura = layer->GetAura();
  if (aura.GetStrips().size() != 4) {
    state.SkipWithError("the aura's strips did not load");
    return;
  }
  int phase = 0;
  for (auto _ : state) {
    phase = (phase + 1) & 1023;
    for (const AURA_STRIP& strip : aura.GetStrips())
      AuraFlameStep(aura.GetStripTexture(strip.index), phase, 128, 0);
  }
}

void BM_Text(benchmark::State& state) {
  Scene& scene = TheScene();
  auto layer = Make<CTalkCgImageText>(scene);
  layer->SetText("燃え上がる炎の向こうに", 0xFFFFFFFF, 0xFF000000, 2, 0, 0, 48);
  layer->BeginInMotion();
  layer->EndInMotion();
  layer->SetPosition(200, 300);
  RunFrames(state, scene, *layer);
}

BENCHMARK(BM_Noise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollX)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RainEx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParticleUpdates)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Aura)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AuraFlameStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Text)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
