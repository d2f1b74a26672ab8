// One frame (update, draw, present) of the push transition from the title's main menu to the
// settings screen and back, at 1280 x 720 on the software device with the demo's pictures: the
// 30-frame cross-fade every menu opens and closes with, drawn by the layered task control as the
// game's scene control draws it (the old scene captured, the new one drawn, the fade's blend over
// it). A transition starts as soon as the last one ended: all frames but one in 30 are transition
// frames. The goal is a standing menu's cost. Run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_MenuTransitionBench
// (or VOST_D3D8_THREADS=1 on one core).
#include "bench/FrontSceneBench.h"
#include "game/menu/ConfigScene.h"
#include "game/scene/TitleScene.h"
#include "platform/d3d8/TestHooks.h"
#include "sdk/gamebase/task/TaskControlWithTrans.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

namespace {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
using VostGameSDK4th::GameBase::CTaskControlWithTrans;

constexpr int kTitleId = 1, kSettingsId = 2, kPushFrames = 30;

// The title and the settings screen as tasks of one layered control, the settings suspended
// until the first push: what the benchmark's frame updates and draws.
class CTitleAndSettings {
 public:
  void SetOwner(Velmora::CApp* app) {
    m_Title.SetOwner(app);
    m_Settings.SetOwner(app);
  }
  void Initialize() {
    m_Control.SetTransFactory(&m_Transitions);
    m_Control.AddTask(&m_Title, kTitleId, false);
    m_Control.AddTask(&m_Settings, kSettingsId, false);
    m_Control.SuspendTask(&m_Settings);
  }
  void Update() { m_Control.Update(); }
  void Draw() { m_Control.Draw(); }

  Velmora::CTitleScene& Title() { return m_Title; }
  // The shown scene leaves for the other one through the fade, when no transition runs.
  void SwitchWhenIdle() {
    if (m_Control.IsTrans()) return;
    m_SettingsShown = !m_SettingsShown;
    m_Control.SuspendTaskAtTrans(m_SettingsShown ? static_cast<ITaskBase*>(&m_Title) : &m_Settings);
    m_Control.ResumeTaskAtTrans(m_SettingsShown ? static_cast<ITaskBase*>(&m_Settings) : &m_Title);
    m_Control.StartTrans(G3D::Trans_Fade, kPushFrames);
  }
  bool IsTrans() { return m_Control.IsTrans(); }

 private:
  using ITaskBase = VostGameSDK4th::GameBase::ITask;
  Velmora::CTitleScene m_Title;
  Velmora::CConfigScene m_Settings;
  G3D::CTrans3DFactory m_Transitions;
  CTaskControlWithTrans m_Control;
  bool m_SettingsShown = false;
};

void BM_MenuPushFrame(benchmark::State& state) {
  static FrontBench::CBenchScene<CTitleAndSettings> bench(1280, 720);
  auto& scenes = bench.Get();
  auto& title = scenes.Title();
  FrontBench::OpenTitleMenu(bench, title, Velmora::CTitleScene::SETTINGS);
  if (title.GetState() != Velmora::CTitleScene::MAIN_MENU) {
    state.SkipWithError("the title's main menu did not open");
    return;
  }
  int frames = 0;
  for (auto _ : state) {
    scenes.SwitchWhenIdle();
    bench.Frame();
    frames += scenes.IsTrans() ? 1 : 0;
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // Captures the device found it held already, or drew in some rows only.
  const vost::d3d8::FrameShortcutCount counts =
      vost::d3d8::FrameShortcutCounts(G3D::CD3DDeviceReference::GetDevice()->GetDirect3DDevice());
  state.counters["kept_captures"] = double(counts.keptTargets);
  state.counters["partial_captures"] = double(counts.partialTargets);
  // Fades done on the way to the front buffer, and those drawn into the back buffer after all.
  state.counters["deferred_blends"] = double(counts.deferredBlends);
  state.counters["resolved_blends"] = double(counts.resolvedBlends);
  if (frames == 0) state.SkipWithError("no transition ran");
}

BENCHMARK(BM_MenuPushFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
