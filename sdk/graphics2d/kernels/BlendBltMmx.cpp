/*
 * Blends already clipped rectangles between buffers of the same format, for two byte-per-channel
 * formats and two 16-bit ones, with or without a mask plane. The exported functions at the end are
 * generated by macros: each turns its arguments into a VectorRows through StartRows and hands it
 * to a row function, which ForEachRow runs once per row. Row functions work in groups of pixels
 * and finish the remainder one pixel or byte at a time. Weights run from 0 to 256 rather than 255,
 * because the division is a shift by 8 and only 256 carries a value over exactly.
 */
#include "sdk/graphics2d/kernels/BlendBltMmx.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstring>

#include "sdk/graphics2d/kernels/BlendPixel.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

namespace {

using Format::R5G6B5;
using Format::R8G8B8;
using Format::X1R5G5B5;
using Format::X8R8G8B8;

// floor(diff * w / 256); the shift of a negative product rounds down.
inline int FloorScale(int diff, int w) { return (diff * w) >> 8; }

// Hints the cache about data 96 bytes further along both rows. A prefetch raises no fault, so the
// address may run past the end of the row. With Prefetch false the body is empty.
template <bool Prefetch>
inline void PrefetchAhead(const BYTE* dst, const BYTE* src) {
  if constexpr (Prefetch) {
    constexpr int kAhead = 96;
    _mm_prefetch(reinterpret_cast<const char*>(src) + kAhead, _MM_HINT_NTA);
    _mm_prefetch(reinterpret_cast<const char*>(dst) + kAhead, _MM_HINT_NTA);
  }
}

// None of these need alignment. The 8-byte forms touch exactly 8 bytes, and the load zeroes the
// upper half, so they can be used at the end of a row where 16 bytes would overrun.
inline __m128i Load8(const BYTE* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void Store8(BYTE* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Load16(const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store16(BYTE* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// base + floor((toward - base) * w / 256) on 8 zero-extended bytes; w2 holds 2w per lane (w <= 256).
// (difference * 128) * (2w) / 65536 is exactly the scaled difference, and both factors fit 16 bits.
inline __m128i MixWords(__m128i base, __m128i toward, __m128i w2) {
  // The high half of the product rounds down for negative differences too. Base 10, toward 7, w
  // 128: -3 * 128 = -384, times 256 is -98304, and over 65536 that gives -2, so the result is 8.
  const __m128i scaled = _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(toward, base), 7), w2);
  return _mm_add_epi16(base, scaled);
}

// The same on 16 bytes, with the weights of the low and the high 8 bytes.
inline __m128i MixBytes(__m128i base, __m128i toward, __m128i w2Low, __m128i w2High) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = MixWords(_mm_unpacklo_epi8(base, zero), _mm_unpacklo_epi8(toward, zero), w2Low);
  const __m128i high = MixWords(_mm_unpackhi_epi8(base, zero), _mm_unpackhi_epi8(toward, zero), w2High);
  // With weights of 0..256 each mixed word lies between its two inputs, so the saturation of the
  // pack alters nothing.
  return _mm_packus_epi16(low, high);
}

// The rows of a clipped transfer.
struct VectorRows {
  BYTE* dst;
  const BYTE* src;
  // Null for the plain kernels; one byte per pixel otherwise.
  const BYTE* mask;
  int32_t dstPitch, srcPitch, maskPitch;
  int width, height;
};

template <class F>
VectorRows StartRows(BYTE* dstBits, const BYTE* srcBits, const BYTE* maskBits, int32_t dstPitch, int32_t srcPitch,
                     int32_t maskPitch, LONG x, LONG y, const RECT& r) {
  // The mask is addressed by the source rectangle, like the source pixels, but with one byte per
  // pixel. For a 2-byte format with pitch 20, left 4 and top 2, the source starts at 2 * 20 + 4 *
  // 2 = 48.
  return {dstBits + ptrdiff_t(y) * dstPitch + ptrdiff_t(x) * F::kBytes,
          srcBits + ptrdiff_t(r.top) * srcPitch + ptrdiff_t(r.left) * F::kBytes,
          maskBits ? maskBits + ptrdiff_t(r.top) * maskPitch + r.left : nullptr,
          dstPitch,
          srcPitch,
          maskPitch,
          int(r.right - r.left),
          int(r.bottom - r.top)};
}

// Takes the rows by value, so stepping the cursors leaves the caller's copy, from which the row
// functions read the width, unchanged. A height of zero or less runs nothing.
template <class Row>
void ForEachRow(VectorRows rows, Row&& row) {
  for (int i = 0; i < rows.height; ++i) {
    row(rows.dst, rows.src, rows.mask);
    rows.dst += rows.dstPitch;
    rows.src += rows.srcPitch;
    // A null mask has to stay null instead of being advanced.
    if (rows.mask) rows.mask += rows.maskPitch;
  }
}

// Bytes [0, count) in groups of 8: each byte becomes base + floor((toward - base) * w / 256), where
// base and toward are the source and destination bytes in the order the caller gives.
template <bool Prefetch, bool SourceIsBase>
void MixByteGroups(BYTE* dst, const BYTE* src, int count, int w) {
  // Doubled for MixWords; the largest weight, 256, gives 512.
  const __m128i w2 = _mm_set1_epi16(short(2 * w));
  auto mix = [&](__m128i d, __m128i s) { return SourceIsBase ? MixBytes(s, d, w2, w2) : MixBytes(d, s, w2, w2); };
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    PrefetchAhead<Prefetch>(dst + i, src + i);
    Store16(dst + i, mix(Load16(dst + i), Load16(src + i)));
  }
  // Fewer than 16 bytes remain, so one group of 8 is the most that can follow. Bytes beyond a
  // multiple of 8 are left untouched, and callers must round the count down and handle them.
  if (i + 8 <= count) Store8(dst + i, mix(Load8(dst + i), Load8(src + i)));
}

// Weight of the destination when the source is the base. Opacity 255 gives 0, the pure source.
// Opacity 0 needs 256: with 255, a destination of 200 over a source of 100 would become 100 +
// floor(99.6) = 199.
inline int PlainByteWeight(BYTE opacity) { return opacity == 0 ? 256 : 255 - opacity; }

template <bool Prefetch>
void BlendRowsX8R8G8B8(const VectorRows& rows, BYTE opacity) {
  ForEachRow(rows, [&](BYTE* dst, const BYTE* src, const BYTE*) {
    // Two pixels make a group of 8 bytes, so only an odd last pixel is left for the per-pixel
    // rule.
    MixByteGroups<Prefetch, true>(dst, src, (rows.width & ~1) * 4, PlainByteWeight(opacity));
    if (rows.width & 1) {
      const int last = (rows.width - 1) * 4;
      BlendPixelPlain<X8R8G8B8, X8R8G8B8>(opacity, src + last, dst + last);
    }
  });
}

template <bool Prefetch>
void BlendRowsR8G8B8(const VectorRows& rows, BYTE opacity) {
  ForEachRow(rows, [&](BYTE* dst, const BYTE* src, const BYTE*) {
    // One weight serves every byte, so groups may cut through pixels. A width of 5 gives 15 bytes:
    // 8 grouped and 7 done singly.
    const int bytes = rows.width * 3, grouped = bytes & ~7;
    MixByteGroups<Prefetch, true>(dst, src, grouped, PlainByteWeight(opacity));
    for (int i = grouped; i < bytes; ++i) dst[i] = BYTE(dst[i] + FloorScale(src[i] - dst[i], opacity));
  });
}

// Field layout of the two 16-bit formats.
template <class F>
struct Fields16 {
  // Blue at bit 0 and green at bit 5 are common to both formats; only the place of red and the
  // width of green differ.
  static constexpr int kRedShift = std::is_same_v<F, R5G6B5> ? 11 : 10;
  static constexpr int kGreenMask = std::is_same_v<F, R5G6B5> ? 63 : 31;
};

// Each field d + floor((s - d) * a / 256) for 8 pixels, a per pixel (a <= 256); bit 15 of an
// X1R5G5B5 result is 0.
template <class F>
inline __m128i MixFields(__m128i d, __m128i s, __m128i a) {
  // Works on one field in 16-bit lanes. The largest product is 63 * 256 = 16128, which fits a
  // signed lane, and the arithmetic shift rounds down. The mix stays between the two field values,
  // so shifting it back cannot spill into a neighbouring field.
  auto field = [&](int shift, int mask) {
    const __m128i m = _mm_set1_epi16(short(mask));
    const __m128i df = _mm_and_si128(_mm_srli_epi16(d, shift), m);
    const __m128i sf = _mm_and_si128(_mm_srli_epi16(s, shift), m);
    const __m128i mixed = _mm_add_epi16(df, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sf, df), a), 8));
    return _mm_slli_epi16(mixed, shift);
  };
  return _mm_or_si128(_mm_or_si128(field(Fields16<F>::kRedShift, 31), field(5, Fields16<F>::kGreenMask)),
                      field(0, 31));
}

