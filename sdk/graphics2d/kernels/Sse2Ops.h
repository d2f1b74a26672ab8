// The vector operations the blend rows are written in, as SSE2 does them: four 32-bit pixels a
// vector. Every x86-64 processor has them.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "platform/win32/WinTypes.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

struct Sse2Ops {
  using Vector = __m128i;
  static constexpr int kPixels = 4;
  // Accepts any alignment, but all 16 bytes must be readable.
  static Vector Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void Store(void* p, Vector v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  static Vector Zero() { return _mm_setzero_si128(); }
  static Vector Splat32(uint32_t x) { return _mm_set1_epi32(int(x)); }
  static Vector Splat16(int x) { return _mm_set1_epi16(short(x)); }
  // Interleaves from the low halves, a first; with Zero() as b it widens the first two pixels to
  // 16-bit channels.
  static Vector UnpackLo8(Vector a, Vector b) { return _mm_unpacklo_epi8(a, b); }
  static Vector UnpackHi8(Vector a, Vector b) { return _mm_unpackhi_epi8(a, b); }
  static Vector UnpackLo32(Vector a, Vector b) { return _mm_unpacklo_epi32(a, b); }
  static Vector UnpackHi32(Vector a, Vector b) { return _mm_unpackhi_epi32(a, b); }
  // Reads the lanes as signed and clamps them to 0 to 255: 300 becomes 255, and 0x8000 or above
  // becomes 0.
  static Vector PackUs16(Vector a, Vector b) { return _mm_packus_epi16(a, b); }
  static Vector Add16(Vector a, Vector b) { return _mm_add_epi16(a, b); }
  static Vector Sub16(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
  static Vector Mullo16(Vector a, Vector b) { return _mm_mullo_epi16(a, b); }
  // Keeps the upper 16 bits of each 32-bit product, so 0xFFFF times 2 gives 1.
  static Vector MulhiU16(Vector a, Vector b) { return _mm_mulhi_epu16(a, b); }
  static Vector CmpEq32(Vector a, Vector b) { return _mm_cmpeq_epi32(a, b); }
  static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
  // The first operand is the inverted one: ~a & b.
  static Vector AndNot(Vector a, Vector b) { return _mm_andnot_si128(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
  template <int kBits> static Vector Slli16(Vector a) { return _mm_slli_epi16(a, kBits); }
  template <int kBits> static Vector Srli16(Vector a) { return _mm_srli_epi16(a, kBits); }
  template <int kBits> static Vector Slli32(Vector a) { return _mm_slli_epi32(a, kBits); }
  template <int kBits> static Vector Srli32(Vector a) { return _mm_srli_epi32(a, kBits); }
  // Looks only at the top bit of each byte, so it suits compare masks, whose lanes are all ones or
  // all zeros.
  static bool AllSet(Vector a) { return _mm_movemask_epi8(a) == 0xFFFF; }
  // Reads exactly four bytes, one for each 32-bit lane, so it can end flush with an alpha row.
  static Vector LoadBytesAsLanes(const BYTE* p) {
    int32_t bytes;
    std::memcpy(&bytes, p, 4);
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), Zero()), Zero());
  }
  static Vector LoadWordsAsLanes(const BYTE* p) {
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), Zero());
  }
  // Writes eight bytes. A lane of 0xFFFF is extended to -1 and packs back to 0xFFFF; left as 65535
  // it would clamp to 0x7FFF.
  static void StoreLanesAsWords(BYTE* p, Vector lanes) {
    // Sign-extending the low halves lets the signed pack keep all 16 bits.
    const __m128i extended = _mm_srai_epi32(_mm_slli_epi32(lanes, 16), 16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(extended, extended));
  }
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
