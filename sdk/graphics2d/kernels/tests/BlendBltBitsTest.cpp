#include "sdk/graphics2d/kernels/BlendBltBits.h"

#include "sdk/graphics2d/kernels/tests/KernelTestSupport.h"
#include "sdk/graphics2d/kernels/tests/OnePixel.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {
namespace {

class BlendBltBitsTest : public KernelTest {};

struct BlendCase {
  OnePixelTransfer t;
  int opacity;
  OnePixel out;
};

void CheckCases(const std::vector<BlendCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(c.t.Blend(c.opacity), c.out)
        << c.t.dstFormat << " <- " << c.t.srcFormat << std::hex << " dst 0x" << c.t.dst << " src 0x" << c.t.src
        << std::dec << " o " << c.opacity;
  }
}

constexpr auto kNone = std::nullopt;

TEST_F(BlendBltBitsTest, PerPixelModes) {
  OverrideKernelFeatureBits(0);
  CheckCases({
      {{20, 20, 0x123456, 0xABCDEF}, 300, {0xABCDEF, -1}},
      {{20, 20, 0x123456, 0xABCDEF}, -5, {0x123456, -1}},
      {{20, 20, 0xA0B0C0, 0x102030}, 128, {0x576777, -1}},
      {{20, 20, 0x646464, 0x646464}, 128, {0x646464, -1}},
      {{20, 20, 0x646464, 0x646465}, 128, {0x636363, -1}},
      {{20, 20, 0x000000, 0xFFFFFF, 128}, 255, {0x808080, -1}},               // SrcAlpha
      {{20, 20, 0x000000, 0xFFFFFF, 100, 0}, 200, {0xFFFFFF, 45}},            // SrcDstAlpha
      {{20, 20, 0x000000, 0xFFFFFF, 100, 0}, 100, {0x000000, 0}},
      {{20, 20, 0x000000, 0x00FF00, kNone, kNone, true, 0xFF00FF00}, 255, {0x000000, -1}},  // ColorKey
      {{20, 20, 0x000000, 0x00FF00, kNone, kNone, true, 0x0000FF00}, 255, {0x00FF00, -1}},
      {{20, 20, 0x123456, 0xFFFFFF, kNone, 0}, 128, {0xFFFFFF, 128}},          // DstAlpha
      {{20, 20, 0x000000, 0xFFFFFF, kNone, 255}, 128, {0x808080, 255}},
      {{20, 20, 0x000000, 0xFFFFFF, kNone, 100}, 128, {0xB8B8B8, 177}},
      {{20, 20, 0x123456, 0x123456, kNone, 0}, 100, {0x123456, 100}},
      {{20, 21, 0x000000, 0x01FFFFFF, kNone, 0}, 100, {0xFFFFFF, 0}},
  });
}

