// CG layer save records read from a stream, then the picture rebuilt from them on the headless
// device, run for a few frames, drawn small and recorded again. The folder "cgfuzz" beside the
// corpus holds a picture and an animation text, so the names the records carry can be found.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/HeadlessDevice.h"
#include "platform/win32/Owner.h"
#include "sdk/base/file/Archive.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"

namespace {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;
using enum VostGameSDK4th::GameLibrary::GlobalSlot;

using namespace VostGameSDK4th;
using GameLibrary::TalkCgImageManagerData;

struct Setup {
  Setup() {
    fuzzing::WriteSmallPicture("cgfuzz/a.bmp");
    std::ofstream("cgfuzz/a.txt") << "#anime_text\n#init cgfuzz\\a.bmp 4 2\n#frame 0 1 1 2 3 200 1\n#frame 0 0 0 0 0 255 0\n";
    config.m_ScreenWidth = 1280;
    config.m_ScreenHeight = 720;
    config.ConfigData[CONFIG_EFFECTS] = 1;
    config.ConfigData[CONFIG_GLASSES_FRAME] = 1;
    config.GlobalData[GLOBAL_CONTENT_FLAGS] = 1;
    manager = std::make_unique<GameLibrary::CTalkCgImageManager>(&config, &pool);
  }
  fuzzing::HeadlessDevice device{"CgSaveDataFuzz"};
  GameLibrary::CConfigData config;
  GameBase::CTexturePool pool;
  std::unique_ptr<GameLibrary::CTalkCgImageManager> manager;
};

gsl::owner<Setup*> setup = nullptr;

}  // namespace

// The window and the device are made before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setup = new Setup;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the screen size and whether screen effects are on.
  setup->config.ConfigData[CONFIG_SIZE_CLASS] = data[0] % 4;
  setup->config.ConfigData[CONFIG_EFFECTS] = (data[0] >> 2) & 1;
  setup->config.ConfigData[CONFIG_ASPECT_CLASS] = (data[0] >> 3) & 1;
  TalkCgImageManagerData record;
  Base::File::CArchive archive(false);
  archive.GetBuffer()->assign(data + 1, data + size);
  record.Serialize(&archive);
  GameLibrary::CTalkCgImageManager& manager = *setup->manager;
  manager.SetSaveData(record);
  setup->device.Frames(3, [&](int i) {
    manager.SetPointerPos(8 * i, 4 * i);
    manager.Update();
    manager.Draw();
    manager.DrawCaptureSmall();
  });
  TalkCgImageManagerData again;
  manager.GetSaveData(again);
  manager.Reset();
  return 0;
}
