// The story's costs at 1280x720 on the software device, with the demo's pictures and message
// window. Goals: a story frame (update and draw: a background, five characters with their
// glasses companions, the message window typing a long line) at 60 frames a second on 2 cores;
// the save thumbnail under 30 ms; the story's part of a window change in the middle of a script
// (its two files written, the talk managers made again, read back, deleted and the talk state
// rebuilt) under 1 s. Run as
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VOST_D3D8_THREADS=2 taskset -c 0,1
//     build/release/bench/bench_StoryBench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchFolder.h"
#include "bench/Graphics3DWindow.h"
#include "game/app/App.h"
#include "game/core/ChangeWindow.h"
#include "game/scene/GameMainScene.h"
#include "game/scene/GameTalkScene.h"
#include "game/scene/StoryRoute.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/demodata/DemoData.h"
#include "tools/gamehost/StandAloneGame.h"
#include "tools/talkscript/TalkScriptText.h"

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kMessages = 400;

// The first opening script: the room, five characters, then long lines one after another.
std::string StorySource() {
  std::string source = "LoadBg s0=\"bg\\\\bg_010_000.bmp\"\n";
  for (int position = 0; position < 5; ++position)
    source += "LoadSc i0=" + std::to_string(position) + " i3=110 s0=\"" +
              (position % 2 ? std::string("chr\\\\c001_000.bmp") : std::string("sys_1\\\\sc\\\\a101_000.bmp")) + "\"\n";
  source += "UpdateCg i0=1 i1=0\nShowMsgWindow\n";
  std::string line;
  for (int i = 0; i < 20; ++i) line += "\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91";  // sixty characters
  for (int m = 0; m < kMessages; ++m) source += "ShowMsg s0=\"\xE3\x83\x9F\xE3\x83\x8A\xE3\x83\x88\" s1=\"" + line + "\" s2=\"\" i0=100\n";
  return source;
}

// The demo's message window, pictures and settings, the bench's story script as the first
// opening script.
bool WriteData(const std::filesystem::path& data) {
  DemoData::CDemoDataWriter writer(data.string());
  DemoData::WriteTalkWindowData(writer);
  DemoData::WriteChoiceAndSoundData(writer);
  DemoData::WriteGlassesData(writer);
  std::vector<DemoData::DemoScript> story;
  std::string problem;
  if (!DemoData::AssembleDemoScripts(DemoData::StoryScriptSources(), story, problem)) std::abort();
  DemoData::WriteDemoScripts(writer, story);
  std::vector<VostGameSDK4th::GameLibrary::ScriptCommand> records;
  VostGameSDK4th::Tools::TalkScriptError error;
  if (!VostGameSDK4th::Tools::AssembleTalkScript(StorySource(), records, error)) std::abort();
  writer.WriteBytes("scr\\se_00_00_00.txt", VostGameSDK4th::GameLibrary::WriteCompiledScript(records));
  return writer.WriteSettings("");
}

// The application with its talk manager made for 1280x720, and the story: its talk scene plays
// the bench's script, started again by each benchmark.
struct Story {
  Story() {
    Device(kWidth, kHeight);
    static BenchData::CBenchFolder folder("story", WriteData);  // removed with its folder at exit
    app.m_ConfigData.m_ScreenWidth = kWidth;
    app.m_ConfigData.m_ScreenHeight = kHeight;
    app.m_ConfigData.GlobalData[VostGameSDK4th::GameLibrary::GLOBAL_CONTENT_FLAGS] = Velmora::CONTENT_GLASSES;
    app.CreateTalkManager();
    Restart();
  }
  // A new game: the bench's script from its start, in auto mode, 60 frames on (the layers faded
  // in, the window slid up).
  void Restart() {
    scene.reset();
    scene = std::make_unique<Velmora::CGameMainScene>(false, false, false, false, false);
    scene->SetOwner(&app);
    scene->Initialize();
    scene->Update();
    app.m_pTalkManager->SetAutoMode(true);
    for (int i = 0; i < 60; ++i) Frame(Device(kWidth, kHeight));
  }
  Velmora::CGameTalkScene* Talk() {
    return dynamic_cast<Velmora::CGameTalkScene*>(
        scene->GetSubSceneControl().GetTaskControl().GetTask(Velmora::SUB_SCENE_TALK));
  }
  void Frame(G3D::CD3DDevice* device) {
    scene->Update();
    device->BeginScene();
    scene->Draw();
    device->EndScene();
    device->Present();
  }
  ToolApp::CStandAloneGame game;
  Velmora::CApp& app = game.app;
  std::unique_ptr<Velmora::CGameMainScene> scene;
};

Story& TheStory() {
  static Story& story = *new Story();
  return story;
}

void BM_StoryFrame(benchmark::State& state) {
  Story& story = TheStory();
  story.Restart();
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  if (!story.Talk() || !story.app.m_pTalkManager->GetCgManager().GetImage(200))
    state.SkipWithError("the story's script is not playing");
  int typing = 0;
  for (auto _ : state) {
    story.Frame(device);
    typing += story.app.m_pTalkManager->GetMessageManager().IsMessageTyping() ? 1 : 0;
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["typing"] = double(typing) / double(std::max<int64_t>(1, state.iterations()));
}

void BM_SaveSmallImage(benchmark::State& state) {
  Story& story = TheStory();
  story.Restart();
  const std::string path = "bench_thumbnail.bmp";  // in the benchmark's folder
  for (auto _ : state)
    if (!story.scene->SaveSmallImage(path)) state.SkipWithError("no thumbnail");
}

void BM_StoryWindowChange(benchmark::State& state) {
  Story& story = TheStory();
  story.Restart();
  auto& windows = Velmora::CChangeWindowManager::GetInstance();
  for (auto _ : state) {
    windows.NotifyPreChange();
    story.app.CreateTalkManager();
    windows.NotifyPostChange();
    story.scene->Update();  // the talk sub-scene is entered again
  }
  if (!story.Talk() || story.app.m_GameData.LocalSystemData[Velmora::L_SUB_SCENE_KIND] != Velmora::SUB_SCENE_TALK)
    state.SkipWithError("the story did not go on");
}

}  // namespace

BENCHMARK(BM_StoryFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(600);
BENCHMARK(BM_SaveSmallImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoryWindowChange)->Unit(benchmark::kMillisecond)->UseRealTime();
