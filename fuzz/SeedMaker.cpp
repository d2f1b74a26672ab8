// Writes the seed corpus of each harness: small valid inputs made by the project's own writers
// (the archive writer vostpack uses, the block codec, the serialisation archive), so that the
// fuzzers start inside the formats instead of at their first magic word.
//   SeedMaker <folder> <demo>   makes <folder>/<Harness>/ for the binary formats, the player's files
//                               and scripts from the demo game's sources in <demo>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdk/base/file/Archive.h"
#include "sdk/base/file/PakWriter.h"
#include "sdk/base/file/Zip.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/save/ScriptReadChecker.h"
#include "sdk/gamelibrary/save/TalkCgImageManagerData.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "sdk/gamelibrary/talk/GameData.h"
#include "sdk/graphics2d/tests/BmpFixture.h"
#include "sdk/sound/tests/SoundFixtures.h"
#include "tools/talkscript/TalkScriptText.h"

using namespace VostGameSDK4th::Base::File;
using VostGameSDK4th::GameLibrary::ScriptCommand;
namespace fs = std::filesystem;

namespace {

constexpr int kGameGlobal = 4;  // a global int the framework leaves to the game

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

// The demo game's scenario sources, assembled, with their names as the game asks for them.
std::vector<std::pair<std::string, std::vector<ScriptCommand>>> DemoScripts(const fs::path& demo) {
  std::vector<std::pair<std::string, std::vector<ScriptCommand>>> scripts;
  for (const auto& entry : fs::recursive_directory_iterator(demo / "scenario")) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<ScriptCommand> records;
    VostGameSDK4th::Tools::TalkScriptError error;
    if (!VostGameSDK4th::Tools::AssembleTalkScript(source, records, error)) continue;
    std::string name = "scenario\\" + fs::relative(entry.path(), demo / "scenario").replace_extension(".bin").string();
    for (char& c : name)
      if (c == '/') c = '\\';
    scripts.emplace_back(name, std::move(records));
  }
  return scripts;
}

template <class Record>
std::vector<uint8_t> StreamOf(Record& record) {
  CArchive archive(true);
  record.Serialize(&archive);
  return *archive.GetBuffer();
}

std::vector<uint8_t> Behind(uint8_t mode, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> seed{mode};
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  return seed;
}

// The player's files as the demo game writes them: read marks of its scripts' records, the
// settings with what a play unlocks, and a slot inside one of its scripts.
void MakePlayerFiles(const fs::path& root, const fs::path& demo) {
  using namespace VostGameSDK4th::GameLibrary;
  const auto scripts = DemoScripts(demo);
  CScriptReadChecker marks;
  for (const auto& [name, records] : scripts)
    for (size_t k = 0; k < records.size(); k += 1 + k % 3) marks.SetRead(name, records[k].id);
  Put(root / "ReadMarksFuzz" / "demo-marks", StreamOf(marks));

  CConfigData config;
  config.Clear();
  config.GlobalData[kGameGlobal] = 1;
  config.GlobalString[GLOBAL_STRING_LAST_PICTURE] = "bg\\bg_020_000.bmp";
  config.CgViewFlag[1] = config.SoundViewFlag[0] = 1;
  Put(root / "ConfigDataFuzz" / "demo-settings", StreamOf(config));

  for (size_t i = 0; i < scripts.size() && i < 3; ++i) {
    CGameData slot;
    slot.m_Saved = true;
    slot.m_Comment = "デモ";
    slot.PushSceneStack({1, scripts[i].first, ""});
    slot.m_pTalk->m_ScriptName = scripts[i].first;
    slot.m_pTalk->m_CommandId = scripts[i].second.size() > 3 ? scripts[i].second[3].id : 1;
    slot.m_pTalk->m_Sound.m_Sound[0][0].m_File = "bgm\\m10.ogg";
    slot.m_pTalk->m_Sound.m_Sound[0][0].m_Volume = 90;
    slot.m_pTalk->m_Sound.m_Sound[0][0].m_Loop = true;
    Put(root / "GameDataFuzz" / ("demo-slot" + std::to_string(i)), Behind(0, StreamOf(slot)));
    Put(root / "GameDataFuzz" / ("demo-talk" + std::to_string(i)), Behind(2, StreamOf(*slot.m_pTalk)));
    // The live harness: the talk record (mode 0) and the script itself (mode 8).
    Put(root / "TalkLiveFuzz" / ("demo-talk" + std::to_string(i)), Behind(0, StreamOf(*slot.m_pTalk)));
  }
  for (const auto& [name, records] : scripts)
    Put(root / "TalkLiveFuzz" / ("demo-" + fs::path(name).stem().string()), Behind(8, WriteCompiledScript(records)));
  // Sound values (mode 16): call, group, channel, value, time; the ends of the int range.
  const int32_t values[] = {0, 1, 0, 100, 0, 1, 1, 1, -100, 0, 3, 1, 0, INT32_MIN, 300, 2, 1, 1, INT32_MAX, 300};
  std::vector<uint8_t> bytes(sizeof values);
  std::memcpy(bytes.data(), values, sizeof values);
  Put(root / "TalkLiveFuzz" / "sound-values", Behind(16, bytes));
}

