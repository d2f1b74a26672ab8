/*
 * Converts pixels between the packed formats of one table and 32-bit values with alpha in the top
 * byte, then red, green and blue. Single pixels go through Expand and Reduce, which scale each
 * channel by its bit count and shift. Rows take the quickest of three ways: a plain copy for
 * 32-bit formats, lookup tables built from Expand for the other table entries, and DecodePixel for
 * a record from elsewhere.
 */
#include "platform/d3d8/PixelFormat.h"

#include <array>
#include <cstring>
#include <iterator>

namespace vost::d3d8 {
namespace {

// Each pair is the bit count and shift of alpha, red, green and blue in turn. Callers hold
// pointers to these entries, and FindDecodeTable recognises them by address.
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

// The lowest byte comes first, whatever the processor's own order: bytes 0x34, 0x12 give 0x1234.
uint32_t ReadRaw(const uint8_t* pixel, int bytes) {
  uint32_t raw = 0;
  for (int i = 0; i < bytes; ++i) raw |= uint32_t(pixel[i]) << (8 * i);
  return raw;
}

void WriteRaw(uint8_t* pixel, int bytes, uint32_t raw) {
  for (int i = 0; i < bytes; ++i) pixel[i] = uint8_t(raw >> (8 * i));
}

// Scales to 0..255, where adding half the maximum rounds to nearest: 16 in five bits gives (16 *
// 255 + 15) / 31 = 132. The full value always becomes 255.
uint32_t Expand(uint32_t raw, ChannelLayout channel, uint32_t absent) {
  if (channel.bits == 0) return absent;
  const uint32_t max = (1u << channel.bits) - 1;
  const uint32_t value = (raw >> channel.shift) & max;
  return (value * 255 + max / 2) / max;
}

// The inverse of Expand: 132 in five bits gives (132 * 31 + 127) / 255 = 16, then shifted into
// place. A value above 255 would spill into the neighbouring channel, so callers pass one byte.
uint32_t Reduce(uint32_t value8, ChannelLayout channel) {
  if (channel.bits == 0) return 0;
  const uint32_t max = (1u << channel.bits) - 1;
  return ((value8 * max + 127) / 255) << channel.shift;
}

// Each channel's 8-bit value for every value the format can hold, already in its A8R8G8B8
// place: a row decodes with four lookups a pixel, without the divisions of `Expand`. An absent
// channel has the mask 0 and its fixed value in entry 0.
struct DecodeTable {
  // 256 entries suffice because no channel in kFormats has more than eight bits.
  std::array<std::array<uint32_t, 256>, 4> values{};
  std::array<uint32_t, 4> masks{};
  std::array<uint8_t, 4> shifts{};
};

DecodeTable MakeDecodeTable(const PixelFormat& format) {
  DecodeTable table;
  const ChannelLayout channels[4] = {format.alpha, format.red, format.green, format.blue};
  for (int c = 0; c < 4; ++c) {
    const ChannelLayout channel = channels[c];
    const uint32_t place = 24 - 8 * c;
    table.masks[c] = channel.bits == 0 ? 0 : (1u << channel.bits) - 1;
    table.shifts[c] = channel.shift;
    // An absent channel has the mask 0, so this runs once and stores its fixed value, 255 for
    // alpha and 0 for a colour.
    for (uint32_t value = 0; value <= table.masks[c]; ++value)
      table.values[c][value] = Expand(value << channel.shift, channel, c == 0 ? 255 : 0) << place;
  }
  return table;
}

// The tables of the formats above, made once; null for a format record of another origin.
const DecodeTable* FindDecodeTable(const PixelFormat& format) {
  static const auto tables = [] {
    std::array<DecodeTable, std::size(kFormats)> made;
    for (size_t i = 0; i < std::size(kFormats); ++i) made[i] = MakeDecodeTable(kFormats[i]);
    return made;
  }();
  // Compares addresses, not contents: a copy of a table entry finds nothing and is decoded pixel
  // by pixel, with the same result.
  for (size_t i = 0; i < std::size(kFormats); ++i)
    if (&kFormats[i] == &format) return &tables[i];
  return nullptr;
}

void DecodeRowByTable(const DecodeTable& table, int bytesPerPixel, const uint8_t* source, uint32_t* destination,
                      int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t raw = ReadRaw(source + i * bytesPerPixel, bytesPerPixel);
    uint32_t argb = 0;
    // The channels occupy separate bytes, so OR joins them without carries.
    for (int c = 0; c < 4; ++c) argb |= table.values[c][(raw >> table.shifts[c]) & table.masks[c]];
    destination[i] = argb;
  }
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

// Bits that belong to no channel are written as 0. For D3DFMT_R5G6B5, 0xFFFF0000 becomes 31 << 11
// = 0xF800, stored as bytes 0x00, 0xF8.
void EncodePixel(const PixelFormat& format, uint32_t argb, uint8_t* pixel) {
  const uint32_t raw = Reduce(argb >> 24, format.alpha) | Reduce((argb >> 16) & 0xFF, format.red) |
                       Reduce((argb >> 8) & 0xFF, format.green) | Reduce(argb & 0xFF, format.blue);
  WriteRaw(pixel, format.bytesPerPixel, raw);
}

void DecodeRow(const PixelFormat& format, const uint8_t* source, uint32_t* destination, int count) {
  if (format.IsArgb32()) {
    // One pass over the row: a frame's rows go through here on every Present.
    const uint32_t opaque = format.HasAlpha() ? 0 : 0xFF000000u;
    // The source is read through memcpy, so its rows need no 4-byte alignment.
    for (int i = 0; i < count; ++i) {
      uint32_t pixel;
      std::memcpy(&pixel, source + size_t(i) * 4, 4);
      destination[i] = pixel | opaque;
    }
    return;
  }
  if (const DecodeTable* table = FindDecodeTable(format)) {
    DecodeRowByTable(*table, format.bytesPerPixel, source, destination, count);
    return;
  }
  for (int i = 0; i < count; ++i) destination[i] = DecodePixel(format, source + i * format.bytesPerPixel);
}

}  // namespace vost::d3d8
