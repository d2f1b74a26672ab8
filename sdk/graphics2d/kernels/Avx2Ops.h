// The vector operations the blend rows are written in, as AVX2 does them: eight 32-bit pixels a
// vector, unpacked and packed within each 128-bit half as SSE2 does. Include it only in files
// compiled for AVX2, and run their code only when CCPUID reports kAVX2.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "platform/win32/WinTypes.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

struct Avx2Ops {
  using Vector = __m256i;
  static constexpr int kPixels = 8;
  static Vector Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static void Store(void* p, Vector v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  static Vector Zero() { return _mm256_setzero_si256(); }
  static Vector Splat32(uint32_t x) { return _mm256_set1_epi32(int(x)); }
  static Vector Splat16(int x) { return _mm256_set1_epi16(short(x)); }
  static Vector UnpackLo8(Vector a, Vector b) { return _mm256_unpacklo_epi8(a, b); }
  static Vector UnpackHi8(Vector a, Vector b) { return _mm256_unpackhi_epi8(a, b); }
  static Vector UnpackLo32(Vector a, Vector b) { return _mm256_unpacklo_epi32(a, b); }
  static Vector UnpackHi32(Vector a, Vector b) { return _mm256_unpackhi_epi32(a, b); }
  static Vector PackUs16(Vector a, Vector b) { return _mm256_packus_epi16(a, b); }
  static Vector Add16(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
  static Vector Sub16(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
  static Vector Mullo16(Vector a, Vector b) { return _mm256_mullo_epi16(a, b); }
  static Vector MulhiU16(Vector a, Vector b) { return _mm256_mulhi_epu16(a, b); }
  static Vector CmpEq32(Vector a, Vector b) { return _mm256_cmpeq_epi32(a, b); }
  static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  static Vector AndNot(Vector a, Vector b) { return _mm256_andnot_si256(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  template <int kBits> static Vector Slli16(Vector a) { return _mm256_slli_epi16(a, kBits); }
  template <int kBits> static Vector Srli16(Vector a) { return _mm256_srli_epi16(a, kBits); }
  template <int kBits> static Vector Slli32(Vector a) { return _mm256_slli_epi32(a, kBits); }
  template <int kBits> static Vector Srli32(Vector a) { return _mm256_srli_epi32(a, kBits); }
  static bool AllSet(Vector a) { return _mm256_movemask_epi8(a) == -1; }
  static Vector LoadBytesAsLanes(const BYTE* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  }
  static Vector LoadWordsAsLanes(const BYTE* p) {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static void StoreLanesAsWords(BYTE* p, Vector lanes) {
    // Sign-extending the low halves lets the signed pack keep all 16 bits; the pack works per
    // 128-bit lane, so the two halves are brought together after it.
    const __m256i extended = _mm256_srai_epi32(_mm256_slli_epi32(lanes, 16), 16);
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(extended, extended), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
  }
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
