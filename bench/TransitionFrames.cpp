// One transition frame as the task control draws it: both scenes, each two full-screen textured
// layers, captured by the driver, then the effect at a mid level, then the motion trail at 100;
// for the cross-fade, the fading flash, zoom 3, rotate-zoom 3 and the rule fade on the shader
// and on the processor path; triangle break 1 and 3, blind 3, mosaic 1, wave 3 and dissolve 3;
// blur 3 and noise 1 and 2 on the shader path and on their other path (a card reporting one blend
// stage); the empty transition gives the frame's cost without an effect. Also one Gaussian pass pair (stretched along the width, then along
// the height, sigma 3) at a quarter and at the full size. At 800x600 and 1280x960.
// Goal: 60 frames per second (16.7 ms) at 1280x960 on 2 cores: run it as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 bench_TransitionFrames
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <filesystem>

#include "sdk/base/math/BlendTables.h"
#include "sdk/graphics2d/surface/BitmapFadeInfo.h"
#include "sdk/graphics2d/surface/DIB.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/tests/WindowApp.h"
#include "sdk/graphics3d/transition/GaussianBlur.h"
#include "sdk/graphics3d/transition/MotionBlur3D.h"
#include "sdk/graphics3d/transition/Trans3DBitmapFade.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"
#include "sdk/graphics3d/transition/Transiter3D.h"
#include "testsupport/ScratchFolder.h"

