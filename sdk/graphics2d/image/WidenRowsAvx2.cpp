// This file alone of the image code is compiled for AVX2.
#include <immintrin.h>

#include "sdk/graphics2d/image/WidenRows.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

int WidenRgbRowAvx2(BYTE* dest, const BYTE* src, const BYTE* alpha, BYTE fourth, const DWORD* key, int width) {
  // Each 128-bit half takes four triples (12 of its 16 bytes) and spreads them over four pixels.
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 0, 1, 2, -128,
                                          3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
  const __m256i fill = _mm256_set1_epi32(static_cast<int>(DWORD(fourth) << 24));
  // A widened colour has a zero fourth byte, so all ones never matches when there is no key.
  const __m256i keyColour = _mm256_set1_epi32(key ? static_cast<int>(*key & 0x00FFFFFF) : -1);
  int x = 0;
  // The upper half reads bytes 12..27 of the step: ten pixels must remain.
  for (; x + 10 <= width; x += 8) {
    const BYTE* s = src + 3 * x;
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12));
    const __m256i colours = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), spread);
    const __m256i fourths =
        alpha ? _mm256_slli_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + x))), 24)
              : fill;
    const __m256i keyed = _mm256_slli_epi32(_mm256_cmpeq_epi32(colours, keyColour), 24);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + 4 * x),
                        _mm256_andnot_si256(keyed, _mm256_or_si256(colours, fourths)));
  }
  return x;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
