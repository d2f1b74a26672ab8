// The choice plate at 1280x720 with nine buttons on the software device: the darkening over the
// whole screen, the plate and the buttons, one frame a pass (Present runs the draws the device
// queued, then copies the frame to the window). Goal: under 2 ms on 2 cores; run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_TalkChoiceBench
#include <benchmark/benchmark.h>

#include "bench/Graphics3DWindow.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/gamelibrary/talk/TalkSelectionManager.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "tools/demodata/DemoImage.h"
#include "testsupport/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Graphics3DBench::Device;
using namespace VostGameSDK4th;
using DemoData::CDemoImage;

constexpr int kWidth = 1280, kHeight = 720;

// A folder with the plate, nine choice strips of three 48-pixel rows and the settings placing
// them in a column over the plate; the settings are read by an initializer made there.
class ChoiceFolder {
 public:
  ChoiceFolder() : m_Folder(vost::test::MakeScratchFolder("vost-choice-bench")) {
    std::filesystem::create_directories(m_Folder / "cfg");
    CDemoImage(700, 640, 0xFF203050).SaveBmp((m_Folder / "plate.bmp").string());
    std::ofstream settings(m_Folder / "cfg" / "init.ini");
    settings << "SelectPlateFilename plate.bmp\r\nSelectPlatePosX 290\r\nSelectPlatePosY 40\r\nSelectPlateDivideNum 3\r\n";
    for (int i = 1; i <= 9; ++i) {
      CDemoImage strip(600, 48 * 3, 0xFF405080);
      strip.FillRect(0, 48, 600, 96, 0xFF6080C0);
      strip.FillRect(0, 96, 600, 144, 0xFFC0A060);
      strip.SaveBmp((m_Folder / ("choice" + std::to_string(i) + ".bmp")).string());
      settings << "SelectButton" << i << "PosX 340\r\nSelectButton" << i << "PosY " << 60 + (i - 1) * 66 << "\r\n";
    }
    settings.close();
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    std::string windows = "Z:" + m_Folder.string();
    for (char& c : windows)
      if (c == '/') c = '\\';
    SetCurrentDirectoryA(windows.c_str());
    m_Initializer = std::make_unique<Base::AppFrame::CAppInitializer>(nullptr, nullptr, m_CommandLine, 1);
    SetCurrentDirectoryA(windows.c_str());  // the initializer moved to the program's folder
  }
  ~ChoiceFolder() {
    m_Initializer.reset();
    SetCurrentDirectoryA(m_SavedFolder);
    std::filesystem::remove_all(m_Folder);
  }

 private:
  std::filesystem::path m_Folder;
  char m_SavedFolder[MAX_PATH] = {};
  char m_CommandLine[16] = "choicebench";
  std::unique_ptr<Base::AppFrame::CAppInitializer> m_Initializer;
};

void BM_ChoicePlateNineButtons(benchmark::State& state) {
  Graphics3DBench::G3D::CD3DDevice* device = Device(kWidth, kHeight);
  ChoiceFolder folder;
  GameLibrary::CConfigData config;
  config.m_ScreenWidth = kWidth;
  config.m_ScreenHeight = kHeight;
  GameLibrary::CTalkSelectionManager choices(&config);
  std::string texts[GameLibrary::CTalkSelectionManager::kSlotCount];
  for (int i = 0; i < 9; ++i) texts[i] = "choice" + std::to_string(i + 1) + ".bmp";
  choices.SetChoices(9, texts);
  choices.SetState(GameLibrary::CTalkSelectionManager::kStateShown);
  choices._CreateButtons();
  choices.SetActive(true);
  int frame = 0;
  for (auto _ : state) {
    // The cursor walks over the buttons, so the hovered row changes as in play.
    choices.UpdateInput(false, 400, 70 + (frame++ % 9) * 66);
    choices.Update();
    device->BeginScene();
    choices.Draw();
    device->EndScene();
    device->Present();
  }
}
BENCHMARK(BM_ChoicePlateNineButtons)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The darkening alone, one alpha-blended rectangle over the whole screen: the floor of the plate.
void BM_DarkeningOnly(benchmark::State& state) {
  Graphics3DBench::G3D::CD3DDevice* device = Device(kWidth, kHeight);
  for (auto _ : state) {
    device->BeginScene();
    Graphics3DBench::G3D::DrawFillRect(device, GameLibrary::CTalkSelectionManager::kDarkening,
                                       Graphics3DBench::G3D::RECTF{0, 0, float(kWidth), float(kHeight)});
    device->EndScene();
    device->Present();
  }
}
BENCHMARK(BM_DarkeningOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
