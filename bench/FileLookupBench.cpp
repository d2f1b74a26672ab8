// Finding names through the file layer in a folder of thousands of loose files: a missing name
// (the whole lookup order: loose file, single-file archive, every enclosing folder archive),
// a loose file, and an entry of a directory archive.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sdk/base/file/File.h"
#include "sdk/base/file/PakWriter.h"
#include "testsupport/ScratchFolder.h"

using namespace VostGameSDK4th::Base::File;
namespace fs = std::filesystem;

namespace {

constexpr int kLooseFiles = 5000;

struct Tree {
  fs::path root = vost::test::MakeScratchFolder("vost-lookup-bench");
  std::string windowsRoot;
  Tree() {
    fs::create_directories(root / "data");
    for (int i = 0; i < kLooseFiles; ++i) std::ofstream(root / "data" / ("file" + std::to_string(i) + ".bmp")) << i;
    std::vector<uint8_t> archive;
    BuildDirectoryArchive({{"packed.bmp", std::vector<uint8_t>(1000, 7)}}, archive);
    std::ofstream(root / "more.pak", std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), archive.size());
    windowsRoot = "Z:" + root.string();
    for (char& c : windowsRoot)
      if (c == '/') c = '\\';
  }
  ~Tree() { fs::remove_all(root); }
};

const Tree& TheTree() {
  static const Tree tree;
  return tree;
}

void Lookup(benchmark::State& state, const std::string& relative, int expected) {
  const std::string name = TheTree().windowsRoot + relative;
  for (auto _ : state) {
    CFile file;
    if (file.Load(name) != expected) state.SkipWithError("unexpected result");
  }
}

void BM_MissingName(benchmark::State& state) { Lookup(state, "\\data\\missing.bmp", 0); }
void BM_LooseFile(benchmark::State& state) { Lookup(state, "\\data\\file4321.bmp", 1); }
void BM_ArchiveEntry(benchmark::State& state) { Lookup(state, "\\more\\packed.bmp", 1); }
BENCHMARK(BM_MissingName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LooseFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArchiveEntry)->Unit(benchmark::kMicrosecond);

}  // namespace
