// Archive reads and writes against zlib. Decode: the same stored blocks (an 8 MiB entry of
// picture-like data, one of 64 KiB, one of 1 KiB) through zlib's uncompress, libdeflate, an
// archive in memory and CFile::Load from disk; and one menu picture (a 1280x720 24-bit BMP and its
// alpha plane) read from the archive on disk by the picture reader, as a scene's opening does:
// picture-like rows (decoding dominates) and flat shapes as the demo's menu frames have (about
// 1000:1 stored, where the buffers around the decoding count most). Pack: a 100 MiB set of picture-like files,
// compressed entry by entry as the packer does, by the packer itself, by libdeflate at several
// levels and by zlib at its default level and at 9 (the writer before libdeflate); the counter
// "packed" is the total stored size.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "sdk/base/file/File.h"
#include "sdk/base/file/PakWriter.h"
#include "sdk/base/file/Zip.h"
#include "sdk/base/file/ZipArchiveFile.h"
#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "testsupport/ScratchFolder.h"

using namespace VostGameSDK4th::Base::File;

namespace {

// 24-bit rows 1280 pixels wide mixing what backgrounds and sprites hold: smooth shading, flat
// shapes, and textures with coarse and fine noise.
std::vector<uint8_t> PictureLike(size_t size, uint32_t seed) {
  std::vector<uint8_t> data(size);
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    const uint32_t pixel = static_cast<uint32_t>(i / 3), channel = static_cast<uint32_t>(i % 3);
    const uint32_t x = pixel % 1280, y = pixel / 1280;
    const uint32_t shade = (x * (channel + 1) + y * (3 - channel)) / 6 + seed * 17;
    switch ((x / 160 + (y / 120) * 3 + seed) % 4) {
      case 0: data[i] = static_cast<uint8_t>(shade); break;
      case 1: data[i] = static_cast<uint8_t>(seed * 37 + channel * 50); break;
      case 2: data[i] = static_cast<uint8_t>(shade + ((state >> 24) & 31)); break;
      default: data[i] = static_cast<uint8_t>(shade + ((state >> 24) & 3)); break;
    }
  }
  return data;
}

constexpr uint32_t kMenuWidth = 1280, kMenuHeight = 720;

// Flat bands of colour, 40 rows each.
std::vector<uint8_t> FlatShapes(size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(((i / 3) / (kMenuWidth * 40)) * 29 + (i % 3) * 70);
  return data;
}

// A bottom-up 24-bit BMP: a 54-byte header, then the rows.
std::vector<uint8_t> MenuBmp(const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> file(54 + rows.size());
  const uint32_t header[] = {54 + kMenuWidth * kMenuHeight * 3, 0, 54, 40, kMenuWidth, kMenuHeight};
  file[0] = 'B', file[1] = 'M';
  std::memcpy(&file[2], header, sizeof header);
  file[26] = 1, file[28] = 24;
  std::copy(rows.begin(), rows.end(), file.begin() + 54);
  return file;
}

const char* const kEntryNames[] = {"bg\\big.bmp", "se\\mid.bmp", "ui\\small.bmp"};
const size_t kEntrySizes[] = {8 << 20, 64 << 10, 1 << 10};

struct DecodeFixture {
  std::vector<uint8_t> archive;
  std::vector<PakEntry> entries;
  std::filesystem::path root = vost::test::MakeScratchFolder("vost-pak-bench");
  DecodeFixture() {
    std::vector<PakFile> files;
    for (int i = 0; i < 3; ++i) files.push_back({kEntryNames[i], PictureLike(kEntrySizes[i], i)});
    files.push_back({"obj\\menu.bmp", MenuBmp(PictureLike(kMenuWidth * kMenuHeight * 3, 5))});
    files.push_back({"obj\\menu.alp", PictureLike(kMenuWidth * kMenuHeight, 7)});
    files.push_back({"obj\\flat.bmp", MenuBmp(FlatShapes(kMenuWidth * kMenuHeight * 3))});
    files.push_back({"obj\\flat.alp", FlatShapes(kMenuWidth * kMenuHeight)});
    BuildDirectoryArchive(files, archive);
    CMemoryPakSource source(archive.data(), archive.size());
    ReadDirectoryArchive(source, entries);
    std::filesystem::create_directories(root);
    std::ofstream(root / "data.pak", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
  }
  ~DecodeFixture() { std::filesystem::remove_all(root); }
  // The stored block of entry i, unscrambled: a plain zlib stream and the size field.
  std::vector<uint8_t> PlainBlock(int i) const {
    std::vector<uint8_t> block(archive.begin() + entries[i].offset, archive.begin() + entries[i].offset + entries[i].size);
    CZip::Scramble(block.data(), static_cast<uint32_t>(block.size()));
    return block;
  }
  std::string DiskName(int i) const {
    std::string name = "Z:" + (root / "data").string() + "\\" + kEntryNames[i];
    for (char& c : name)
      if (c == '/') c = '\\';
    return name;
  }
};

const DecodeFixture& TheDecodeFixture() {
  static const DecodeFixture fixture;
  return fixture;
}

// Each decoder copies the stored block first and allocates its output, as the reader does.
void BM_DecodeZlibUncompress(benchmark::State& state) {
  const int i = static_cast<int>(state.range(0));
  const std::vector<uint8_t> block = TheDecodeFixture().PlainBlock(i);
  for (auto _ : state) {
    std::vector<uint8_t> copy = block;
    uint8_t* out = static_cast<uint8_t*>(malloc(kEntrySizes[i]));
    uLongf length = kEntrySizes[i];
    if (uncompress(out, &length, copy.data(), copy.size() - 4) != Z_OK) state.SkipWithError("uncompress");
    benchmark::DoNotOptimize(out[length - 1]);
    free(out);
  }
  state.SetBytesProcessed(state.iterations() * kEntrySizes[i]);
}

void BM_DecodeLibdeflate(benchmark::State& state) {
  const int i = static_cast<int>(state.range(0));
  const std::vector<uint8_t> block = TheDecodeFixture().PlainBlock(i);
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    std::vector<uint8_t> copy = block;
    uint8_t* out = static_cast<uint8_t*>(malloc(kEntrySizes[i]));
    if (libdeflate_zlib_decompress(decompressor, copy.data(), copy.size() - 4, out, kEntrySizes[i], nullptr) !=
        LIBDEFLATE_SUCCESS)
      state.SkipWithError("libdeflate");
    benchmark::DoNotOptimize(out[kEntrySizes[i] - 1]);
    free(out);
  }
  libdeflate_free_decompressor(decompressor);
  state.SetBytesProcessed(state.iterations() * kEntrySizes[i]);
}

