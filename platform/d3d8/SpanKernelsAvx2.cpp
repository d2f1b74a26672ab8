// The span loops with AVX2: eight pixels a step, texels gathered. This file alone is compiled
// for AVX2; callers reach it only when VostProcessorHasAvx2() says the processor runs it.
#include <immintrin.h>

#include "platform/d3d8/SpanKernels.h"
#include "platform/d3d8/ShaderSpanBodies.h"
#include "platform/d3d8/SpanKernelBodies.h"
#include "platform/simd/Avx2Ops.h"

namespace vost::d3d8 {
namespace {

struct Avx2 : simd::Avx2Ops {
  static Vector Mullo32(Vector a, Vector b) { return _mm256_mullo_epi32(a, b); }
  // Every lane of `a` below that of `limit`, both taken unsigned.
  static bool AllBelow(Vector a, Vector limit) {
    const __m256i sign = _mm256_set1_epi32(int(0x80000000u));
    return _mm256_movemask_epi8(_mm256_cmpgt_epi32(_mm256_xor_si256(limit, sign), _mm256_xor_si256(a, sign))) == -1;
  }
  // Eight bytes, each in a 32-bit lane.
  static Vector WidenBytes(const uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  }
  static Vector Gather(const uint32_t* base, Vector index) {
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), index, 4);
  }
  // The texels at base + index, each with the one after it, as 64-bit reads: `low` holds those of
  // lanes 0, 1, 4 and 5, `high` those of 2, 3, 6 and 7.
  static constexpr bool kGathersPairs = true;
  struct PairReads {
    Vector low, high;
  };
  static void GatherPairs(const uint32_t* base, Vector index, PairReads* reads) {
    const Vector halves = _mm256_permutevar8x32_epi32(index, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    const auto read = [&](__m128i lanes) {
      return _mm256_i32gather_epi64(reinterpret_cast<const long long*>(base), lanes, 4);
    };
    reads->low = read(_mm256_castsi256_si128(halves));
    reads->high = read(_mm256_extracti128_si256(halves, 1));
  }
  // The pairs' bytes as CornerWords' channels. A read's 128-bit lanes hold two pixels each (0 and
  // 1, 4 and 5 in `low`; 2 and 3, 6 and 7 in `high`), a texel's four bytes, then its neighbour's;
  // one byte shuffle takes each lane's first pixel, another its second, every byte beside its
  // neighbour's with zero above it.
  static void PairWords(const PairReads& reads, Vector* words) {
    const __m256i first = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1));
    const __m256i second = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1));
    words[0] = _mm256_shuffle_epi8(reads.low, first);
    words[1] = _mm256_shuffle_epi8(reads.low, second);
    words[2] = _mm256_shuffle_epi8(reads.high, first);
    words[3] = _mm256_shuffle_epi8(reads.high, second);
  }
  static bool AllZero(Vector a) { return _mm256_testz_si256(a, a) != 0; }
  // Lanes picked from a table of eight by index, and such a table of four texels from each of two rows.
  static constexpr bool kPermutes = true;
  static Vector Permute(Vector table, Vector index) { return _mm256_permutevar8x32_epi32(table, index); }
  static Vector LoadRows(const uint32_t* low, const uint32_t* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
  }
  // Floats eight a vector.
  using Floats = __m256;
  static constexpr int kFloats = 8;
  static Floats SplatF(float x) { return _mm256_set1_ps(x); }
  static Floats LoadF(const float* p) { return _mm256_loadu_ps(p); }
  static void StoreF(float* p, Floats f) { _mm256_storeu_ps(p, f); }
  static Floats AddF(Floats a, Floats b) { return _mm256_add_ps(a, b); }
  static Floats SubF(Floats a, Floats b) { return _mm256_sub_ps(a, b); }
  static Floats MulF(Floats a, Floats b) { return _mm256_mul_ps(a, b); }
  // The bytes b, g, r, a of two texels as floats, and their order turned to r, g, b, a.
  static Floats BytesToFloats(const uint32_t* texels) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels))));
  }
  static Floats BgraToRgba(Floats f) { return _mm256_shuffle_ps(f, f, _MM_SHUFFLE(3, 0, 1, 2)); }
  static Floats MinF(Floats a, Floats b) { return _mm256_min_ps(a, b); }
  static Floats MaxF(Floats a, Floats b) { return _mm256_max_ps(a, b); }
  static Floats NotLessF(Floats a, Floats b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }  // false where a is NaN
  static Floats GreaterF(Floats a, Floats b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }  // false where either is NaN
  static Floats SelectF(Floats mask, Floats a, Floats b) { return _mm256_blendv_ps(b, a, mask); }
  static Floats NegateF(Floats a) { return _mm256_xor_ps(a, _mm256_set1_ps(-0.0f)); }
  static Floats FloatsOf(Vector v) { return _mm256_cvtepi32_ps(v); }
  static Vector TruncateF(Floats f) { return _mm256_cvttps_epi32(f); }
  static Vector BitsOfF(Floats f) { return _mm256_castps_si256(f); }  // a mask's lanes as integers
  // Doubles four a vector, and the 32-bit integers made of them.
  using Doubles = __m256d;
  using Int32s = __m128i;
  static constexpr int kDoubles = 4;
  static Doubles SplatD(double x) { return _mm256_set1_pd(x); }
  static Doubles LoadStrided(const double* p, int stride) {
    return _mm256_set_pd(p[3 * stride], p[2 * stride], p[stride], p[0]);
  }
  static Doubles RoundToFloat(Doubles d) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(d)); }
  // Floats of two vectors of doubles, rounded; the doubles of one half (0 or 1) of the floats.
  static Floats FloatsOfDoubles(Doubles low, Doubles high) {
    return _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
  }
  static Doubles DoublesOfHalf(Floats f, int half) {
    return _mm256_cvtps_pd(half ? _mm256_extractf128_ps(f, 1) : _mm256_castps256_ps128(f));
  }
  static Doubles LoadD(const double* p) { return _mm256_loadu_pd(p); }
  static void StoreD(double* p, Doubles d) { _mm256_storeu_pd(p, d); }
  static Doubles AddD(Doubles a, Doubles b) { return _mm256_add_pd(a, b); }
  static Doubles SubD(Doubles a, Doubles b) { return _mm256_sub_pd(a, b); }
  static Doubles MulD(Doubles a, Doubles b) { return _mm256_mul_pd(a, b); }
  static Doubles DivD(Doubles a, Doubles b) { return _mm256_div_pd(a, b); }
  static Doubles NegD(Doubles a) { return _mm256_sub_pd(_mm256_setzero_pd(), a); }
  // The second operand where either is NaN.
  static Doubles MaxD(Doubles a, Doubles b) { return _mm256_max_pd(a, b); }
  static Doubles MinD(Doubles a, Doubles b) { return _mm256_min_pd(a, b); }
  static Int32s FloorToInt32(Doubles d) { return _mm256_cvttpd_epi32(_mm256_floor_pd(d)); }
  static Vector JoinInt32s(Int32s low, Int32s high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
  }
  // The first `count` (1 or kDoubles) integers.
  static void StoreInt32s(int32_t* p, Int32s v, int count) {
    if (count == kDoubles) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    } else {
      *p = _mm_cvtsi128_si32(v);
    }
  }

  // Texel positions of the next eight pixels: the high words of u and v, stepped in 64-bit lanes
  // (pixels 0-3 and 4-7 of the step each in a vector of their own).
  class TexelWalk {
   public:
    TexelWalk(int64_t u, int64_t v, int64_t du, int64_t dv)
        : m_U{_mm256_set_epi64x(u + 3 * du, u + 2 * du, u + du, u),
              _mm256_set_epi64x(u + 7 * du, u + 6 * du, u + 5 * du, u + 4 * du)},
          m_V{_mm256_set_epi64x(v + 3 * dv, v + 2 * dv, v + dv, v),
              _mm256_set_epi64x(v + 7 * dv, v + 6 * dv, v + 5 * dv, v + 4 * dv)},
          m_StepU(_mm256_set1_epi64x(8 * du)), m_StepV(_mm256_set1_epi64x(8 * dv)) {}
    void Next(Vector* tx, Vector* ty) {
      *tx = HighWords(m_U[0], m_U[1]);
      *ty = HighWords(m_V[0], m_V[1]);
      for (__m256i& lanes : m_U) lanes = _mm256_add_epi64(lanes, m_StepU);
      for (__m256i& lanes : m_V) lanes = _mm256_add_epi64(lanes, m_StepV);
    }

   private:
    // The high words of pixels 0-3 in `a` and 4-7 in `b`, in pixel order.
    static Vector HighWords(__m256i a, __m256i b) {
      const __m256 mixed = _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1));
      return _mm256_permute4x64_epi64(_mm256_castps_si256(mixed), 0xD8);  // 0 1 4 5 | 2 3 6 7 -> 0-7
    }
    __m256i m_U[2], m_V[2], m_StepU, m_StepV;
  };
};

}  // namespace

const SpanKernels& Avx2SpanKernels() {
  static const SpanKernels kernels = MakeSpanKernels<Avx2>();
  return kernels;
}

FusedShaderKernel Avx2FusedShader() { return RunFusedShader<Avx2>; }

}  // namespace vost::d3d8
