#include "sdk/graphics2d/kernels/ExactDiv255.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {
namespace {

// The vector division stands in for every alpha product lookup, so it must agree with x * y / 255
// for every pair of bytes; eight y at a time, one per lane.
TEST(ExactDiv255Test, EveryProductOfTwoBytes) {
  int mismatches = 0;
  for (int x = 0; x < 256; ++x) {
    for (int y0 = 0; y0 < 256; y0 += 8) {
      alignas(16) uint16_t lanes[8];
      for (int k = 0; k < 8; ++k) lanes[k] = uint16_t(x * (y0 + k));
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), Div255(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes))));
      for (int k = 0; k < 8; ++k) {
        const int y = y0 + k;
        if (lanes[k] != x * y / 255) {
          ++mismatches;
          ADD_FAILURE() << x << " * " << y << " / 255 gave " << lanes[k];
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
