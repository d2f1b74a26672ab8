// The demo's menu widgets in a window that is never shown to anybody: the scrolling strip, the
// menu bar with the cursor moving down its buttons (the caption plate slides in), the window-size
// preview, a line of flames lighting from the middle, and the quit question zooming in over it
// all. Selected frames are written as BMP files.
//   menuframes OUT     writes the demo data to OUT/data and the frames to OUT/menu-NNN.bmp
#include "game/widget/MenuApp.h"
#include "game/widget/MenuScreen.h"
#include "tools/common/ProgramPaths.h"
#include "tools/gamehost/DemoFrames.h"

#include "game/core/GameKey.h"
#include "game/staffroll/FireParticleLine.h"
#include "game/widget/ConfirmationWindow.h"
#include "game/widget/MenuBar.h"
#include "game/widget/ScreenSizeSelector.h"
#include "game/widget/ScrollStrip.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;
namespace Input = VostGameSDK4th::Base::Input;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFrameCount = 120;
constexpr int kFrameStep = 10;
constexpr int kQuitButtonY = 87 + 56 * 7 + 20;

using Options = ToolApp::DemoFramesOptions;

// The application as the widgets see it: the demo's configuration and input; scene changes and
// sounds are only reported.
class CDemoMenuApp : public IMenuApp {
 public:
  CDemoMenuApp() {
    m_Config.SetDefaultConfig();
    m_Keys.Bind(GK_OK, &m_Mouse, Input::MOUSE_L);
    m_Keys.Bind(GK_NO, &m_Mouse, Input::MOUSE_R);
  }
  VostGameSDK4th::GameLibrary::CConfigData& GetConfigData() override { return m_Config; }
  Input::CVirtualKey& GetVirtualKey() override { return m_Keys; }
  Input::IMouse& GetMouse() override { return m_Mouse; }
  bool IsSceneBusy() override { return false; }
  void JumpScene(int kind, int transition, int frames) override {
    std::printf("jump to scene %d (transition %d, %d frames)\n", kind, transition, frames);
  }
  void PopScene() override { std::printf("pop scene\n"); }
  void PlaySystemSound0() override {}
  void PlaySystemSound1() override {}
  void PlaySystemSound2() override {}
  Input::CMouse& Mouse() { return m_Mouse; }

 private:
  VostGameSDK4th::GameLibrary::CConfigData m_Config;
  Input::CVirtualKey m_Keys;
  Input::CMouse m_Mouse;
};

// The cursor of frame f: down the bar's buttons, then onto the quit button, which it clicks.
POINT Cursor(int frame) {
  if (frame < 40) return POINT{1200, 100 + frame * 8};
  return POINT{1200, kQuitButtonY};
}

class CMenuFramesFrame : public AppFrame::CAppFrame {
 public:
  explicit CMenuFramesFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    if (!ToolApp::EnterFolder(m_Options.data)) return;
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = ToolApp::FrameDevice();
    if (!device) return;
    CDemoMenuApp app;
    Play(drawFrame, device, app);
  }

 private:
  void Play(G3D::CDirect3DDrawFrame& drawFrame, G3D::CD3DDevice* device, CDemoMenuApp& app) {
    const float s = GetMenuScale();
    CScrollStrip strip;
    CreateMenuScrollStrip(strip, s);
    CConfirmationWindow question(&app);
    CMenuBar bar;
    bar.SetOwner(&app);
    bar.m_Confirm = &question;
    bar.Initialize();
    CScreenSizeSelector selector;
    selector.Create("obj\\a004_000.bmp", "obj\\a004_003.bmp", "obj\\a004_002.bmp");
    selector.Layout(0, s, int(80 * s), int(200 * s));
    selector.m_Visible = true;
    const FireParticleParams flames = CreditFlameParams();
    CFireParticleLine line;
    line.Create(FireLineDesc{173, 560, 522, 560, 32, 65, 0, 1.0f, "effect\\_fireS.bmp"}, &flames);
    line.Start(4);
    VostInjectFocus(GetHWnd(), true);  // the mouse reads nothing in an inactive window
    int written = 0;
    for (int frame = 0; frame < kFrameCount; ++frame) {
      const POINT cursor = Cursor(frame);
      VostInjectMouseMove(GetHWnd(), cursor.x, cursor.y);
      if (frame == 45 || frame == 46)
        VostInjectMouseButton(GetHWnd(), VostButtonLeft, frame == 45, cursor.x, cursor.y);
      PumpMessage();
      app.Mouse().Update();
      strip.Update();
      bar.Update();
      question.Update();
      selector.UpdateAlpha();
      line.Update();
      if (drawFrame.IsDeviceLost()) drawFrame.RestoreDevice();
      if (!drawFrame.BeginScene()) continue;
      G3D::DrawFillRect(device, 0xFF101830, G3D::RECTF{0, 0, float(kWidth), float(kHeight)});
      VostGameSDK4th::GameBase::SetCurrentTextureFilter(2, 2);
      strip.Draw();
      bar.DrawTransform(VostGameSDK4th::Base::Math::Scaling(s, s));
      selector.Draw();
      VostGameSDK4th::GameBase::SetCurrentTextureFilter(1, 1);
      line.Draw();
      question.Draw();
      drawFrame.EndScene();
      if (frame % kFrameStep == 0) written += ToolApp::SaveFrame(device, m_Options.out, "menu", frame, 3);
      drawFrame.Present();
    }
    std::printf("%d frames of %d x %d written to %s\n", written, kWidth, kHeight, m_Options.out.c_str());
  }

  const Options& m_Options;
};

}  // namespace

constexpr char kUsage[] =
    "usage: menuframes OUT\nWrites the demo data to OUT/data and the menu widgets' frames to OUT/menu-NNN.bmp.\n";

static int ToolMain(int argc, char** argv) { return ToolApp::RunDemoFrames<CMenuFramesFrame>(argc, argv, kUsage, "menuframes", kWidth, kHeight); }

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
