// The blend rows with AVX-512 (F and BW): sixteen pixels a step. This file alone is compiled for
// AVX-512.
// GCC 12's AVX-512 header leaves the unused destination of its conversions undefined on purpose
// and reports it as maybe uninitialized wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "platform/simd/Avx512Ops.h"
#include "sdk/graphics2d/kernels/BlendRowBodies.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {
namespace {

// The shared operations and the rows' own loads and stores of mask bytes and R5G6B5 words.
struct Avx512 : vost::simd::Avx512Ops {
  static Vector LoadBytesAsLanes(const BYTE* p) {
    return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static Vector LoadWordsAsLanes(const BYTE* p) {
    return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  }
  static void StoreLanesAsWords(BYTE* p, Vector lanes) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_cvtepi32_epi16(lanes));  // the low halves
  }
};

}  // namespace

const BlendRows& Avx512BlendRows() {
  static const BlendRows rows = MakeBlendRows<Avx512>();
  return rows;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
