// Loading an entry of a directory archive of several megabytes, against zlib's own uncompress
// of the same stored block.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "sdk/base/file/File.h"
#include "sdk/base/file/PakFormat.h"
#include "sdk/base/file/Zip.h"
#include "sdk/base/file/ZipArchiveFile.h"

using namespace VostGameSDK4th::Base::File;

namespace {

// Text-like data that compresses about as well as scripts and bitmaps do.
std::vector<uint8_t> SampleData(size_t size) {
  std::vector<uint8_t> data(size);
  uint32_t state = 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    data[i] = static_cast<uint8_t>(i % 61 < 40 ? 'a' + (i / 61) % 26 : (state >> 24) & 0x3F);
  }
  return data;
}

struct Fixture {
  std::vector<uint8_t> data = SampleData(8 << 20);
  std::vector<uint8_t> archive;
  PakEntry entry;
  Fixture() {
    BuildDirectoryArchive({{"other.txt", SampleData(1000)}, {"bg\\big.bmp", data}}, archive);
    CMemoryPakSource source(archive.data(), archive.size());
    std::vector<PakEntry> entries;
    ReadDirectoryArchive(source, entries);
    entry = entries[1];
  }
};

const Fixture& TheFixture() {
  static const Fixture fixture;
  return fixture;
}

void BM_ZlibUncompress(benchmark::State& state) {
  const Fixture& f = TheFixture();
  std::vector<uint8_t> block(f.archive.begin() + f.entry.offset, f.archive.begin() + f.entry.offset + f.entry.size);
  CZip::Scramble(block.data(), static_cast<uint32_t>(block.size()));
  for (auto _ : state) {
    std::vector<uint8_t> copy = block;  // the same copy the reader makes of the stored block
    uint8_t* out = static_cast<uint8_t*>(malloc(f.data.size()));
    uLongf length = f.data.size();
    if (uncompress(out, &length, copy.data(), copy.size() - 4) != Z_OK) state.SkipWithError("uncompress");
    benchmark::DoNotOptimize(out[length - 1]);
    free(out);
  }
  state.SetBytesProcessed(state.iterations() * f.data.size());
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

void BM_ArchiveEntryLoad(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) {
    CMemoryPakSource source(f.archive.data(), f.archive.size());
    CZipArchiveFile file;
    if (file.LoadFromArchive(source, "BG/big.bmp", "bench") != 1) state.SkipWithError("load");
    benchmark::DoNotOptimize(file.GetSize());
  }
  state.SetBytesProcessed(state.iterations() * f.data.size());
}
BENCHMARK(BM_ArchiveEntryLoad)->Unit(benchmark::kMillisecond);

// The same entry through the file layer: lookup, reading the archive file, decoding.
void BM_ArchiveEntryFromDisk(benchmark::State& state) {
  const Fixture& f = TheFixture();
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("vost-pak-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  std::ofstream(root / "data.pak", std::ios::binary)
      .write(reinterpret_cast<const char*>(f.archive.data()), static_cast<std::streamsize>(f.archive.size()));
  std::string name = "Z:" + (root / "data" / "bg" / "big.bmp").string();
  for (char& c : name)
    if (c == '/') c = '\\';
  for (auto _ : state) {
    CFile file;
    if (file.Load(name) != 1) state.SkipWithError("load");
    benchmark::DoNotOptimize(file.GetSize());
  }
  std::filesystem::remove_all(root);
  state.SetBytesProcessed(state.iterations() * f.data.size());
}
BENCHMARK(BM_ArchiveEntryFromDisk)->Unit(benchmark::kMillisecond);

}  // namespace
