#pragma once

#include <emmintrin.h>

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// floor(x / 255) in every unsigned 16-bit lane x <= 65025 (a product of two bytes), exactly: the high
// half of x * 0x8081 shifted by 7, which is x * 0x8081 / 2^23. A lookup in the alpha product table is
// Div255 of the product.
inline __m128i Div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(0x8081))), 7); }

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
