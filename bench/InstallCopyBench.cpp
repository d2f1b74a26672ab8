// Installing a generated 200 MB tree (a thousand small files and a few large ones) with the copy
// worker, beside `cp -r` and `sync` of the same tree in the same run. Each run copies into a
// fresh folder; the installer makes its copy durable with one flush, the other side with `sync`.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "installer/SetupHelper2.h"
#include "platform/win32/Windows.h"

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
  fs::path root = fs::temp_directory_path() / ("vost-install-bench-" + std::to_string(getpid()));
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

}  // namespace
