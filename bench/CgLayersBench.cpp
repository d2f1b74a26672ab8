// Frames per second of the talk picture layers on the software device at 1280x720: a colour
// plane under eight still layers (a background, seven character-sized pictures), two of them
// moving by looping sprite-info texts, one blurred at 128 through its two Gaussian passes and
// one waving. Goal: 60 frames per second on 2 cores. Scene 5 animates the blur amount (64 to 128
// and back, a new amount every frame), so its passes run every frame. Run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_CgLayersBench
#include <benchmark/benchmark.h>

#include "bench/Graphics3DWindow.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/gamelibrary/cg/TalkCgImageColor.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/save/ConfigData.h"

#include <memory>
#include <vector>

namespace {

using Graphics3DBench::Device;
using namespace VostGameSDK4th::GameLibrary;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;

// A shown still layer on a half-transparent picture of its own.
class CFilledLayer : public CTalkCgImage {
 public:
  CFilledLayer(CConfigData* config, CTalkCgImageManager* manager, int width, int height, D3DCOLOR color) {
    m_Config = config;
    m_Manager = manager;
    Create(width, height);
    m_OwnTexture.Fill(color);
    SetInMotion(0, 0);
    SetOutMotion(0, 0);
    BeginInMotion();
    EndInMotion();
  }
};

// Which of the effects the scene keeps: every one, or all but one, to see where the time goes;
// or every one with the blur amount animated.
enum Scene { kAll, kNoBlur, kNoWave, kNoAnimation, kStillOnly, kAnimatedBlur };

void BM_CgLayers(benchmark::State& state) {
  const auto scene = Scene(state.range(0));
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  CConfigData config;
  config.m_ScreenWidth = kWidth;
  config.m_ScreenHeight = kHeight;
  config.ConfigData[CONFIG_EFFECTS] = 1;
  VostGameSDK4th::GameBase::CTexturePool pool;
  CTalkCgImageManager manager(&config, &pool);
  CTalkCgImageColor plane;
  plane.Create(kWidth, kHeight, 0xFF000000);
  std::vector<std::unique_ptr<CFilledLayer>> layers;
  layers.push_back(std::make_unique<CFilledLayer>(&config, &manager, kWidth, kHeight, 0xFF406080));
  for (int i = 0; i < 7; ++i) {
    layers.push_back(std::make_unique<CFilledLayer>(&config, &manager, 400, 600, 0xC0C08060 + i * 0x10));
    layers.back()->SetPosition(40 + i * 160, 100);
  }
  if (scene != kNoAnimation && scene != kStillOnly) {
    layers[1]->SetSpriteInfoAnime3DText("relative_pos_x 200 0 60\nrelative_pos_x -200 60 60\n");
    layers[1]->StartSpriteInfoAnime(true);
    layers[2]->SetSpriteInfoAnime3DText("rotate 512 center center 0 120\nscale 1.2 center center 0 120\n");
    layers[2]->StartSpriteInfoAnime(true);
  }
  if (scene != kNoBlur && scene != kStillOnly) layers[3]->SetBlur(128);
  if (scene == kAnimatedBlur) {
    layers[3]->SetSpriteInfoAnime3DText("blur 64 0 60\nblur 128 60 60\n");
    layers[3]->StartSpriteInfoAnime(true);
  }
  if (scene != kNoWave && scene != kStillOnly) {
    layers[4]->SetWave(true);
    layers[4]->SetWaveSpeed(8);
    layers[4]->SetWavePitch(4);
    layers[4]->SetWaveAmplitude(10);
  }
  for (auto _ : state) {
    for (auto& layer : layers) layer->Update();
    device->BeginScene();
    plane.Draw();
    for (auto& layer : layers) layer->Draw();
    device->EndScene();
    device->Present();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CgLayers)
    // 0 all, 1 without the blur, 2 without the wave, 3 without animations, 4 none of them, 5 all with
    // the blur amount animated
    ->ArgName("scene")
    ->DenseRange(kAll, kAnimatedBlur)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