template <class F, bool Prefetch>
void BlendRows16(const VectorRows& rows, BYTE opacity) {
  // 255 is raised to 256 so that full opacity gives the source: a field of 31 over 0 would
  // otherwise become 31 * 255 >> 8 = 30.
  const __m128i a = _mm_set1_epi16(short(opacity == 255 ? 256 : opacity));
  ForEachRow(rows, [&](BYTE* dst, const BYTE* src, const BYTE*) {
    // Whole groups of four pixels. A width of 15 gives 12: one step of eight, one of four, then
    // three single pixels.
    const int grouped = rows.width & ~3;
    int i = 0;
    for (; i + 8 <= grouped; i += 8) {
      PrefetchAhead<Prefetch>(dst + 2 * i, src + 2 * i);
      Store16(dst + 2 * i, MixFields<F>(Load16(dst + 2 * i), Load16(src + 2 * i), a));
    }
    if (i < grouped) Store8(dst + 2 * i, MixFields<F>(Load8(dst + 2 * i), Load8(src + 2 * i), a));
    for (i = grouped; i < rows.width; ++i) BlendPixelPlain<F, F>(opacity, src + 2 * i, dst + 2 * i);
  });
}

// The mask weight max(0, m + opacity - 255) of 8 pixels as bytes.
inline __m128i MaskWeights(__m128i mask8, BYTE opacity) {
  // The saturating subtraction supplies the lower bound of 0. With opacity 155, a mask byte of 200
  // gives 200 - 100 = 100 and one of 50 gives 0.
  return _mm_subs_epu8(mask8, _mm_set1_epi8(char(255 - opacity)));
}
// Looks at the low eight bytes only, as Load8 fills no more. Callers pass the raw mask, so a group
// whose weights are all 0 through low opacity is still mixed.
inline bool AllZero(__m128i mask8) { return (_mm_movemask_epi8(_mm_cmpeq_epi8(mask8, _mm_setzero_si128())) & 0xFF) == 0xFF; }
// Unlike MaskWeights this can be negative, so callers must test for w <= 0 before using it.
inline int MaskWeight(BYTE m, BYTE opacity) { return int(m) + int(opacity) - 255; }

