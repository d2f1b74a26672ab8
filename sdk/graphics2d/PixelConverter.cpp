/*
 * Defines the named one-pixel converters from the shared list, plus the 8-bit alpha read for
 * A4R4G4B4.
 */
#include "sdk/graphics2d/PixelConverter.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// S only names the function; Read picks the source traits, so ConvertPixel_R5G6B5_A8R8G8B8 loads
// just three bytes through R8G8B8.
#define VOST_DEFINE_CONVERTER(D, S, Read)                              \
  BYTE* ConvertPixel_##D##_##S(const BYTE* src, BYTE* dst) {           \
    return ConvertPixel<Format::D, Format::Read>(src, dst);            \
  }
VOST_PIXEL_CONVERTERS(VOST_DEFINE_CONVERTER)
#undef VOST_DEFINE_CONVERTER

int ExpandAlpha_A4R4G4B4(const BYTE* pixel) { return Format::A4R4G4B4::Load(pixel).a; }

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
