// The atmosphere layers of the talk picture, each in turn over a background, in a window that is
// never shown to anybody: film noise, scrolling mist (across and down), sand, rain, bursting
// rain, an aura character and a text. The layers are made through the CG manager from the demo
// data; a few frames of each are written as BMP files.
//   atmosframes OUT                writes the demo data to OUT/data and OUT/atmos-KIND-NN.bmp at 1280 x 720
//   atmosframes OUT --size W H     a window of W by H (1024 x 576 and 800 x 450 are the other sizes)
#include "tools/common/ProgramPaths.h"
#include "tools/gamehost/DemoFrames.h"

#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using namespace VostGameSDK4th::GameLibrary;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;

namespace {

constexpr int kFramesPerKind = 48;
constexpr int kFrameStep = 12;  // every twelfth frame of a kind is written
// The layer ids the talk commands use.
constexpr int kBackgroundId = 0, kCharacterId = 100, kNoiseId = 10000, kSandId = 9998, kRainId = 9997,
              kBurstId = 9996, kScrollId = 10, kTextId = 200;

struct Kind {
  const char* name;
  int id;
  std::function<bool(CTalkCgImageManager&)> load;
};

class CAtmosFramesFrame : public AppFrame::CAppFrame {
 public:
  explicit CAtmosFramesFrame(const ToolApp::DemoFramesOptions& options) : m_Options(options) {}

  void Main() override {
    // The initializer has moved to the program's folder: the pictures are found from the data.
    if (!ToolApp::EnterFolder(m_Options.data)) return;
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = ToolApp::FrameDevice();
    if (!device) return;
    const SIZE screen = device->GetScreenSize();
    CConfigData config;
    config.SetDefaultConfig();
    config.m_ScreenWidth = int(screen.cx);
    config.m_ScreenHeight = int(screen.cy);
    config.ConfigData[CONFIG_EFFECTS] = 1;  // screen effects on
    config.ConfigData[CONFIG_SIZE_CLASS] = int(screen.cx) >= 1280 ? 0 : int(screen.cx) >= 1024 ? 1 : 2;
    VostGameSDK4th::GameBase::CTexturePool pool;
    CTalkCgImageManager manager(&config, &pool);
    const int screenWidth = int(screen.cx), screenHeight = int(screen.cy);
    const Kind kinds[] = {
        {"noise", kNoiseId, [=](CTalkCgImageManager& m) { return m.LoadImageNoise(kNoiseId, true, screenWidth, screenHeight); }},
        {"scrollx", kScrollId, [](CTalkCgImageManager& m) { return m.LoadImageScrollX(kScrollId, true, DemoData::kAtmosphereMistPicture, 4.0f); }},
        {"scrolly", kScrollId, [](CTalkCgImageManager& m) { return m.LoadImageScrollY(kScrollId, true, DemoData::kAtmosphereMistPicture, -3.0f); }},
        {"sand", kSandId, [](CTalkCgImageManager& m) { return m.LoadImageSand(kSandId, true, 160, 6, 300); }},
        {"rain", kRainId, [](CTalkCgImageManager& m) { return m.LoadImageRain(kRainId, true, 480, 10, 600); }},
        {"burst", kBurstId, [](CTalkCgImageManager& m) { return m.LoadImageRainEx(kBurstId, true, 300, 0, 300, 640, 360); }},
        {"aura", kCharacterId, [](CTalkCgImageManager& m) { return m.LoadImageAura(kCharacterId, true, DemoData::kAtmosphereAuraPicture, 0); }},
        {"text", kTextId,
         [](CTalkCgImageManager& m) {
           return m.LoadImageText(kTextId, true, "炎の向こうへ", 0xFFFFF0D0, 0xFF402010, 2, 0, 0, 64);
         }},
    };
    int written = 0;
    for (const Kind& kind : kinds) {
      manager.DeleteImageAll(true);
      manager.LoadImageColor(kBackgroundId, true, 0xFF2C3C58, screenWidth, screenHeight);
      if (!kind.load(manager)) {
        ToolApp::Tell(std::string("the ") + kind.name + " layer cannot be made (its pictures did not load)");
        continue;
      }
      Place(manager, kind);
      for (int frame = 0; frame < kFramesPerKind; ++frame) {
        manager.Update();
        if (drawFrame.IsDeviceLost()) drawFrame.RestoreDevice();
        if (!drawFrame.BeginScene()) continue;
        manager.Draw();
        drawFrame.EndScene();
        if (frame % kFrameStep == kFrameStep - 1)
          written += ToolApp::SaveFrame(device, m_Options.out, (std::string("atmos-") + kind.name).c_str(), frame, 2);
        drawFrame.Present();
      }
    }
    std::printf("%d frames of %d x %d written to %s\n", written, int(screen.cx), int(screen.cy),
                m_Options.out.c_str());
  }

 private:
  // What the talk commands do after a load: show the layer fully bright, the pictures placed.
  void Place(CTalkCgImageManager& manager, const Kind& kind) {
    manager.SetBright(kind.id, 255);
    manager.EndInMotion(kind.id);
    if (kind.id == kCharacterId) manager.SetPosition(kind.id, 480, 80);
    if (kind.id == kTextId) manager.SetPosition(kind.id, 360, 300);
    if (kind.id == kScrollId) manager.SetPosition(kind.id, 0, 180);
  }

  const ToolApp::DemoFramesOptions& m_Options;
};

}  // namespace

constexpr char kUsage[] =
    "usage: atmosframes OUT [--size W H]\nWrites the demo data to OUT/data and the atmosphere layers' frames to\n"
    "OUT/atmos-KIND-NN.bmp, in a window of 1280 x 720 or W x H.\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {{"--size", 2, true}});
  // The window's size is fixed before the frame starts, so it is read here.
  const ToolApp::WindowSize size = ToolApp::SizeOption(arguments, {1280, 720});
  return ToolApp::RunDemoFrames<CAtmosFramesFrame>(ToolApp::OutFolder(arguments.Plain(0)), "atmosframes", size.width,
                                                   size.height);
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