TEST_F(BlendBltBitsTest, ThirtyTwoAndTwentyFourBitDestinations) {
  OverrideKernelFeatureBits(0);
  CheckCases({
      {{21, 21, 0x80102030, 0x40A0B0C0}, 200, {0x983E4E5E, -1}},
      {{21, 20, 0x00123456, 0xFFFFFF}, 128, {0x80FFFFFF, -1}},
      {{21, 20, 0xFF000000, 0xFFFFFF}, 128, {0xFF808080, -1}},
      {{21, 20, 0x00123456, 0xABCDEF}, 255, {0xFFABCDEF, -1}},
      {{21, 21, 0x7F123456, 0x7F123456}, 77, {0x7F123456, -1}},
      {{21, 23, 0xFFF8FCF8, 0xFFFF}, 100, {0xFFF8FCF8, -1}},
      {{21, 23, 0x80F8FCF8, 0xFFFF}, 100, {0xB1F6FAF6, -1}},
      {{21, 21, 0x12345678, 0x00FFFFFF}, 255, {0x12345678, -1}},
      {{21, 21, 0x80000000, 0xFFFFFFFF, kNone, 200}, 128, {0xFFB8B8B8, 177}},
      {{21, 21, 0x00000000, 0x80FFFFFF, kNone, 200}, 255, {0xFFFFFFFF, 128}},
      {{22, 20, 0xAB123456, 0x654321}, 255, {0x00654321, -1}},
      {{22, 22, 0xAB123456, 0xCD654321}, 255, {0xCD654321, -1}},
      {{22, 20, 0xAB000000, 0xFFFFFF}, 128, {0xAB808080, -1}},
      {{22, 22, 0xAB123456, 0xCD123456}, 255, {0xAB123456, -1}},
      {{22, 22, 0xAB123456, 0xCD123456, kNone, 5}, 255, {0x00123456, 255}},
      {{22, 21, 0xAB000000, 0x80FFFFFF}, 255, {0xAB808080, -1}},
      {{22, 21, 0xAB123456, 0xFF654321}, 255, {0x00654321, -1}},
      {{20, 26, 0x000000, 0x8F00}, 255, {0x860000, -1}},
      {{20, 21, 0x000000, 0x80FFFFFF}, 255, {0x808080, -1}},
      {{20, 23, 0x000000, 0xFFFF}, 255, {0xF8FCF8, -1}},
      {{20, 24, 0x000000, 0x001F}, 255, {0x0000F8, -1}},
      {{20, 25, 0x000000, 0xFFFF}, 128, {0x7C7C7C, -1}},
      {{20, 25, 0x000000, 0x7FFF}, 128, {0x000000, -1}},
      {{20, 21, 0x123456, 0x0000FF00, kNone, kNone, true, 0x0000FF00}, 255, {0x123456, -1}},
      {{20, 21, 0x123456, 0xFF00FF00, kNone, kNone, true, 0x0000FF00}, 255, {0x00FF00, -1}},
  });
}

TEST_F(BlendBltBitsTest, SixteenBitDestinations) {
  OverrideKernelFeatureBits(0);
  CheckCases({
      {{23, 20, 0x0000, 0xFFFFFF}, 128, {0x8410, -1}},
      {{23, 21, 0x001F, 0x80FF0000}, 255, {0x800F, -1}},
      {{23, 20, 0xFFFF, 0xF8FCF8}, 100, {0xFFFF, -1}},
      {{23, 20, 0xFFFF, 0xF9FCF8}, 100, {0xF7DE, -1}},
      {{25, 21, 0x8000, 0x80FFFFFF}, 255, {0xC210, -1}},
      {{25, 21, 0x0000, 0x80FFFFFF}, 255, {0xFFFF, -1}},
      {{24, 24, 0x0000, 0x001F}, 128, {0x000F, -1}},
      {{24, 24, 0x0000, 0x801F}, 255, {0x801F, -1}},
      {{24, 23, 0x7C00, 0x001F}, 255, {0x001F, -1}},
      {{23, 26, 0x0000, 0x8F00}, 255, {0x8000, -1}},
      {{23, 20, 0x0000, 0x00FF00, kNone, kNone, true, 0xFF00FF00}, 255, {0x0000, -1}},
      {{23, 20, 0x0000, 0x00FF00, kNone, kNone, true, 0x0000FF00}, 255, {0x07E0, -1}},
      {{23, 20, 0x0000, 0xFFFFFF, 128}, 255, {0x8410, -1}},
      {{23, 20, 0x0000, 0xFFFFFF, kNone, 0}, 128, {0xFFFF, 128}},
      {{23, 20, 0x0000, 0xFFFFFF, kNone, 255}, 128, {0x8410, 255}},
      {{25, 20, 0x8000, 0xFFFFFF, kNone, 200}, 128, {0xC631, 227}},
      {{25, 20, 0x0000, 0xFFFFFF, kNone, 200}, 128, {0xFFFF, 128}},
      {{23, 20, 0x1234, 0xFFFFFF, 100, 50}, 100, {0x1234, 50}},
  });
}

