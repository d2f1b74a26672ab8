// The cfg.sav stream: whatever loads must store and load again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sdk/base/file/Archive.h"
#include "sdk/gamelibrary/save/ConfigData.h"

using namespace VostGameSDK4th;
using Base::File::CArchive;

namespace {

std::vector<uint8_t> StreamOf(GameLibrary::CConfigData& config) {
  CArchive archive(true);
  config.Serialize(&archive);
  return *archive.GetBuffer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One object serves every input, so its state carries over from one run to the next.
  static GameLibrary::CConfigData& config = *new GameLibrary::CConfigData;
  CArchive stream(false);
  stream.GetBuffer()->assign(data, data + size);
  config.Serialize(&stream);
  // The input itself is not compared, since arbitrary bytes need not match what storing gives; the
  // first stored form is the reference that loading and storing again must reproduce.
  const std::vector<uint8_t> stored = StreamOf(config);
  CArchive again(false);
  *again.GetBuffer() = stored;
  config.Serialize(&again);
  if (StreamOf(config) != stored) std::abort();
  return 0;
}
