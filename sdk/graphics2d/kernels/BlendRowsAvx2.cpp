// The blend rows with AVX2: eight pixels a step. This file alone is compiled for AVX2.
#include <immintrin.h>

#include "platform/simd/Avx2Ops.h"
#include "sdk/graphics2d/kernels/BlendRowBodies.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {
namespace {

// The shared operations and the rows' own: choosing bytes by a mask, spreading pixels over
// channel lanes, loads and stores of mask bytes and R5G6B5 words.
struct Avx2 : vost::simd::Avx2Ops {
  // The bytes of `ifSet` where the mask's bytes are set (whole lanes or constant bytes), else
  // those of `ifClear`.
  static Vector Select(Vector mask, Vector ifSet, Vector ifClear) { return _mm256_blendv_epi8(ifClear, ifSet, mask); }
  // The low 16 bits of each 128-bit half's pixels 0 and 1 (SpreadLow) or 2 and 3 (SpreadHigh), each over
  // four 16-bit lanes, as the widened pixels of UnpackLo8 and UnpackHi8 lie.
  static Vector SpreadLow(Vector v) {
    return _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0,
                                                   1, 4, 5, 4, 5, 4, 5, 4, 5));
  }
  static Vector SpreadHigh(Vector v) {
    return _mm256_shuffle_epi8(v, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9,
                                                   8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
  }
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

}  // namespace

const BlendRows& Avx2BlendRows() {
  static const BlendRows rows = MakeBlendRows<Avx2>();
  return rows;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
