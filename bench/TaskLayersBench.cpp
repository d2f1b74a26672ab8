// Frames per second of the layered task control on the software device at 1280x720 with two
// full-screen picture tasks: idle, during a 30-frame cross-fade that captures both pictures, and
// the first frame of such cross-fades one after another.
// Goal: 60 frames per second during the transition on 2 cores; run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_TaskLayersBench
#include <benchmark/benchmark.h>

#include "bench/Graphics3DWindow.h"
#include "platform/win32/Owner.h"
#include "sdk/gamebase/task/TaskControlWithTrans.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

namespace {

using Graphics3DBench::Device;
using namespace VostGameSDK4th::GameBase;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;

class PictureTask : public ITask {
 public:
  PictureTask(D3DCOLOR base, D3DCOLOR band) {
    m_Picture.Create(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    m_Picture.Fill(base);
    for (int y = 0; y < kHeight; y += 64) m_Picture.FillRect(band, RECT{0, y, kWidth, y + 32});
  }
  void Initialize() override {}
  void Update() override {}
  void Draw() override { m_Picture.Draw(0.0f, 0.0f, 0xFFFFFFFF); }
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}

 private:
  G3D::CTextureMulti m_Picture;
};

// Two full-screen pictures on the control; the second is half transparent, so both are blended
// every frame.
struct TwoPictures {
  TwoPictures() {
    control.SetTransFactory(&factory);
    const gsl::owner<PictureTask*> opaque = new PictureTask(0xFFB03020, 0xFFD06030);
    const gsl::owner<PictureTask*> translucent = new PictureTask(0x80183880, 0x803070C0);
    control.AddTask(opaque, 1, true);  // the control deletes the tasks it owns
    control.AddTask(translucent, 2, true);
  }
  void Frame() {
    control.Update();
    device->BeginScene();
    control.Draw();
    device->EndScene();
    device->Present();
  }
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  G3D::CTrans3DFactory factory;
  CTaskControlWithTrans control;
};

void Frames(benchmark::State& state, bool transition) {
  TwoPictures scene;
  for (auto _ : state) {
    if (transition && !scene.control.IsTrans() && !scene.control.StartTrans(G3D::Trans_Fade, 30)) {
      state.SkipWithError("the cross-fade could not start");
      break;
    }
    scene.Frame();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TaskLayersIdle(benchmark::State& state) { Frames(state, false); }
void BM_TaskLayersCrossFade(benchmark::State& state) { Frames(state, true); }

// The first frame of a cross-fade after others: the scene change's start, where the captures get
// their textures.
void BM_TaskLayersFirstCrossFadeFrame(benchmark::State& state) {
  TwoPictures scene;
  for (auto _ : state) {
    if (!scene.control.StartTrans(G3D::Trans_Fade, 30)) {
      state.SkipWithError("the cross-fade could not start");
      break;
    }
    scene.Frame();
    state.PauseTiming();
    scene.Frame();
    scene.control.EndTrans();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_TaskLayersIdle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TaskLayersCrossFade)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TaskLayersFirstCrossFadeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
