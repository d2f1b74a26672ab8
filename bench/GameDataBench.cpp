// A full save slot (both int arrays and all 11,000 strings filled, a talk record with 30 layers,
// every sound channel and a full backlog): CGameData::Save and Load through the file, the
// serialisation alone in memory, and zlib's compress2 (level 9) and uncompress of the same
// bytes, and the framework's block codec, so that the serialisation's share can be set against
// zlib's time.
#include <benchmark/benchmark.h>
#include <zlib.h>


#include <filesystem>
#include <string>
#include <vector>

#include "sdk/base/file/Archive.h"
#include "sdk/base/util/StringUtil.h"
#include "sdk/gamelibrary/talk/GameData.h"
#include "testsupport/ScratchFolder.h"

using namespace VostGameSDK4th;
using Base::File::CArchive;
using GameLibrary::CGameData;

namespace {

// Built once, on the first call, and shared by the benchmarks below. It is allocated with new and
// not deleted, so no destructor runs for it at exit and the reference stays valid throughout.
CGameData& FullSlot() {
  static CGameData& slot = *[] {
    CGameData& data = *new CGameData;
    data.m_Comment = "第三章　夜明けの前に";
    for (int i = 0; i < CGameData::kScenarioStringCount; ++i) data.LocalSenarioString[i] = FormatString("シナリオ変数%04d", i);
    for (int i = 0; i < CGameData::kSystemStringCount; ++i) data.LocalSystemString[i] = FormatString("sys_%05d_値", i);
    for (int i = 0; i < CGameData::kIntCount; ++i) {
      // Runs through 0 to 999 in steps of 7, wrapping round: i = 142 gives 994 and i = 143 gives
      // 1.
      data.LocalSenarioData[i] = i * 7 % 1000;
      // Each third value is negated, so both signs are stored: 3 gives -3, 4 and 5 stay as they
      // are.
      data.LocalSystemData[i] = i % 3 ? i : -i;
    }
    GameLibrary::TalkManagerData& talk = *data.m_pTalk;
    for (int layer = 0; layer < 30; ++layer) {
      auto& g = talk.m_Cg.m_GraphicsList.emplace_back();
      g.m_Valid = g.m_Shown = true;
      g.m_Id = 100 + layer;
      g.m_FileName = FormatString("sys_3\\bg\\bg_%03d_000.bmp", layer);
      g.m_AnimeText = "move 0 0 400 100 60";
      g.m_PosX = layer * 10;
      g.m_ParticleInfo.m_ImageFile[0] = "obj\\p000.bmp";
    }
    GameLibrary::TalkMessageManagerData& message = talk.m_Message;
    // The record's own capacity sets the count, so the backlog is full whatever that limit is.
    for (int i = 0; i < message.m_BacklogCapacity; ++i) {
      auto& line = message.m_Backlog.emplace_back();
      line.m_Name = "ヴェルモラ";
      line.m_Text = FormatString("「第%d行。夜が明ける前に、この街を出なければならない」", i);
      line.m_VoiceFile = FormatString("voice\\vel0_%04d.ogg", i);
    }
    for (auto& group : talk.m_Sound.m_Sound)
      for (auto& channel : group) channel.m_File = "bgm\\bgm_012.ogg";
    for (std::string& text : talk.m_Selection.m_Text) text = "扉を開ける";
    talk.m_ScriptName = "scr\\a101_100.txt";
    return &data;
  }();
  return slot;
}

// The slot's serialised stream, made once. The lambda returns by value, so the bytes are copied
// out of the archive before it is destroyed.
const std::vector<uint8_t>& SlotBytes() {
  static const std::vector<uint8_t> bytes = [] {
    CArchive archive(true);
    FullSlot().Serialize(&archive);
    return *archive.GetBuffer();
  }();
  return bytes;
}

// The path carries a "Z:" drive prefix for Save and Load; callers that hand it to std::filesystem
// cut those two characters off with substr(2). Being static, it names the same file on each call.
std::string SlotPath() {
  // A folder of its own: the shared temporary folder's listing can be long.
  static const std::string path = "Z:" + (vost::test::MakeScratchFolder("vost-bench-slot") / "save001.sav").string();
  return path;
}

void BM_SerializeStore(benchmark::State& state) {
  for (auto _ : state) {
    // A new archive each pass starts from an empty buffer, so the time includes growing it to the
    // full stream.
    CArchive archive(true);
    FullSlot().Serialize(&archive);
    benchmark::DoNotOptimize(archive.GetBuffer()->data());
  }
  state.SetBytesProcessed(state.iterations() * SlotBytes().size());
}

// Each pass needs a fresh archive so that reading starts at the first byte; the copy of the stream
// into it is therefore timed too.
void BM_SerializeLoad(benchmark::State& state) {
  CGameData loaded;
  for (auto _ : state) {
    CArchive archive(false);
    *archive.GetBuffer() = SlotBytes();
    loaded.Serialize(&archive);
  }
  state.SetBytesProcessed(state.iterations() * SlotBytes().size());
}

void BM_ZlibCompress2(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = SlotBytes();
  // compressBound gives the worst-case length, so compress2 cannot run out of room even on bytes
  // that do not shrink.
  std::vector<uint8_t> out(compressBound(bytes.size()));
  uLongf size = 0;
  for (auto _ : state) {
    // compress2 takes the room available in size and overwrites it with the compressed length, so
    // it has to be set again before each call.
    size = out.size();
    compress2(out.data(), &size, bytes.data(), bytes.size(), 9);
  }
  state.counters["stored"] = static_cast<double>(size);
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ZlibUncompress(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = SlotBytes();
  std::vector<uint8_t> packed(compressBound(bytes.size()));
  // After the call this holds the compressed length. The vector keeps its larger worst-case size,
  // so uncompress must be given packedSize and not packed.size().
  uLongf packedSize = packed.size();
  compress2(packed.data(), &packedSize, bytes.data(), bytes.size(), 9);
  std::vector<uint8_t> out(bytes.size());
  for (auto _ : state) {
    uLongf size = out.size();
    uncompress(out.data(), &size, packed.data(), packedSize);
  }
  // Counts the unpacked bytes, as the other rates here do, so the figures can be compared
  // directly.
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The framework's own block codec on the same bytes (what Save and Load spend besides the
// serialisation and the file).
void BM_EncodeBlock(benchmark::State& state) {
  CArchive archive(true);
  *archive.GetBuffer() = SlotBytes();
  std::vector<uint8_t> block;
  for (auto _ : state) archive.EncodeBlock(block);
  // Same counter name as in BM_ZlibCompress2, so the two encoded sizes can be read side by side.
  state.counters["stored"] = static_cast<double>(block.size());
}

void BM_DecodeBlock(benchmark::State& state) {
  CArchive archive(true);
  *archive.GetBuffer() = SlotBytes();
  std::vector<uint8_t> block, copy;
  archive.EncodeBlock(block);
  CArchive decoded(false);
  // Encoding is done before the loop; a pass times the copy of the block together with its
  // decoding.
  for (auto _ : state) {
    copy = block;  // decoding unscrambles the block in place
    decoded.DecodeBlock(copy);
  }
}

void BM_GameDataSave(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FullSlot().Save(SlotPath(), false));
  // The length of the serialised stream, set against the length of the file that Save leaves on
  // disk.
  state.counters["stream"] = static_cast<double>(SlotBytes().size());
  state.counters["file"] = static_cast<double>(std::filesystem::file_size(SlotPath().substr(2)));
}

void BM_GameDataLoad(benchmark::State& state) {
  FullSlot().Save(SlotPath(), false);
  // One object takes each load in turn, so constructing a slot is not part of the time.
  CGameData loaded;
  for (auto _ : state) benchmark::DoNotOptimize(loaded.Load(SlotPath()));
  std::filesystem::remove_all(std::filesystem::path(SlotPath().substr(2)).parent_path());
}

BENCHMARK(BM_SerializeStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerializeLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibCompress2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameDataSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameDataLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
