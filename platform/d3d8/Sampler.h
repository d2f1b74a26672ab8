// Texture sampling with Direct3D's texel centres (u * width - 0.5), point and bilinear
// filtering and wrap, mirror and clamp addressing. Texel positions are snapped to 1/256 of a
// texel first, so every path that computes the same coordinate reads the same texels.
#pragma once

#include <cstdint>

#include "platform/d3d8/DrawState.h"

namespace vost::d3d8 {

constexpr int kSubTexelBits = 8;

// Texel position in 1/256 texels. The small bias keeps values that are exact in theory
// (halves, texel centres) on one side of the rounding whatever the float noise.
inline int32_t SnapTexelPosition(double texel) {
  const double scaled = texel * 256.0 + 0.5 + 1e-4;
  constexpr double kLimit = double(1 << 30);  // far outside any texture, and safe to offset
  if (!(scaled > -kLimit && scaled < kLimit)) return scaled > 0 ? (1 << 30) : -(1 << 30);
  const int64_t truncated = int64_t(scaled);  // floor without a library call
  return int32_t(truncated - (double(truncated) > scaled ? 1 : 0));
}

inline int32_t TexelPositionOf(double coordinate, int size) {
  return SnapTexelPosition(coordinate * size - 0.5);
}

inline int AddressTexel(int index, int size, DWORD mode) {
  if (index >= 0 && index < size) return index;  // every mode's answer inside the texture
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

// Per channel: top = c00 (256 - fx) + c10 fx, bottom likewise, (top (256 - fy) + bottom fy +
// 32768) >> 16. Two channels at a time, 32 bits apart in a 64-bit word (no field overflows).
inline uint32_t BilinearMix(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy) {
  auto spread = [](uint32_t c, int shift) {
    return uint64_t((c >> shift) & 0xFF) | (uint64_t((c >> (shift + 16)) & 0xFF) << 32);
  };
  uint32_t out = 0;
  for (int shift = 0; shift < 16; shift += 8) {
    const uint64_t top = spread(c00, shift) * (256 - fx) + spread(c10, shift) * fx;
    const uint64_t bottom = spread(c01, shift) * (256 - fx) + spread(c11, shift) * fx;
    const uint64_t mixed = (top * (256 - fy) + bottom * fy + 0x0000800000008000ull) >> 16;
    out |= uint32_t((mixed & 0xFF) << shift) | uint32_t(((mixed >> 32) & 0xFF) << (shift + 16));
  }
  return out;
}

// BilinearMix(c0, c1, c0, c1, fx, 0): per channel (c0 (256 - fx) + c1 fx + 128) >> 8, which
// stays under 2^16, so two channels 16 bits apart share a 32-bit multiply.
inline uint32_t MixAcross(uint32_t c0, uint32_t c1, uint32_t fx) {
  constexpr uint32_t kEven = 0x00FF00FFu, kHalf = 0x00800080u;
  const uint32_t even = (((c0 & kEven) * (256 - fx) + (c1 & kEven) * fx + kHalf) >> 8) & kEven;
  const uint32_t odd = (((c0 >> 8) & kEven) * (256 - fx) + ((c1 >> 8) & kEven) * fx + kHalf) & ~kEven;
  return even | odd;
}

// Samples at snapped texel positions (see TexelPositionOf).
[[gnu::always_inline]] inline uint32_t SampleAt(const StageState& stage, int32_t texelX, int32_t texelY) {
  const TexelView& view = stage.texture;
  if (!stage.Linear()) {
    const int x = (texelX + 128) >> kSubTexelBits, y = (texelY + 128) >> kSubTexelBits;
    if (x >= 0 && y >= 0 && x < view.width && y < view.height) return view.At(x, y);
    return view.At(AddressTexel(x, view.width, stage.addressU), AddressTexel(y, view.height, stage.addressV));
  }
  const int x0 = texelX >> kSubTexelBits, y0 = texelY >> kSubTexelBits;
  const uint32_t fx = uint32_t(texelX) & 255u, fy = uint32_t(texelY) & 255u;
  if (x0 >= 0 && y0 >= 0 && x0 + 1 < view.width && y0 + 1 < view.height) {  // no addressing needed
    const uint32_t* row = view.texels + size_t(y0) * size_t(view.pitch) + size_t(x0);
    const uint32_t* next = row + view.pitch;
    const uint32_t o = view.alphaOr;
    return BilinearMix(row[0] | o, row[1] | o, next[0] | o, next[1] | o, fx, fy);
  }
  const int xa = AddressTexel(x0, view.width, stage.addressU);
  const int xb = AddressTexel(x0 + 1, view.width, stage.addressU);
  const int ya = AddressTexel(y0, view.height, stage.addressV);
  const int yb = AddressTexel(y0 + 1, view.height, stage.addressV);
  return BilinearMix(view.At(xa, ya), view.At(xb, ya), view.At(xa, yb), view.At(xb, yb), fx, fy);
}

// A stage without a texture reads as opaque white.
inline uint32_t Sample(const StageState& stage, double u, double v) {
  if (!stage.texture.Valid()) return 0xFFFFFFFFu;
  return SampleAt(stage, TexelPositionOf(u, stage.texture.width), TexelPositionOf(v, stage.texture.height));
}

}  // namespace vost::d3d8
