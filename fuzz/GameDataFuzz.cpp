// A save slot's stream, chosen by the first byte: the whole slot from its start; the slot from
// its talk record on, after an empty slot's variables (a short input never reaches it
// otherwise); or the talk record alone, which must then store and load again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sdk/base/file/Archive.h"
#include "sdk/gamelibrary/talk/GameData.h"

using namespace VostGameSDK4th;
using Base::File::CArchive;
using Base::File::ISerialize;

namespace {

std::vector<uint8_t> StreamOf(ISerialize& record) {
  CArchive archive(true);
  record.Serialize(&archive);
  return *archive.GetBuffer();
}

void LoadFrom(ISerialize& record, std::vector<uint8_t> bytes) {
  CArchive archive(false);
  *archive.GetBuffer() = std::move(bytes);
  record.Serialize(&archive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static GameLibrary::CGameData& slot = *new GameLibrary::CGameData;
  static const std::vector<uint8_t> variables = [] {
    std::vector<uint8_t> empty = StreamOf(slot);
    empty.resize(empty.size() - StreamOf(*slot.m_pTalk).size() - 4);  // without the talk record and the stack count
    return empty;
  }();
  if (size == 0) return 0;
  const std::vector<uint8_t> input(data + 1, data + size);
  switch (data[0] % 3) {
    case 0:
      LoadFrom(slot, input);
      break;
    case 1: {
      std::vector<uint8_t> stream = variables;
      stream.insert(stream.end(), input.begin(), input.end());
      LoadFrom(slot, std::move(stream));
      break;
    }
    default: {
      GameLibrary::TalkManagerData talk, again;
      LoadFrom(talk, input);
      const std::vector<uint8_t> stored = StreamOf(talk);
      LoadFrom(again, stored);
      if (StreamOf(again) != stored) std::abort();  // bytes: a NaN never equals itself
    }
  }
  return 0;
}
