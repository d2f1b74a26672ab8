// Two scenes on a scene stack, each drawing a generated picture with a square that moves every
// frame, in a window that is never shown to anybody. The first scene jumps to the second
// through a 30-frame cross-fade; the frames before, during and after it are written as BMP
// files.
//   sceneframes OUT                  writes OUT/frame-NN.bmp
//   sceneframes OUT --size W H       a window of W by H (default 640 by 480)
#include "platform/win32/Owner.h"
#include "sdk/gamebase/task/SceneTaskControl.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"
#include "tools/common/ToolApp.h"
#include "tools/common/ToolArguments.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace VostGameSDK4th::Base;
using namespace VostGameSDK4th::GameBase;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

namespace {

constexpr int kWarmScene = 1, kCoolScene = 2;
constexpr int kFramesBeforeJump = 10;
constexpr int kFadeFrames = 30;
constexpr int kFrameCount = kFramesBeforeJump + kFadeFrames + 10;

struct Options {
  std::string out;
  int width = 640, height = 480;
};

// A full-screen picture in bands of two colours, with a light square crossing it one step a frame.
class CPictureScene : public ITask {
 public:
  CPictureScene(CSceneTaskControl& scenes, const Options& options, D3DCOLOR base, D3DCOLOR band, int next)
      : m_Scenes(scenes), m_Options(options), m_Base(base), m_Band(band), m_Next(next) {}

  void Initialize() override {
    m_Picture.Create(m_Options.width, m_Options.height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    Restore();
  }
  void Update() override {
    ++m_Frames;
    if (m_Frames == kFramesBeforeJump && m_Next && !m_Scenes.IsBusy()) {
      m_Scenes.JumpScene(m_Next);
      m_Scenes.SetTrans(G3D::Trans_Fade, kFadeFrames);
    }
  }
  void Draw() override {
    m_Picture.Draw(0.0f, 0.0f, 0xFFFFFFFF);
    const float left = float(m_Frames * 8 % m_Options.width), top = float(m_Options.height / 3);
    m_Square.DrawRect(G3D::RECTF{left, top, left + 64, top + 64}, G3D::RECTF{0, 0, 1, 1}, 0xFFFFFFFF);
  }
  void Restore() override {
    m_Picture.Fill(m_Base);
    for (int y = 0; y < m_Options.height; y += 64) m_Picture.FillRect(m_Band, RECT{0, y, m_Options.width, y + 32});
    m_Square.Create(1, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    m_Square.Fill(0xFFF8F0C0);
  }
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {
    m_Picture.Release();
    m_Square.Release();
  }

 private:
  CSceneTaskControl& m_Scenes;
  const Options& m_Options;
  D3DCOLOR m_Base, m_Band;
  int m_Next;
  int m_Frames = 0;
  G3D::CTextureMulti m_Picture, m_Square;
};

// Made before the scene control, which releases its scenes through it when it goes.
class CSceneFactory : public ITaskFactory {
 public:
  explicit CSceneFactory(const Options& options) : m_Options(options) {}
  void SetSceneControl(CSceneTaskControl* scenes) { m_Scenes = scenes; }
  ITask* Create(int32_t kind) override {
    if (kind == kWarmScene) return new CPictureScene(*m_Scenes, m_Options, 0xFFB03020, 0xFFD06030, kCoolScene);
    if (kind == kCoolScene) return new CPictureScene(*m_Scenes, m_Options, 0xFF183880, 0xFF3070C0, 0);
    return nullptr;
  }
  void Release(gsl::owner<ITask*> task) override { delete task; }

 private:
  const Options& m_Options;
  CSceneTaskControl* m_Scenes = nullptr;
};

class CSceneFramesFrame : public AppFrame::CAppFrame {
 public:
  explicit CSceneFramesFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = ToolApp::FrameDevice();
    if (!device) return;
    int written = 0;
    {
      CSceneFactory factory(m_Options);
      G3D::CTrans3DFactory transitions;
      CSceneTaskControl scenes;
      factory.SetSceneControl(&scenes);
      scenes.SetSceneFactory(&factory);
      scenes.GetTaskControl().SetTransFactory(&transitions);
      scenes.JumpScene(kWarmScene);
      scenes.SetTrans(G3D::Trans_None, 0);
      for (int frame = 0; frame < kFrameCount; ++frame) {
        if (drawFrame.IsDeviceLost()) drawFrame.RestoreDevice();
        scenes.Update();
        if (!drawFrame.BeginScene()) continue;
        scenes.Draw();
        drawFrame.EndScene();
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%02d.bmp", frame);
        if (ToolApp::SaveBackBuffer(device, m_Options.out + name)) ++written;
        drawFrame.Present();
      }
    }
    std::printf("%d frames written to %s (the fade runs from frame %d to %d)\n", written, m_Options.out.c_str(),
                kFramesBeforeJump, kFramesBeforeJump + kFadeFrames - 1);
    ForceClose();
  }

 private:
  Options m_Options;
};

}  // namespace

constexpr char kUsage[] =
    "usage: sceneframes OUT [--size W H]\nWrites a scene jump through a cross-fade to OUT/frame-NN.bmp, at 640 x 480 or W x H.\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {{"--size", 2, true}});
  const ToolApp::WindowSize size = ToolApp::SizeOption(arguments, {640, 480});
  const Options options{ToolApp::OutFolder(arguments.Plain(0)).string(), size.width, size.height};
  return ToolApp::RunToolApp<CSceneFramesFrame>("VostGameSDK4th scenes", size.width, size.height, options);
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
