// CG layer save records read from a stream, then the picture rebuilt from them on the headless
// device, run for a few frames, drawn small and recorded again. The folder "cgfuzz" beside the
// corpus holds a picture and an animation text, so the names the records carry can be found.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "sdk/base/file/Archive.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/graphics2d/tests/BmpFixture.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/tests/WindowApp.h"

namespace {

using namespace VostGameSDK4th;
using GameLibrary::TalkCgImageManagerData;

struct Setup {
  Setup() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::vector<std::vector<bmpfixture::Pixel>> small(8, std::vector<bmpfixture::Pixel>(16, {10, 20, 30, 0}));
    const std::vector<BYTE> bmp = bmpfixture::MakeBmp(small, 24);
    std::filesystem::create_directories("cgfuzz");
    std::ofstream("cgfuzz/a.bmp", std::ios::binary) << std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size());
    std::ofstream("cgfuzz/a.txt") << "#anime_text\n#init cgfuzz\\a.bmp 4 2\n#frame 0 1 1 2 3 200 1\n#frame 0 0 0 0 0 255 0\n";
    app.Open("CgSaveDataFuzz", 64, 48);
    frame = std::make_unique<Base::Graphics::Graphics3D::CDirect3DDrawFrame>();
    config.m_ScreenWidth = 1280;
    config.m_ScreenHeight = 720;
    config.ConfigData[1] = 1;
    config.ConfigData[17] = 1;
    config.GlobalData[6] = 1;
    manager = std::make_unique<GameLibrary::CTalkCgImageManager>(&config, &pool);
  }
  Graphics3DTesting::WindowApp app;
  std::unique_ptr<Base::Graphics::Graphics3D::CDirect3DDrawFrame> frame;
  GameLibrary::CConfigData config;
  GameBase::CTexturePool pool;
  std::unique_ptr<GameLibrary::CTalkCgImageManager> manager;
};

Setup* setup = nullptr;

}  // namespace

// The font library loses a little of its configuration once, when the window's stock font is made.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libexpat\n"; }

// The window and the device are made before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setup = new Setup;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the screen size and whether screen effects are on.
  setup->config.ConfigData[53] = data[0] % 4;
  setup->config.ConfigData[1] = (data[0] >> 2) & 1;
  setup->config.ConfigData[52] = (data[0] >> 3) & 1;
  TalkCgImageManagerData record;
  Base::File::CArchive archive(false);
  archive.GetBuffer()->assign(data + 1, data + size);
  record.Serialize(&archive);
  GameLibrary::CTalkCgImageManager& manager = *setup->manager;
  manager.SetSaveData(record);
  Base::Graphics::Graphics3D::CD3DDevice* device = Base::Graphics::Graphics3D::CD3DDeviceReference::GetDevice();
  for (int i = 0; i < 3; ++i) {
    manager.SetPointerPos(8 * i, 4 * i);
    manager.Update();
    device->BeginScene();
    manager.Draw();
    manager.DrawCaptureSmall();
    device->EndScene();
  }
  TalkCgImageManagerData again;
  manager.GetSaveData(again);
  manager.Reset();
  return 0;
}
