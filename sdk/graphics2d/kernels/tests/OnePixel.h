/*
 * Runs a single pixel through the real dispatchers, so that a test can state its inputs and
 * expected result as plain numbers. OnePixelTransfer holds the inputs, and Copy and Blend differ
 * just in the dispatcher they hand to Run, which packs the pixels and reads the result back as a
 * comparable, printable OnePixel.
 */
#pragma once

// One pixel through the copy or blend dispatcher, for the listed values of the pixel rules.
#include <optional>

#include "sdk/graphics2d/kernels/BlendBltBits.h"
#include "sdk/graphics2d/kernels/BltBits.h"
#include "sdk/graphics2d/kernels/tests/ReferenceModel.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {

struct OnePixel {
  uint32_t pixel;
  int plane;  // the destination plane byte, -1 without a plane
  bool operator==(const OnePixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const OnePixel& p) {
  return out << std::hex << "pixel 0x" << p.pixel << std::dec << " plane " << p.plane;
}

struct OnePixelTransfer {
  uint32_t dstFormat, srcFormat, dst, src;
  std::optional<int> srcPlane = std::nullopt, dstPlane = std::nullopt;
  bool colorKeyFlag = false;
  uint32_t colorKey = 0;

  template <class Call>
  OnePixel Run(Call call) const {
    uint8_t d[4], s[4] = {}, dA = uint8_t(dstPlane.value_or(0)), sA = uint8_t(srcPlane.value_or(0));
    Reference::WritePixel(dstFormat, d, dst);
    Reference::WritePixel(srcFormat, s, src);
    // The plane bytes exist in either case, but an absent plane is passed as null, because the
    // presence of the planes is what selects the mode.
    call(d, s, dstPlane ? &dA : nullptr, srcPlane ? &sA : nullptr);
    return {Reference::ReadPixel(dstFormat, d), dstPlane ? int(dA) : -1};
  }
  OnePixel Copy() const {
    return Run([&](uint8_t* d, const uint8_t* s, uint8_t* dA, const uint8_t* sA) {
      // Both pixel pitches are 4, room for the widest format, and the 1x1 sizes and rectangles
      // leave nothing to clip.
      BltBits(d, s, dstFormat, srcFormat, dA, sA, colorKeyFlag, 4, 4, 1, 1, 1, 1, 1, 1, 0, 0, {0, 0, 1, 1},
              {0, 0, 1, 1});
    });
  }
  OnePixel Blend(int opacity) const {
    return Run([&](uint8_t* d, const uint8_t* s, uint8_t* dA, const uint8_t* sA) {
      BlendBltBits(dstFormat, srcFormat, d, s, dA, sA, colorKeyFlag, colorKey, 4, 4, 1, 1, opacity, 1, 1, 1, 1, 0,
                   0, {0, 0, 1, 1}, {0, 0, 1, 1});
    });
  }
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