// The pixels after the last full group of 8: nothing at weight 0 or less, a copy at 255, else Plain.
template <class F>
void BlendMaskTail(BYTE* dst, const BYTE* src, const BYTE* mask, int from, int width, BYTE opacity) {
  for (int i = from; i < width; ++i) {
    const int w = MaskWeight(mask[i], opacity);
    BYTE* d = dst + i * F::kBytes;
    const BYTE* s = src + i * F::kBytes;
    if (w <= 0) continue;
    // Reached only when mask byte and opacity are both 255. The copy also carries over bits that
    // belong to no colour.
    if (w == 255) {
      std::memcpy(d, s, F::kBytes);
    } else if constexpr (std::is_same_v<F, R8G8B8>) {
      for (int k = 0; k < 3; ++k) d[k] = BYTE(AlphaProduct(w, s[k]) + AlphaProduct(255 - w, d[k]));
    } else {
      BlendPixelPlain<F, F>(BYTE(w), s, d);
    }
  }
}

template <bool Prefetch>
void BlendMaskRowsX8R8G8B8(const VectorRows& rows, BYTE opacity) {
  ForEachRow(rows, [&](BYTE* dst, const BYTE* src, const BYTE* mask) {
    const int grouped = rows.width & ~7;
    for (int i = 0; i < grouped; i += 8) {
      const __m128i m8 = Load8(mask + i);
      if (AllZero(m8)) continue;
      // Pixel weights doubled and spread over the four bytes of each pixel.
      const __m128i w2 = _mm_slli_epi16(_mm_unpacklo_epi8(MaskWeights(m8, opacity), _mm_setzero_si128()), 1);
      // Each weight is doubled up twice: a0 a1 becomes a0 a0 a1 a1 here, then four of each in the
      // 32-bit unpack below, one word per byte of the pixel. Each MixBytes call thus covers four
      // pixels.
      const __m128i low = _mm_unpacklo_epi16(w2, w2), high = _mm_unpackhi_epi16(w2, w2);
      BYTE* d = dst + 4 * i;
      const BYTE* s = src + 4 * i;
      PrefetchAhead<Prefetch>(d, s);
      Store16(d, MixBytes(Load16(d), Load16(s), _mm_unpacklo_epi32(low, low), _mm_unpackhi_epi32(low, low)));
      Store16(d + 16,
              MixBytes(Load16(d + 16), Load16(s + 16), _mm_unpacklo_epi32(high, high), _mm_unpackhi_epi32(high, high)));
    }
    BlendMaskTail<X8R8G8B8>(dst, src, mask, grouped, rows.width, opacity);
  });
}

