// The demo's save and settings screens in a window that is never shown to anybody, at 1280 x 720
// and at 800 x 600: three slots are saved through the save screen (a story stand-in gives the
// thumbnails), one comment is typed in, and each page is written as a BMP file.
//   menuscenes OUT   writes OUT/<size>/data (the demo data and the user folder), OUT/<size>/save.bmp
//                    and OUT/<size>/settings.bmp for both sizes
#include "game/widget/MenuScreen.h"
#include "tools/common/ProgramPaths.h"
#include "tools/gamehost/DemoFrames.h"
#include "tools/gamehost/StandAloneGame.h"

#include "game/app/App.h"
#include "game/menu/ConfigScene.h"
#include "game/menu/DataScene.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;

namespace {

using Options = ToolApp::DemoFramesOptions;

constexpr int kFrames = 30;  // the panel zoom and the strip settle
// Slots saved, with the pictures their thumbnails come from.
const char* const kThumbnailSources[] = {"bg\\bg_010_000.bmp", "chr\\c001_000.bmp", "bg\\bg_010_000.bmp"};
// "Demo save" in full-width katakana would need the font; the comment stays ASCII.
const char kComment[] = "The lamp room";

// The story as the save screen sees it: its thumbnail is a copy of a small demo picture.
class CDemoStory : public Velmora::IStoryScene {
 public:
  void StoreTalkData() override {}
  bool SaveSmallImage(const std::string& path) override {
    const std::string small = VostGameSDK4th::GameLibrary::CTalkCgImage::SmallFileName(source);
    return CopyFileA(small.c_str(), path.c_str(), FALSE) != 0;
  }
  void _RestoreAfterLoad() override {}
  std::string source;
};

class CMenuScenesFrame : public AppFrame::CAppFrame {
 public:
  explicit CMenuScenesFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    if (!ToolApp::EnterFolder(m_Options.data)) return;
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = ToolApp::FrameDevice();
    if (!device) return;
    VostInjectFocus(GetHWnd(), true);
    ToolApp::CStandAloneGame game;
    Velmora::CApp& app = game.app;
    auto& config = app.GetConfigData();
    const SIZE client = GetMenuClientSize();
    config.ConfigData[Velmora::CONFIG_ASPECT_CLASS] = client.cx * 3 == client.cy * 4 ? 1 : 0;
    config.ConfigData[Velmora::CONFIG_SIZE_CLASS] = client.cx >= 1280 ? 0 : client.cx >= 1024 ? 1 : 2;
    config.GlobalData[Velmora::GLOBAL_LAST_SAVED_SLOT] = -1;
    SaveSlots(app);
    int written = 0;
    {
      Velmora::CDataScene save(false);
      written += Show(save, app, drawFrame, device, "save");
    }
    {
      Velmora::CConfigScene settings;
      written += Show(settings, app, drawFrame, device, "settings");
    }
    std::printf("%d pages of %d x %d written to %s\n", written, int(client.cx), int(client.cy), m_Options.out.c_str());
  }

 private:
  // Slots 1, 2 and 4 saved through the save screen's own write, then a comment typed into slot 1.
  void SaveSlots(Velmora::CApp& app) {
    CDemoStory story;
    app.m_pStoryScene = &story;
    Velmora::CDataScene scene(false);
    scene.SetOwner(&app);
    scene.Initialize();
    const int slots[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
      story.source = kThumbnailSources[i];
      scene._WriteSlot(slots[i], 0);
    }
    app.m_EditText.SetText(kComment);
    scene._WriteComment(0, 0);
    app.m_pStoryScene = nullptr;
  }

  // The scene started and run for a few frames, its last frame written as OUT/<stem>.bmp.
  template <class Scene>
  int Show(Scene& scene, Velmora::CApp& app, G3D::CDirect3DDrawFrame& drawFrame, G3D::CD3DDevice* device,
           const char* stem) {
    scene.SetOwner(&app);
    scene.Initialize();
    for (int frame = 0; frame < kFrames; ++frame) {
      PumpMessage();
      app.m_Mouse.Update();
      scene.Update();
      if (drawFrame.IsDeviceLost()) drawFrame.RestoreDevice();
      if (!drawFrame.BeginScene()) continue;
      G3D::DrawFillRect(device, 0xFF000000, G3D::RECTF{0, 0, float(device->GetScreenSize().cx), float(device->GetScreenSize().cy)});
      scene.Draw();
      drawFrame.EndScene();
      if (frame + 1 == kFrames) {
        const std::string file = m_Options.out + "/" + stem + ".bmp";
        if (!ToolApp::SaveBackBuffer(device, file)) return 0;
      }
      drawFrame.Present();
    }
    return 1;
  }

  const Options& m_Options;
};

}  // namespace

constexpr char kUsage[] =
    "usage: menuscenes OUT\nWrites, for 1280x720 and 800x600, the demo data and a user folder to OUT/<size>/data and\n"
    "OUT/<size>/user, and the save and settings screens to OUT/<size>/save.bmp and settings.bmp.\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {});
  const std::filesystem::path top = ToolApp::OutFolder(arguments.Plain(0));
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{1280, 720}, Size{800, 600}}) {
    const std::filesystem::path out = top / (std::to_string(size.width) + "x" + std::to_string(size.height));
    std::filesystem::create_directories(out);
    // The saves and the configuration go under the output folder, not the user's own.
    setenv("XDG_DATA_HOME", (out / "user").c_str(), 1);
    const int result = ToolApp::RunDemoFrames<CMenuScenesFrame>(out, "menuscenes", size.width, size.height);
    if (result != 0) return result;
  }
  return 0;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
