// Motion textures of every kind and the three kinds of button over a picture, in a window of
// their own. Each motion comes in, stays a moment, goes out and starts again; a scripted mouse
// (injected as the window's own input) hovers over the buttons and clicks them.
//   motiondemo                          runs until the window is closed
//   motiondemo --frames N               closes itself after N frames
//   motiondemo --shots D [--every K]    writes every K-th frame (default 30) to D as BMP, and closes
//                                       itself after one round of the mouse's path
#include "platform/win32/Windows.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/timer/FPSTimer.h"
#include "sdk/gamebase/button/Button.h"
#include "sdk/gamebase/motion/MotionTextureFactory.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/TextureSingle.h"
#include "tools/common/ToolApp.h"
#include "tools/common/ToolArguments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace VostGameSDK4th::Base;
using namespace VostGameSDK4th::GameBase;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

namespace {

constexpr int kWidth = 800, kHeight = 450;
constexpr int kKinds = 43;
constexpr int kColumns = 11, kCell = 48, kPitch = 64;
constexpr int kMotionFrames = 30, kShownFrames = 40;
constexpr DWORD kFramesPerSecond = 60;

struct DemoOptions {
  DWORD frameLimit = 0;
  std::string shots;
  DWORD every = 30;
};

// A picture filled row by row (or cell by cell) from a colour function.
std::unique_ptr<G3D::CTextureSingle> MakePicture(int width, int height, D3DCOLOR (*color)(int x, int y, int w, int h),
                                                 int block = 1) {
  auto picture = std::make_unique<G3D::CTextureSingle>();
  picture->Create(width, height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  for (int y = 0; y < height; y += block)
    for (int x = 0; x < width; x += block) picture->FillRect(color(x, y, width, height), RECT{x, y, x + block, y + block});
  return picture;
}

D3DCOLOR Backdrop(int x, int y, int w, int h) {
  return 0xFF000000 | D3DCOLOR(40 + 80 * y / h) << 16 | D3DCOLOR(60 + 100 * x / w) << 8 | 0x90;
}

// A framed tile: a light border, a diagonal ramp inside.
D3DCOLOR Tile(int x, int y, int w, int h) {
  if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) return 0xFFFFF0C0;
  return 0xFF000000 | D3DCOLOR(255 * x / w) << 16 | D3DCOLOR(255 * y / h) << 8 | 0xC0;
}

// Five 96 x 32 state cells side by side: grey, blue, orange, red, dark.
D3DCOLOR ButtonCells(int x, int y, int, int h) {
  static const D3DCOLOR kStates[5] = {0xFFA0A0A0, 0xFF4080FF, 0xFFFFA040, 0xFFFF4040, 0xFF404040};
  if (y < 2 || y >= h - 2 || x % 96 < 2 || x % 96 >= 94) return 0xFFFFFFFF;
  return kStates[x / 96];
}

// A 4-column frame image with one row per state for the frame-and-label button.
D3DCOLOR FrameCells(int x, int y, int, int) {
  const D3DCOLOR shade = D3DCOLOR(120 + 40 * (x / 40)) & 0xFF;
  return 0xC0000000 | shade << 16 | D3DCOLOR(60 * (y / 24)) << 8 | 0x60;
}

D3DCOLOR Label(int x, int y, int, int) { return ((x / 4 + y / 4) % 2) ? 0xFFFFFFFF : 0x00000000; }

// Every kind in a grid, each starting a few frames after the one before it.
class MotionGrid {
 public:
  explicit MotionGrid(G3D::ITexture* tile) {
    for (int kind = 1; kind <= kKinds; ++kind) {
      CMotionTextureBase* motion = m_Factory.Create(kind);
      motion->SetTexture(tile);
      motion->SetFrame(kMotionFrames);
      motion->SetPosition(16 + (kind - 1) % kColumns * kPitch, 16 + (kind - 1) / kColumns * kPitch);
      m_Motions.push_back(motion);
      m_Shown.push_back(-kind * 2);
    }
  }
  ~MotionGrid() {
    for (CMotionTextureBase* motion : m_Motions) m_Factory.Release(motion);
  }
  void Update() {
    for (size_t i = 0; i < m_Motions.size(); ++i) {
      CMotionTextureBase* motion = m_Motions[i];
      if (!motion->IsVisible() && ++m_Shown[i] >= 0) motion->StartIn();
      if (motion->IsVisible() && !motion->IsMotion() && ++m_Shown[i] >= kShownFrames) {
        motion->StartOut();
        m_Shown[i] = -10;
      }
      motion->Update();
    }
  }
  void Draw() {
    for (CMotionTextureBase* motion : m_Motions) motion->Draw();
  }

