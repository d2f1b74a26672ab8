// Integer vector operations as SSE2 does them, for loops written once over a set of operations
// (see Avx2Ops.h for the same names with AVX2). Never include this in a file compiled for AVX2:
// its inline functions would be compiled with AVX2 instructions there and could stand in for the
// SSE2 ones elsewhere.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace vost::simd {

struct Sse2Ops {
  using Vector = __m128i;
  static constexpr int kPixels = 4;  // 32-bit lanes a vector
  static Vector Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void Store(void* p, Vector v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  static Vector Zero() { return _mm_setzero_si128(); }
  static Vector Splat32(uint32_t x) { return _mm_set1_epi32(int(x)); }
  static Vector Splat16(int x) { return _mm_set1_epi16(short(x)); }
  static Vector UnpackLo8(Vector a, Vector b) { return _mm_unpacklo_epi8(a, b); }
  static Vector UnpackHi8(Vector a, Vector b) { return _mm_unpackhi_epi8(a, b); }
  static Vector UnpackLo32(Vector a, Vector b) { return _mm_unpacklo_epi32(a, b); }
  static Vector UnpackHi32(Vector a, Vector b) { return _mm_unpackhi_epi32(a, b); }
  static Vector PackUs16(Vector a, Vector b) { return _mm_packus_epi16(a, b); }
  static Vector Packs32(Vector a, Vector b) { return _mm_packs_epi32(a, b); }
  static Vector Packs16(Vector a, Vector b) { return _mm_packs_epi16(a, b); }
  static Vector Add16(Vector a, Vector b) { return _mm_add_epi16(a, b); }
  static Vector Sub16(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
  static Vector Mullo16(Vector a, Vector b) { return _mm_mullo_epi16(a, b); }
  static Vector MulhiU16(Vector a, Vector b) { return _mm_mulhi_epu16(a, b); }
  static Vector Madd16(Vector a, Vector b) { return _mm_madd_epi16(a, b); }
  static Vector Add32(Vector a, Vector b) { return _mm_add_epi32(a, b); }
  static Vector Sub32(Vector a, Vector b) { return _mm_sub_epi32(a, b); }
  static Vector CmpEq32(Vector a, Vector b) { return _mm_cmpeq_epi32(a, b); }
  static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
  static Vector AndNot(Vector a, Vector b) { return _mm_andnot_si128(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
  template <int kBits> static Vector Slli16(Vector a) { return _mm_slli_epi16(a, kBits); }
  template <int kBits> static Vector Srli16(Vector a) { return _mm_srli_epi16(a, kBits); }
  template <int kBits> static Vector Slli32(Vector a) { return _mm_slli_epi32(a, kBits); }
  template <int kBits> static Vector Srli32(Vector a) { return _mm_srli_epi32(a, kBits); }
  template <int kBits> static Vector Srai32(Vector a) { return _mm_srai_epi32(a, kBits); }
  template <int kPattern> static Vector Shuffle32(Vector a) { return _mm_shuffle_epi32(a, kPattern); }
  // Each 64-bit group's fourth 16-bit lane (a pixel's alpha when widened) over the group.
  static Vector BroadcastAlpha16(Vector a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF); }
  // Each 32-bit lane's byte kByte in both of its 16-bit halves, their high bytes zero.
  template <int kByte>
  static Vector PairOfByte(Vector a) {
    const Vector shifted = _mm_srli_epi32(a, 8 * kByte);
    const Vector byte = kByte == 3 ? shifted : _mm_and_si128(shifted, _mm_set1_epi32(0xFF));
    return _mm_or_si128(byte, _mm_slli_epi32(byte, 16));
  }
  static bool AllSet(Vector a) { return _mm_movemask_epi8(a) == 0xFFFF; }
};

}  // namespace vost::simd
