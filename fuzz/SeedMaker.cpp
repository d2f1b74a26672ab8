// Writes the seed corpus of each harness: small valid inputs made by the project's own writers
// (the archive writer vostpack uses, the block codec, the serialisation archive), so that the
// fuzzers start inside the formats instead of at their first magic word.
//   SeedMaker <folder>      makes <folder>/<Harness>/ for the binary formats
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdk/base/file/Archive.h"
#include "sdk/base/file/PakWriter.h"
#include "sdk/base/file/Zip.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "sdk/gamelibrary/talk/TalkCgImageManagerData.h"
#include "sdk/graphics2d/tests/BmpFixture.h"

using namespace VostGameSDK4th::Base::File;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Data that compresses a little: runs, a gradient and text.
std::vector<uint8_t> Mixed(size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i % 64 < 20 ? 'a' + i % 7 : i / 3);
  return data;
}

void Put(const fs::path& file, const std::vector<uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Block(const std::vector<uint8_t>& data) {
  CZip zip;
  zip.m_pCompressSource = data.data();
  zip.m_CompressSourceSize = static_cast<uint32_t>(data.size());
  if (!zip.Compress()) return {};
  return {zip.m_pCompressed, zip.m_pCompressed + zip.m_CompressedSize};
}

// The harness reads the names "a\B.txt" (directory archive) and "a.txt" (single-file archive).
void MakeArchives(const fs::path& folder) {
  const std::vector<std::vector<PakFile>> sets = {
      {{"a\\b.txt", Bytes("hello")}},
      {{"x.bmp", Mixed(300)}, {"a\\B.txt", Mixed(100)}, {"a/b.txt", Bytes("second")}},
      {{"\x83\x65\x83\x58\x83\x67.txt", Bytes("sjis")}, {"a\\b.txt", Mixed(2000)}},
  };
  for (size_t i = 0; i < sets.size(); ++i) {
    std::vector<uint8_t> archive;
    if (BuildDirectoryArchive(sets[i], archive)) Put(folder / ("directory" + std::to_string(i) + ".pak"), archive);
  }
  for (const PakFile& file : {PakFile{"a.txt", Bytes("one")}, PakFile{"A.TXT", Mixed(500)}}) {
    std::vector<uint8_t> archive;
    if (BuildSingleFileArchive(file, archive)) Put(folder / ("single-" + std::to_string(file.data.size()) + ".pak"), archive);
  }
}

// The harness takes its first byte as a switch: even, the rest is a stored block; odd, the rest
// is the block before scrambling.
void MakeBlocks(const fs::path& folder) {
  for (size_t size : {1, 5, 31, 200, 3000}) {
    std::vector<uint8_t> stored = Block(Mixed(size));
    std::vector<uint8_t> seed = {0};
    seed.insert(seed.end(), stored.begin(), stored.end());
    Put(folder / ("stored-" + std::to_string(size)), seed);
    CZip::Scramble(stored.data(), static_cast<uint32_t>(stored.size()));
    seed = {1};
    seed.insert(seed.end(), stored.begin(), stored.end());
    Put(folder / ("plain-" + std::to_string(size)), seed);
  }
}

// Records in the harness's visit order (string, int, nested archive, bool, char, double, 16
// bytes, string), as streams and as saved files.
void MakeRecords(const fs::path& folder) {
  for (int variant = 0; variant < 3; ++variant) {
    CArchive record(true);
    std::string text(static_cast<size_t>(variant * 5), 'k');
    int number = variant * 1000 - 1;
    CArchive nested(true);
    std::string inner = "nested";
    nested.SerializeString(inner);
    bool flag = variant == 1;
    char c = 'c';
    double d = 0.5 * variant;
    uint8_t sixteen[16] = {1, 2, 3};
    record.SerializeString(text).SerializeInt(number).SerializeArchive(&nested).SerializeBool(flag);
    record.SerializeChar(c).SerializeDouble(d).Serialize16(sixteen).SerializeString(text);
    Put(folder / ("stream" + std::to_string(variant)), *record.GetBuffer());
    std::vector<uint8_t> saved;
    if (record.EncodeBlock(saved)) Put(folder / ("saved" + std::to_string(variant) + ".sav"), saved);
  }
}

// Talk scripts: a start record alone, a short chain with strings and a loop, a jump.
void MakeTalkScripts(const fs::path& folder) {
  using VostGameSDK4th::GameLibrary::ScriptCommand;
  std::vector<ScriptCommand> records(4);
  for (uint32_t i = 0; i < records.size(); ++i) {
    records[i].id = i + 1;
    records[i].nextId = i + 2;
    records[i].code = static_cast<int32_t>(i * 2);
    records[i].intArgs[0] = static_cast<int32_t>(i);
    records[i].strArgs[i] = std::string(i * 3, 'a' + i);
  }
  records.back().nextId = 2;
  records[1].intArgs[1] = 1;
  records[1].branchIds[0] = 4;
  records[2].id = 0;
  records[2].text = "\x91\xBE\x98\x59";
  for (size_t count : {size_t(0), size_t(1), records.size()}) {
    const std::vector<ScriptCommand> part(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(count));
    Put(folder / ("script" + std::to_string(count) + ".bin"), VostGameSDK4th::GameLibrary::WriteCompiledScript(part));
  }
}

// CG layer records after their mode byte: pictures of the names the CG harness's folder holds,
// shown, moved, animated and waving, with a shake and a motion blur.
void MakeCgPictures(const fs::path& folder) {
  using VostGameSDK4th::GameLibrary::TalkCgImageManagerData;
  TalkCgImageManagerData data;
  const struct {
    int type, id;
    const char* file;
  } layers[] = {{3, -999999, ""},
                  {0, 100, "cgfuzz\\a.bmp"},
                  {1, 200, "cgfuzz\\a.bmp"},
                  {2, 300, "cgfuzz\\a.txt"},
                  {17, 1201, "cgfuzz\\a.bmp"}};
  for (const auto& layer : layers) {
    TalkCgImageManagerData::GraphicsData record;
    record.m_Valid = record.m_Shown = true;
    record.m_Type = layer.type;
    record.m_Id = layer.id;
    record.m_FileName = layer.file;
    record.m_Width = 64;
    record.m_Height = 48;
    record.m_Color = 0xFF000000;
    record.m_AnimeParam1 = 4;
    record.m_AnimeParam2 = layer.type == 2 ? 1000 : -2;
    record.m_AnimeFlag = true;
    record.m_DesignPosX = layer.id % 40;
    record.m_AnimeRunning = layer.id == 100;
    record.m_AnimeText = "pos_x 20 0 8\nrotate 64 center center 0 8";
    record.m_WaveOn = layer.id == 200;
    record.m_WaveSpeed = 4;
    data.m_GraphicsList.push_back(record);
  }
  data.m_ShakeOn = true;
  data.m_ShakeKind = 2;
  data.m_MotionBlurOn = true;
  data.m_MotionBlurLevel = 100;
  for (uint8_t mode : {0, 4, 6, 9}) {
    CArchive archive(true);
    data.Serialize(&archive);
    std::vector<uint8_t> bytes{mode};
    bytes.insert(bytes.end(), archive.GetBuffer()->begin(), archive.GetBuffer()->end());
    Put(folder / ("picture" + std::to_string(mode)), bytes);
  }
}

// BMP files of every depth the reader takes, bottom-up and top-down, one with a V4 header, behind
// the image harness's mode byte (every consumer, alpha companion of the first half) and its
// alpha share.
void MakePictures(const fs::path& folder) {
  std::vector<std::vector<bmpfixture::Pixel>> rows(5, std::vector<bmpfixture::Pixel>(7));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) rows[y][x] = {uint8_t(x * 30), uint8_t(y * 40), uint8_t(x ^ y), uint8_t(x * y)};
  const struct {
    int bitCount;
    bool topDown;
    DWORD headerSize;
  } kinds[] = {{8, false, 40}, {24, false, 40}, {32, false, 40}, {24, true, 40}, {32, true, 108}};
  for (const auto& kind : kinds) {
    std::vector<uint8_t> seed = {0xFF, 0x80};
    const std::vector<BYTE> bmp = bmpfixture::MakeBmp(rows, kind.bitCount, kind.topDown, kind.headerSize);
    seed.insert(seed.end(), bmp.begin(), bmp.end());
    Put(folder / ("picture" + std::to_string(kind.bitCount) + (kind.topDown ? "-top" : "") + "-" +
                  std::to_string(kind.headerSize) + ".bmp"),
        seed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: SeedMaker <folder>\n", stderr);
    return 2;
  }
  const fs::path root = argv[1];
  MakeArchives(root / "PakArchiveFuzz");
  MakeBlocks(root / "ZipFuzz");
  MakeRecords(root / "ArchiveFuzz");
  MakeTalkScripts(root / "TalkScriptFuzz");
  MakeCgPictures(root / "CgSaveDataFuzz");
  MakePictures(root / "ImageFuzz");
  return 0;
}
