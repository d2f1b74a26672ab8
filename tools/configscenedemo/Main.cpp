// The demo game's settings scene of the script-driven frame, headless: the frame starts in a
// begin scene, goes to the title, whose button calls the settings scene; there the player holds
// the button over the first slider, checks the "save" right-click option and rests the cursor on
// a navigation button until its caption is in. The last frame is written as config.bmp, and the
// settings changed are printed.
//   configscenedemo OUT     the demo data is written to OUT first
#include "tools/common/ToolArguments.h"
#include "tools/gamehost/DemoFrameHost.h"

#include "sdk/gameframewithscript/ExecuteConfigScene.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace AppFrame = VostGameSDK4th::Base::AppFrame;
namespace Frame = VostGameSDK4th::GameFrameWithScript;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFrameLimit = 900;

struct Options {
  std::string out;
};

// The player's moves once the settings scene stands, by frames since then: where the cursor is
// and whether the button is held.
struct MOVE {
  int from, until;
  POINT at;
  bool held;
};
constexpr MOVE kMoves[] = {
    {0, 10, {900, 150}, false},   // over the first slider (its bar from 804 to 1104)
    {10, 20, {1029, 150}, true},  // held three quarters along its bar
    {20, 30, {310, 374}, false},  // the "save" right-click option
    {30, 32, {310, 374}, true},   // checked
    {32, 70, {402, 48}, false},   // resting on a navigation button: its caption comes in
};
constexpr int kSettingsFrames = 70;

class CConfigDemoFrame : public AppFrame::CAppFrame {
 public:
  explicit CConfigDemoFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    ToolApp::RunDemoFrame(*this, m_Options.out, [this](ToolApp::CDemoFrameHost& host) { _Run(host); });
  }

 private:
  void _Run(ToolApp::CDemoFrameHost& host) {
    Frame::CGameFrameWithScript& frame = host.Scene().GetFrame();
    auto& control = frame.GetSceneControl();
    const auto settled = [&](int32_t kind) { return control.GetCurrentKind() == kind && !control.IsBusy(); };
    int frames = 0;
    const auto until = [&](const auto& done, POINT at, bool held) {
      while (!done() && frames < kFrameLimit && PumpMessage()) host.Frame({at, held}), ++frames;
      return done();
    };
    host.Frame({POINT{100, 100}, false});
    frame.ClearAndJumpTitle();
    // The title script stands once its scene is current and still; its settings button is the third of its menu buttons, at (440, 620).
    int still = 0;
    const bool title = until([&] { return settled(Frame::ExecuteScene_Normal) && ++still > 30; }, POINT{100, 100}, false);
    const POINT button{530, 644};
    for (bool held : {false, true, false}) host.Frame({button, held});
    const bool settings = until([&] { return settled(Frame::ExecuteScene_Config); }, button, false);
    if (!title || !settings) {
      ToolApp::Tell(std::string("the settings scene did not open (title ") + (title ? "shown" : "not shown") + ")");
      return;
    }
    for (int i = 0; i < kSettingsFrames; ++i) {
      for (const MOVE& move : kMoves)
        if (i >= move.from && i < move.until) host.Frame({move.at, move.held});
    }
    const std::string image = m_Options.out + "/config.bmp";
    host.Draw();
    const bool written = ToolApp::SaveBackBuffer(host.Device(), image);
    const auto& ints = frame.GetConfigData().ConfigData;
    std::printf("settings scene open; window brightness %d, right-click action %d; %s %s\n", ints[6], ints[11],
                image.c_str(), written ? "written" : "not written");
  }

  const Options& m_Options;
};

}  // namespace

constexpr char kUsage[] =
    "usage: configscenedemo OUT\nWrites the demo data to OUT, opens the frame's settings scene, changes some settings\nand writes its last frame to OUT/config.bmp.\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {});
  return ToolApp::RunToolApp<CConfigDemoFrame>("configscenedemo", kWidth, kHeight,
                                               Options{ToolApp::OutFolder(arguments.Plain(0)).string()});
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
