// A talk picture built through the CG layer manager from the demo pictures, in a window that is
// never shown to anybody: a room and two characters with their glasses companions under a
// pointer that moves across them, a flickering lamp strip cross-fading, a sparkle animation text
// and a shake. The picture is then rebuilt from its save record for 800 x 450. Frames and save
// thumbnails are written as BMP files:
//   cgmanframes OUT     OUT/data (the demo data), OUT/cgman-NN.bmp, OUT/small-1280.bmp,
//                       OUT/rebuilt-NN.bmp and OUT/small-800.bmp
#include "tools/common/ProgramPaths.h"
#include "tools/common/ToolApp.h"
#include "tools/common/ToolArguments.h"

#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "tools/demodata/DemoData.h"

#include <cmath>
#include <cstdio>
#include <string>

using namespace VostGameSDK4th::GameLibrary;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
using DemoData::CgLayerFiles;

namespace {

constexpr int kFrames = 40, kRebuiltFrames = 12;

struct Options {
  std::string out;
};

class CCgManFramesFrame {
 public:
  explicit CCgManFramesFrame(const Options& options) : m_Options(options) {}

  void Run() {
    const std::string data = m_Options.out + "/data";
    std::string why;
    if (!DemoData::WriteDemoData(data, "", why)) {
      ToolApp::Tell(why);
      return;
    }
    if (!ToolApp::EnterFolder(data)) return;
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = ToolApp::FrameDevice();
    if (!device) return;
    CConfigData config;
    UseScreen(config, 1280, 720);
    config.ConfigData[CONFIG_EFFECTS] = 1;    // screen effects
    config.ConfigData[CONFIG_GLASSES_FRAME] = 1;   // glasses on
    config.GlobalData[GLOBAL_CONTENT_FLAGS] = 1;    // the glasses content
    VostGameSDK4th::GameBase::CTexturePool pool;
    CTalkCgImageManager manager(&config, &pool);
    Build(manager);

    int written = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      if (frame == 10) manager.BeginShake(2);
      if (frame == 24) manager.EndShake(true);
      // The pointer sweeps over the characters and back up over the room.
      const float t = float(frame) / float(kFrames - 1);
      manager.SetPointerPos(int(200.0f + 900.0f * t), int(560.0f - 240.0f * std::sin(3.1416f * t)));
      written += DrawFrame(drawFrame, device, manager, "cgman", frame);
    }
    written += DrawSmall(drawFrame, device, manager, "small-1280.bmp");

    TalkCgImageManagerData record;
    manager.GetSaveData(record);
    // The same picture rebuilt from its record for the 800 x 450 screen, in the top-left corner
    // of the same back buffer.
    UseScreen(config, 800, 450);
    manager.SetSaveData(record);
    for (int frame = 0; frame < kRebuiltFrames; ++frame) {
      manager.SetPointerPos(250 + 20 * frame, 300);
      written += DrawFrame(drawFrame, device, manager, "rebuilt", frame);
    }
    written += DrawSmall(drawFrame, device, manager, "small-800.bmp");
    std::printf("%d pictures of %d layers written to %s\n", written, int(record.m_GraphicsList.size()),
                m_Options.out.c_str());
  }

 private:
  static void UseScreen(CConfigData& config, int width, int height) {
    config.m_ScreenWidth = width;
    config.m_ScreenHeight = height;
    config.ConfigData[CONFIG_SIZE_CLASS] = width == 1280 ? 0 : width == 1024 ? 1 : 2;
  }
  static void Show(CTalkCgImageManager& manager, int id, int x, int y) {
    manager.SetPosition(id, x, y);
    manager.EndInMotion(id);
  }
  // The picture in design-space positions: the room, two characters, their companions, the
  // lamp and the sparkle.
  static void Build(CTalkCgImageManager& manager) {
    manager.LoadImageColor(CTalkCgImageManager::kBaseLayerId, true, 0xFF000000, 1280, 720);
    manager.LoadImage(100, true, CgLayerFiles::kBackground);
    manager.LoadImageGlasses2(1101, true, CgLayerFiles::kBackgroundGlasses);
    Show(manager, 100, 0, 0);
    Show(manager, 1101, 0, 0);
    const int characters[][2] = {{200, 240}, {400, 720}};
    for (const auto& [id, x] : characters) {
      manager.LoadImage(id, true, CgLayerFiles::kCharacter);
      manager.LoadImageGlasses2(id + 1001, true, CgLayerFiles::kCharacterGlasses);
      Show(manager, id, x, 240);
      Show(manager, id + 1001, x, 240);
    }
    manager.LoadImageAnime(5000, true, CgLayerFiles::kStrip, CgLayerFiles::kStripFrames, -4, true);
    Show(manager, 5000, 1080, 120);
    manager.LoadImageAnime2(5001, CgLayerFiles::kAnimeText, 1000, true);
    manager.StartTrans(0, 0);  // the animation text joins at the next transition: a cut brings it in
    manager.Update();
    Show(manager, 5001, 560, 80);
    manager.SetDrawMode(5001, 1);  // added: the sheet's black adds nothing
  }
  static bool DrawFrame(G3D::CDirect3DDrawFrame& drawFrame, G3D::CD3DDevice* device, CTalkCgImageManager& manager,
                        const char* stem, int frame) {
    if (drawFrame.IsDeviceLost()) drawFrame.RestoreDevice();
    manager.Update();
    if (!drawFrame.BeginScene()) return false;
    device->ClearTarget(0xFF000000);
    manager.Draw();
    drawFrame.EndScene();
    const bool saved = ToolApp::SaveFrame(device, "..", stem, frame, 2);
    drawFrame.Present();
    return saved;
  }
  static bool DrawSmall(G3D::CDirect3DDrawFrame& drawFrame, G3D::CD3DDevice* device, CTalkCgImageManager& manager,
                        const char* name) {
    if (!drawFrame.BeginScene()) return false;
    device->ClearTarget(0xFF000000);
    manager.DrawCaptureSmall();
    drawFrame.EndScene();
    const bool saved = ToolApp::SaveBackBuffer(device, std::string("../") + name);
    drawFrame.Present();
    return saved;
  }

  const Options& m_Options;
};

}  // namespace

constexpr char kUsage[] =
    "usage: cgmanframes OUT\nWrites the demo data to OUT/data and the CG manager's pictures to OUT/cgman-NN.bmp,\nOUT/small-1280.bmp, OUT/rebuilt-NN.bmp and OUT/small-800.bmp.\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {});
  return ToolApp::RunToolApp<CCgManFramesFrame>("cgmanframes", 1280, 720,
                                                Options{ToolApp::OutFolder(arguments.Plain(0)).string()});
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
