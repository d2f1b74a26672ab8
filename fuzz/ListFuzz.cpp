// The list files of the extras (gallery, replay rooms, music room, voice types, the menus' replay
// list), read as the game reads them and asked what the scenes ask of them. The first byte picks
// the file and the page, room or track asked about; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/menu/PlayViewList.h"
#include "sdk/gamelibrary/save/ConfigData.h"

namespace {

using VostGameSDK4th::GameLibrary::CConfigData;

constexpr const char* kFiles[] = {"cfg/cg_view2.ini", "cfg/play_view_room.ini", "cfg/sound_view.ini",
                                  "cfg/voice_type.ini", "cfg/play_view.ini"};

void AskConfigLists(CConfigData& config, int choice) {
  const int pages = config.GetCgViewPageCount();
  for (int page : {0, choice, pages - 1, pages}) {
    const int count = config.GetCgViewCount(page);
    for (int n = 0; n <= count; ++n)
      if (const auto* record = config.GetCgViewRecord(page, n))
        for (const auto& variant : record->variants) config.SetCgViewed(variant.alias.empty() ? variant.image : variant.alias);
  }
  for (int room = -1; room < 4; ++room) config.GetPlayViewCount(room);
  const int tracks = int(config.GetSoundViewTable().size());
  for (int i : {-1, 0, choice, tracks - 1, tracks}) {
    config.GetSoundViewTitle(i);
    config.SetSoundViewed(config.GetSoundViewFile(i));
  }
  config.IsNoSoundViewed();
  for (const auto& type : config.GetVoiceTypeTable())
    for (const std::string& prefix : type.prefixes) config.GetVoiceType("voice\\" + prefix + "001.ogg");
  config.GetVoiceType("kok_001.ogg");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int file = data[0] % 5, choice = data[0] / 5;
  std::filesystem::create_directories("cfg");
  for (const char* name : kFiles) std::remove(name);
  std::ofstream(kFiles[file], std::ios::binary).write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  if (file == 4) {
    VostGameSDK4th::GameLibrary::CScriptReadChecker read;
    read.SetRead("a.txt", kScriptEndReadMark);
    for (const auto& room : ReadPlayViewList("cfg\\play_view.ini"))
      for (const PLAY_VIEW_ENTRY& entry : room) IsPlayViewUnlocked(entry, read);
    return 0;
  }
  CConfigData config;
  AskConfigLists(config, choice);
  return 0;
}