void BM_DecodeArchiveInMemory(benchmark::State& state) {
  const int i = static_cast<int>(state.range(0));
  const DecodeFixture& f = TheDecodeFixture();
  for (auto _ : state) {
    CMemoryPakSource source(f.archive.data(), f.archive.size());
    CZipArchiveFile file;
    if (file.LoadFromArchive(source, kEntryNames[i], "bench") != 1) state.SkipWithError("load");
    benchmark::DoNotOptimize(file.GetSize());
  }
  state.SetBytesProcessed(state.iterations() * kEntrySizes[i]);
}

// The whole file layer: lookup, reading the archive file, decoding.
void BM_DecodeFileLoadFromDisk(benchmark::State& state) {
  const int i = static_cast<int>(state.range(0));
  const std::string name = TheDecodeFixture().DiskName(i);
  for (auto _ : state) {
    CFile file;
    if (file.Load(name) != 1) state.SkipWithError("load");
    benchmark::DoNotOptimize(file.GetSize());
  }
  state.SetBytesProcessed(state.iterations() * kEntrySizes[i]);
}

// The picture and its alpha plane, found, read and decoded into the reader's rows: 0 picture-like,
// 1 flat shapes.
void BM_ReadMenuPicture(benchmark::State& state) {
  std::string name = "Z:" + (TheDecodeFixture().root / "data").string() + (state.range(0) ? "\\obj\\flat.bmp" : "\\obj\\menu.bmp");
  for (char& c : name)
    if (c == '/') c = '\\';
  for (auto _ : state) {
    VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP picture;
    if (!picture.Open(name) || !picture.GetAlphaBits()) state.SkipWithError("open");
    benchmark::DoNotOptimize(picture.GetBits());
  }
  state.SetBytesProcessed(state.iterations() * kMenuWidth * kMenuHeight * 4);
}

BENCHMARK(BM_ReadMenuPicture)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeZlibUncompress)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeLibdeflate)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeArchiveInMemory)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeFileLoadFromDisk)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// 100 MiB of picture-like files: 36 of 2.8 MiB (1280x720 24-bit) and 100 of 12 KiB (icons).
const std::vector<std::vector<uint8_t>>& PackFolder() {
  static const std::vector<std::vector<uint8_t>> files = [] {
    std::vector<std::vector<uint8_t>> made;
    size_t total = 0;
    for (uint32_t i = 0; i < 100; ++i, total += 12 << 10) made.push_back(PictureLike(12 << 10, i));
    for (uint32_t i = 0; total < (100u << 20); ++i, total += made.back().size())
      made.push_back(PictureLike(std::min<size_t>(1280 * 720 * 3, (100u << 20) - total), i + 100));
    return made;
  }();
  return files;
}

template <typename Compress>
void RunPack(benchmark::State& state, Compress compress) {
  size_t packed = 0, total = 0;
  for (auto _ : state) {
    packed = total = 0;
    for (const std::vector<uint8_t>& file : PackFolder()) {
      packed += compress(file);
      total += file.size();
    }
  }
  state.counters["packed"] = static_cast<double>(packed);
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(total);
  state.SetBytesProcessed(state.iterations() * total);
}

void BM_PackZlib(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::vector<uint8_t> out;
  RunPack(state, [&](const std::vector<uint8_t>& file) {
    uLongf length = compressBound(file.size());
    out.resize(length);
    compress2(out.data(), &length, file.data(), file.size(), level);
    return length + 4;
  });
}

void BM_PackLibdeflate(benchmark::State& state) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(static_cast<int>(state.range(0)));
  std::vector<uint8_t> out;
  RunPack(state, [&](const std::vector<uint8_t>& file) {
    out.resize(libdeflate_zlib_compress_bound(compressor, file.size()));
    return libdeflate_zlib_compress(compressor, file.data(), file.size(), out.data(), out.size()) + 4;
  });
  libdeflate_free_compressor(compressor);
}

// What vostpack and CArchive::Save do: CZip blocks.
void BM_PackPacker(benchmark::State& state) {
  RunPack(state, [](const std::vector<uint8_t>& file) {
    CZip zip;
    zip.m_pCompressSource = file.data();
    zip.m_CompressSourceSize = static_cast<uint32_t>(file.size());
    zip.Compress();
    return zip.m_CompressedSize;
  });
}

BENCHMARK(BM_PackZlib)->Arg(Z_DEFAULT_COMPRESSION)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PackLibdeflate)->DenseRange(6, 12)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PackPacker)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
