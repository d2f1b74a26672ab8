// Hostile save records and scripts applied to live managers, as a loaded slot or a played script
// reaches them: a talk manager on the headless device takes a whole talk record (CG layers,
// message window, sound channels, choices, the script's place) or plays a compiled script, and
// runs a few frames; its sound manager takes volumes, pans and fades straight from the input.
// The first byte picks the screen size, the effects switch and which of the three it is. The
// folder "talkfuzz" beside the corpus holds a picture, a sound and a short script that records
// can name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/HeadlessDevice.h"
#include "fuzz/ScratchPath.h"
#include "platform/win32/Owner.h"
#include "platform/win32/kernel/Paths.h"
#include "sdk/base/file/Archive.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "sdk/gamelibrary/talk/TalkManager.h"
#include "sdk/gamelibrary/talk/TalkSoundManager.h"
#include "tools/talkscript/TalkScriptText.h"

namespace {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

using namespace VostGameSDK4th;
using GameLibrary::TalkManagerData;

constexpr int kFrames = 4;

// A 20 ms 16-bit mono WAVE.
void WriteShortWave(const char* path) {
  const uint32_t samples = 441, dataBytes = samples * 2;
  std::vector<uint8_t> bytes;
  auto put = [&](const void* p, size_t n) { bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); };
  auto u32 = [&](uint32_t v) { put(&v, 4); };
  auto u16 = [&](uint16_t v) { put(&v, 2); };
  put("RIFF", 4), u32(36 + dataBytes), put("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
  put("data", 4), u32(dataBytes);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(i * 97));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteScript(const char* path, const std::string& source) {
  std::vector<GameLibrary::ScriptCommand> records;
  Tools::TalkScriptError error;
  if (!Tools::AssembleTalkScript(source, records, error)) std::abort();
  const std::vector<uint8_t> bytes = GameLibrary::WriteCompiledScript(records);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Setup {
  Setup() {
    fuzzing::WriteSmallPicture("talkfuzz/a.bmp");
    WriteShortWave("talkfuzz/a.wav");
    WriteScript("talkfuzz/s.bin", "Wait i0=20\nComment\nWait i0=100000\n");
    config.Clear();
    config.m_FPS = 60;
    config.m_ScreenWidth = 1280;
    config.m_ScreenHeight = 720;
    talk = std::make_unique<GameLibrary::CTalkManager>(&config, &pool, nullptr, nullptr, false);
  }
  const std::string scratchFile = fuzzing::ScratchPath("talklive-scratch", ".bin");
  const std::string scratch = vost::kernel::WindowsPathOf(scratchFile);  // as the talk manager takes it
  fuzzing::HeadlessDevice device{"TalkLiveFuzz"};
  GameLibrary::CConfigData config;
  GameBase::CTexturePool pool;
  std::unique_ptr<GameLibrary::CTalkManager> talk;
};

gsl::owner<Setup*> setup = nullptr;

void RunFrames() {
  GameLibrary::CTalkManager& talk = *setup->talk;
  setup->device.Frames(kFrames, [&](int) {
    talk.Update();
    talk.Draw();
  });
}

void ApplyRecord(const uint8_t* data, size_t size) {
  TalkManagerData record;
  Base::File::CArchive archive(false);
  archive.GetBuffer()->assign(data, data + size);
  record.Serialize(&archive);
  setup->talk->SetSaveData(record);
  RunFrames();
  TalkManagerData again;
  setup->talk->GetSaveData(again);
}

void PlayScript(const uint8_t* data, size_t size) {
  std::ofstream(setup->scratchFile, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (setup->talk->PlayScript(setup->scratch)) RunFrames();
}

// Groups of five ints: which call, group, channel, value, time.
void DriveSounds(const uint8_t* data, size_t size) {
  GameLibrary::CTalkSoundManager& sound = setup->talk->GetSoundManager();
  for (int channel = 0; channel < 2; ++channel) sound.Load(GameLibrary::kTalkSoundSe, channel, "talkfuzz\\a.wav");
  for (size_t at = 0; at + 20 <= size; at += 20) {
    int32_t v[5];
    std::memcpy(v, data + at, sizeof v);
    const int group = v[1] & 7, channel = v[2] & 31;
    switch (v[0] & 3) {
      case 0: sound.SetVolume(group, channel, v[3]); break;
      case 1: sound.SetPan(group, channel, v[3]); break;
      case 2: sound.ChangeVolume(group, channel, v[3], v[4]); break;
      default: sound.ChangePan(group, channel, v[3], v[4]); break;
    }
  }
  RunFrames();
}

}  // namespace

// The window and the device are made before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setup = new Setup;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  GameLibrary::CConfigData& config = setup->config;
  config.ConfigData[CONFIG_SIZE_CLASS] = data[0] % 3;
  config.ConfigData[CONFIG_EFFECTS] = (data[0] >> 2) & 1;
  config.NotifyUpdateConfig();
  switch ((data[0] >> 3) % 3) {
    case 0: ApplyRecord(data + 1, size - 1); break;
    case 1: PlayScript(data + 1, size - 1); break;
    default: DriveSounds(data + 1, size - 1); break;
  }
  setup->talk->Reset();
  return 0;
}
