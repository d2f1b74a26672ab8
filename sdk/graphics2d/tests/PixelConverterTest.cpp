/*
 * Compares each listed pixel converter with a reference model, exhaustively for 8-bit and 16-bit
 * sources and by sample for 32-bit ones. The list macro yields a table of names, function pointers
 * and format codes; Convert runs one entry on a single pixel, and Find looks entries up for the
 * hand-worked values. Two further tests cover three-byte reads and the widening of 4-bit alpha.
 */
#include "sdk/graphics2d/PixelConverter.h"

#include <gtest/gtest.h>

#include <random>

#include "sdk/graphics2d/kernels/tests/ReferenceModel.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {
namespace {

using Converter = BYTE* (*)(const BYTE*, BYTE*);

struct NamedConverter {
  const char* name;
  Converter convert;
  uint32_t dst, src;
};

#define VOST_LIST_CONVERTER(D, S, Read) \
  {#D "_" #S, &ConvertPixel_##D##_##S, Format::D::kCode, Format::S::kCode},
const NamedConverter kConverters[] = {VOST_PIXEL_CONVERTERS(VOST_LIST_CONVERTER)};
#undef VOST_LIST_CONVERTER

// The value is laid out low byte first, so a 16-bit source finds its pixel in the first two bytes.
// The converter must also return the destination pointer it was given.
uint32_t Convert(Converter convert, uint32_t dstFormat, uint32_t value) {
  BYTE src[4], dst[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  std::memcpy(src, &value, 4);
  EXPECT_EQ(convert(src, dst), dst);
  return Reference::ReadPixel(dstFormat, dst);
}

// An unknown name throws, so a misspelt case fails its test instead of being skipped.
const NamedConverter& Find(const std::string& name) {
  for (const auto& c : kConverters)
    if (name == c.name) return c;
  throw std::runtime_error(name);
}

TEST(PixelConverter, EveryConverterFollowsTheChannelRules) {
  // The fixed seed draws the same sample on each run.
  std::mt19937 random(7);
  for (const auto& c : kConverters) {
    // Every 16-bit and 8-bit source value, a sample of the 32-bit ones.
    const int count = Reference::BytesPerPixel(c.src) <= 2 ? 1 << (8 * Reference::BytesPerPixel(c.src)) : 5000;
    for (int i = 0; i < count; ++i) {
      const uint32_t v = Reference::BytesPerPixel(c.src) <= 2 ? uint32_t(i) : uint32_t(random());
      // A destination without alpha drops the source's; a 32-bit source then reads 3 bytes only.
      const uint32_t expected = Reference::Pack(c.dst, Reference::Expand(c.src, v));
      ASSERT_EQ(Convert(c.convert, c.dst, v), expected) << c.name << " of " << std::hex << v;
    }
  }
}

// Alpha and colour widen differently: A4R4G4B4 0x8421 gives alpha 8 * 16 + 15 = 0x8F but red 4 *
// 16 = 0x40.
TEST(PixelConverter, ListedValues) {
  struct Case {
    const char* name;
    uint32_t in, out;
  } cases[] = {
      {"A8R8G8B8_R5G6B5", 0xFFFF, 0xFFF8FCF8},   {"A8R8G8B8_A4R4G4B4", 0x1000, 0x1F000000},
      {"A8R8G8B8_A4R4G4B4", 0x0FFF, 0x00F0F0F0}, {"A8R8G8B8_A4R4G4B4", 0x8421, 0x8F402010},
      {"A8R8G8B8_A4R4G4B4", 0xFFFF, 0xFFF0F0F0}, {"A1R5G5B5_A8R8G8B8", 0x01000000, 0x8000},
      {"A1R5G5B5_A8R8G8B8", 0x00FFFFFF, 0x7FFF}, {"A4R4G4B4_A8R8G8B8", 0x8FFFFFFF, 0x8FFF},
      {"A8R8G8B8_A1R5G5B5", 0x8000, 0xFF000000}, {"A8R8G8B8_A1R5G5B5", 0x7FFF, 0x00F8F8F8},
      {"A8R8G8B8_A8R3G3B2", 0x80FF, 0x80E0E0C0}, {"A8R3G3B2_A4R4G4B4", 0xF0FF, 0xFF1F},
      {"X4R4G4B4_A1R5G5B5", 0x0000, 0xF000},     {"X1R5G5B5_R5G6B5", 0x07E0, 0x03E0},
      {"A8R8G8B8_X1R5G5B5", 0x001F, 0xFF0000F8}, {"R5G6B5_X1R5G5B5", 0x001F, 0x001F},
      {"A1R5G5B5_R5G6B5", 0xFFFF, 0xFFFF},       {"X1R5G5B5_A4R4G4B4", 0x0FFF, 0x7BDE},
  };
  for (const auto& c : cases) {
    const NamedConverter& conv = Find(c.name);
    EXPECT_EQ(Convert(conv.convert, conv.dst, c.in), c.out) << c.name;
  }
}

TEST(PixelConverter, ThreeByteSourcesAreReadWithoutTheirFourthByte) {
  // The last byte of a buffer: a converter reading four bytes would step outside it.
  const BYTE rgb[3] = {0xFF, 0xFF, 0xFF};
  BYTE out[2];
  ConvertPixel_R5G6B5_A8R8G8B8(rgb, out);
  EXPECT_EQ(out[0] | out[1] << 8, 0xFFFF);
}

// A non-zero alpha a widens to a * 16 + 15, so 1 gives 31 and 15 gives 255, while 0 stays 0 and
// the pixel remains fully transparent.
TEST(PixelConverter, ExpandAlphaOfA4R4G4B4) {
  const struct {
    uint16_t pixel;
    int alpha;
  } cases[] = {{0x0FFF, 0}, {0x1000, 31}, {0x7ABC, 127}, {0xF000, 255}};
  for (const auto& c : cases) {
    BYTE p[2] = {BYTE(c.pixel), BYTE(c.pixel >> 8)};
    EXPECT_EQ(ExpandAlpha_A4R4G4B4(p), c.alpha) << std::hex << c.pixel;
  }
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