template <bool Prefetch>
void BlendMaskRowsR8G8B8(const VectorRows& rows, BYTE opacity) {
  ForEachRow(rows, [&](BYTE* dst, const BYTE* src, const BYTE* mask) {
    const int grouped = rows.width & ~7;
    // Only the all-zero test is done with vectors here; the groups of eight serve to skip empty
    // stretches and to pace the prefetch.
    for (int i = 0; i < grouped; i += 8) {
      if (AllZero(Load8(mask + i))) continue;
      PrefetchAhead<Prefetch>(dst + 3 * i, src + 3 * i);
      for (int p = i; p < i + 8; ++p) {
        const int w = MaskWeight(mask[p], opacity);
        if (w <= 0) continue;
        // With w 100, a byte of 200 under a source of 100 becomes 200 + floor(-10000 / 256) = 200
        // - 40 = 160.
        for (int k = 3 * p; k < 3 * p + 3; ++k) dst[k] = BYTE(dst[k] + FloorScale(src[k] - dst[k], w));
      }
    }
    BlendMaskTail<R8G8B8>(dst, src, mask, grouped, rows.width, opacity);
  });
}

template <class F, bool Prefetch>
void BlendMaskRows16(const VectorRows& rows, BYTE opacity) {
  const __m128i zero = _mm_setzero_si128();
  ForEachRow(rows, [&](BYTE* dst, const BYTE* src, const BYTE* mask) {
    const int grouped = rows.width & ~7;
    for (int i = 0; i < grouped; i += 8) {
      const __m128i m8 = Load8(mask + i);
      if (AllZero(m8)) continue;
      // Weight plus one where positive, so that 255 reproduces the source.
      const __m128i a = _mm_unpacklo_epi8(MaskWeights(m8, opacity), zero);
      // The compare yields -1 in positive lanes, so subtracting it adds one: 255 becomes 256, 100
      // becomes 101 and 0 stays 0.
      const __m128i a16 = _mm_sub_epi16(a, _mm_cmpgt_epi16(a, zero));
      BYTE* d = dst + 2 * i;
      const BYTE* s = src + 2 * i;
      PrefetchAhead<Prefetch>(d, s);
      const __m128i dv = Load16(d);
      const __m128i mixed = MixFields<F>(dv, Load16(s), a16);
      // A quadruple whose four mask bytes are 0 keeps its pixels, bit 15 included.
      const int zeroWords = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_unpacklo_epi8(m8, zero), zero));
      // The byte mask holds two bits per pixel, pixels 0..3 in its low byte. If only pixel 4 has a
      // nonzero mask byte, zeroWords is 0xFCFF: the first four pixels are kept and the second four
      // take the mix.
      const __m128i keep = _mm_set_epi64x((zeroWords >> 8) == 0xFF ? -1 : 0, (zeroWords & 0xFF) == 0xFF ? -1 : 0);
      Store16(d, _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, mixed)));
    }
    BlendMaskTail<F>(dst, src, mask, grouped, rows.width, opacity);
  });
}

}  // namespace

