#include "sdk/graphics2d/kernels/BlendRowsSse2.h"

#include <emmintrin.h>

#include <cstring>

#include "sdk/graphics2d/kernels/ExactDiv255.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

namespace {

// Four pixels as 16-bit channel lanes: pixels 0-1 in low, 2-3 in high.
struct Lanes {
  __m128i low, high;
};

inline Lanes Widen(__m128i v) {
  const __m128i zero = _mm_setzero_si128();
  return {_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)};
}

inline __m128i Product(__m128i x, __m128i y) { return Div255(_mm_mullo_epi16(x, y)); }

// T[w][s] + T[255 - w][d] in every channel lane, exact for weights 1..254 (the sum never exceeds 255);
// lanes of weight 0 or 255 come out wrong and are taken from elsewhere.
inline __m128i Mix(__m128i s, __m128i d, __m128i w) {
  const ScaleFactors f = ScaleFactorsOf(w);
  return _mm_add_epi16(ScaledBy(s, f.weight), ScaledBy(d, f.complement));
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
  return Product(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(m), zero), zero), o);
}

// Each pixel's 32-bit lane value repeated over its four channel lanes.
inline Lanes SpreadOverChannels(__m128i v) {
  const __m128i pairs = _mm_or_si128(v, _mm_slli_epi32(v, 16));
  return {_mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)};
}

// Plain (or ColorKey) for four A8R8G8B8 pixels over four opaque destination pixels in 8-bit form: the new forms
// (a partial blend keeps byte 3, a full-weight copy writes it 0) and the lanes to leave unchanged. When every
// pixel is kept or copied the blend is skipped: its lanes would not be chosen.
struct FourPixels {
  __m128i form, keep;
};
inline FourPixels PlainOverOpaque(__m128i s, __m128i d, __m128i opacity, const DWORD* colorKey) {
  const __m128i colorBytes = _mm_set1_epi32(0x00FFFFFF);
  const __m128i weight = Product(_mm_srli_epi32(s, 24), opacity);
  const __m128i full = _mm_cmpeq_epi32(weight, _mm_set1_epi32(255));
  const __m128i same = _mm_cmpeq_epi32(s, _mm_or_si128(d, _mm_set1_epi32(int(0xFF000000))));
  __m128i keep = _mm_or_si128(same, _mm_cmpeq_epi32(weight, _mm_setzero_si128()));
  if (colorKey) keep = _mm_or_si128(keep, _mm_cmpeq_epi32(s, _mm_set1_epi32(int(*colorKey))));
  const __m128i copy = _mm_and_si128(s, colorBytes);
  if (_mm_movemask_epi8(_mm_or_si128(keep, full)) == 0xFFFF) return {copy, keep};
  const Lanes w = SpreadOverChannels(weight), src = Widen(s), dst = Widen(d);
  const __m128i mixed = _mm_packus_epi16(Mix(src.low, dst.low, w.low), Mix(src.high, dst.high, w.high));
  return {Select(full, copy, Select(colorBytes, mixed, d)), keep};
}

inline bool AllKept(const FourPixels& out) { return _mm_movemask_epi8(out.keep) == 0xFFFF; }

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
    if (AllKept(out)) continue;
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
    if (AllKept(out)) continue;
    // Sign-extending the low halves lets the signed pack keep all 16 bits.
    const __m128i result = Select(out.keep, words, PackR5G6B5(out.form));
    const __m128i extended = _mm_srai_epi32(_mm_slli_epi32(result, 16), 16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_packs_epi32(extended, extended));
  }
  return grouped;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
