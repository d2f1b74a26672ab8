#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8/PixelFormat.h"

namespace vost::d3d8 {
namespace {

// A row decodes every value a narrow format can hold as the single-pixel decode does, which
// rounds each channel on its own.
TEST(PixelFormatTest, RowDecodeMatchesPixelDecodeForEveryValue) {
  for (D3DFORMAT id : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_R3G3B2, D3DFMT_A8,
                       D3DFMT_A8R3G3B2, D3DFMT_X4R4G4B4}) {
    const PixelFormat* format = FindPixelFormat(id);
    ASSERT_NE(nullptr, format) << id;
    const uint32_t values = 1u << (8 * format->bytesPerPixel);
    std::vector<uint8_t> row(size_t(values) * format->bytesPerPixel);
    for (uint32_t v = 0; v < values; ++v)
      for (int b = 0; b < format->bytesPerPixel; ++b) row[size_t(v) * format->bytesPerPixel + b] = uint8_t(v >> (8 * b));
    std::vector<uint32_t> decoded(values);
    DecodeRow(*format, row.data(), decoded.data(), int(values));
    for (uint32_t v = 0; v < values; ++v)
      ASSERT_EQ(DecodePixel(*format, &row[size_t(v) * format->bytesPerPixel]), decoded[v]) << id << " value " << v;
  }
}

// 32-bit rows, from any byte offset: an alpha channel kept, a missing one read as opaque.
TEST(PixelFormatTest, ThirtyTwoBitRowsDecodeAsTheirPixels) {
  for (D3DFORMAT id : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
    const PixelFormat* format = FindPixelFormat(id);
    ASSERT_NE(nullptr, format) << id;
    for (int count : {1, 7, 64, 131})
      for (int offset : {0, 1, 3}) {
        std::vector<uint8_t> bytes(size_t(count) * 4 + size_t(offset));
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);
        std::vector<uint32_t> decoded(size_t(count) + 1, 0xDEADBEEFu);
        DecodeRow(*format, bytes.data() + offset, decoded.data(), count);
        for (int i = 0; i < count; ++i)
          ASSERT_EQ(DecodePixel(*format, bytes.data() + offset + 4 * i), decoded[size_t(i)]) << id << " pixel " << i;
        EXPECT_EQ(0xDEADBEEFu, decoded[size_t(count)]) << "wrote past the row";
      }
  }
}

// Spot values: 4-bit channels widen by 17, a missing alpha reads opaque, 5 and 6 bits round.
TEST(PixelFormatTest, NarrowFormatsWidenToEightBits) {
  struct Case {
    D3DFORMAT format;
    uint16_t raw;
    uint32_t argb;
  };
  const Case cases[] = {
      {D3DFMT_A4R4G4B4, 0x8F3C, 0x88FF33CC},
      {D3DFMT_X4R4G4B4, 0x0F3C, 0xFFFF33CC},
      {D3DFMT_R5G6B5, 0xF81F, 0xFFFF00FF},
      {D3DFMT_R5G6B5, 0x0841, 0xFF080808},
      {D3DFMT_A1R5G5B5, 0x7C00, 0x00FF0000},
  };
  for (const Case& c : cases) {
    const uint8_t bytes[2] = {uint8_t(c.raw), uint8_t(c.raw >> 8)};
    uint32_t decoded = 0;
    DecodeRow(*FindPixelFormat(c.format), bytes, &decoded, 1);
    EXPECT_EQ(c.argb, decoded) << c.format << " " << c.raw;
  }
}

}  // namespace
}  // namespace vost::d3d8