TEST_F(BlendBltBitsTest, FourFourFourFourAndThreeThreeTwoDestinations) {
  CheckCases({
      {{26, 26, 0x8F00, 0x8F00}, 200, {0x8F00, -1}},
      {{26, 20, 0x0000, 0x563412}, 255, {0xF531, -1}},
      {{27, 23, 0x00, 0xFFFF}, 255, {0xFF, -1}},
      {{27, 23, 0x00, 0xFFFF}, 128, {0x6D, -1}},
      {{26, 21, 0x1234, 0x00FFFFFF}, 255, {0x1234, -1}},
      {{26, 21, 0x1234, 0x00FFFFFF, 255}, 255, {0x1234, -1}},
      {{26, 21, 0x1234, 0x00FFFFFF, kNone, 7}, 255, {0x1234, 7}},
      {{29, 21, 0x1234, 0x80FFFFFF, kNone, 0}, 255, {0xFFFF, 128}},           // DstAlpha onto byte 0
      {{30, 30, 0x0123, 0x0456}, 255, {0x0456, -1}},                          // X4 copies the word
      {{30, 20, 0x0123, 0x000000, 100, 50}, 100, {0x0123, 50}},
      {{27, 23, 0x00, 0x07E0, kNone, kNone, true, 0x0000FC00}, 255, {0x1C, -1}},
      {{27, 23, 0x00, 0x07E0, kNone, kNone, true, 0xFF00FC00}, 255, {0x00, -1}},
      {{26, 24, 0x0000, 0x001F}, 255, {0xF00F, -1}},
  });
}

TEST_F(BlendBltBitsTest, VectorKernelListedValues) {
  OverrideKernelFeatureBits(1);
  // X8R8G8B8 with a mask of 255 at opacity 255: 254 in the groups of 8, exact after them.
  std::vector<uint8_t> dst(36, 0), src(36, 255), mask(9, 255);
  BlendBltBits(22, 22, dst.data(), src.data(), nullptr, mask.data(), false, 0, 36, 36, 0, 9, 255, 9, 1, 9, 1, 0, 0,
               {0, 0, 9, 1}, {0, 0, 9, 1});
  EXPECT_EQ(dst[0], 254);
  EXPECT_EQ(dst[31], 254);
  EXPECT_EQ(dst[32], 255);
  // X1R5G5B5 at opacity 0: the vector part clears bit 15, the per-pixel tail keeps it.
  std::vector<uint16_t> words(5, 0x9234), from(5, 0x0765);
  BlendBltBits(24, 24, reinterpret_cast<BYTE*>(words.data()), reinterpret_cast<const BYTE*>(from.data()), nullptr,
               nullptr, false, 0, 10, 10, 0, 0, 0, 5, 1, 5, 1, 0, 0, {0, 0, 5, 1}, {0, 0, 5, 1});
  EXPECT_EQ(words[0], 0x1234);
  EXPECT_EQ(words[4], 0x9234);
  // A mask byte of 200 at opacity 100 weighs 45 (the product rule would give 78).
  std::vector<uint8_t> d8(32, 0), s8(32, 255), m8(8, 200);
  BlendBltBits(22, 22, d8.data(), s8.data(), nullptr, m8.data(), false, 0, 32, 32, 0, 8, 100, 8, 1, 8, 1, 0, 0,
               {0, 0, 8, 1}, {0, 0, 8, 1});
  EXPECT_EQ(d8[0], 255 * 45 / 256);
}

TEST_F(BlendBltBitsTest, HandOverToTheVectorKernels) {
  // A row of 8 X8R8G8B8 pixels: the vector kernel leaves 126 where the per-pixel rule gives 127.
  std::vector<uint8_t> dst(32, 255), src(32, 0), dstAlpha(8, 255);
  auto blend = [&](DWORD features, bool key, uint8_t* dA) {
    std::fill(dst.begin(), dst.end(), 255);
    OverrideKernelFeatureBits(features);
    BlendBltBits(22, 22, dst.data(), src.data(), dA, nullptr, key, 0, 32, 32, 8, 0, 128, 8, 1, 8, 1, 0, 0,
                 {0, 0, 8, 1}, {0, 0, 8, 1});
    return dst[0];
  };
  EXPECT_EQ(blend(1, false, nullptr), 126);
  EXPECT_EQ(blend(3, false, nullptr), 126);
  EXPECT_EQ(blend(0, false, nullptr), 127);
  EXPECT_EQ(blend(1, true, nullptr), 127);            // the colour key keeps the per-pixel path
  EXPECT_EQ(blend(1, false, dstAlpha.data()), 127);   // so does a destination plane
}

