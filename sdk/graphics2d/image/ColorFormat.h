// One format code to the traits of its pixel format.
#pragma once

#include "sdk/graphics2d/PixelFormat.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

// Calls f.template operator()<F>() with the traits of `code`; false for any code outside the ten
// colour formats.
template <class Fn>
bool WithColorFormat(DWORD code, Fn&& f) {
  bool found = false;
  Format::ForEach([&]<class F>() {
    if (F::kCode == code) {
      found = true;
      f.template operator()<F>();
    }
  });
  return found;
}

// Bits per pixel of a format code: 8 for A8, 0 for the display format 103 and unknown codes.
inline int FormatBitCount(DWORD code) {
  int bits = code == PixelFormatCode_A8 ? 8 : 0;
  WithColorFormat(code, [&]<class F>() { bits = F::kBytes * 8; });
  return bits;
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
