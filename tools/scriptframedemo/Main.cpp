// The demo game's script-driven frame in a begin scene, in a window that is never shown to
// anybody: the first scene, a click that calls the demo scene (a turning star, a divided sprite,
// particles, three buttons, music), clicks on two of its buttons, a save and its thumbnail while
// it runs, a click on its first button that returns, and the save loaded back.
// Every tenth frame is written as BMP, and the thumbnail as thumbnail.bmp.
//   scriptframedemo OUT [--frames N]     the demo data is written to OUT first
#include "tools/common/ToolApp.h"

#include "game/scene/BeginScene.h"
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
#include <string>

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;
namespace Input = VostGameSDK4th::Base::Input;
namespace G2D = VostGameSDK4th::Base::Graphics::Graphics2D;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Options {
  std::string out;
  int frames = 240;
};

// What the scripts print, on the standard output.
class CStdoutSink : public VostGameSDK4th::Base::Auxiliary::IDebugWindowSink {
 public:
  void Output(const char* line) override { std::printf("%s\n", line); }
  void Clear() override {}
  void Open() override {}
};

// What happens in which frame: a click on the first scene, clicks on the demo scene's second and
// third buttons, a save, a click on its first button (the return), a load.
enum class Step { kNone, kSave, kLoad };
Step StepAt(int frame) {
  if (frame == 90) return Step::kSave;
  if (frame == 170) return Step::kLoad;
  return Step::kNone;
}
struct CursorStop {
  int from, until, clickAt;
  POINT at;
};
constexpr CursorStop kCursor[] = {
    {0, 60, 20, {640, 300}}, {60, 75, 70, {640, 584}}, {75, 100, 85, {860, 584}}, {100, 120, 110, {420, 584}}};
POINT CursorAt(int frame, bool* down) {
  for (const CursorStop& stop : kCursor) {
    if (frame < stop.from || frame >= stop.until) continue;
    *down = frame == stop.clickAt;
    return stop.at;
  }
  *down = false;
  return POINT{100, 100};
}

class CDemoFrame : public AppFrame::CAppFrame {
 public:
  explicit CDemoFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    if (m_Options.out.empty()) {
      std::fprintf(stderr, "usage: scriptframedemo OUT [--frames N]\n");
      return;
    }
    if (!DemoData::WriteDemoData(m_Options.out, "")) {
      std::fprintf(stderr, "the demo data could not be written to %s\n", m_Options.out.c_str());
      return;
    }
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
    if (!device) {
      std::fprintf(stderr, "no Direct3D device\n");
      return;
    }
    VostGameSDK4th::Base::Sound::CDirectSoundFrame sound(GetHWnd());
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    SetCurrentDirectoryA(m_Options.out.c_str());
    setenv("XDG_DATA_HOME", m_Options.out.c_str(), 1);  // the frame's configuration stays in OUT
    CStdoutSink sink;
    auto* debugWindow = VostGameSDK4th::Base::Auxiliary::CDebugWindow::GetInstance();
    debugWindow->SetWindowSink(&sink);
    debugWindow->Enable();
    {
      Input::CKeyboardWin32API keyboard;
      Input::CMouseWin32API mouse;
      Input::CVirtualKey virtualKey;
      virtualKey.Bind(0, &mouse, Input::MOUSE_L);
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
    const std::string slot = m_Options.out + "/save001.sav";
    int written = 0;
    bool down = false;
    for (int i = 0; i < m_Options.frames && PumpMessage(); ++i) {
      if (drawFrame.IsDeviceLost()) {
        drawFrame.RestoreDevice();
        scene.Restore();
      }
      const Step step = StepAt(i);
      bool press = false;
      const POINT at = CursorAt(i, &press);
      VostInjectMouseMove(GetHWnd(), at.x, at.y);
      if (press != down) VostInjectMouseButton(GetHWnd(), VostButtonLeft, press, at.x, at.y);
      down = press;
      if (step == Step::kSave) {
        std::printf("save %s, thumbnail %s\n", frame.SaveGame(slot) ? "written" : "failed",
                    frame.CreateSaveSmallImage() &&
                            G2D::ISurface::SaveBmp(&frame.GetSaveSmallImage(), m_Options.out + "/thumbnail.bmp")
                        ? "written"
                        : "failed");
      }
      if (step == Step::kLoad) std::printf("load %s\n", frame.LoadGame(slot) ? "done" : "failed");
      PumpMessage();
      keyboard.Update();
      mouse.Update();
      scene.Update();
      if (!drawFrame.BeginScene()) continue;
      scene.Draw();
      drawFrame.EndScene();
      if (i % 10 == 0) written += ToolApp::SaveFrame(device, m_Options.out, "frame", i, 3);
      drawFrame.Present();
    }
    std::printf("%d frames written to %s\n", written, m_Options.out.c_str());
  }

  const Options& m_Options;
};

}  // namespace

int main() {
  return ToolApp::RunToolApp<CDemoFrame, Options>(
      "scriptframedemo", kWidth, kHeight, [](Options& options, const std::string& name, const std::string& value) {
        if (name == "--frames") {
          options.frames = std::max(1, std::atoi(value.c_str()));
          return true;
        }
        if (options.out.empty()) options.out = name;
        return false;
      });
}