// The feature bits of each vector set this processor has: SSE2, AVX2, AVX-512. Ask before the
// tests override the bits.
std::vector<DWORD> VectorSetsHere() {
  const DWORD found = Auxiliary::CCPUID::GetInstance()->m_Feature;
  return {4u, 4u | (found & Auxiliary::CCPUID::kAVX2),
          4u | (found & (Auxiliary::CCPUID::kAVX2 | Auxiliary::CCPUID::kAVX512))};
}

// A8R8G8B8 pixels, `width` a row, blended over a copy of `dst` (X8R8G8B8 or R5G6B5) by the kernels of
// the given feature bits (0: the per-pixel rule): plain, through a source alpha plane, or with a key.
struct RowsBlend {
  uint32_t dstFormat;
  int width, height;
  const std::vector<uint8_t>& src;
  const uint8_t* plane;
  const DWORD* key;

  std::vector<uint8_t> operator()(DWORD features, std::vector<uint8_t> dst, int opacity) const {
    const int bytes = dstFormat == 22 ? 4 : 2;
    OverrideKernelFeatureBits(features);
    BlendBltBits(dstFormat, 21, dst.data(), src.data(), nullptr, plane, key != nullptr, key ? *key : 0,
                 width * bytes, width * 4, width, width, BYTE(opacity), width, height, width, height, 0, 0,
                 {0, 0, width, height}, {0, 0, width, height});
    return dst;
  }
};

// Rows wide enough for several steps of every vector set and a remainder (3 x 16 + 5 pixels), of
// A8R8G8B8 onto X8R8G8B8 and R5G6B5: plain, colour-keyed and through a source alpha plane, at full
// and partial opacity. The SSE2, AVX2 and AVX-512 rows (where the processor has them) give the
// per-pixel rule's bytes.
TEST_F(BlendBltBitsTest, WideRowsOfEveryVectorSetEqualThePerPixelRule) {
  constexpr int kWidth = 53, kHeight = 4;
  constexpr DWORD kKey = 0xFF00FF00u;
  const std::vector<DWORD> sets = VectorSetsHere();
  std::mt19937 random(62);
  for (const uint32_t dstFormat : {22u, 23u}) {
    const int bytes = dstFormat == 22 ? 4 : 2;
    for (const int form : {0, 1, 2}) {  // plain, colour key, source alpha plane
      for (const int opacity : {255, 254, 160, 1}) {
        std::vector<uint8_t> src(size_t(kWidth) * kHeight * 4), dst(size_t(kWidth) * kHeight * bytes),
            plane(size_t(kWidth) * kHeight);
        for (auto& b : dst) b = uint8_t(random());
        for (size_t i = 0; i < plane.size(); ++i) {
          for (int c = 0; c < 3; ++c) src[4 * i + c] = uint8_t(random());
          src[4 * i + 3] = uint8_t(EdgyByte(random));
          plane[i] = uint8_t(EdgyByte(random));
          if (i % 7 == 3) std::memcpy(&src[4 * i], &kKey, 4);
        }
        const RowsBlend blend{dstFormat, kWidth, kHeight, src, form == 2 ? plane.data() : nullptr,
                              form == 1 ? &kKey : nullptr};
        const std::vector<uint8_t> expected = blend(0, dst, opacity);
        for (const DWORD set : sets)
          EXPECT_EQ(expected, blend(set, dst, opacity)) << "format " << dstFormat << ", form " << form
                                                        << ", opacity " << opacity << ", features " << set;
      }
    }
  }
}

