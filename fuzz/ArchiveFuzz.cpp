// The serialisation archive loading a record from arbitrary stream bytes, and decoding them as
// a saved block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/base/file/Archive.h"
#include "sdk/base/file/Zip.h"

using namespace VostGameSDK4th::Base::File;

namespace {

struct Record : ISerialize {
  void Serialize(IArchive* a) override {
    std::string text;
    int i = 0;
    char c = 0;
    bool b = false;
    double d = 0;
    uint8_t sixteen[16];
    CArchive nested(false);
    a->SerializeString(text).SerializeInt(i).SerializeArchive(&nested).SerializeBool(b);
    a->SerializeChar(c).SerializeDouble(d).Serialize16(sixteen).SerializeString(text);
    // The nested archive, filled by the outer load above, is read in turn and then passed as its
    // own target, so one call has the same object as source and destination.
    nested.SerializeString(text).SerializeArchive(&nested);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CArchive stream(false);
  stream.GetBuffer()->assign(data, data + size);
  Record record;
  stream.SerializeObject(&record).SerializeObject(&record);

  std::vector<uint8_t> block(data, data + size);
  // An odd first byte, such as 3, sends the block through Scramble before decoding; an even one,
  // such as 2, leaves it as it came. The empty test must precede block[0].
  if (!block.empty() && (block[0] & 1)) CZip::Scramble(block.data(), static_cast<uint32_t>(block.size()));
  CArchive saved(false);
  // A block that DecodeBlock refuses is never loaded from.
  if (saved.DecodeBlock(block)) saved.SerializeObject(&record);
  return 0;
}
