// The span loops with SSE2, which every x86-64 processor has.
#include <emmintrin.h>

#include <cstring>

#include "platform/d3d8/SpanKernels.h"
#include "platform/d3d8/ShaderSpanBodies.h"
#include "platform/d3d8/SpanKernelBodies.h"
#include "platform/simd/Sse2Ops.h"

namespace vost::d3d8 {
namespace {

struct Sse2 : simd::Sse2Ops {
  // Low 32 bits of each lane's product (the same signed or unsigned).
  static Vector Mullo32(Vector a, Vector b) {
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
  }
  // Every lane of `a` below that of `limit`, both taken unsigned.
  static bool AllBelow(Vector a, Vector limit) {
    const __m128i sign = _mm_set1_epi32(int(0x80000000u));
    return _mm_movemask_epi8(_mm_cmplt_epi32(_mm_xor_si128(a, sign), _mm_xor_si128(limit, sign))) == 0xFFFF;
  }
  static constexpr bool kPermutes = false;  // no variable permute before AVX2
  static constexpr bool kGathersPairs = false;
  // Four bytes, each in a 32-bit lane.
  static Vector WidenBytes(const uint8_t* p) {
    int32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), Zero()), Zero());
  }
  static Vector Gather(const uint32_t* base, Vector index) {
    alignas(16) int32_t at[4];
    Store(at, index);
    return _mm_set_epi32(int(base[at[3]]), int(base[at[2]]), int(base[at[1]]), int(base[at[0]]));
  }
  // Floats four a vector.
  using Floats = __m128;
  static constexpr int kFloats = 4;
  static Floats SplatF(float x) { return _mm_set1_ps(x); }
  static Floats LoadF(const float* p) { return _mm_loadu_ps(p); }
  static void StoreF(float* p, Floats f) { _mm_storeu_ps(p, f); }
  static Floats AddF(Floats a, Floats b) { return _mm_add_ps(a, b); }
  static Floats SubF(Floats a, Floats b) { return _mm_sub_ps(a, b); }
  static Floats MulF(Floats a, Floats b) { return _mm_mul_ps(a, b); }
  // The bytes b, g, r, a of one texel as floats, and their order turned to r, g, b, a.
  static Floats BytesToFloats(const uint32_t* texel) {
    const __m128i bytes = _mm_cvtsi32_si128(int(*texel));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, Zero()), Zero()));
  }
  static Floats BgraToRgba(Floats f) { return _mm_shuffle_ps(f, f, _MM_SHUFFLE(3, 0, 1, 2)); }
  static Floats MinF(Floats a, Floats b) { return _mm_min_ps(a, b); }
  static Floats MaxF(Floats a, Floats b) { return _mm_max_ps(a, b); }
  static Floats NotLessF(Floats a, Floats b) { return _mm_cmpge_ps(a, b); }  // false where a is NaN
  static Floats GreaterF(Floats a, Floats b) { return _mm_cmpgt_ps(a, b); }  // false where either is NaN
  static Floats SelectF(Floats mask, Floats a, Floats b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
  static Floats NegateF(Floats a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }
  static Floats FloatsOf(Vector v) { return _mm_cvtepi32_ps(v); }
  static Vector TruncateF(Floats f) { return _mm_cvttps_epi32(f); }
  static Vector BitsOfF(Floats f) { return _mm_castps_si128(f); }  // a mask's lanes as integers
  // Doubles two a vector, and the 32-bit integers made of them.
  using Doubles = __m128d;
  using Int32s = __m128i;
  static constexpr int kDoubles = 2;
  static Doubles SplatD(double x) { return _mm_set1_pd(x); }
  static Doubles LoadStrided(const double* p, int stride) { return _mm_set_pd(p[stride], p[0]); }
  static Doubles RoundToFloat(Doubles d) { return _mm_cvtps_pd(_mm_cvtpd_ps(d)); }
  // Floats of two vectors of doubles, rounded; the doubles of one half (0 or 1) of the floats.
  static Floats FloatsOfDoubles(Doubles low, Doubles high) {
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
  }
  static Doubles DoublesOfHalf(Floats f, int half) { return _mm_cvtps_pd(half ? _mm_movehl_ps(f, f) : f); }
  static Doubles LoadD(const double* p) { return _mm_loadu_pd(p); }
  static void StoreD(double* p, Doubles d) { _mm_storeu_pd(p, d); }
  static Doubles AddD(Doubles a, Doubles b) { return _mm_add_pd(a, b); }
  static Doubles SubD(Doubles a, Doubles b) { return _mm_sub_pd(a, b); }
  static Doubles MulD(Doubles a, Doubles b) { return _mm_mul_pd(a, b); }
  static Doubles DivD(Doubles a, Doubles b) { return _mm_div_pd(a, b); }
  static Doubles NegD(Doubles a) { return _mm_sub_pd(_mm_setzero_pd(), a); }
  // The second operand where either is NaN.
  static Doubles MaxD(Doubles a, Doubles b) { return _mm_max_pd(a, b); }
  static Doubles MinD(Doubles a, Doubles b) { return _mm_min_pd(a, b); }
  // floor() of values within +-2^30: truncated, one less where that went up.
  static Int32s FloorToInt32(Doubles d) {
    const __m128i truncated = _mm_cvttpd_epi32(d);
    const __m128d above = _mm_cmpgt_pd(_mm_cvtepi32_pd(truncated), d);
    return _mm_add_epi32(truncated, _mm_shuffle_epi32(_mm_castpd_si128(above), 0x08));  // -1 where above
  }
  static Vector JoinInt32s(Int32s low, Int32s high) { return _mm_unpacklo_epi64(low, high); }
  // The first `count` (1 or kDoubles) integers.
  static void StoreInt32s(int32_t* p, Int32s v, int count) {
    if (count == kDoubles) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    } else {
      *p = _mm_cvtsi128_si32(v);
    }
  }

  // Texel positions of the next four pixels: the high words of u and v, stepped in 64 bits.
  class TexelWalk {
   public:
    TexelWalk(int64_t u, int64_t v, int64_t du, int64_t dv) : m_U(u), m_V(v), m_Du(du), m_Dv(dv) {}
    void Next(Vector* tx, Vector* ty) {
      alignas(16) int32_t x[4], y[4];
      for (int k = 0; k < 4; ++k, m_U += m_Du, m_V += m_Dv) {
        x[k] = int32_t(m_U >> 32);
        y[k] = int32_t(m_V >> 32);
      }
      *tx = Load(x);
      *ty = Load(y);
    }

   private:
    int64_t m_U, m_V, m_Du, m_Dv;
  };
};

}  // namespace

const SpanKernels& Sse2SpanKernels() {
  static const SpanKernels kernels = MakeSpanKernels<Sse2>();
  return kernels;
}

FusedShaderKernel Sse2FusedShader() { return RunFusedShader<Sse2>; }

}  // namespace vost::d3d8
