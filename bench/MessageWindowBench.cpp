// One frame (update and draw) of the message window on the software device at 1280x720: the demo
// window and its plate on screen with 60 declared buttons (20 on the plate, 20 on the window, 20
// of the second plate set), each with a plate item and a hover image, one of them hovered, a
// three-line message typing and the wait mark turning; then the same with the backlog open in
// place of the message; and a frame with nothing drawn, the device's own share. Goal: under 4 ms a frame on 2 cores; run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_MessageWindowBench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "bench/BenchFolder.h"
#include "bench/Graphics3DWindow.h"
#include "sdk/gamelibrary/talk/TalkMessageManager.h"
#include "tools/demodata/DemoData.h"

namespace {

using Graphics3DBench::Device;
using namespace VostGameSDK4th::GameLibrary;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kPlateX = 640, kPlateY = 664;

std::string Record(const char* layer, int x, int y) {
  std::ostringstream r;
  r << layer << " Save\nsys\\msgbtn_marks.bmp\n9 1\n0 0\n1\n" << x << ' ' << y << "\nsys\\msgbtn_under.bmp\n1 5\n"
    << "sys\\msgplate_item.bmp\n" << x << ' ' << y << "\n6 1\n0 0\n1\n"
    << "sys\\msgbtn_glow.bmp\n" << x << ' ' << y << "\n1 1\n0 0\n1\n##\n";
  return r.str();
}

// The demo's message-window data with a declaration file of 60 buttons, and the settings.
bool WriteData(const std::filesystem::path& data) {
  DemoData::CDemoDataWriter writer(data.string());
  DemoData::WriteTalkWindowData(writer);
  std::string decl;
  for (int i = 0; i < 20; ++i) decl += Record("#under", kPlateX + 30 * i, kPlateY + 8);
  for (int i = 0; i < 20; ++i) decl += Record("#inner", 24 + 60 * i, 500);
  for (int i = 0; i < 20; ++i) decl += Record("#under2", kPlateX + 30 * i, kPlateY + 8);
  writer.WriteText("cfg\\bench_buttons.txt", decl);
  writer.SetKey("MsgButtonDeclFilename", "cfg\\bench_buttons.txt");
  return writer.WriteSettings("");
}

MSG_INFO Message() {
  MSG_INFO message;
  message.m_Name = "ミナト";
  message.m_Text = "夜の港に、波の音だけが残った。\n灯台の光が一度だけ、こちらを照らして通り過ぎる。\n"
                   "……行こう。朝が来る前に。";
  return message;
}

void RunFrames(benchmark::State& state, bool backlog) {
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  static BenchData::CBenchFolder folder("msgwin", WriteData);  // removed with its folder at exit
  CConfigData config;
  config.SetDefaultConfig();
  config.m_ScreenWidth = kWidth;
  config.m_ScreenHeight = kHeight;
  config.ConfigData[CONFIG_WINDOW_OPACITY] = 100;
  config.ConfigData[CONFIG_CAPTIONS] = 1;
  CTalkMessageManager manager(&config, false);
  VostGameSDK4th::GameBase::CStringTexture& text = manager.GetMsgTask().GetTextTexture();
  text.SetInWait(1);
  text.SetInMotionKind(1);
  text.SetInMotionFrame(10);
  const MSG_INFO message = Message();
  manager.GetMsgTask().SetMessage(message);
  for (int i = 0; i < 8; ++i) manager.GetLogTask().PushEntry(message);
  manager.GetData().m_Current = message;
  manager.GetWinTask().showType = 0;
  manager.StartMessage();
  if (backlog) manager.ShowOlderLog();
  const int hoverX = kPlateX + 30 * 3 + 5, hoverY = kPlateY + 12;  // on the plate, the fourth button
  auto frame = [&] {
    if (!manager.IsMessageTyping()) {  // typing again from the first glyph
      text.Hide();
      manager.StartMessage();
    }
    manager.GetWinTask().UpdateInput(hoverX, hoverY, false);
    manager.Update();
    manager.GetWaitMark().active = true;
    device->BeginScene();
    manager.Draw();
    device->EndScene();
    device->Present();
  };
  for (int i = 0; i < 20; ++i) frame();  // the plate comes up
  for (auto _ : state) frame();
  CTalkMsgWinTask& win = manager.GetWinTask();
  if (win.GetPlateState() != CTalkMsgWinTask::kShown || !win.IsAnyUnderHovered())
    state.SkipWithError("the plate is not up with a hovered button");
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The device's own share of a frame: a scene with nothing drawn, presented.
void BM_EmptyFrame(benchmark::State& state) {
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  for (auto _ : state) {
    device->BeginScene();
    device->EndScene();
    device->Present();
  }
}

void BM_MessageWindowTyping(benchmark::State& state) { RunFrames(state, false); }
void BM_MessageWindowBacklog(benchmark::State& state) { RunFrames(state, true); }

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MessageWindowTyping)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MessageWindowBacklog)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