namespace {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace Graphics2D = VostGameSDK4th::Base::Graphics::Graphics2D;

// A window of one size with its device, the scenes' layers and a rule image of that size.
struct Screen {
  Screen(int width, int height) : width(width), height(height) {
    // Below the vertical-sync figure (80 MiB), so Present does not wait for the display; above
    // 40 MiB, so the rule fade and the trail run.
    VostSetTextureMemoryBytes(64u << 20);
    app.Open("TransitionFramesBench", width, height);
    frame = std::make_unique<G3D::CDirect3DDrawFrame>();
    const D3DCOLOR colors[4] = {0xFFB03020, 0x80F0E070, 0xFF183880, 0x8040C080};
    for (int i = 0; i < 4; ++i) {
      layers[i].Create(width, height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
      layers[i].Fill(colors[i]);
      layers[i].FillRect(colors[(i + 1) % 4] | 0xFF000000, RECT{width / 4, height / 4, width / 2, height / 2});
    }
    // A folder of this run keeps copies of the benchmark running side by side off each other's file.
    ruleFolder = vost::test::MakeScratchFolder("transition-bench-rule");
    rule = (ruleFolder / "rule.bmp").string();
    Graphics2D::CDIB image;
    image.Create(width, height, false, false, 20, 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) std::memset(image.GetBits() + y * image.GetPitch() + 3 * x, (x + y) & 0xFF, 3);
    Graphics2D::ISurface::SaveBmp(&image, rule);
  }
  ~Screen() {
    G3D::ReleaseBitmapFade();
    std::filesystem::remove_all(ruleFolder);
    for (auto& layer : layers) layer.Release();
    frame.reset();
    VostGameSDK4th::Base::AppFrame::CAppManager::GetInstance()->UnregisterAppBase(&app);
    app.window.Destroy();
  }
  G3D::CD3DDevice* Device() { return G3D::CD3DDeviceReference::GetDevice(); }

  int width, height;
  Graphics3DTesting::WindowApp app;
  std::unique_ptr<G3D::CDirect3DDrawFrame> frame;
  G3D::CTextureMulti layers[4];  // two for the old scene, two for the new one
  std::filesystem::path ruleFolder;
  std::string rule;
};

// One screen at a time: a benchmark of another size closes the last one first.
Screen* ScreenOf(int width) {
  static std::unique_ptr<Screen> screen;
  const int height = width * 3 / 4;
  if (!screen || screen->width != width) {
    screen.reset();
    screen = std::make_unique<Screen>(width, height);
  }
  return screen.get();
}

enum Softness { kShaderPath = 255, kProcessorPath = 254 };

void BM_TransitionFrame(benchmark::State& state) {
  const int id = int(state.range(0));
  Screen* screen = ScreenOf(int(state.range(1)));
  G3D::CD3DDevice* device = screen->Device();
  if (id == G3D::Trans_BitmapFade) {
    G3D::LoadBitmapFade(screen->rule.c_str(), screen->width, screen->height);
    Graphics2D::CBitmapFadeInfo::GetInstance()->m_VagueValue = BYTE(state.range(2));
  }
  // The other path of the blurs and noise tears: a card with one blend stage.
  const DWORD stages = device->GetDeviceCaps()->m_Caps.MaxTextureBlendStages;
  if (id != G3D::Trans_BitmapFade && state.range(2) == kProcessorPath)
    device->GetDeviceCaps()->m_Caps.MaxTextureBlendStages = 1;
  G3D::CTrans3DFactory factory;
  G3D::CTransiter3D driver;
  driver.SetTrans3DFactory(&factory);
  G3D::CMotionBlur3D trail;
  if (!driver.Create(id)) {
    device->GetDeviceCaps()->m_Caps.MaxTextureBlendStages = stages;
    state.SkipWithError("the transition did not start");
    return;
  }
  trail.Begin(100);
  const int level = id == G3D::Trans_FlushFade ? 128 : 512;
  for (auto _ : state) {
    device->BeginScene();
    device->ClearTarget(0xFF000000);
    driver.BeginOldImage();
    device->ClearTarget(0xFF000000);
    screen->layers[0].Draw(0, 0, 0xFFFFFFFF);
    screen->layers[1].Draw(0, 0, 0xFFFFFFFF);
    driver.EndOldImage();
    driver.BeginNewImage();
    device->ClearTarget(0xFF000000);
    screen->layers[2].Draw(0, 0, 0xFFFFFFFF);
    screen->layers[3].Draw(0, 0, 0xFFFFFFFF);
    driver.EndNewImage();
    driver.Draw(level);
    trail.Draw();
    device->EndScene();
    device->Present();
  }
  Graphics2D::CBitmapFadeInfo::GetInstance()->m_VagueValue = 255;
  device->GetDeviceCaps()->m_Caps.MaxTextureBlendStages = stages;
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void TransitionArguments(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"id", "width", "softness"});
  for (int width : {800, 1280}) {
    for (int id : {G3D::Trans_None, G3D::Trans_Fade, G3D::Trans_FlushFade, G3D::Trans_Zoom3, G3D::Trans_RotateZoom3})
      bench->Args({id, width, kShaderPath});
    bench->Args({G3D::Trans_BitmapFade, width, kShaderPath});
    bench->Args({G3D::Trans_BitmapFade, width, kProcessorPath});
    for (int id : {G3D::Trans_TriangleBreak1, G3D::Trans_TriangleBreak3, G3D::Trans_Blind3, G3D::Trans_Mosaic1,
                   G3D::Trans_Wave3, G3D::Trans_Bit3})
      bench->Args({id, width, kShaderPath});
    for (int id : {G3D::Trans_Blur3, G3D::Trans_ZyamiZyami1, G3D::Trans_ZyamiZyami2}) {
      bench->Args({id, width, kShaderPath});
      bench->Args({id, width, kProcessorPath});
    }
  }
}
BENCHMARK(BM_TransitionFrame)->Apply(TransitionArguments)->Unit(benchmark::kMillisecond)->UseRealTime();

// Along the width from the picture (stretched), then along the height; divisor 2: a quarter.
void BM_GaussianPassPair(benchmark::State& state) {
  Screen* screen = ScreenOf(int(state.range(0)));
  const int divisor = int(state.range(1));
  const int width = screen->width / divisor, height = screen->height / divisor;
  G3D::CD3DDevice* device = screen->Device();
  G3D::CD3DTexture across, down;
  across.Create(width, height, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true);
  down.Create(width, height, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true);
  for (auto _ : state) {
    device->BeginScene();
    const bool blurred = G3D::GaussianBlurHorizontalStretch(device, &across, &screen->layers[0], 3.0) &&
                         G3D::GaussianBlurVertical(device, &down, &across, 3.0);
    device->EndScene();
    // Presenting waits for the passes to be finished.
    device->Present();
    if (!blurred) {
      state.SkipWithError("the blur did not run");
      break;
    }
  }
}
BENCHMARK(BM_GaussianPassPair)
    ->ArgNames({"width", "divisor"})
    ->Args({800, 2})
    ->Args({800, 1})
    ->Args({1280, 2})
    ->Args({1280, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
