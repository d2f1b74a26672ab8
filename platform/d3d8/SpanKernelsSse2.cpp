// The span loops with SSE2, which every x86-64 processor has.
#include <emmintrin.h>

#include "platform/d3d8/SpanKernels.h"
#include "platform/d3d8/SpanKernelBodies.h"

namespace vost::d3d8 {
namespace {

struct Sse2 {
  using Vector = __m128i;
  static constexpr int kPixels = 4;
  static Vector Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void Store(void* p, Vector v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  static Vector Zero() { return _mm_setzero_si128(); }
  static Vector Splat32(uint32_t x) { return _mm_set1_epi32(int(x)); }
  static Vector Splat16(int x) { return _mm_set1_epi16(short(x)); }
  static Vector UnpackLo8(Vector a, Vector b) { return _mm_unpacklo_epi8(a, b); }
  static Vector UnpackHi8(Vector a, Vector b) { return _mm_unpackhi_epi8(a, b); }
  static Vector PackUs16(Vector a, Vector b) { return _mm_packus_epi16(a, b); }
  static Vector Packs32(Vector a, Vector b) { return _mm_packs_epi32(a, b); }
  static Vector Add16(Vector a, Vector b) { return _mm_add_epi16(a, b); }
  static Vector Sub16(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
  static Vector Mullo16(Vector a, Vector b) { return _mm_mullo_epi16(a, b); }
  static Vector Madd16(Vector a, Vector b) { return _mm_madd_epi16(a, b); }
  static Vector Add32(Vector a, Vector b) { return _mm_add_epi32(a, b); }
  static Vector Sub32(Vector a, Vector b) { return _mm_sub_epi32(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
  template <int kBits> static Vector Srli16(Vector a) { return _mm_srli_epi16(a, kBits); }
  template <int kBits> static Vector Slli32(Vector a) { return _mm_slli_epi32(a, kBits); }
  template <int kBits> static Vector Srli32(Vector a) { return _mm_srli_epi32(a, kBits); }
  template <int kPattern> static Vector Shuffle32(Vector a) { return _mm_shuffle_epi32(a, kPattern); }
  static Vector BroadcastAlpha16(Vector a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF); }
  static Vector Gather(const uint32_t* base, const int32_t* index) {
    return _mm_set_epi32(int(base[index[3]]), int(base[index[2]]), int(base[index[1]]), int(base[index[0]]));
  }
};

}  // namespace

const SpanKernels& Sse2SpanKernels() {
  static const SpanKernels kernels = MakeSpanKernels<Sse2>();
  return kernels;
}

}  // namespace vost::d3d8
