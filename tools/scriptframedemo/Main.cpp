// The demo game's script-driven frame in a begin scene, in a window that is never shown to
// anybody: the first scene, a click that calls the demo scene (a turning star, a divided sprite,
// particles, three buttons, music), a click on its second button, a save and its thumbnail while
// it runs, a click on its first button that returns, and the save loaded back; then its third
// button, which resets to the title, a click there that plays a talk in the talk scene, the exit
// question asked over the talk and cancelled with the right button, clicks through the talk, and
// the reset to the entry point that starts the first scene again.
// Every tenth frame is written as BMP, and the thumbnail as thumbnail.bmp.
//   scriptframedemo OUT [--frames N]     the demo data is written to OUT first, before the
// program settings are read, so that the talk window is the demo's
#include "tools/common/DemoFrameHost.h"

#include "sdk/base/debug/DebugWindow.h"
#include "sdk/gameframewithscript/ExecuteTalkScene.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace AppFrame = VostGameSDK4th::Base::AppFrame;
namespace G2D = VostGameSDK4th::Base::Graphics::Graphics2D;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Options {
  int frames = 900;
};

// The folder the demo data went to, absolute: the program's folder becomes the current one.
std::string& DataFolder() {
  static std::string folder;
  return folder;
}

// What the scripts print, on the standard output.
class CStdoutSink : public VostGameSDK4th::Base::Auxiliary::IDebugWindowSink {
 public:
  void Output(const char* line) override { std::printf("%s\n", line); }
  void Clear() override {}
  void Open() override {}
};

// What happens in which frame: a click on the first scene, a click on the demo scene's second
// button, a save, a click on its first button (the return), a load, a click on its third button
// (to the title), a click on the title (the talk), the exit question asked over the talk (it is
// half open in frame 500) and cancelled with the right button, clicks through the talk.
enum class Step { kNone, kSave, kLoad, kAsk };
Step StepAt(int frame) {
  if (frame == 90) return Step::kSave;
  if (frame == 170) return Step::kLoad;
  if (frame == 492) return Step::kAsk;
  return Step::kNone;
}
struct CursorStop {
  int from, until, clickAt;
  POINT at;
  bool right = false;
};
constexpr CursorStop kCursor[] = {
    {0, 60, 20, {640, 300}},      {60, 100, 70, {640, 584}},    {100, 120, 110, {420, 584}},
    {230, 240, 235, {860, 584}},  {400, 410, 405, {640, 300}},  {520, 530, 525, {640, 300}, true}};
// After the question: a click every 20 frames moves the talk on until it has ended.
constexpr int kTalkClicksFrom = 550, kTalkClicksUntil = 700;
ToolApp::ScriptedCursor CursorAt(int frame) {
  for (const CursorStop& stop : kCursor) {
    if (frame >= stop.from && frame < stop.until) return {stop.at, frame == stop.clickAt, stop.right};
  }
  return {POINT{640, 300}, frame >= kTalkClicksFrom && frame < kTalkClicksUntil && frame % 20 == 0};
}

class CDemoFrame : public AppFrame::CAppFrame {
 public:
  explicit CDemoFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    CStdoutSink sink;
    auto* debugWindow = VostGameSDK4th::Base::Auxiliary::CDebugWindow::GetInstance();
    debugWindow->SetWindowSink(&sink);
    debugWindow->Enable();
    ToolApp::HostDemoFrame(*this, DataFolder(), [this](ToolApp::CDemoFrameHost& host) { _Run(host); });
    debugWindow->SetWindowSink(nullptr);
  }

 private:
  void _Run(ToolApp::CDemoFrameHost& host) {
    auto& frame = host.Scene().GetFrame();
    const std::string& out = DataFolder();
    const std::string slot = out + "/save001.sav";
    const auto cursor = [&](int i) {
      _Play(frame, StepAt(i), slot);
      return CursorAt(i);
    };
    const int written = host.Run(out, m_Options.frames, 10, cursor, [](int) {});
    std::printf("%d frames written to %s\n", written, out.c_str());
  }

  // The frame's save, load or question of this step.
  static void _Play(VostGameSDK4th::GameFrameWithScript::CGameFrameWithScript& frame, Step step, const std::string& slot) {
    const std::string& out = DataFolder();
    if (step == Step::kSave) {
      std::printf("save %s, thumbnail %s\n", frame.SaveGame(slot) ? "written" : "failed",
                  frame.CreateSaveSmallImage() &&
                          G2D::ISurface::SaveBmp(&frame.GetSaveSmallImage(), out + "/thumbnail.bmp")
                      ? "written"
                      : "failed");
    }
    if (step == Step::kLoad) std::printf("load %s\n", frame.LoadGame(slot) ? "done" : "failed");
    if (step == Step::kAsk) {
      auto* talk = dynamic_cast<VostGameSDK4th::GameFrameWithScript::CExecuteTalkScene*>(
          frame.GetSceneControl().GetCurrentScene());
      const bool asked = talk && talk->GetMessageBox()->Open(0);
      if (asked) talk->GetMessageBox()->Show();
      std::printf("exit question %s\n", asked ? "asked" : "not asked: no talk scene");
    }
  }

  const Options& m_Options;
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc && DataFolder().empty(); ++i) {
    if (std::string(argv[i]) == "--frames") ++i;
    else DataFolder() = std::filesystem::absolute(argv[i]).string();
  }
  if (DataFolder().empty()) {
    std::fprintf(stderr, "usage: scriptframedemo OUT [--frames N]\n");
    return 2;
  }
  if (!DemoData::WriteDemoData(DataFolder(), "")) {
    std::fprintf(stderr, "the demo data could not be written to %s\n", DataFolder().c_str());
    return 1;
  }
  SetCurrentDirectoryA(DataFolder().c_str());  // where the program settings are read
  return ToolApp::RunToolApp<CDemoFrame, Options>(
      "scriptframedemo", kWidth, kHeight, [](Options& options, const std::string& name, const std::string& value) {
        if (name != "--frames") return false;
        options.frames = std::max(1, std::atoi(value.c_str()));
        return true;
      });
}
