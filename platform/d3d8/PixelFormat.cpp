#include "platform/d3d8/PixelFormat.h"

#include <cstring>

namespace vost::d3d8 {
namespace {

constexpr PixelFormat kFormats[] = {
    {D3DFMT_R8G8B8, 3, {0, 0}, {8, 16}, {8, 8}, {8, 0}},
    {D3DFMT_A8R8G8B8, 4, {8, 24}, {8, 16}, {8, 8}, {8, 0}},
    {D3DFMT_X8R8G8B8, 4, {0, 0}, {8, 16}, {8, 8}, {8, 0}},
    {D3DFMT_R5G6B5, 2, {0, 0}, {5, 11}, {6, 5}, {5, 0}},
    {D3DFMT_X1R5G5B5, 2, {0, 0}, {5, 10}, {5, 5}, {5, 0}},
    {D3DFMT_A1R5G5B5, 2, {1, 15}, {5, 10}, {5, 5}, {5, 0}},
    {D3DFMT_A4R4G4B4, 2, {4, 12}, {4, 8}, {4, 4}, {4, 0}},
    {D3DFMT_R3G3B2, 1, {0, 0}, {3, 5}, {3, 2}, {2, 0}},
    {D3DFMT_A8, 1, {8, 0}, {0, 0}, {0, 0}, {0, 0}},
    {D3DFMT_A8R3G3B2, 2, {8, 8}, {3, 5}, {3, 2}, {2, 0}},
    {D3DFMT_X4R4G4B4, 2, {0, 0}, {4, 8}, {4, 4}, {4, 0}},
};

uint32_t ReadRaw(const uint8_t* pixel, int bytes) {
  uint32_t raw = 0;
  for (int i = 0; i < bytes; ++i) raw |= uint32_t(pixel[i]) << (8 * i);
  return raw;
}

void WriteRaw(uint8_t* pixel, int bytes, uint32_t raw) {
  for (int i = 0; i < bytes; ++i) pixel[i] = uint8_t(raw >> (8 * i));
}

uint32_t Expand(uint32_t raw, ChannelLayout channel, uint32_t absent) {
  if (channel.bits == 0) return absent;
  const uint32_t max = (1u << channel.bits) - 1;
  const uint32_t value = (raw >> channel.shift) & max;
  return (value * 255 + max / 2) / max;
}

uint32_t Reduce(uint32_t value8, ChannelLayout channel) {
  if (channel.bits == 0) return 0;
  const uint32_t max = (1u << channel.bits) - 1;
  return ((value8 * max + 127) / 255) << channel.shift;
}

}  // namespace

const PixelFormat* FindPixelFormat(D3DFORMAT format) {
  for (const PixelFormat& entry : kFormats)
    if (entry.format == format) return &entry;
  return nullptr;
}

uint32_t DecodePixel(const PixelFormat& format, const uint8_t* pixel) {
  const uint32_t raw = ReadRaw(pixel, format.bytesPerPixel);
  return (Expand(raw, format.alpha, 255) << 24) | (Expand(raw, format.red, 0) << 16) |
         (Expand(raw, format.green, 0) << 8) | Expand(raw, format.blue, 0);
}

void EncodePixel(const PixelFormat& format, uint32_t argb, uint8_t* pixel) {
  const uint32_t raw = Reduce(argb >> 24, format.alpha) | Reduce((argb >> 16) & 0xFF, format.red) |
                       Reduce((argb >> 8) & 0xFF, format.green) | Reduce(argb & 0xFF, format.blue);
  WriteRaw(pixel, format.bytesPerPixel, raw);
}

void DecodeRow(const PixelFormat& format, const uint8_t* source, uint32_t* destination, int count) {
  if (format.IsArgb32()) {
    std::memcpy(destination, source, size_t(count) * 4);
    if (!format.HasAlpha())
      for (int i = 0; i < count; ++i) destination[i] |= 0xFF000000u;
    return;
  }
  for (int i = 0; i < count; ++i) destination[i] = DecodePixel(format, source + i * format.bytesPerPixel);
}

void EncodeRow(const PixelFormat& format, const uint32_t* source, uint8_t* destination, int count) {
  if (format.IsArgb32()) {
    std::memcpy(destination, source, size_t(count) * 4);
    return;
  }
  for (int i = 0; i < count; ++i) EncodePixel(format, source[i], destination + i * format.bytesPerPixel);
}

}  // namespace vost::d3d8
