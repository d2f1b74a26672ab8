// The talk effect layers of the demo data over a background, in a window that is never shown to
// anybody: the movie, the five slash cut-ins (the first with its sparks), the six particle kinds
// and a blinking eye. The frames are written as BMP files.
//   cgfxframes OUT      writes the demo data to OUT/data and OUT/<effect>-NNN.bmp at 1280 x 720
#include "tools/common/ProgramPaths.h"
#include "tools/gamehost/DemoFrames.h"

#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImageColor.h"
#include "sdk/gamelibrary/cg/TalkCgImageEye.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/cg/TalkCgImageMovie.h"
#include "sdk/gamelibrary/cg/TalkCgImageParticle1.h"
#include "sdk/gamelibrary/cg/TalkCgImageZangeki.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"

#include <cstdio>
#include <functional>
#include <string>

using namespace VostGameSDK4th::GameLibrary;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Main fills in the device, the frame and the shared configuration first, because the Play methods
// it then calls rely on them. Each of those builds one kind of layer, hands it to Play for the
// common update, draw and save loop, and lets it go out of scope before the next. A movie or eye
// that fails to load is reported and skipped, and the rest still run.
class CCgFxFramesFrame : public AppFrame::CAppFrame {
 public:
  explicit CCgFxFramesFrame(const ToolApp::DemoFramesOptions& options) : m_Options(options) {}

  void Main() override {
    // The platform's own current folder is where the data's game paths start.
    if (!ToolApp::EnterFolder(m_Options.data)) return;
    G3D::CDirect3DDrawFrame drawFrame;
    m_Device = ToolApp::FrameDevice();
    if (!m_Device) return;
    // Points at a local of Main, so Play may run only while Main has not returned.
    m_Frame = &drawFrame;
    m_Config.m_ScreenWidth = kWidth;
    m_Config.m_ScreenHeight = kHeight;
    m_Config.ConfigData[CONFIG_EFFECTS] = 1;
    m_Config.ConfigData[CONFIG_SE_VOLUME] = 0;  // nobody listens
    m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 1;
    VostGameSDK4th::GameBase::CTexturePool pool;
    // Declared after the pool it is given, so it is destroyed first, while the pool still exists.
    CTalkCgImageManager manager(&m_Config, &pool);
    m_Background.m_Config = &m_Config;
    // Play clears nothing itself: this layer, as large as the window, is what covers the previous
    // frame.
    m_Background.Create(kWidth, kHeight, 0xFF283850);
    PlayMovie();
    PlayCutIns();
    PlayParticles();
    PlayEye(manager);
    // Counts only saves that succeeded. A full run gives 5 movie, 5 x 7 cut-in, 6 x 3 particle and
    // 6 eye frames, 64 in all; a smaller number means some were skipped or not saved.
    std::printf("%d frames written to %s\n", m_Written, m_Options.out.c_str());
  }

 private:
  void PlayMovie() {
    CTalkCgImageMovie movie;
    movie.m_Config = &m_Config;
    if (!movie.Create("mov\\demo.wmv", 1)) {
      ToolApp::Tell("the demo data's movie cannot be played (it did not load)");
      return;
    }
    movie.BeginInMotion();
    // Only the movie is paced by the clock: 45 waits of 33 ms let about 1.5 s pass. The other
    // layers run as fast as the loop does.
    Play(movie, "movie", 45, 9, [] { Sleep(33); });
  }
  void PlayCutIns() {
    for (int kind = 0; kind < 5; ++kind) {
      CTalkCgImageZangeki cutIn;
      cutIn.m_Config = &m_Config;
      cutIn.Create(kind, kind % 2, kind == 1 ? 9 : 8);
      Play(cutIn, "cutin" + std::to_string(kind), 175, 25);
    }
  }
  void PlayParticles() {
    for (int kind = 0; kind < 6; ++kind) {
      // Kinds 0 to 3 take the star picture and its settings, kinds 4 and 5 the snow.
      const bool radial = kind < 4;
      ParticleInitializeInfo info;
      info.m_ImageFile[0] = radial ? "particle\\star.bmp" : "particle\\snow.bmp";
      info.m_SpeedFactor = radial ? 1.0f : 0.5f;
      info.m_SwayFactor = 0.5f;
      info.m_Direction = radial ? 384 : 150;
      info.m_WindowWidth = radial ? 256 : 0;
      info.m_Amount = 1000;
      info.m_EmitterX = 640;
      info.m_EmitterY = 400;
      CTalkCgImageParticle1 particles;
      particles.m_Config = &m_Config;
      particles.Create(kind, info);
      Play(particles, "particles" + std::to_string(kind), 90, 30);
    }
  }
  void PlayEye(CTalkCgImageManager& manager) {
    CTalkCgImageEye eye;
    eye.m_Config = &m_Config;
    eye.m_Manager = &manager;
    if (!eye.Load("chara\\eye_blink.txt")) {
      ToolApp::Tell("the demo data's eye pictures cannot be drawn (they did not load)");
      return;
    }
    // x is 1280 / 2 - 128 = 512.
    eye.SetPosition(kWidth / 2 - 128, 120);
    Play(eye, "eye", 240, 40);
  }
  // Updates and draws the layer over the background, writing every `every`th frame.
  void Play(ITalkCgImageTaskBase& layer, const std::string& stem, int frames, int every,
           const std::function<void()>& between = [] {}) {
    for (int frame = 0; frame < frames; ++frame) {
      if (m_Frame->IsDeviceLost()) m_Frame->RestoreDevice();
      layer.Update();
      // A frame whose scene cannot begin is not tried again: the layer has already been updated,
      // so its picture is missing and the later numbers still match the update count.
      if (!m_Frame->BeginScene()) continue;
      m_Background.Draw();
      layer.Draw();
      m_Frame->EndScene();
      // Frame 0 is always due: 175 frames with every 25th written give 000, 025 and so on to 150.
      if (frame % every == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "-%03d.bmp", frame);
        // Saved after EndScene, when the drawing is complete, and before Present, after which the
        // back buffer's contents need not survive.
        if (ToolApp::SaveBackBuffer(m_Device, m_Options.out + "/" + stem + name)) ++m_Written;
      }
      m_Frame->Present();
      between();
    }
  }

  // A reference, not a copy: the options must outlive this object.
  const ToolApp::DemoFramesOptions& m_Options;
  G3D::CD3DDevice* m_Device = nullptr;
  G3D::CDirect3DDrawFrame* m_Frame = nullptr;
  CConfigData m_Config;
  CTalkCgImageColor m_Background;
  int m_Written = 0;
};

}  // namespace

constexpr char kUsage[] =
    "usage: cgfxframes OUT\nWrites the demo data to OUT/data and the talk effects' frames to OUT/<effect>-NNN.bmp.\n";

static int ToolMain(int argc, char** argv) {
  // The window gets the same size that Main puts into the configuration and the background.
  return ToolApp::RunDemoFrames<CCgFxFramesFrame>(argc, argv, kUsage, "cgfxframes", kWidth, kHeight);
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
