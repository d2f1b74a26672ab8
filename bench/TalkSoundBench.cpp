// The talk sound manager's work per frame with all 150 channels holding short sounds, and a
// restore of that record against opening and starting the same sounds directly.
#include "platform/dsound/DSoundTesting.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/gamelibrary/talk/TalkSoundManager.h"
#include "sdk/sound/DirectSound.h"
#include "sdk/base/app/AppInterface.h"
#include "sdk/sound/tests/SoundFixtures.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using namespace VostGameSDK4th;
using GameLibrary::CTalkSoundManager;
using GameLibrary::TalkSoundManagerData;

// An application without an interval timer: every fade goes straight to its end.
class BenchApp : public Base::AppFrame::IAppBase {
 public:
  explicit BenchApp(HWND window) : m_Window(window) {}
  void Main() override {}
  bool Run() override { return false; }
  void Close() override {}
  void ForceClose() override {}
  bool PumpMessage() override { return false; }
  void RequestQuit() override {}
  Base::AppFrame::IWindow* GetWindow() override { return nullptr; }
  HWND GetHWnd() override { return m_Window; }
  Base::Timer::CIntervalTimer* GetIntervalTimer() override { return nullptr; }

 private:
  HWND m_Window;
};

// A window with its device, in a folder of short WAV files: "vb_" ones are of voice type 13.
class Scene {
 public:
  // The order of the steps matters: the working folder is switched first so the relative names
  // used later resolve inside the temporary folder, the files are written before the config and
  // the manager are built, and the application is registered before the manager exists.
  Scene() : m_App(Window()) {
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    std::string folder = "Z:" + m_Folder.Path("");
    for (char& c : folder)
      if (c == '/') c = '\\';
    SetCurrentDirectoryA(folder.c_str());
    std::filesystem::create_directories(m_Folder.Path("cfg"));
    std::ofstream(m_Folder.Path("cfg/voice_type.ini")) << "#type 13\nvb_\n##\n";
    const std::vector<short> samples = SoundFixtures::Pattern(4410, 2);  // 100 ms
    // The samples are 16-bit, so the byte count is the sample count times 2.
    for (const char* name : {"se.wav", "vb_1.wav"})
      SoundFixtures::WriteWave(m_Folder.Path(name), SoundFixtures::Pcm16(44100, 2), samples.data(),
                               DWORD(samples.size() * 2));
    // The virtual clock is on only while the sound frame is constructed; it is off again before
    // any sound is loaded or timed.
    vost::dsound::testing::UseVirtualClock(true);
    m_Frame = std::make_unique<Base::Sound::CDirectSoundFrame>(Window());
    vost::dsound::testing::UseVirtualClock(false);
    Base::AppFrame::CAppManager::GetInstance()->RegisterAppBase(&m_App);
    m_Config = std::make_unique<GameLibrary::CConfigData>();
    m_Config->SetDefaultConfig();
    m_Manager = std::make_unique<CTalkSoundManager>(m_Config.get());
  }
  // Takes things down in reverse: the manager goes first because it was given a raw pointer to the
  // config, and the application is unregistered while m_App still exists. The working folder is
  // restored before m_Folder, a member, is destroyed after this body.
  ~Scene() {
    m_Manager.reset();
    m_Config.reset();
    Base::AppFrame::CAppManager::GetInstance()->UnregisterAppBase(&m_App);
    m_Frame.reset();
    SetCurrentDirectoryA(m_SavedFolder);
  }
  // The application and the sound frame share this constant handle; nothing here creates a window
  // for it.
  static HWND Window() { return reinterpret_cast<HWND>(intptr_t(0x7300)); }
  // Only group 3 gets the voice-type file, so 30 of the 150 channels play it and the other 120
  // play se.wav.
  static const char* FileOf(int group) { return group == 3 ? "vb_1.wav" : "se.wav"; }

  // Every channel loaded, at 80 %, looping.
  void FillAll() {
    for (int group = 0; group < 5; ++group)
      for (int channel = 0; channel < 30; ++channel) {
        m_Manager->Load(group, channel, FileOf(group));
        m_Manager->SetVolume(group, channel, 80);
        m_Manager->Play(group, channel, 0, 0, 0.0);
      }
  }

  char m_SavedFolder[MAX_PATH] = {};
  SoundFixtures::TempFolder m_Folder;
  BenchApp m_App;
  std::unique_ptr<Base::Sound::CDirectSoundFrame> m_Frame;
  std::unique_ptr<GameLibrary::CConfigData> m_Config;
  std::unique_ptr<CTalkSoundManager> m_Manager;
};

// Nothing unmutes between passes, so from the second pass on the call meets channels it has
// already handled.
void BM_MuteSubVoice(benchmark::State& state) {
  Scene scene;
  scene.FillAll();
  for (auto _ : state) {
    scene.m_Manager->MuteSubVoice(3);
  }
}
BENCHMARK(BM_MuteSubVoice)->Unit(benchmark::kMicrosecond);

// No mute comes first: this times the call on channels that this benchmark never muted.
void BM_UnmuteSubVoice(benchmark::State& state) {
  Scene scene;
  scene.FillAll();
  for (auto _ : state) {
    scene.m_Manager->UnmuteSubVoice();
  }
}
BENCHMARK(BM_UnmuteSubVoice)->Unit(benchmark::kMicrosecond);

void BM_OnUpdateConfig(benchmark::State& state) {
  Scene scene;
  scene.FillAll();
  for (auto _ : state) scene.m_Config->NotifyUpdateConfig();
}
BENCHMARK(BM_OnUpdateConfig)->Unit(benchmark::kMicrosecond);

// The restore of a record of 150 looping channels.
void BM_SetSaveData(benchmark::State& state) {
  Scene scene;
  scene.FillAll();
  TalkSoundManagerData record;
  // The record is taken once, outside the timing, so each pass restores the same state over the
  // channels the previous pass left.
  scene.m_Manager->GetSaveData(record);
  for (auto _ : state) {
    scene.m_Manager->SetSaveData(record);
  }
}
BENCHMARK(BM_SetSaveData)->Unit(benchmark::kMillisecond);

// The same 150 sounds opened and started through CSoundEx, the floor of a restore.
void BM_OpenAndStartDirectly(benchmark::State& state) {
  // FillAll is left out, so the manager holds no sounds; the scene still supplies the sound frame
  // and the folder with the files.
  Scene scene;
  std::vector<std::unique_ptr<Base::Sound::CSoundEx>> sounds(150);
  for (auto _ : state) {
    for (int i = 0; i < 150; ++i) {
      // Frees the previous pass's sound before its successor is built; assignment alone would keep
      // both alive for a moment. The release is therefore part of the measured time from the
      // second pass on.
      sounds[i].reset();
      sounds[i] = std::make_unique<Base::Sound::CSoundEx>();
      // Dividing by 30 gives the same groups as FillAll: i = 95 gives group 3 and opens vb_1.wav.
      sounds[i]->Open(Scene::FileOf(i / 30));
      sounds[i]->SetVolumeLinear(480);
      sounds[i]->SetPanLinear(0);
      sounds[i]->PlayFadeIn(0, 500, 0.0);
    }
  }
}
BENCHMARK(BM_OpenAndStartDirectly)->Unit(benchmark::kMillisecond);

}  // namespace
