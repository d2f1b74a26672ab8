// The span loops with AVX2: eight pixels a step, texels gathered. This file alone is compiled
// for AVX2; callers reach it only when VostProcessorHasAvx2() says the processor runs it.
#include <immintrin.h>

#include "platform/d3d8/SpanKernels.h"
#include "platform/d3d8/SpanKernelBodies.h"

namespace vost::d3d8 {
namespace {

struct Avx2 {
  using Vector = __m256i;
  static constexpr int kPixels = 8;
  static Vector Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static void Store(void* p, Vector v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  static Vector Zero() { return _mm256_setzero_si256(); }
  static Vector Splat32(uint32_t x) { return _mm256_set1_epi32(int(x)); }
  static Vector Splat16(int x) { return _mm256_set1_epi16(short(x)); }
  static Vector UnpackLo8(Vector a, Vector b) { return _mm256_unpacklo_epi8(a, b); }
  static Vector UnpackHi8(Vector a, Vector b) { return _mm256_unpackhi_epi8(a, b); }
  static Vector PackUs16(Vector a, Vector b) { return _mm256_packus_epi16(a, b); }
  static Vector Packs32(Vector a, Vector b) { return _mm256_packs_epi32(a, b); }
  static Vector Add16(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
  static Vector Sub16(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
  static Vector Mullo16(Vector a, Vector b) { return _mm256_mullo_epi16(a, b); }
  static Vector Madd16(Vector a, Vector b) { return _mm256_madd_epi16(a, b); }
  static Vector Add32(Vector a, Vector b) { return _mm256_add_epi32(a, b); }
  static Vector Sub32(Vector a, Vector b) { return _mm256_sub_epi32(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
  template <int kBits> static Vector Srli16(Vector a) { return _mm256_srli_epi16(a, kBits); }
  template <int kBits> static Vector Slli32(Vector a) { return _mm256_slli_epi32(a, kBits); }
  template <int kBits> static Vector Srli32(Vector a) { return _mm256_srli_epi32(a, kBits); }
  template <int kPattern> static Vector Shuffle32(Vector a) { return _mm256_shuffle_epi32(a, kPattern); }
  static Vector BroadcastAlpha16(Vector a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xFF), 0xFF); }
  static Vector Gather(const uint32_t* base, const int32_t* index) {
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), Load(index), 4);
  }
};

}  // namespace

const SpanKernels& Avx2SpanKernels() {
  static const SpanKernels kernels = MakeSpanKernels<Avx2>();
  return kernels;
}

}  // namespace vost::d3d8
