#pragma once

#include <emmintrin.h>

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// floor(x / 255) in every unsigned 16-bit lane x <= 65025 (a product of two bytes), exactly: the high
// half of x * 0x8081 shifted by 7, which is x * 0x8081 / 2^23. A lookup in the alpha product table is
// Div255 of the product.
inline __m128i Div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(0x8081))), 7); }

// floor(s * w / 255) for a byte s and a weight w <= 254 in one multiply: the high half of
// s * (w * 257 + 1). The factor of weight 255 (65536) does not fit in a lane and comes out 0.
// The complement's factor, (255 - w) * 257 + 1, is 65536 - w * 257: the negation of w * 257.
struct ScaleFactors {
  __m128i weight, complement;
};
inline ScaleFactors ScaleFactorsOf(__m128i w) {
  const __m128i w257 = _mm_or_si128(w, _mm_slli_epi16(w, 8));
  return {_mm_add_epi16(w257, _mm_set1_epi16(1)), _mm_sub_epi16(_mm_setzero_si128(), w257)};
}
inline __m128i ScaledBy(__m128i s, __m128i factor) { return _mm_mulhi_epu16(s, factor); }

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
