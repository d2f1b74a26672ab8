// A task layer of 300 motion textures (64x64 cells of one picture; zoom, fade, rotate and move kinds,
// each restarted as it ends) drawn over two full-screen pictures on a 1280x720 device, presented
// so the rasterizer runs. Goal: 60 frames per second.
// The tearing kinds 42 and 43 on a 1280x720 picture, one draw each: the shader path on the default
// device, the software path with VOST_D3D8_BLEND_STAGES=1. Goal: under 8 ms a frame on each.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/Graphics3DWindow.h"
#include "sdk/gamebase/motion/MotionTextureFactory.h"
#include "sdk/gamebase/task/TaskControl.h"
#include "sdk/graphics3d/TextureMulti.h"

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;
using namespace VostGameSDK4th::GameBase;

constexpr int kWidth = 1280, kHeight = 720, kMotions = 300, kCell = 64, kCells = 8;
constexpr int kKinds[] = {1, 2, 3, 6, 7, 11, 14, 26, 27, 34, 35, 38, 39, 40, 41};

std::unique_ptr<G3D::CTextureMulti> Picture(int width, int height, D3DCOLOR back, D3DCOLOR front) {
  auto picture = std::make_unique<G3D::CTextureMulti>();
  picture->Create(width, height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  picture->Fill(back);
  for (int i = 0; i < width / 32; i += 2) picture->FillRect(front, RECT{i * 32, 0, i * 32 + 32, height});
  return picture;
}

void MotionLayer(benchmark::State& state) {
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  auto back = Picture(kWidth, kHeight, 0xFF204060, 0xFF305070);
  auto over = Picture(kWidth, kHeight, 0x40FFFFFF, 0x20000000);
  auto cells = Picture(kCell * kCells, kCell, 0xE0C08040, 0xFF4080C0);
  CMotionTextureFactory factory;
  CTaskControl layer;
  std::vector<CMotionTextureBase*> motions;
  for (int i = 0; i < kMotions; ++i) {
    CMotionTextureBase* motion = factory.Create(kKinds[i % std::size(kKinds)]);
    motion->SetDivideTexture(cells.get(), kCells, 1, i % kCells, 0);
    motion->SetFrame(20 + i % 17);
    motion->SetPosition(i * 97 % (kWidth - kCell), i * 53 % (kHeight - kCell));
    motion->StartIn();
    motions.push_back(motion);
    layer.AddTask(motion, i, true);
  }
  for (auto _ : state) {
    for (CMotionTextureBase* motion : motions) {
      if (!motion->IsMotion()) motion->IsVisible() ? motion->StartOut() : motion->StartIn();
    }
    layer.Update();
    device->BeginScene();
    back->Draw(0, 0, 0xFFFFFFFF);
    over->Draw(0, 0, 0xFFFFFFFF);
    layer.Draw();
    device->EndScene();
    device->Present();
  }
  state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(MotionLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

void Tear(benchmark::State& state) {
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  auto picture = Picture(kWidth, kHeight, 0xFF204060, 0xFFC08040);
  CMotionTextureFactory factory;
  std::unique_ptr<CMotionTextureBase> motion(factory.Create(int(state.range(0))));
  motion->SetTexture(picture.get());
  motion->SetFrame(256);
  motion->StartIn();
  for (int i = 0; i < 64; ++i) motion->Update();
  for (auto _ : state) {
    device->BeginScene();
    motion->Draw();
    device->EndScene();
    device->Present();
  }
}
BENCHMARK(Tear)->Arg(42)->Arg(43)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