// The buffer sizes and the clip rectangle are unnamed because nothing here reads them. The caller
// must pass x, y and srcRect already clipped, or the rows run outside the buffers.
#define VOST_DEFINE_VECTOR_BLEND_KERNEL(Name, F, Rows, Prefetch)                                                 \
  void Name##_##F(BYTE* dstBits, const BYTE* srcBits, int32_t dstPitch, int32_t srcPitch, BYTE opacity, LONG, \
                  LONG, LONG, LONG, LONG x, LONG y, RECT srcRect, RECT) {                                        \
    Rows<Prefetch>(StartRows<Format::F>(dstBits, srcBits, nullptr, dstPitch, srcPitch, 0, x, y, srcRect),       \
                   opacity);                                                                                     \
  }
// As above, with a mask that must not be null: the mask rows load from it without a test.
#define VOST_DEFINE_VECTOR_MASK_KERNEL(Name, F, Rows, Prefetch)                                                  \
  void Name##_##F(BYTE* dstBits, const BYTE* srcBits, const BYTE* maskBits, int32_t dstPitch, int32_t srcPitch, \
                  int32_t maskPitch, BYTE opacity, LONG, LONG, LONG, LONG, LONG x, LONG y, RECT srcRect, RECT) { \
    Rows<Prefetch>(                                                                                              \
        StartRows<Format::F>(dstBits, srcBits, maskBits, dstPitch, srcPitch, maskPitch, x, y, srcRect), opacity); \
  }
#define VOST_DEFINE_VECTOR_KERNELS(F, PlainRows, MaskRows)                 \
  VOST_DEFINE_VECTOR_BLEND_KERNEL(BlendBltMmx, F, PlainRows, false)        \
  VOST_DEFINE_VECTOR_BLEND_KERNEL(BlendBltMmxPrefetch, F, PlainRows, true) \
  VOST_DEFINE_VECTOR_MASK_KERNEL(BlendBltMaskMmx, F, MaskRows, false)      \
  VOST_DEFINE_VECTOR_MASK_KERNEL(BlendBltMaskMmxPrefetch, F, MaskRows, true)

namespace {
// These adapters fix the format, because the macros name a row function that takes the prefetch
// flag as its only template argument.
template <bool P>
void BlendRowsR5G6B5(const VectorRows& r, BYTE o) { BlendRows16<R5G6B5, P>(r, o); }
template <bool P>
void BlendRowsX1R5G5B5(const VectorRows& r, BYTE o) { BlendRows16<X1R5G5B5, P>(r, o); }
template <bool P>
void BlendMaskRowsR5G6B5(const VectorRows& r, BYTE o) { BlendMaskRows16<R5G6B5, P>(r, o); }
template <bool P>
void BlendMaskRowsX1R5G5B5(const VectorRows& r, BYTE o) { BlendMaskRows16<X1R5G5B5, P>(r, o); }
}  // namespace

// Expanded outside the unnamed namespace to give the kernels external linkage, and after the
// adapters because the expansions name them.
VOST_DEFINE_VECTOR_KERNELS(R8G8B8, BlendRowsR8G8B8, BlendMaskRowsR8G8B8)
VOST_DEFINE_VECTOR_KERNELS(X8R8G8B8, BlendRowsX8R8G8B8, BlendMaskRowsX8R8G8B8)
VOST_DEFINE_VECTOR_KERNELS(R5G6B5, BlendRowsR5G6B5, BlendMaskRowsR5G6B5)
VOST_DEFINE_VECTOR_KERNELS(X1R5G5B5, BlendRowsX1R5G5B5, BlendMaskRowsX1R5G5B5)
#undef VOST_DEFINE_VECTOR_KERNELS
#undef VOST_DEFINE_VECTOR_MASK_KERNEL
#undef VOST_DEFINE_VECTOR_BLEND_KERNEL

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
