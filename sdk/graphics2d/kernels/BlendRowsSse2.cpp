// The blend rows with SSE2.
#include <emmintrin.h>

#include <cstring>

#include "platform/simd/Sse2Ops.h"
#include "sdk/graphics2d/kernels/BlendRowBodies.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {
namespace {

// The shared operations and the rows' own: choosing bytes by a mask, loads and stores of mask
// bytes and R5G6B5 words.
struct Sse2 : vost::simd::Sse2Ops {
  static Vector Select(Vector mask, Vector ifSet, Vector ifClear) {
    return Or(And(mask, ifSet), AndNot(mask, ifClear));
  }
  static Vector LoadBytesAsLanes(const BYTE* p) {
    int32_t bytes;
    std::memcpy(&bytes, p, 4);
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), Zero()), Zero());
  }
  static Vector LoadWordsAsLanes(const BYTE* p) {
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), Zero());
  }
  static void StoreLanesAsWords(BYTE* p, Vector lanes) {
    // Sign-extending the low halves lets the signed pack keep all 16 bits.
    const __m128i extended = _mm_srai_epi32(_mm_slli_epi32(lanes, 16), 16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(extended, extended));
  }
};

}  // namespace

const BlendRows& Sse2BlendRows() {
  static const BlendRows rows = MakeBlendRows<Sse2>();
  return rows;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
