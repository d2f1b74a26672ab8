// Frames of the battle command window unrolling over the demo's pictures on the software device
// at 1280x720: each frame the scene's update and draw (status panel, digits, the window and the
// figure scaled about their middle line). Goal: 60 frames per second on 2 cores. Run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_BattleCommandBench
#include <benchmark/benchmark.h>

#include "bench/Graphics3DWindow.h"
#include "game/battle/GameRPGSelectionScene.h"
#include "sdk/graphics2d/tests/BmpFixture.h"
#include "tools/demodata/DemoData.h"

#include <memory>

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;
namespace Input = VostGameSDK4th::Base::Input;

constexpr int kWidth = 1280, kHeight = 720;

// The story scene and the application as the command choice sees them, without a talk manager.
class CBenchBattleHost : public IStorySceneHost, public IMenuApp {
 public:
  CBenchBattleHost() {
    m_Config.SetDefaultConfig();
    m_Data.LocalSystemData[BATTLE_COMMAND_COUNT] = 4;
    m_Data.LocalSystemData[BATTLE_VALUE_1] = 405;
    m_Data.LocalSystemData[BATTLE_VALUE_2] = 63;
    m_Data.LocalSystemData[BATTLE_LAST_COMMAND_ON] = 1;
  }
  bool IsBusy() override { return false; }
  void ExecuteStory() override {}
  VostGameSDK4th::GameLibrary::CTalkManager* GetTalkManager() override { return nullptr; }
  VostGameSDK4th::GameLibrary::CGameData& GetGameData() override { return m_Data; }
  IMenuApp& GetApp() override { return *this; }
  Input::IKeyboard& GetKeyboard() override { return m_Keyboard; }
  VostGameSDK4th::GameLibrary::CConfigData& GetConfigData() override { return m_Config; }
  Input::CVirtualKey& GetVirtualKey() override { return m_Keys; }
  Input::IMouse& GetMouse() override { return m_Mouse; }
  bool IsSceneBusy() override { return false; }
  void JumpScene(int, int, int) override {}
  void PopScene() override {}
  void PlaySystemSound0() override {}
  void PlaySystemSound1() override {}
  void PlaySystemSound2() override {}

 private:
  VostGameSDK4th::GameLibrary::CConfigData m_Config;
  VostGameSDK4th::GameLibrary::CGameData m_Data;
  Input::CVirtualKey m_Keys;
  Input::CMouse m_Mouse;
  Input::CKeyboard m_Keyboard;
};

void BM_CommandWindowUnrolling(benchmark::State& state) {
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  bmpfixture::Folder folder;
  if (!DemoData::WriteDemoData(folder.Path("game"), "")) state.SkipWithError("no demo data");
  char saved[4096] = {};
  GetCurrentDirectoryA(sizeof saved, saved);
  SetCurrentDirectoryA(folder.Path("game").c_str());
  CBenchBattleHost host;
  std::unique_ptr<CGameRPGSelectionScene> scene;
  for (auto _ : state) {
    if (!scene || scene->GetPhase() == 2) {
      state.PauseTiming();
      scene = std::make_unique<CGameRPGSelectionScene>(&host);
      scene->Initialize();
      state.ResumeTiming();
    }
    scene->Update();
    device->BeginScene();
    device->ClearTarget(0xFF000000);
    scene->Draw();
    device->EndScene();
    device->Present();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  scene.reset();
  SetCurrentDirectoryA(saved);
}

BENCHMARK(BM_CommandWindowUnrolling)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
