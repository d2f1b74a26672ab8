// Integer vector operations as AVX2 does them: the names of Sse2Ops.h over twice the lanes,
// unpacking, packing and shuffling within each 128-bit half as SSE2 does. Include this only in
// files compiled for AVX2, and run their code only after the processor check.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace vost::simd {

struct Avx2Ops {
  using Vector = __m256i;
  static constexpr int kPixels = 8;  // 32-bit lanes a vector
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
  static Vector Packs32(Vector a, Vector b) { return _mm256_packs_epi32(a, b); }
  static Vector Packs16(Vector a, Vector b) { return _mm256_packs_epi16(a, b); }
  static Vector Add16(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
  static Vector Sub16(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
  static Vector Mullo16(Vector a, Vector b) { return _mm256_mullo_epi16(a, b); }
  static Vector MulhiU16(Vector a, Vector b) { return _mm256_mulhi_epu16(a, b); }
  static Vector Madd16(Vector a, Vector b) { return _mm256_madd_epi16(a, b); }
  static Vector Add32(Vector a, Vector b) { return _mm256_add_epi32(a, b); }
  static Vector Sub32(Vector a, Vector b) { return _mm256_sub_epi32(a, b); }
  static Vector CmpEq32(Vector a, Vector b) { return _mm256_cmpeq_epi32(a, b); }
  static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  static Vector AndNot(Vector a, Vector b) { return _mm256_andnot_si256(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
  template <int kBits> static Vector Slli16(Vector a) { return _mm256_slli_epi16(a, kBits); }
  template <int kBits> static Vector Srli16(Vector a) { return _mm256_srli_epi16(a, kBits); }
  template <int kBits> static Vector Slli32(Vector a) { return _mm256_slli_epi32(a, kBits); }
  template <int kBits> static Vector Srli32(Vector a) { return _mm256_srli_epi32(a, kBits); }
  template <int kBits> static Vector Srai32(Vector a) { return _mm256_srai_epi32(a, kBits); }
  template <int kPattern> static Vector Shuffle32(Vector a) { return _mm256_shuffle_epi32(a, kPattern); }
  // Each 64-bit group's fourth 16-bit lane (a pixel's alpha when widened) over the group.
  static Vector BroadcastAlpha16(Vector a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xFF), 0xFF); }
  // Each 32-bit lane's byte kByte in both of its 16-bit halves, their high bytes zero: one byte
  // shuffle.
  template <int kByte>
  static Vector PairOfByte(Vector a) {
    constexpr int kFirst = kByte | kByte << 16 | int(0x8000'8000u), kStep = 0x0004'0004;  // 0x80 zeroes a byte
    const __m128i eachLane = _mm_setr_epi32(kFirst, kFirst + kStep, kFirst + 2 * kStep, kFirst + 3 * kStep);
    return _mm256_shuffle_epi8(a, _mm256_broadcastsi128_si256(eachLane));
  }
  static bool AllSet(Vector a) { return _mm256_movemask_epi8(a) == -1; }
};

}  // namespace vost::simd
