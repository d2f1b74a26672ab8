// Skip mode through a generated scenario of 2,000 lines: a 1280x720 background every ten lines
// (loaded and revealed by a transition), a message with a voice on every other line. Each
// benchmark iteration is one frame of the talk manager (input and update, nothing drawn). The
// counters give the worst frame of the run, the worst once the first pass has rendered the text's
// glyphs, and one background load alone, measured in the same run after each pass as many times as
// the pass loaded backgrounds: its fastest (bg_load_ms) and its slowest (bg_load_worst_ms).
// Goal: mean under 1 ms; the worst frame within 1 ms of the background load. On a machine whose
// other work can take the core for a millisecond now and then, the slowest lone load shows how
// often that happens: frames_over and loads_over count the frames and the lone loads slower than
// the fastest lone load by more than 1 ms. Run on one core:
//   VOST_D3D8_THREADS=1 taskset -c 0 build/release/bench/bench_TalkSkipBench
// The data goes to the temporary folder (TMPDIR). Every load looks for archives up to the root,
// and a name missing from a folder that changed since it was last listed lists it again: on a
// machine where other programs keep writing to /tmp, point TMPDIR at a quiet folder, or the frames
// measure /tmp's listing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/Graphics3DWindow.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "sdk/gamelibrary/talk/TalkManager.h"
#include "tools/demodata/DemoData.h"
#include "tools/talkscript/TalkScriptText.h"
#include "testsupport/ScratchFolder.h"

namespace {

using namespace VostGameSDK4th::GameLibrary;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kLines = 2000;
constexpr int kBackgroundsPerPass = kLines / 10;
constexpr char kScript[] = "scenario\\skip_bench.bin";

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return double(counter.QuadPart) / double(frequency.QuadPart);
}

// The scenario: every tenth line a background change, the others messages with a voice.
std::string ScenarioSource() {
  std::string source;
  for (int line = 0; line < kLines; ++line) {
    if (line % 10 == 0) {
      source += (line / 10) % 2 ? "LoadBg s0=\"bg\\\\bg_020_000.bmp\"\n" : "LoadBg s0=\"bg\\\\bg_010_000.bmp\"\n";
      source += "UpdateCg i0=1 i1=500\n";
    } else {
      // Plain text: the sources here are compiled to Shift-JIS, the assembler reads UTF-8.
      source += "ShowMsg s0=\"Minato\" s1=\"Only the sound of the waves was left in the harbour. " + std::to_string(line) +
                "\" s2=\"kok_0001\" i0=100\n";
    }
  }
  return source;
}

// The demo data with the scenario, and the settings loaded.
class CBenchData {
 public:
  CBenchData() {
    m_Folder = vost::test::MakeScratchFolder("vost-talkskip-bench");
    DemoData::WriteDemoData(m_Folder.string(), "");
    std::vector<ScriptCommand> records;
    VostGameSDK4th::Tools::TalkScriptError error;
    if (!VostGameSDK4th::Tools::AssembleTalkScript(ScenarioSource(), records, error)) {
      std::fprintf(stderr, "scenario line %d: %s\n", error.line, error.message.c_str());
      std::abort();
    }
    std::filesystem::create_directories(m_Folder / "scenario");
    const std::vector<uint8_t> bytes = WriteCompiledScript(records);
    FILE* file = std::fopen((m_Folder / "scenario" / "skip_bench.bin").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    SetCurrentDirectoryA(m_Folder.c_str());
    m_Initializer = std::make_unique<VostGameSDK4th::Base::AppFrame::CAppInitializer>(nullptr, nullptr, m_Name, 1);
    SetCurrentDirectoryA(m_Folder.c_str());  // the initializer moves to the program's folder
  }
  ~CBenchData() { std::filesystem::remove_all(m_Folder); }

 private:
  char m_Name[16] = "talkskipbench";
  std::filesystem::path m_Folder;
  std::unique_ptr<VostGameSDK4th::Base::AppFrame::CAppInitializer> m_Initializer;
};

void Configure(CConfigData& config) {
  config.SetDefaultConfig();
  config.m_ScreenWidth = kWidth;
  config.m_ScreenHeight = kHeight;
  config.m_FPS = 60;
}

// One background load alone: the picture into a fresh layer of the next picture, through a pool
// of its own (the talk manager's pool may hold the picture already, and a pool hit loads nothing).
double BackgroundLoadSeconds(CConfigData& config) {
  VostGameSDK4th::GameBase::CTexturePool pool;
  CTalkCgImageManager cg(&config, &pool);
  const double start = Now();
  cg.LoadImage(100, false, "bg\\bg_010_000.bmp");
  cg.EndInMotion(100);
  return Now() - start;
}

// Lone background loads, after each pass as many as it loaded backgrounds.
struct LoadTimes {
  std::vector<double> seconds;

  void Measure(CConfigData& config, int loads) {
    for (int i = 0; i < loads; ++i) seconds.push_back(BackgroundLoadSeconds(config));
  }
  double Fastest() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double Slowest() const { return *std::max_element(seconds.begin(), seconds.end()); }
};

double CountOver(const std::vector<double>& seconds, double limit) {
  return double(std::count_if(seconds.begin(), seconds.end(), [&](double s) { return s > limit; }));
}

void BM_SkipFrame(benchmark::State& state) {
  static CBenchData data;
  Graphics3DBench::Device(kWidth, kHeight);
  CConfigData config;
  Configure(config);
  VostGameSDK4th::GameBase::CTexturePool pool;
  CTalkManager talk(&config, &pool, nullptr, nullptr, false);
  talk.SetSkipMode(true);
  talk.PlayScript(kScript);
  // The first pass also renders every glyph of the text once; later passes find them cached.
  std::vector<double> frames;
  frames.reserve(size_t(state.max_iterations));
  size_t firstPassFrames = 0;
  int64_t scripts = 1;
  LoadTimes load;
  for (auto _ : state) {
    const double start = Now();
    talk.UpdateInput(false, false, true, -9999, -9999);
    talk.Update();
    frames.push_back(Now() - start);
    if (talk.IsFinished()) {
      state.PauseTiming();
      if (scripts == 1) firstPassFrames = frames.size();
      load.Measure(config, kBackgroundsPerPass);
      talk.PlayScript(kScript);
      ++scripts;
      state.ResumeTiming();
    }
  }
  // The unfinished pass: as many lone loads as its share of a pass's backgrounds.
  const size_t framesOfAPass = firstPassFrames ? firstPassFrames : frames.size();
  const size_t unfinished = (frames.size() - firstPassFrames) % framesOfAPass;
  load.Measure(config, int(1 + kBackgroundsPerPass * unfinished / framesOfAPass));
  const double limit = load.Fastest() + 1e-3;
  state.counters["worst_ms"] = *std::max_element(frames.begin(), frames.end()) * 1e3;
  state.counters["worst_warm_ms"] =
      firstPassFrames < frames.size() ? *std::max_element(frames.begin() + long(firstPassFrames), frames.end()) * 1e3 : 0;
  state.counters["bg_load_ms"] = load.Fastest() * 1e3;
  state.counters["bg_load_worst_ms"] = load.Slowest() * 1e3;
  state.counters["frames_over"] = CountOver(frames, limit);
  state.counters["loads_over"] = CountOver(load.seconds, limit);
  state.counters["frames_per_script"] = double(frames.size()) / double(scripts);
}
BENCHMARK(BM_SkipFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
