// The compressed block on arbitrary bytes. The first byte chooses whether the rest is taken as
// a stored block or as an unscrambled one (so that the fuzzer can reach the zlib stream).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/base/file/Zip.h"

using VostGameSDK4th::Base::File::CZip;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> block(data + 1, data + size);
  if (data[0] & 1) CZip::Scramble(block.data(), static_cast<uint32_t>(block.size()));
  CZip zip;
  zip.SetSource(block.data(), static_cast<uint32_t>(block.size()));
  if (zip.Decompress() && zip.m_DecodedSize > 0) {
    volatile uint8_t last = zip.m_pDecoded[zip.m_DecodedSize - 1];
    (void)last;
  }
  return 0;
}