// Sprite-info texts of the kinds the layers' records carry, behind the mode and step bytes.
void MakeSpriteInfoTexts(const fs::path& folder) {
  const char* texts[] = {"pos_x 20 0 8\nrotate 64 center center 0 8",
                         "relative_pos_x 100 0 10\nbright 0 0 60\n",
                         "scale 2 center center 0 65535\n// a comment\npos_y -40 4 16",
                         "alpha 128 0 30\nblur 4 0 10\npos_z 9 0 1"};
  uint8_t mode = 0;
  for (const char* text : texts) {
    std::vector<uint8_t> seed{mode, 12};
    seed.insert(seed.end(), text, text + std::strlen(text));
    Put(folder / ("text" + std::to_string(mode)), seed);
    mode = uint8_t(mode + 9);  // other screen sizes, 3D, looping
  }
}

// Movie frames of the sizes movies come in, texture sizes and formats, and a sample.
void MakeMovieFrames(const fs::path& folder) {
  const struct {
    int32_t width, height;
    uint16_t textureWidth, textureHeight;
    uint8_t format;
  } frames[] = {{64, 48, 63, 47, 0}, {32, -24, 31, 23, 1}, {16, 16, 299, 299, 2}, {8, 6, 7, 5, 3}};
  for (const auto& f : frames) {
    std::vector<uint8_t> seed(13);
    std::memcpy(seed.data(), &f.width, 4);
    std::memcpy(seed.data() + 4, &f.height, 4);
    std::memcpy(seed.data() + 8, &f.textureWidth, 2);
    std::memcpy(seed.data() + 10, &f.textureHeight, 2);
    seed[12] = f.format;
    const std::vector<uint8_t> sample = Mixed(size_t(f.width) * std::abs(f.height) * 3);
    seed.insert(seed.end(), sample.begin(), sample.end());
    Put(folder / ("frame" + std::to_string(f.width)), seed);
  }
}

// Sound files of the layouts the readers take: 16-bit stereo, 8-bit mono, a chunk before the
// data, a data size past the end; Ogg Vorbis mono and stereo.
void MakeSoundFiles(const fs::path& root) {
  using namespace SoundFixtures;
  fs::create_directories(root / "WaveFileFuzz");
  fs::create_directories(root / "OggFileFuzz");
  const std::vector<short> samples = Pattern(300, 2);
  WriteWave((root / "WaveFileFuzz" / "stereo.wav").string(), Pcm16(44100, 2), samples.data(), 1200);
  WAVEFORMATEX eight = Pcm16(22050, 1);
  eight.wBitsPerSample = 8;
  eight.nBlockAlign = 1;
  eight.nAvgBytesPerSec = 22050;
  WriteWave((root / "WaveFileFuzz" / "eight.wav").string(), eight, samples.data(), 301);
  WriteWave((root / "WaveFileFuzz" / "chunk.wav").string(), Pcm16(8000, 1), samples.data(), 400, {16, 0});
  WriteWave((root / "WaveFileFuzz" / "long.wav").string(), Pcm16(8000, 1), samples.data(), 400, {0, 1000});
  WriteOgg((root / "OggFileFuzz" / "mono.ogg").string(), 1, 8000, 0.05);
  WriteOgg((root / "OggFileFuzz" / "stereo.ogg").string(), 2, 22050, 0.1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: SeedMaker <folder> <demo folder>\n", stderr);
    return 2;
  }
  const fs::path root = argv[1];
  MakePlayerFiles(root, argv[2]);
  MakeSpriteInfoTexts(root / "SpriteInfoFuzz");
  MakeMovieFrames(root / "MovieFrameFuzz");
  MakeSoundFiles(root);
  MakeArchives(root / "PakArchiveFuzz");
  MakeBlocks(root / "ZipFuzz");
  MakeRecords(root / "ArchiveFuzz");
  MakeTalkScripts(root / "TalkScriptFuzz");
  MakeCgPictures(root / "CgSaveDataFuzz");
  MakePictures(root / "ImageFuzz");
  return 0;
}
