// Integer vector operations with AVX-512 (F and BW): the names of Sse2Ops.h and Avx2Ops.h over 16
// 32-bit lanes, for the loops that use only these. Comparisons give whole-lane masks in a vector,
// as the narrower sets do, so that one loop serves all three. Include this only in files compiled
// for AVX-512, and run their code only after the processor check.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace vost::simd {

struct Avx512Ops {
  using Vector = __m512i;
  static constexpr int kPixels = 16;  // 32-bit lanes a vector
  static Vector Load(const void* p) { return _mm512_loadu_si512(p); }
  static void Store(void* p, Vector v) { _mm512_storeu_si512(p, v); }
  static Vector Zero() { return _mm512_setzero_si512(); }
  static Vector Splat32(uint32_t x) { return _mm512_set1_epi32(int(x)); }
  static Vector Splat16(int x) { return _mm512_set1_epi16(short(x)); }
  static Vector Add16(Vector a, Vector b) { return _mm512_add_epi16(a, b); }
  static Vector Sub16(Vector a, Vector b) { return _mm512_sub_epi16(a, b); }
  static Vector Mullo16(Vector a, Vector b) { return _mm512_mullo_epi16(a, b); }
  static Vector MulhiU16(Vector a, Vector b) { return _mm512_mulhi_epu16(a, b); }
  static Vector CmpEq32(Vector a, Vector b) {
    return _mm512_maskz_mov_epi32(_mm512_cmpeq_epi32_mask(a, b), _mm512_set1_epi32(-1));
  }
  static Vector And(Vector a, Vector b) { return _mm512_and_si512(a, b); }
  static Vector AndNot(Vector a, Vector b) { return _mm512_andnot_si512(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm512_or_si512(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm512_xor_si512(a, b); }
  template <int kBits> static Vector Slli16(Vector a) { return _mm512_slli_epi16(a, kBits); }
  template <int kBits> static Vector Srli16(Vector a) { return _mm512_srli_epi16(a, kBits); }
  template <int kBits> static Vector Slli32(Vector a) { return _mm512_slli_epi32(a, kBits); }
  template <int kBits> static Vector Srli32(Vector a) { return _mm512_srli_epi32(a, kBits); }
  template <int kBits> static Vector Srai32(Vector a) { return _mm512_srai_epi32(a, kBits); }
  // Each 32-bit lane's byte kByte in both of its 16-bit halves, their high bytes zero: one byte
  // shuffle.
  template <int kByte>
  static Vector PairOfByte(Vector a) {
    constexpr int kFirst = kByte | kByte << 16 | int(0x8000'8000u), kStep = 0x0004'0004;  // 0x80 zeroes a byte
    const __m128i eachLane = _mm_setr_epi32(kFirst, kFirst + kStep, kFirst + 2 * kStep, kFirst + 3 * kStep);
    return _mm512_shuffle_epi8(a, _mm512_broadcast_i32x4(eachLane));
  }
  static bool AllSet(Vector a) { return _mm512_movepi8_mask(a) == ~__mmask64(0); }
  // The bits of `ifSet` where the mask's bits are set, else those of `ifClear`: one instruction.
  static Vector Select(Vector mask, Vector ifSet, Vector ifClear) {
    return _mm512_ternarylogic_epi32(mask, ifSet, ifClear, 0xCA);
  }
};

}  // namespace vost::simd
