#include "sdk/graphics2d/kernels/ExactDiv255.h"
#include "platform/simd/Sse2Ops.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {
namespace {

// Applies f to every pair of bytes x, y (eight y at a time, one per lane) and counts the lanes that
// differ from x * w(y) / 255 truncated; pairs with y outside [yFirst, yLast] are not checked.
template <class LaneFunction, class Weight>
int CountMismatches(LaneFunction f, int yFirst, int yLast, Weight w) {
  int mismatches = 0;
  for (int x = 0; x < 256; ++x) {
    for (int y0 = 0; y0 < 256; y0 += 8) {
      alignas(16) uint16_t lanes[8];
      const __m128i ys = _mm_setr_epi16(short(y0), short(y0 + 1), short(y0 + 2), short(y0 + 3), short(y0 + 4),
                                        short(y0 + 5), short(y0 + 6), short(y0 + 7));
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), f(_mm_set1_epi16(short(x)), ys));
      for (int k = 0; k < 8; ++k) {
        const int y = y0 + k;
        if (y < yFirst || y > yLast || lanes[k] == x * w(y) / 255) continue;
        ++mismatches;
        ADD_FAILURE() << "x " << x << " y " << y << " gave " << lanes[k];
      }
    }
  }
  return mismatches;
}

// The vector products stand in for every alpha product lookup, so they must agree with x * y / 255
// for every pair of bytes they are used on.
TEST(ExactDiv255Test, DivisionOfEveryProductOfTwoBytes) {
  const auto divide = [](__m128i x, __m128i y) { return Div255<vost::simd::Sse2Ops>(_mm_mullo_epi16(x, y)); };
  EXPECT_EQ(CountMismatches(divide, 0, 255, [](int y) { return y; }), 0);
}

TEST(ExactDiv255Test, OneMultiplyProductsForWeightsBelow255) {
  const auto weighted = [](__m128i x, __m128i w) { return ScaledBy<vost::simd::Sse2Ops>(x, ScaleFactorsOf<vost::simd::Sse2Ops>(w).weight); };
  EXPECT_EQ(CountMismatches(weighted, 0, 254, [](int w) { return w; }), 0);
}

TEST(ExactDiv255Test, OneMultiplyProductsForComplementsBelow255) {
  const auto complement = [](__m128i x, __m128i w) { return ScaledBy<vost::simd::Sse2Ops>(x, ScaleFactorsOf<vost::simd::Sse2Ops>(w).complement); };
  EXPECT_EQ(CountMismatches(complement, 1, 255, [](int w) { return 255 - w; }), 0);
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
