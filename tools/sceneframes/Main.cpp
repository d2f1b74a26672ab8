// Two scenes on a scene stack, each drawing a generated picture with a square that moves every
// frame, in a window that is never shown to anybody. The first scene jumps to the second
// through a 30-frame cross-fade; the frames before, during and after it are written as BMP
// files.
//   sceneframes OUT                  writes OUT/frame-NN.bmp
//   sceneframes OUT --size W H       a window of W by H (default 640 by 480)
#include "platform/win32/Windows.h"
#include "sdk/base/app/GameAppBase.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/thread/ThreadManager.h"
#include "sdk/base/timer/TimerInitializer.h"
#include "sdk/gamebase/task/SceneTaskControl.h"
#include "sdk/graphics2d/surface/Surface.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace VostGameSDK4th::Base;
using namespace VostGameSDK4th::GameBase;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace Graphics2D = VostGameSDK4th::Base::Graphics::Graphics2D;

namespace {

constexpr int kWarmScene = 1, kCoolScene = 2;
constexpr int kFramesBeforeJump = 10;
constexpr int kFadeFrames = 30;
constexpr int kFrameCount = kFramesBeforeJump + kFadeFrames + 10;

struct Options {
  std::string out;
  int width = 640, height = 480;
};

// The back buffer through a system-memory copy into a BMP file.
bool SaveBackBuffer(G3D::CD3DDevice* device, const std::string& fileName) {
  G3D::CD3DSurface back, copy;
  if (!back.Attach(device->GetBackBuffer())) return false;
  const SIZE size = back.GetSize();
  return copy.Create(D3DFORMAT(back.GetFormat()), size.cx, size.cy) &&
         G3D::CopyD3DSurface(0, 0, 0, 0, size.cx, size.cy, &back, &copy) &&
         Graphics2D::ISurface::SaveBmp(&copy, fileName);
}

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
  void Release(ITask* task) override { delete task; }

 private:
  const Options& m_Options;
  CSceneTaskControl* m_Scenes = nullptr;
};

class CSceneFramesFrame : public AppFrame::CAppFrame {
 public:
  explicit CSceneFramesFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
    if (!device) {
      std::fprintf(stderr, "no Direct3D device\n");
      return;
    }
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
        if (SaveBackBuffer(device, m_Options.out + name)) {
          ++written;
        } else {
          std::fprintf(stderr, "%s not written\n", name);
        }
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

class CSceneFramesApp : public AppFrame::CGameAppBase {
 public:
  explicit CSceneFramesApp(Options options) : m_Options(std::move(options)) {}
  ~CSceneFramesApp() override { Stop(); }
  void Main() override {
    CSceneFramesFrame frame(m_Options);
    frame.Run();
  }
  void GetWindowInfo(AppFrame::CWindowInfo* info) override {
    info->m_Title = "VostGameSDK4th scenes";
    info->m_Width = m_Options.width;
    info->m_Height = m_Options.height;
  }
  bool ConfirmClose() override { return true; }

 private:
  Options m_Options;
};

}  // namespace

int main() {
  auto* initializer = new AppFrame::CAppInitializer(nullptr, nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  Options options;
  options.out = AppFrame::CAppInitializer::GetArgument(1);
  for (int i = 2; !AppFrame::CAppInitializer::GetArgument(i).empty(); ++i) {
    if (AppFrame::CAppInitializer::GetArgument(i) != "--size") continue;
    options.width = std::atoi(AppFrame::CAppInitializer::GetArgument(++i).c_str());
    options.height = std::atoi(AppFrame::CAppInitializer::GetArgument(++i).c_str());
  }
  if (options.out.empty() || options.width < 64 || options.height < 64) {
    std::fprintf(stderr, "usage: sceneframes OUT [--size W H]\n");
    delete initializer;
    return 2;
  }
  Timer::CTimerInitializer::GetInstance();
  auto* app = new CSceneFramesApp(options);
  const int exitCode = app->Run() ? 0 : 1;
  Thread::CThreadManager::GetInstance()->WaitAll();
  delete app;
  delete initializer;
  return exitCode;
}
