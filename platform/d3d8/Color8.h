// 8-bit colour arithmetic shared by the reference path and the fast paths, so both give the
// same bits.
#pragma once

#include <cstdint>

namespace vost::d3d8 {

// a * b / 255, rounded to nearest.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

inline uint32_t Saturate255(int value) { return value < 0 ? 0 : value > 255 ? 255 : uint32_t(value); }

inline uint32_t Channel(uint32_t argb, int index) { return (argb >> (8 * index)) & 0xFF; }

// Applies `op` to the four channels (index 0 blue .. 3 alpha).
template <typename Op>
inline uint32_t PerChannel(uint32_t x, uint32_t y, Op op) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) out |= op(Channel(x, i), Channel(y, i)) << (8 * i);
  return out;
}

}  // namespace vost::d3d8
