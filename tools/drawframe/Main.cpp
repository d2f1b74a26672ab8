// The Direct3D draw frame in a window of its own: each frame is cleared, a blended quad crosses
// it, and it is presented at 60 frames per second (or with vertical sync where the device has it).
//   drawframe                         runs until the window is closed
//   drawframe --frames N [--shot F]   closes itself after N frames (60 with --shot); F receives the
//                                     last frame as BMP
//   drawframe --image P [...]         also draws the picture P (tiled where wider than the device
//                                     allows) with each blend stem and rotated; the shot is never P
//   drawframe --text [...]            also draws a line of Japanese text
//   drawframe --overlay [...]         also shows the diagnostics overlay, fully visible (F8)
#include "platform/win32/Windows.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/app/GameAppBase.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/input/Keyboard.h"
#include "sdk/base/thread/ThreadManager.h"
#include "sdk/base/timer/FPSTimer.h"
#include "sdk/base/timer/TimerInitializer.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/DebugStringLayer3D.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/TextureText.h"
#include "tools/common/ProgramPaths.h"
#include "tools/common/ToolApp.h"
#include "tools/common/ToolArguments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

using namespace VostGameSDK4th::Base;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr DWORD kFramesPerSecond = 60;
constexpr int kShotFrames = 60;  // a shot's frame when no count is given: one second in

struct ColorVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};

