// The read.sav stream, then marking and asking about ids in what it loaded: whatever loads must
// store and load again to the same bytes, and a marked id must read as read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sdk/base/file/Archive.h"
#include "sdk/gamelibrary/save/ScriptReadChecker.h"

using namespace VostGameSDK4th;
using Base::File::CArchive;

namespace {

std::vector<uint8_t> StreamOf(GameLibrary::CScriptReadChecker& checker) {
  CArchive archive(true);
  checker.Serialize(&archive);
  return *archive.GetBuffer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GameLibrary::CScriptReadChecker checker;
  CArchive stream(false);
  stream.GetBuffer()->assign(data, data + size);
  checker.Serialize(&stream);
  const std::vector<uint8_t> stored = StreamOf(checker);
  GameLibrary::CScriptReadChecker again;
  CArchive reread(false);
  *reread.GetBuffer() = stored;
  again.Serialize(&reread);
  if (StreamOf(again) != stored) std::abort();

  // The input's last bytes as ids to mark in the first script read (or a new one).
  const std::string script = checker.GetScripts().empty() ? "a.txt" : checker.GetScripts()[0].name;
  for (size_t at = size >= 64 ? size - 64 : 0; at + 4 <= size; at += 4) {
    uint32_t id;
    std::memcpy(&id, data + at, 4);
    checker.SetRead(script, id);
    if (!checker.IsRead(script, id)) std::abort();
  }
  return 0;
}
