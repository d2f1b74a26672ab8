// Asking the attributes of existing files, with the extended attribute that keeps HIDDEN, SYSTEM
// and ARCHIVE (every other file carries one), beside stat of the same files in the same run.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/Windows.h"
#include "testsupport/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 5000;

// Both lists name the same files in the same order: linux[i] for stat, windows[i] for the Win32
// call.
struct Tree {
  fs::path root = vost::test::MakeScratchFolder("vost-attributes-bench");
  std::vector<std::string> linux;
  std::vector<std::string> windows;
  Tree() {
    fs::create_directories(root);
    for (int i = 0; i < kFiles; ++i) {
      const fs::path file = root / ("file" + std::to_string(i) + ".bmp");
      // The temporary stream closes at the end of this statement, so the file is on disk before
      // its attributes are set below.
      std::ofstream(file) << i;
      linux.push_back(file.string());
      // The Win32 spelling of the same path, so /tmp/a/file3.bmp becomes Z:\tmp\a\file3.bmp.
      std::string name = "Z:" + file.string();
      for (char& c : name)
        if (c == '/') c = '\\';
      windows.push_back(name);
      // Odd numbers are marked, 2500 of the 5000 files.
      if (i % 2) SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_HIDDEN);
    }
  }
  ~Tree() { fs::remove_all(root); }
};

// Built on the first call and shared by both benchmarks, which call this before their timed loops;
// the folder is removed at exit.
const Tree& TheTree() {
  static const Tree tree;
  return tree;
}

void BM_GetFileAttributes(benchmark::State& state) {
  const Tree& tree = TheTree();
  for (auto _ : state)
    for (const std::string& name : tree.windows) benchmark::DoNotOptimize(GetFileAttributesA(name.c_str()));
  // One iteration asks all kFiles names, so the reported time is per pass and the item rate per
  // file.
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_GetFileAttributes)->Unit(benchmark::kMillisecond);

void BM_Stat(benchmark::State& state) {
  const Tree& tree = TheTree();
  struct stat info;
  for (auto _ : state)
    for (const std::string& name : tree.linux) benchmark::DoNotOptimize(stat(name.c_str(), &info));
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_Stat)->Unit(benchmark::kMillisecond);

}  // namespace
