// Texture sampling with Direct3D's texel centres (u * width - 0.5), point and bilinear
// filtering and wrap, mirror and clamp addressing. Texel positions are snapped to 1/256 of a
// texel first, so every path that computes the same coordinate reads the same texels.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/d3d8/DrawState.h"

namespace vost::d3d8 {

constexpr int kSubTexelBits = 8;

// Texel position in 1/256 texels. The small bias keeps values that are exact in theory
// (halves, texel centres) on one side of the rounding whatever the float noise.
inline int32_t SnapTexelPosition(double texel) {
  return int32_t(std::floor(texel * 256.0 + 0.5 + 1e-4));
}

inline int32_t TexelPositionOf(double coordinate, int size) {
  return SnapTexelPosition(coordinate * size - 0.5);
}

inline int AddressTexel(int index, int size, DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_WRAP: {
      const int r = index % size;
      return r < 0 ? r + size : r;
    }
    case D3DTADDRESS_MIRROR: {
      const int period = 2 * size;
      int r = index % period;
      if (r < 0) r += period;
      return r < size ? r : period - 1 - r;
    }
    default:
      return index < 0 ? 0 : index >= size ? size - 1 : index;
  }
}

inline uint32_t BilinearMix(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t top = ((c00 >> shift) & 0xFF) * (256 - fx) + ((c10 >> shift) & 0xFF) * fx;
    const uint32_t bottom = ((c01 >> shift) & 0xFF) * (256 - fx) + ((c11 >> shift) & 0xFF) * fx;
    out |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << shift;
  }
  return out;
}

// Samples at snapped texel positions (see TexelPositionOf).
uint32_t SampleAt(const StageState& stage, int32_t texelX, int32_t texelY);

// A stage without a texture reads as opaque white.
inline uint32_t Sample(const StageState& stage, double u, double v) {
  if (!stage.texture.Valid()) return 0xFFFFFFFFu;
  return SampleAt(stage, TexelPositionOf(u, stage.texture.width), TexelPositionOf(v, stage.texture.height));
}

}  // namespace vost::d3d8
