// The colour formats a surface or texture can have, and their conversion to and from
// 32-bit A8R8G8B8 values (the rasterizer's working format).
#pragma once

#include <cstdint>

#include "platform/d3d8/D3D8Types.h"

namespace vost::d3d8 {

struct ChannelLayout {
  uint8_t bits;
  uint8_t shift;
};

struct PixelFormat {
  D3DFORMAT format;
  int bytesPerPixel;
  ChannelLayout alpha, red, green, blue;  // bits 0: the channel is absent
  bool IsArgb32() const { return bytesPerPixel == 4 && red.bits == 8; }
  bool HasAlpha() const { return alpha.bits != 0; }
};

// Null for formats that are not colour formats of this device.
const PixelFormat* FindPixelFormat(D3DFORMAT format);

// A channel-less alpha reads as opaque; channel-less colours as 0.
uint32_t DecodePixel(const PixelFormat& format, const uint8_t* pixel);
// Rounds each channel to the nearest value the format can hold.
void EncodePixel(const PixelFormat& format, uint32_t argb, uint8_t* pixel);

void DecodeRow(const PixelFormat& format, const uint8_t* source, uint32_t* destination, int count);

}  // namespace vost::d3d8