// The rows' arithmetic for every source byte under every alpha over every destination byte, at
// opacity 254 (the rows below full opacity, every weight they mix with: 0 to 254; the full-opacity
// rows mix alike and copy at 255, as the wide rows check), onto X8R8G8B8: one frame an alpha, 86
// rows of 256 pixels, the source's blue, green and red bytes x, x + 86 and x + 172 down the rows,
// the destination's y, y + 86 and y + 172 along the columns (so the three channels meet every pair
// of bytes between them, and the diagonal under alpha 255 equals the destination) and its fourth
// byte varied. Every vector set gives the per-pixel rule's bytes.
TEST_F(BlendBltBitsTest, EveryByteUnderEveryAlphaOverEveryByteEqualsThePerPixelRule) {
  constexpr int kRows = 86, kColumns = 256, kOpacity = 254;
  const auto channels = [](int v, int fourth) {
    return std::array<uint8_t, 4>{uint8_t(v), uint8_t(v + kRows), uint8_t(v + 2 * kRows), uint8_t(fourth)};
  };
  const auto at = [](int row, int column) { return (size_t(row) * kColumns + column) * 4; };
  std::vector<uint8_t> src(at(kRows, 0)), dst(src.size());
  for (int x = 0; x < kRows; ++x)
    for (int y = 0; y < kColumns; ++y) std::memcpy(&dst[at(x, y)], channels(y, x * 31 + y).data(), 4);
  const std::vector<DWORD> sets = VectorSetsHere();
  const RowsBlend blend{22, kColumns, kRows, src, nullptr, nullptr};
  int failures = 0;
  for (int alpha = 0; alpha < 256 && failures < 4; ++alpha) {
    for (int x = 0; x < kRows; ++x)
      for (int y = 0; y < kColumns; ++y) std::memcpy(&src[at(x, y)], channels(x, alpha).data(), 4);
    const std::vector<uint8_t> expected = blend(0, dst, kOpacity);
    for (const DWORD set : sets) {
      const std::vector<uint8_t> out = blend(set, dst, kOpacity);
      const auto [wrong, right] = std::mismatch(out.begin(), out.end(), expected.begin());
      if (wrong == out.end()) continue;
      ++failures;
      const size_t byte = size_t(wrong - out.begin());
      ADD_FAILURE() << "alpha " << alpha << ", features " << set << ": source row " << byte / 4 / kColumns
                    << ", destination column " << byte / 4 % kColumns << ", byte " << byte % 4 << " is "
                    << int(*wrong) << ", not " << int(*right);
    }
  }
}

TEST_F(BlendBltBitsTest, RefusedPairsAndNullPlanes) {
  uint8_t a[4] = {1, 2, 3, 4}, b[4] = {9, 9, 9, 9};
  const RECT r{0, 0, 1, 1};
  for (auto [d, s] : {std::pair{28u, 21u}, {103u, 21u}, {21u, 28u}, {21u, 103u}}) {
    EXPECT_FALSE(BlendBltBits(d, s, b, a, nullptr, nullptr, false, 0, 4, 4, 0, 0, 255, 1, 1, 1, 1, 0, 0, r, r));
  }
  EXPECT_FALSE(BlendBltBits(21, 21, b, nullptr, nullptr, nullptr, false, 0, 4, 4, 0, 0, 255, 1, 1, 1, 1, 0, 0, r, r));
  EXPECT_TRUE(BlendBltBits(21, 21, b, a, nullptr, nullptr, false, 0, 4, 4, 0, 0, 255, 1, 1, 1, 1, 0, 0,
                           {5, 5, 9, 9}, r));
  EXPECT_EQ(b[0], 9);
}

TEST_F(BlendBltBitsTest, CalcBltRect) {
  RECT out;
  CalcBltRect(&out, 100, 100, 10, 10, -4, 2, {0, 0, 10, 10}, {0, 0, 100, 100});
  EXPECT_EQ(std::vector<LONG>({out.left, out.top, out.right, out.bottom}), std::vector<LONG>({0, 2, 6, 12}));
  const RECT kNone = CalcBltBitsRect(28, 21, false, 100, 100, 10, 10, 0, 0, {0, 0, 10, 10}, {0, 0, 100, 100});
  EXPECT_EQ(kNone.right, 0);
  const RECT some = CalcBltBitsRect(21, 23, false, 100, 100, 10, 10, 95, 0, {0, 0, 10, 10}, {0, 0, 100, 100});
  EXPECT_EQ(std::vector<LONG>({some.left, some.top, some.right, some.bottom}), std::vector<LONG>({95, 0, 100, 10}));
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