// A half-transparent square moving across the picture, corners of four colours.
void DrawQuad(G3D::CD3DDevice* device, DWORD frame) {
  const float left = float(frame * 3 % (kWidth - 120)) - 0.5f, top = 120.0f - 0.5f;
  const ColorVertex quad[] = {{left, top, 0, 1, 0xC0FF4040},
                              {left + 120, top, 0, 1, 0xC040FF40},
                              {left, top + 120, 0, 1, 0xC04040FF},
                              {left + 120, top + 120, 0, 1, 0xC0FFFFFF}};
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->EnableAlphaBlend(true);
  device->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  device->SetTextureColorBlendMode(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
  device->SetTextureAlphaBlendMode(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex));
  device->SetTextureColorBlendMode(0, D3DTOP_DISABLE, D3DTA_TEXTURE);
  device->SetTextureAlphaBlendMode(0, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
  device->SetVertexShader(0);
}

// The picture with each stem side by side (the copy at half opacity), and turning below them.
void DrawPicture(G3D::ITexture* picture, DWORD frame) {
  const SIZE size = picture->GetSize();
  const float step = float(kWidth) / 4, scale = std::min(1.0f, (step - 16) / float(size.cx));
  const G3D::RECTF source{0, 0, float(size.cx), float(size.cy)};
  const auto at = [&](int column) {
    const float left = column * step + 8;
    return G3D::RECTF{left, 8, left + size.cx * scale, 8 + size.cy * scale};
  };
  picture->DrawRect(at(0), source, 0xFFFFFFFF);
  picture->DrawAddRect(at(1), source, 0xFFFFFFFF);
  picture->DrawSubRect(at(2), source, 0xFFFFFFFF);
  picture->DrawCopyRect(at(3), source, 0x80FFFFFF);
  D3DMATRIX turn;
  G3D::MatrixRotationCenter(&turn, 0, 0, 0.3f + frame * 0.02f, kWidth, kHeight);
  const G3D::RECTF middle{kWidth / 2 - size.cx * scale, kHeight / 2 + 40 - size.cy * scale / 2, kWidth / 2 + size.cx * scale,
                          kHeight / 2 + 40 + size.cy * scale / 2};
  picture->DrawTransformRectCenter(&turn, middle, source, 0xFFFFFFFF, kWidth / 2, kHeight / 2 + 40);
}

struct DemoOptions {
  DWORD frameLimit = 0;
  std::string shot;
  std::string image;       // its full path
  std::string imageGiven;  // as the command line named it, for messages
  bool text = false;
  bool overlay = false;
};

// One line of Japanese text with an outline, from the shared text pool.
G3D::CTextureText* MakeTextLine() {
  Graphics::Graphics2D::CFont font;
  font.SetFaceType(0);
  font.m_Height = 28;
  return G3D::CTextureTextPool::GetInstance()->CreateTexture("ヴェルモラ　日本語の文字を描く", font, 2, 2,
                                                              0xFFFFFFFF, 0xFF203060, 255, 0, 0);
}

// The picture of --image could not be loaded: the run ends at once and fails.
bool g_ImageNotLoaded = false;

class CDrawFrameDemo : public AppFrame::CAppFrame {
 public:
  explicit CDrawFrameDemo(DemoOptions options) : m_Options(std::move(options)) {}

  void Main() override {
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
    G3D::CTextureMulti picture;
    if (!m_Options.image.empty() && !picture.CreateFromFile(VostProgramPath(m_Options.image), D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) {
      // The run fails: no frame without the picture is written as the shot asked for.
      ToolApp::Tell(m_Options.imageGiven + ": cannot be loaded (not a picture the device reads)");
      g_ImageNotLoaded = true;
      return;
    }
    G3D::CTextureText* text = m_Options.text ? MakeTextLine() : nullptr;
    std::unique_ptr<Auxiliary::CDebugStringLayer3D> overlay;
    if (m_Options.overlay) {
      overlay = std::make_unique<Auxiliary::CDebugStringLayer3D>();
      VostInjectKey(GetHWnd(), VK_F8, true);
    }
    Timer::CFPSTimer pacing;
    pacing.SetFPS(kFramesPerSecond);
    pacing.Reset();
    Input::CKeyboard keyboard;
    DWORD frames = 0, start = timeGetTime();
    while (device && PumpMessage()) {
      if (drawFrame.IsDeviceLost() && !IsIconic(GetHWnd())) drawFrame.RestoreDevice();
      pacing.BeginFrame();
      if (overlay) overlay->Start();
      keyboard.Update();
      if (keyboard.IsPush(VK_ESCAPE)) Close();
      pacing.CheckFrame();
      if (!pacing.IsSkipDraw() && !drawFrame.IsDeviceLost() && drawFrame.BeginScene()) {
        const DWORD shade = frames % 256;
        drawFrame.Clear(0xFF000000 | (shade << 8) | 0x30);
        DrawQuad(device, frames);
        if (picture.IsCreated()) DrawPicture(&picture, frames);
        if (text) text->Draw(16, float(kHeight - 48), 0xFFFFFFFF);
        if (overlay) overlay->Update();
        drawFrame.EndScene();
        drawFrame.Present();
      }
      if (overlay) overlay->AddFrameTime();
      if (++frames == m_Options.frameLimit) {
        if (!m_Options.shot.empty()) ToolApp::SaveBackBuffer(device, m_Options.shot);
        ForceClose();
      }
      if (!device->IsVSync()) pacing.Wait();
    }
    if (text) G3D::CTextureTextPool::GetInstance()->ReleaseTexture(text);
    const DWORD elapsed = timeGetTime() - start;
    std::printf("%lu frames in %lu ms: %.1f frames per second%s\n", static_cast<unsigned long>(frames),
                static_cast<unsigned long>(elapsed), elapsed ? frames * 1000.0 / elapsed : 0.0,
                device && device->IsVSync() ? " (vertical sync)" : "");
  }

 private:
  DemoOptions m_Options;
};

}  // namespace

constexpr char kUsage[] =
    "usage: drawframe [--frames N] [--shot F] [--image P] [--text] [--overlay]\nThe Direct3D draw frame in a window: a blended quad crossing a changing colour, until the\nwindow is closed or for N frames.\n  --shot F    writes the last frame to F as BMP (after 60 frames unless --frames says)\n  --image P   also draws the picture P with each blend stem and rotated\n  --text      also draws a line of Japanese text\n  --overlay   also shows the diagnostics overlay (F8)\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 0, 0,
                                          {{"--frames", 1, true}, {"--shot", 1}, {"--image", 1}, {"--text"}, {"--overlay"}});
  DemoOptions options;
  options.imageGiven = arguments.Value("--image");
  options.image = ToolApp::StartedInPath(options.imageGiven);
  if (const std::string why = options.image.empty() ? "" : ToolApp::ReadsFile(options.imageGiven); !why.empty()) {
    ToolApp::Tell(why);
    return 1;
  }
  options.shot = ToolApp::OutFile(arguments.Value("--shot"));
  options.frameLimit = DWORD(arguments.Count("--frames", 0, options.shot.empty() ? 0 : kShotFrames));
  options.text = arguments.Has("--text");
  options.overlay = arguments.Has("--overlay");
  const int exitCode =
      ToolApp::RunToolApp<CDrawFrameDemo>("VostGameSDK4th Direct3D", kWidth, kHeight, options, !options.shot.empty());
  return g_ImageNotLoaded ? 1 : exitCode;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
