// The movie renderer's frame copy with random picture sizes, texture sizes and formats, and
// samples of any length: every write must stay inside the texture and every read inside the sample.
#include "sdk/multimedia/FrameCopy.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace VostGameSDK4th::Base::Multimedia;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 13) return 0;
  int32_t width, height;
  uint16_t textureWidth, textureHeight;
  std::memcpy(&width, data, 4);
  std::memcpy(&height, data + 4, 4);
  std::memcpy(&textureWidth, data + 8, 2);
  std::memcpy(&textureHeight, data + 10, 2);
  const DWORD formats[] = {22, 25, 26, 21};
  const DWORD format = formats[data[12] % 4];
  if (!IsPlayableSize(width, height)) return 0;
  textureWidth = uint16_t(textureWidth % 300 + 1);
  textureHeight = uint16_t(textureHeight % 300 + 1);
  const int bytesPerPixel = format == 22 || format == 21 ? 4 : 2;
  // Exactly the texture's image: one byte past it is an ASan finding.
  std::vector<BYTE> texture(size_t(textureWidth) * bytesPerPixel * textureHeight);
  std::vector<BYTE> sample(data + 13, data + size);
  const int absoluteHeight = height < 0 ? -height : height;
  CopyFrame(FrameSource{sample.data(), sample.size(), width, absoluteHeight, SourcePitch(width)},
            FrameTarget{texture.data(), textureWidth * bytesPerPixel, textureWidth, textureHeight, format});
  return 0;
}
