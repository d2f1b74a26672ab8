// Compiled talk scripts: Load of a 5,000-record script (each record with a text and two
// strings) from a loose file and from a .pak, beside CFile::Load of the same file (alone, and
// with every byte read, which is the least a loader does); and Execute over 5,000 records that
// all answer 2, without a draw frame and with the draw frame of a real (headless) window, whose
// lost-device check runs after every command; and Load with the first run of every record.
// Goals: Load under 20 ms and at most twice
// CFile::Load; under 1 us per executed record.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "sdk/base/file/File.h"
#include "sdk/base/file/PakWriter.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "sdk/gamelibrary/talk/ScriptCommandControl.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/tests/WindowApp.h"
#include "testsupport/ScratchFolder.h"

using namespace VostGameSDK4th;
using Base::File::CFile;
using GameLibrary::CScriptCommandControl;
using GameLibrary::ScriptCommand;

namespace {

constexpr int kRecords = 5000;

std::vector<uint8_t> ScriptBytes() {
  std::vector<ScriptCommand> records(kRecords + 1);
  records[0].id = 1;
  records[0].nextId = 2;
  for (int i = 1; i <= kRecords; ++i) {
    ScriptCommand& record = records[i];
    record.id = static_cast<uint32_t>(i + 1);
    record.nextId = i < kRecords ? record.id + 1 : 0;
    record.code = 5;
    record.intArgs[0] = 100;
    record.text = "ShowMsg s0=\"太郎\" s1=\"今日はいい天気だね。\" i0=100 // " + std::to_string(i);
    record.strArgs[0] = "太郎";
    record.strArgs[1] = "「今日はいい天気だね。散歩にでも行こうか」" + std::to_string(i);
  }
  return GameLibrary::WriteCompiledScript(records);
}

std::string WindowsPath(const std::filesystem::path& path) {
  std::string name = "Z:" + path.string();
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

struct Files {
  std::filesystem::path root = vost::test::MakeScratchFolder("vost-talkscript-bench");
  std::vector<uint8_t> bytes = ScriptBytes();
  std::string loose, packed;
  Files() {
    std::filesystem::create_directories(root / "loose");
    std::ofstream(root / "loose" / "a.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::vector<uint8_t> archive;
    Base::File::BuildDirectoryArchive({{"a.bin", bytes}}, archive);
    std::ofstream(root / "packed.pak", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    loose = WindowsPath(root / "loose" / "a.bin");
    packed = WindowsPath(root / "packed" / "a.bin");
  }
  ~Files() { std::filesystem::remove_all(root); }
  const std::string& Name(int64_t fromPak) const { return fromPak ? packed : loose; }
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

void BM_ScriptLoad(benchmark::State& state) {
  const std::string& name = TheFiles().Name(state.range(0));
  CScriptCommandControl control(nullptr);
  for (auto _ : state)
    if (!control.Load(name)) state.SkipWithError("load");
  state.SetBytesProcessed(state.iterations() * TheFiles().bytes.size());
}

void BM_FileLoadAndRead(benchmark::State& state) {
  const std::string& name = TheFiles().Name(state.range(0));
  for (auto _ : state) {
    CFile file;
    if (file.Load(name) != 1) state.SkipWithError("load");
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[file.GetSize()]);
    benchmark::DoNotOptimize(file.Read(bytes.get(), 1, file.GetSize()));
  }
  state.SetBytesProcessed(state.iterations() * TheFiles().bytes.size());
}

void BM_FileLoad(benchmark::State& state) {
  const std::string& name = TheFiles().Name(state.range(0));
  for (auto _ : state) {
    CFile file;
    if (file.Load(name) != 1) state.SkipWithError("load");
    benchmark::DoNotOptimize(file.GetSize());
  }
}

class ContinueAlways : public GameLibrary::IScriptTranslatorFactory, public GameLibrary::IScriptTranslator {
 public:
  GameLibrary::IScriptTranslator* Create(int) override { return this; }
  void Release(GameLibrary::IScriptTranslator*) override {}
  int Execute(ScriptCommand&) override { return GameLibrary::kScriptContinue; }
};

// The draw frame of a window of this thread, made once.
Base::Graphics::Graphics3D::CDirect3DDrawFrame* DrawFrame() {
  struct Setup {
    Setup() {
      app.Open("TalkScriptBench", 64, 48);
      frame = std::make_unique<Base::Graphics::Graphics3D::CDirect3DDrawFrame>();
    }
    Graphics3DTesting::WindowApp app;
    std::unique_ptr<Base::Graphics::Graphics3D::CDirect3DDrawFrame> frame;
  };
  static Setup& setup = *new Setup;
  return setup.frame.get();
}

// One call runs every record to the end of the script.
void BM_ScriptExecute(benchmark::State& state) {
  ContinueAlways translators;
  CScriptCommandControl control(&translators);
  if (!control.Load(TheFiles().loose)) state.SkipWithError("load");
  if (state.range(0)) control.SetOwner(DrawFrame());
  int id = 0;
  for (auto _ : state) {
    control.Seek(1);
    if (!control.Execute(id) || control.GetCurrent()) state.SkipWithError("execute");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Load, then one call that runs every record for the first time: each record becomes a command
// on its first run, so this is what the whole script costs.
void BM_ScriptLoadAndExecute(benchmark::State& state) {
  ContinueAlways translators;
  CScriptCommandControl control(&translators);
  int id = 0;
  for (auto _ : state)
    if (!control.Load(TheFiles().loose) || !control.Execute(id) || control.GetCurrent()) state.SkipWithError("run");
  state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace

BENCHMARK(BM_FileLoad)->ArgName("pak")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileLoadAndRead)->ArgName("pak")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptLoad)->ArgName("pak")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptExecute)->ArgName("frame")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptLoadAndExecute)->Unit(benchmark::kMillisecond);
