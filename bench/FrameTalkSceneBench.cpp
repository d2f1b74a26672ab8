// The script frame's talk scene at 1280x720: a page of three lines of text shown in the demo's
// message window while the exit question's box slides in (15 frames), stands fully open for a
// frame and slides out again (15 frames), over and over; each frame the frame's update and draw.
// Beside it the same page without the box. Goal: 60 frames per second on 2 cores; run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_FrameTalkSceneBench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchFolder.h"
#include "bench/Graphics3DWindow.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/input/VirtualKey.h"
#include "sdk/gameframewithscript/ExecuteTalkScene.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/demodata/DemoData.h"
#include "tools/talkscript/TalkScriptText.h"

namespace {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

using namespace VostGameSDK4th::GameFrameWithScript;
using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kQuestionExit = 0;

// One message of three lines, then a wait that outlasts the run (talk sources are UTF-8).
const char8_t kTalkSource[] =
    u8"ShowMsg s0=\"ミナト\" s1=\"夜の港に、波の音だけが残った。\\n灯台の光が一度だけ、こちらを照らして通り過ぎる。\\n"
    u8"……行こう。朝が来る前に。\"\n"
    u8"Wait i0=100000000\n";

// The demo's message window and question box, the page's script, and the program settings.
bool WriteData(const std::filesystem::path& data) {
  DemoData::CDemoDataWriter writer(data.string());
  DemoData::WriteTalkWindowData(writer);
  DemoData::WriteScriptFrameData(writer);
  std::vector<VostGameSDK4th::GameLibrary::ScriptCommand> records;
  VostGameSDK4th::Tools::TalkScriptError error;
  if (!VostGameSDK4th::Tools::AssembleTalkScript(reinterpret_cast<const char*>(kTalkSource), records, error))
    return false;
  writer.WriteBytes("scr\\page.bin", VostGameSDK4th::GameLibrary::WriteCompiledScript(records));
  writer.WriteText("scene.nut", "function main() { while (true) Suspend(); }\n");
  writer.WriteLists();
  return writer.WriteSettings("");
}

// A frame on a script scene that has fast-called the talk scene of the page; the page is shown
// whole before the benchmarks start.
struct TalkFrame {
  TalkFrame() {
    Device(kWidth, kHeight);
    if (!folder.Ok()) return;
    mouse.Initialize();
    virtualKey.Bind(0, &mouse, VostGameSDK4th::Base::Input::MOUSE_L);
    frame = std::make_unique<CGameFrameWithScript>();
    frame->GetConfigData().m_ScreenWidth = kWidth;
    frame->GetConfigData().m_ScreenHeight = kHeight;
    frame->GetConfigData().ConfigData[CONFIG_MESSAGE_SPEED] = 100;  // the message speed: the page shows whole
    frame->SetDrawFrame(Graphics3DBench::DrawFrame(kWidth, kHeight));  // the window's: one a window
    frame->SetMouse(&mouse);
    frame->SetVirtualKey(&virtualKey);
    frame->SetStartScript("scene.nut", "main");
    frame->Start();
    frame->Update();
    frame->_CallFastTalkScene("scr\\page.bin", false, G3D::Trans_None, 0);
    for (int i = 0; i < 300 && frame->GetTalkManager()->GetMessageManager().IsMessageTyping(); ++i) Frame();
    for (int i = 0; i < 30; ++i) Frame();
    scene = dynamic_cast<CExecuteTalkScene*>(frame->GetSceneControl().GetCurrentScene());
  }
  void Frame() {
    frame->Update();
    G3D::CD3DDevice* device = Device(kWidth, kHeight);
    device->BeginScene();
    frame->Draw();
    device->EndScene();
    device->Present();
  }
  // The box opens again once it has closed and closes once it stands open.
  void SlideTheBox() {
    CGameScript_MessageBoxTask& box = *scene->GetMessageBox();
    if (!box.IsOpen() && !box.IsMoving()) {
      box.Open(kQuestionExit);
      box.Show();
    } else if (box.IsOpen() && !box.IsMoving()) {
      box.Hide();
    }
  }
  bool IsShowingThePage() {
    return scene && !frame->GetTalkManager()->IsFinished() &&
           !frame->GetTalkManager()->GetMessageManager().IsMessageTyping();
  }

  BenchData::CBenchFolder folder{"frametalk", WriteData};
  VostGameSDK4th::Base::Input::CMouse mouse;
  VostGameSDK4th::Base::Input::CVirtualKey virtualKey;
  std::unique_ptr<CGameFrameWithScript> frame;
  CExecuteTalkScene* scene = nullptr;
};

TalkFrame& TheTalkFrame() {
  static TalkFrame& talk = *new TalkFrame();
  return talk;
}

void RunFrames(benchmark::State& state, bool slideTheBox) {
  TalkFrame& talk = TheTalkFrame();
  if (!talk.IsShowingThePage()) {
    state.SkipWithError("the talk scene does not show the page");
    return;
  }
  int boxFrames = 0;
  for (auto _ : state) {
    if (slideTheBox) talk.SlideTheBox();
    if (talk.scene->GetMessageBox()->IsMoving()) ++boxFrames;
    talk.Frame();
  }
  if (slideTheBox && boxFrames * 2 < state.iterations()) state.SkipWithError("the box did not slide");
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// First, while the box is still closed.
void BM_TalkPage(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_TalkPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TalkPageWhileTheBoxSlides(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_TalkPageWhileTheBoxSlides)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
