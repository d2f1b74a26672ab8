#include "sdk/graphics2d/kernels/BlendRowsSse2.h"

#include <emmintrin.h>

#include <cstring>

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

namespace {

// floor(x / 255) for every 16-bit lane x <= 65025, exactly: (x + 1 + (x >> 8)) >> 8. A lookup in the
// alpha product table is Div255 of the product.
inline __m128i Div255(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's 32-bit lane weight, spread over the four 16-bit channel lanes of its pixel.
inline void SpreadWeights(__m128i weight32, __m128i* low, __m128i* high) {
  const __m128i pairs = _mm_shufflehi_epi16(_mm_shufflelo_epi16(weight32, 0xA0), 0xA0);
  *low = _mm_unpacklo_epi32(pairs, pairs);
  *high = _mm_unpackhi_epi32(pairs, pairs);
}

// T[e][s] + T[255 - e][d] for every byte of four pixels.
inline __m128i MixChannels(__m128i s, __m128i d, __m128i weight32) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  __m128i wLow, wHigh;
  SpreadWeights(weight32, &wLow, &wHigh);
  auto half = [&](__m128i sh, __m128i dh, __m128i w) {
    return _mm_add_epi16(Div255(_mm_mullo_epi16(sh, w)), Div255(_mm_mullo_epi16(dh, _mm_sub_epi16(full, w))));
  };
  return _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), wLow),
                          half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), wHigh));
}

inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
  return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// The opacity of four pixels in 32-bit lanes: the global one, times the mask bytes when there are.
inline __m128i OpacityOfFour(const BYTE* mask, BYTE opacity) {
  const __m128i o = _mm_set1_epi32(opacity);
  if (!mask) return o;
  int32_t m;
  std::memcpy(&m, mask, 4);
  const __m128i zero = _mm_setzero_si128();
  return Div255(_mm_mullo_epi16(o, _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(m), zero), zero)));
}

// Plain (or ColorKey) for four A8R8G8B8 pixels over four opaque destination pixels in 8-bit form: the new forms
// (a partial blend keeps byte 3, a full-weight copy writes it 0) and the lanes to leave unchanged.
struct FourPixels {
  __m128i form, keep;
};
inline FourPixels PlainOverOpaque(__m128i s, __m128i d, __m128i opacity, const DWORD* colorKey) {
  const __m128i colorBytes = _mm_set1_epi32(0x00FFFFFF), opaque = _mm_set1_epi32(255);
  const __m128i a = _mm_srli_epi32(s, 24);
  const __m128i weight = Div255(_mm_mullo_epi16(a, opacity));
  const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(s, colorBytes), _mm_and_si128(d, colorBytes)),
                                     _mm_cmpeq_epi32(a, opaque));
  __m128i keep = _mm_or_si128(same, _mm_cmpeq_epi32(weight, _mm_setzero_si128()));
  if (colorKey) keep = _mm_or_si128(keep, _mm_cmpeq_epi32(s, _mm_set1_epi32(int(*colorKey))));
  const __m128i blended = Select(colorBytes, MixChannels(s, d, weight), d);
  return {Select(_mm_cmpeq_epi32(weight, opaque), _mm_and_si128(s, colorBytes), blended), keep};
}

// R5G6B5 words in 32-bit lanes to and from their 8-bit forms.
inline __m128i ExpandR5G6B5(__m128i v) {
  const __m128i b = _mm_and_si128(_mm_slli_epi32(v, 3), _mm_set1_epi32(0xF8));
  const __m128i g = _mm_and_si128(_mm_slli_epi32(v, 5), _mm_set1_epi32(0xFC00));
  const __m128i r = _mm_and_si128(_mm_slli_epi32(v, 8), _mm_set1_epi32(0xF80000));
  return _mm_or_si128(_mm_or_si128(b, g), _mm_or_si128(r, _mm_set1_epi32(int(0xFF000000))));
}
inline __m128i PackR5G6B5(__m128i form) {
  const __m128i r = _mm_and_si128(_mm_srli_epi32(form, 8), _mm_set1_epi32(0xF800));
  const __m128i g = _mm_and_si128(_mm_srli_epi32(form, 5), _mm_set1_epi32(0x07E0));
  const __m128i b = _mm_and_si128(_mm_srli_epi32(form, 3), _mm_set1_epi32(0x001F));
  return _mm_or_si128(_mm_or_si128(r, g), b);
}

}  // namespace

int BlendRowArgbOverXrgb(BYTE* dst, const BYTE* src, const BYTE* mask, const DWORD* colorKey, int width,
                         BYTE opacity) {
  const int grouped = width & ~3;
  for (int i = 0; i < grouped; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * i));
    const FourPixels out = PlainOverOpaque(s, d, OpacityOfFour(mask ? mask + i : nullptr, opacity), colorKey);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), Select(out.keep, d, out.form));
  }
  return grouped;
}

int BlendRowArgbOverR5G6B5(BYTE* dst, const BYTE* src, const BYTE* mask, const DWORD* colorKey, int width,
                           BYTE opacity) {
  const __m128i zero = _mm_setzero_si128();
  const int grouped = width & ~3;
  for (int i = 0; i < grouped; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
    const __m128i words = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + 2 * i)), zero);
    const FourPixels out = PlainOverOpaque(s, ExpandR5G6B5(words), OpacityOfFour(mask ? mask + i : nullptr, opacity), colorKey);
    // Sign-extending the low halves lets the signed pack keep all 16 bits.
    const __m128i result = Select(out.keep, words, PackR5G6B5(out.form));
    const __m128i extended = _mm_srai_epi32(_mm_slli_epi32(result, 16), 16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_packs_epi32(extended, extended));
  }
  return grouped;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