 private:
  CMotionTextureFactory m_Factory;
  std::vector<CMotionTextureBase*> m_Motions;
  std::vector<int> m_Shown;
};

// The mouse's path: over each button in turn, clicking twice on each; a round takes kCursorRound
// frames.
constexpr int kCursorStopFrames = 40, kCursorStops = 5, kCursorRound = kCursorStopFrames * kCursorStops;
POINT ScriptedCursor(DWORD frame, bool* down) {
  static const POINT kStops[kCursorStops] = {{60, 380}, {200, 380}, {340, 380}, {500, 380}, {700, 300}};
  const DWORD stop = frame / kCursorStopFrames % kCursorStops, into = frame % kCursorStopFrames;
  *down = stop < 4 && (into == 15 || into == 30);
  return kStops[stop];
}

class CMotionDemo : public AppFrame::CAppFrame {
 public:
  explicit CMotionDemo(DemoOptions options) : m_Options(std::move(options)) {}

  void Main() override {
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
    auto backdrop = MakePicture(kWidth, kHeight, Backdrop, 2);
    auto tile = MakePicture(kCell, kCell, Tile);
    auto buttonCells = MakePicture(5 * 96, 32, ButtonCells);
    auto frameCells = MakePicture(4 * 40, 5 * 24, FrameCells);
    auto label = MakePicture(64, 16, Label);
    MotionGrid grid(tile.get());

    CButton toggle;
    toggle.Create(buttonCells.get(), 5, 1, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0);
    toggle.SetPosition(20, 364);
    toggle.SetEnableUncheck(true);
    CButtonEx push;
    push.Create(buttonCells.get(), 5, 1, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0);
    push.SetPosition(160, 364);
    push.SetAutoUncheck(true);
    CButton3 walking, pulsing;
    walking.SetScreenSize(kWidth, kHeight);
    walking.Create(frameCells.get(), 4, 5, label.get(), 1, 1, 0, 0, false);
    walking.SetPosition(320, 368);
    walking.SetEnableUncheck(true);
    pulsing.SetScreenSize(kWidth, kHeight);
    pulsing.SetMode(1);
    pulsing.Create(frameCells.get(), 4, 5, label.get(), 1, 1, 0, 0, true);
    pulsing.SetPosition(480, 372);
    IButton* buttons[] = {&toggle, &push, &walking, &pulsing};

    Input::CMouseWin32API mouse;
    Timer::CFPSTimer pacing;
    pacing.SetFPS(kFramesPerSecond);
    pacing.Reset();
    DWORD frames = 0, clicks = 0, enters = 0;
    bool wasDown = false;
    while (device && PumpMessage()) {
      if (drawFrame.IsDeviceLost() && !IsIconic(GetHWnd())) {
        drawFrame.RestoreDevice();
        for (IButton* button : buttons) button->Recreate();
      }
      pacing.BeginFrame();
      bool down = false;
      const POINT at = ScriptedCursor(frames, &down);
      VostInjectMouseMove(GetHWnd(), at.x, at.y);
      if (down != wasDown) VostInjectMouseButton(GetHWnd(), VostButtonLeft, down, at.x, at.y);
      wasDown = down;
      mouse.Update();
      const POINT cursor = mouse.GetPos();
      for (IButton* button : buttons) {
        if (button->UpdateCursor(cursor.x, cursor.y, mouse.IsPushL())) ++clicks;
        button->Update();
        if (button->IsEnter()) ++enters;
      }
      grid.Update();
      pacing.CheckFrame();
      if (!pacing.IsSkipDraw() && !drawFrame.IsDeviceLost() && drawFrame.BeginScene()) {
        drawFrame.Clear(0xFF000000);
        backdrop->Draw(0, 0, 0xFFFFFFFF);
        grid.Draw();
        for (IButton* button : buttons) button->Draw(0xFFFFFFFF);
        drawFrame.EndScene();
        drawFrame.Present();
        if (!m_Options.shots.empty() && frames % m_Options.every == 0) {
          char name[32];
          std::snprintf(name, sizeof(name), "/frame%04lu.bmp", static_cast<unsigned long>(frames));
          ToolApp::SaveBackBuffer(device, m_Options.shots + name);
        }
      }
      if (++frames == m_Options.frameLimit) ForceClose();
      if (!device->IsVSync()) pacing.Wait();
    }
    std::printf("%lu frames, %lu clicks, %lu enters\n", static_cast<unsigned long>(frames),
                static_cast<unsigned long>(clicks), static_cast<unsigned long>(enters));
  }

 private:
  DemoOptions m_Options;
};

}  // namespace

constexpr char kUsage[] =
    "usage: motiondemo [--frames N] [--shots D [--every K]]\nEvery motion kind and button with a scripted mouse, in a window, until the window is\nclosed or for N frames.\n  --shots D   writes every K-th frame (30) to D/frameNNNN.bmp; ends after one round of the\n              mouse's path (200 frames) unless --frames says\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 0, 0, {{"--frames", 1, true}, {"--shots", 1}, {"--every", 1, true}});
  DemoOptions options;
  if (arguments.Has("--shots")) options.shots = ToolApp::OutFolder(arguments.Value("--shots")).string();
  options.frameLimit = DWORD(arguments.Count("--frames", 0, options.shots.empty() ? 0 : kCursorRound));
  options.every = DWORD(arguments.Count("--every", 0, int(options.every)));
  return ToolApp::RunToolApp<CMotionDemo>("VostGameSDK4th motions and buttons", kWidth, kHeight, options,
                                          !options.shots.empty());
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
