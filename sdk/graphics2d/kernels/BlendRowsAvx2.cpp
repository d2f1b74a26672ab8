// The blend rows with AVX2: eight pixels a step. This file alone is compiled for AVX2.
#include <immintrin.h>

#include "platform/simd/Avx2Ops.h"
#include "sdk/graphics2d/kernels/BlendRowBodies.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {
namespace {

// The shared operations and the rows' own: choosing bytes by a mask, loads and stores of mask
// bytes and R5G6B5 words.
struct Avx2 : vost::simd::Avx2Ops {
  // The bytes of `ifSet` where the mask's bytes are set (whole lanes or constant bytes), else
  // those of `ifClear`.
  static Vector Select(Vector mask, Vector ifSet, Vector ifClear) { return _mm256_blendv_epi8(ifClear, ifSet, mask); }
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
