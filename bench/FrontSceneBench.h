// One frame (update, draw, present) of a front scene of the game on the software device, the
// demo's pictures loaded, the scene driven to the state measured by injected mouse input. Each
// frame's time is counted too: the goal is 60 frames a second with none over 20 ms. Run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_FrontTitleBench (or ...StartUpBench)
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchFolder.h"
#include "game/app/App.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/graphics3d/tests/WindowApp.h"
#include "tools/demodata/DemoData.h"

namespace FrontBench {

// The application object with scene changes and sounds left out.
class CBenchApp : public Velmora::CApp {
 public:
  void JumpScene(int, int, int) override {}
  void PushScene(int, int) override {}
  void PopScene() override {}
  bool IsSceneBusy() override { return false; }
  void PlaySystemSound0() override {}
  void PlaySystemSound1() override {}
  void PlaySystemSound2() override {}
};

// The window of the given size, the demo data and settings, the application and the scene.
template <class Scene>
class CBenchScene {
 public:
  CBenchScene(int width, int height) : m_Folder("front", WriteData) {
    // Below the vertical-sync figure, so Present does not wait for the display.
    VostSetTextureMemoryBytes(64u << 20);
    m_Window.Open("FrontBench", width, height);
    VostInjectFocus(m_Window.GetHWnd(), true);
    m_App = std::make_unique<CBenchApp>();
    m_Scene = std::make_unique<Scene>();
    m_Scene->SetOwner(m_App.get());
    m_Scene->Initialize();
  }
  ~CBenchScene() {
    m_Scene.reset();
    m_App.reset();
  }

  void Move(int x, int y) { VostInjectMouseMove(m_Window.GetHWnd(), x, y); }
  void Button(bool down, int x, int y) { VostInjectMouseButton(m_Window.GetHWnd(), VostButtonLeft, down, x, y); }
  // The input delivered, the scene updated, drawn and presented.
  void Frame() {
    VostFlushDisplayEvents();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    m_App->m_Mouse.Update();
    m_Scene->Update();
    auto& frame = m_App->GetDrawFrame();
    frame.BeginScene();
    m_Scene->Draw();
    frame.EndScene();
    frame.Present();
  }
  Scene& Get() { return *m_Scene; }

 private:
  static bool WriteData(const std::filesystem::path& data) {
    DemoData::CDemoDataWriter writer(data.string());
    DemoData::WriteMenuWidgetData(writer);
    DemoData::WriteDataSceneData(writer);  // the menus' frame and the band
    DemoData::WriteFrontSceneData(writer);
    DemoData::WriteConfigSceneData(writer);  // the settings a scene pushes over the title
    return writer.WriteSettings("");
  }

  BenchData::CBenchFolder m_Folder;
  Graphics3DTesting::WindowApp m_Window;
  std::unique_ptr<CBenchApp> m_App;
  std::unique_ptr<Scene> m_Scene;
};

// The title's intro run to its prompt, the prompt clicked and the main menu opened, the pointer
// over main button `button` for 30 frames.
template <class Scene, class Title>
void OpenTitleMenu(CBenchScene<Scene>& bench, Title& title, int button) {
  for (int i = 0; i < 400 && title.GetState() != Title::PROMPT_WAIT; ++i) bench.Frame();
  bench.Button(true, 640, 400);
  bench.Frame();
  bench.Button(false, 640, 400);
  for (int i = 0; i < 200 && title.GetState() != Title::MAIN_MENU; ++i) bench.Frame();
  bench.Move(827 + 40, 185 + button * 57 + 25);
  for (int i = 0; i < 30; ++i) bench.Frame();
}

// Times each frame as well: the slowest one and the share over 20 ms.
template <class Scene>
void TimeFrames(benchmark::State& state, CBenchScene<Scene>& bench) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  double slowest = 0;
  int64_t over = 0;
  for (auto _ : state) {
    QueryPerformanceCounter(&start);
    bench.Frame();
    QueryPerformanceCounter(&end);
    const double ms = double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
    slowest = std::max(slowest, ms);
    if (ms > 20.0) ++over;
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["max_ms"] = slowest;
  state.counters["over_20ms"] = double(over);
}

}  // namespace FrontBench
