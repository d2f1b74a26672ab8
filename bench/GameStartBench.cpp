// The game program on the demo game: start-up to the first presented frame (settings read,
// window, Direct3D, sound, configuration, talk manager, first scene drawn and presented), and
// window-size changes between 800 x 600 and 1280 x 720 (window hidden, Direct3D and the talk
// manager made again, listeners, shown again), each measured from the request in one frame to
// the next frame's update, so one frame's pacing wait is counted in. Goal: start-up under
// 1.5 s, a change under 500 ms. The game runs once per process: one start-up sample, and the
// mean and worst of the changes.
//   build/release/bench/bench_GameStartBench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/app/App.h"
#include "game/app/MyAppBase.h"
#include "game/scene/SceneFactory.h"
#include "platform/win32/Owner.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/timer/TimerInitializer.h"
#include "tools/demodata/DemoData.h"
#include "testsupport/ScratchFolder.h"

namespace {

using namespace VostGameSDK4th;

constexpr int kChanges = 10;

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return double(counter.QuadPart) / double(frequency.QuadPart);
}

struct Timings {
  double start = 0, firstPresented = 0, requested = 0;
  std::vector<double> changes;
};

// Every scene the first-start one: it clears the screen and drives the window changes.
class CBenchScene : public Velmora::IGameTask {
 public:
  explicit CBenchScene(Timings& timings) : m_Timings(timings) {}
  void Initialize() override {}
  void Update() override {
    Velmora::CApp& app = *GetOwner();
    ++m_Updates;
    if (m_Updates == 2) m_Timings.firstPresented = Now();  // the first frame was presented
    if (m_Updates < 2) return;
    if (m_Timings.requested > 0) m_Timings.changes.push_back(Now() - m_Timings.requested);
    if (int(m_Timings.changes.size()) == kChanges) {
      app.ForceClose();
      return;
    }
    app.m_NextWindowType = m_Timings.changes.size() % 2 == 0 ? 0 : 12;  // 1280 x 720, 800 x 600
    m_Timings.requested = Now();
  }
  void Draw() override { GetOwner()->GetDrawFrame().Clear(0xFF203040); }
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override { Draw(); }

 private:
  Timings& m_Timings;
  int m_Updates = 0;
};

class CBenchFactory : public Velmora::CSceneFactory {
 public:
  explicit CBenchFactory(Timings& timings) : CSceneFactory(nullptr), m_Timings(timings) {}
  GameBase::ITask* Create(int32_t) override {
    gsl::owner<CBenchScene*> scene = new CBenchScene(m_Timings);
    scene->SetOwner(GetOwner());
    return scene;
  }

 private:
  Timings& m_Timings;
};

void BM_GameStartAndWindowChanges(benchmark::State& state) {
  const std::filesystem::path folder =
      vost::test::MakeScratchFolder("vost-game-bench");
  std::string error;
  if (!DemoData::WriteDemoData((folder / "data").string(), DemoData::DemoSourceFolder() + "/cfg/init.ini", error) ||
      !DemoData::LayOutGameFolder((folder / "data").string(), (folder / "game").string(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // A fresh user of its own: the configuration is written under the bench's folder.
  setenv("XDG_DATA_HOME", (folder / "user").c_str(), 1);
  // A desktop both sizes fit, whatever display the bench runs on: a larger size than the desktop
  // would give way to one that fits.
  const VostDisplayMode desktop[] = {{1920, 1080, 32, 60}};
  VostUseRecordedDisplay(desktop, 1);
  SetCurrentDirectoryA((folder / "game").c_str());
  Timings timings;
  for (auto _ : state) {
    timings.start = Now();
    auto initializer =
        std::make_unique<Base::AppFrame::CAppInitializer>(nullptr, nullptr, GetCommandLineA(), SW_SHOWNORMAL);
    SetCurrentDirectoryA((folder / "game").c_str());
    Base::Timer::CTimerInitializer::GetInstance();
    CBenchFactory factory(timings);
    Velmora::GameMain(&factory, 0);
    initializer.reset();
    state.SetIterationTime(timings.firstPresented - timings.start);
  }
  double total = 0, worst = 0;
  for (double change : timings.changes) {
    total += change;
    worst = std::max(worst, change);
  }
  state.counters["startup_ms"] = (timings.firstPresented - timings.start) * 1000;
  state.counters["change_mean_ms"] = timings.changes.empty() ? 0 : total / double(timings.changes.size()) * 1000;
  state.counters["change_worst_ms"] = worst * 1000;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GameStartAndWindowChanges)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
