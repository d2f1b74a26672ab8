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
#include "tools/common/ToolApp.h"

#include "game/scene/BeginScene.h"
#include "sdk/gameframewithscript/ExecuteTalkScene.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/debug/DebugWindow.h"
#include "sdk/base/input/Keyboard.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/input/VirtualKey.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/sound/DirectSound.h"
#include "tools/demodata/DemoData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;
namespace Input = VostGameSDK4th::Base::Input;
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
POINT CursorAt(int frame, bool* down, bool* right) {
  *right = false;
  for (const CursorStop& stop : kCursor) {
    if (frame < stop.from || frame >= stop.until) continue;
    *down = frame == stop.clickAt;
    *right = stop.right;
    return stop.at;
  }
  *down = frame >= kTalkClicksFrom && frame < kTalkClicksUntil && frame % 20 == 0;
  return POINT{640, 300};
}

class CDemoFrame : public AppFrame::CAppFrame {
 public:
  explicit CDemoFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    const std::string& out = DataFolder();
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
    if (!device) {
      std::fprintf(stderr, "no Direct3D device\n");
      return;
    }
    VostGameSDK4th::Base::Sound::CDirectSoundFrame sound(GetHWnd());
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    SetCurrentDirectoryA(out.c_str());
    setenv("XDG_DATA_HOME", out.c_str(), 1);  // the frame's configuration stays in OUT
    CStdoutSink sink;
    auto* debugWindow = VostGameSDK4th::Base::Auxiliary::CDebugWindow::GetInstance();
    debugWindow->SetWindowSink(&sink);
    debugWindow->Enable();
    {
      Input::CKeyboardWin32API keyboard;
      Input::CMouseWin32API mouse;
      Input::CVirtualKey virtualKey;
      virtualKey.Bind(0, &mouse, Input::MOUSE_L);
      virtualKey.Bind(1, &mouse, Input::MOUSE_R);
      Velmora::CBeginScene scene;
      scene.StartFrame(Velmora::BeginSceneDevices{GetAppBase(), &drawFrame, &keyboard, &mouse, &virtualKey});
      _Run(scene, drawFrame, device, keyboard, mouse);
      scene.Finalize();
    }
    debugWindow->SetWindowSink(nullptr);
    SetCurrentDirectoryA(folder);
  }

 private:
  void _Run(Velmora::CBeginScene& scene, G3D::CDirect3DDrawFrame& drawFrame, G3D::CD3DDevice* device,
            Input::CKeyboardWin32API& keyboard, Input::CMouseWin32API& mouse) {
    auto& frame = scene.GetFrame();
    const std::string& out = DataFolder();
    const std::string slot = out + "/save001.sav";
    int written = 0;
    bool down = false, rightDown = false;
    for (int i = 0; i < m_Options.frames && PumpMessage(); ++i) {
      if (drawFrame.IsDeviceLost()) {
        drawFrame.RestoreDevice();
        scene.Restore();
      }
      const Step step = StepAt(i);
      bool press = false, right = false;
      const POINT at = CursorAt(i, &press, &right);
      VostInjectMouseMove(GetHWnd(), at.x, at.y);
      const bool left = press && !right, rightPress = press && right;
      if (left != down) VostInjectMouseButton(GetHWnd(), VostButtonLeft, left, at.x, at.y);
      if (rightPress != rightDown) VostInjectMouseButton(GetHWnd(), VostButtonRight, rightPress, at.x, at.y);
      down = left;
      rightDown = rightPress;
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
      PumpMessage();
      keyboard.Update();
      mouse.Update();
      scene.Update();
      if (!drawFrame.BeginScene()) continue;
      scene.Draw();
      drawFrame.EndScene();
      if (i % 10 == 0) written += ToolApp::SaveFrame(device, out, "frame", i, 3);
      drawFrame.Present();
    }
    std::printf("%d frames written to %s\n", written, out.c_str());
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
