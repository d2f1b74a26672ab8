// Installing a generated 200 MB tree (a thousand small files and a few large ones) with the copy
// worker, beside `cp -r` and `sync` of the same tree in the same run. Each run copies into a
// fresh folder; the installer makes its copy durable with one flush, the other side with `sync`.
// Then the installer program itself, headless, from its command line to its end, on updates of
// 5,000 to 100,000 small files in one folder: the time should grow with the number of files,
// not with its square (the program's own pauses, 1.5 s, are part of every figure).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "installer/InstallRecord.h"
#include "installer/InstallerProgram.h"
#include "installer/SetupHelper2.h"
#include "platform/win32/Windows.h"
#include "testsupport/ScratchFolder.h"

namespace fs = std::filesystem;
using namespace VostGameSDK4th;

namespace {

constexpr int kSmallFiles = 1000;
constexpr size_t kSmallBytes = 32 * 1024;
constexpr int kLargeFiles = 3;
constexpr size_t kLargeBytes = 56 * 1024 * 1024;

std::string WindowsPath(const fs::path& path) {
  std::string name = "Z:" + path.string();
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

struct Tree {
  fs::path root = vost::test::MakeScratchFolder("vost-install-bench");
  fs::path source = root / "source";
  uint64_t total = 0;
  std::vector<std::string> relative;
  Tree() {
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    std::string bytes(kLargeBytes, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 4093);
    auto write = [&](const std::string& name, size_t size) {
      fs::create_directories((source / name).parent_path());
      std::ofstream(source / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
      relative.push_back(name);
      total += size;
    };
    for (int i = 0; i < kSmallFiles; ++i) write("data" + std::to_string(i % 10) + "/file" + std::to_string(i) + ".bin", kSmallBytes);
    for (int i = 0; i < kLargeFiles; ++i) write("movie" + std::to_string(i) + ".pak", kLargeBytes);
    for (std::string& name : relative)
      for (char& c : name)
        if (c == '/') c = '\\';
    // The tree goes to disk now, so neither side's flush writes it.
    sync();
  }
  ~Tree() { fs::remove_all(root); }
};

const Tree& TheTree() {
  static const Tree tree;
  return tree;
}

void BM_InstallCopy(benchmark::State& state) {
  const Tree& tree = TheTree();
  int run = 0;
  for (auto _ : state) {
    const fs::path target = tree.root / ("installed" + std::to_string(run++));
    Base::Auxiliary::CSetupHelper2 helper;
    helper.SetSourceDirectory(WindowsPath(tree.source));
    helper.SetInstallDirectory(WindowsPath(target));
    for (const std::string& name : tree.relative) helper.AddCopyFile(name);
    helper.SetTotalSize(tree.total);
    helper.Start();
    while (!helper.IsFinished() && !helper.IsError()) Sleep(10);
    helper.Stop();
    if (helper.IsError()) state.SkipWithError("the copy failed");
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tree.total));
}
BENCHMARK(BM_InstallCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CopyAndSync(benchmark::State& state) {
  const Tree& tree = TheTree();
  const fs::path target = tree.root / "copied";
  const std::string command = "cp -r '" + tree.source.string() + "' '" + target.string() + "' && sync";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tree.total));
}
BENCHMARK(BM_CopyAndSync)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// An update of `count` small files in one folder, a game folder and the folder the installer is
// started in, with its settings.
struct ManyFiles {
  fs::path root;
  explicit ManyFiles(int count)
      : root(vost::test::MakeScratchFolder("vost-install-many-bench-" + std::to_string(count))) {
    fs::create_directories(root / "source" / "data");
    fs::create_directories(root / "run" / "cfg");
    for (int i = 0; i < count; ++i) std::ofstream(root / "source" / "data" / ("file" + std::to_string(i) + ".txt")) << i;
    std::ofstream(root / "run" / "cfg" / "init.ini") << "DialogBitmap none.bmp\n";
    setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
    sync();
  }
  ~ManyFiles() { fs::remove_all(root); }
};

void BM_InstallerProgram(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  const int count = static_cast<int>(state.range(0));
  const ManyFiles update(count);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(update.root / "game");
    fs::create_directories(update.root / "game");
    std::ofstream(update.root / "game" / "velmora") << "game";
    const std::vector<std::string> line = {"installer", "f", "Velmora", WindowsPath(update.root / "source"),
                                           WindowsPath(update.root / "game"), "velmora", "uninstall", "f", "f"};
    VostSetCommandLine(Base::Auxiliary::QuoteArguments(line).c_str());
    SetCurrentDirectoryA(WindowsPath(update.root / "run").c_str());
    state.ResumeTiming();
    Installer::InstallerMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
    state.PauseTiming();
    if (!fs::exists(update.root / "game" / "data" / ("file" + std::to_string(count - 1) + ".txt")))
      state.SkipWithError("the update was not installed");
    state.ResumeTiming();
  }
  state.counters["files"] = count;
}
BENCHMARK(BM_InstallerProgram)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
