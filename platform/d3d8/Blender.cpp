/*
 * Blends runs of 32-bit ARGB pixels into a target under Direct3D 8 blend state, one pixel at a
 * time or four at a time with SSE2. BlendSpan chooses one route for the whole run: an outside
 * kernel for plain source-over, otherwise groups of four through a blend picked from the state,
 * with the leftover pixels going to BlendPixel. The scalar and SSE2 halves spell out the same
 * factors and operations separately, so a change to one needs the same change in the other.
 * Blending makes no alpha test; PassesAlphaTest is a separate question for the caller.
 */
#include "platform/d3d8/Blender.h"

#include <emmintrin.h>

#include <algorithm>

#include "platform/d3d8/Color8.h"
#include "platform/d3d8/SpanKernels.h"

namespace vost::d3d8 {
namespace {

// Gives the weight of each channel as a byte, 255 standing for one. Multiplying an alpha by
// 0x01010101 copies it into all four bytes (0x80 becomes 0x80808080), and inverting the bits
// yields 255 - c per channel.
uint32_t Factor(DWORD blend, uint32_t source, uint32_t destination) {
  const uint32_t sourceAlpha = (source >> 24) * 0x01010101u;
  const uint32_t destinationAlpha = (destination >> 24) * 0x01010101u;
  switch (blend) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 0xFFFFFFFFu;
    case D3DBLEND_SRCCOLOR: return source;
    case D3DBLEND_INVSRCCOLOR: return ~source;
    case D3DBLEND_SRCALPHA: return sourceAlpha;
    case D3DBLEND_INVSRCALPHA: return ~sourceAlpha;
    case D3DBLEND_DESTALPHA: return destinationAlpha;
    case D3DBLEND_INVDESTALPHA: return ~destinationAlpha;
    case D3DBLEND_DESTCOLOR: return destination;
    case D3DBLEND_INVDESTCOLOR: return ~destination;
    // Colour gets the smaller of source alpha and the room left in the target's alpha, while alpha
    // itself is weighted by one. Alphas 200 and 100 give min(200, 155) = 155, so 0xFF9B9B9B.
    case D3DBLEND_SRCALPHASAT: {
      const uint32_t f = std::min(source >> 24, 255 - (destination >> 24));
      return 0xFF000000u | f * 0x010101u;
    }
    default: return 0xFFFFFFFFu;
  }
}

// Works on one channel. The subtractions are signed, so 10 - 30 reaches Saturate255 as -20. MIN
// and MAX don't arrive here, as BlendColor answers them first.
uint32_t Combine(DWORD op, uint32_t s, uint32_t d) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return Saturate255(int(s) - int(d));
    case D3DBLENDOP_REVSUBTRACT: return Saturate255(int(d) - int(s));
    default: return Saturate255(int(s + d));
  }
}

// Spreads the four enable bits over ARGB bytes: bit 0 is red, 1 green, 2 blue, 3 alpha. A mask of
// 9 gives 0xFFFF0000.
uint32_t WriteMaskBits(DWORD mask) {
  return (mask & 1 ? 0x00FF0000u : 0) | (mask & 2 ? 0x0000FF00u : 0) | (mask & 4 ? 0x000000FFu : 0) |
         (mask & 8 ? 0xFF000000u : 0);
}

uint32_t BlendColor(const DrawState& state, uint32_t source, uint32_t destination) {
  if (!state.blend) return source;
  // MIN and MAX compare the unweighted colours; the blend factors play no part in them.
  if (state.blendOp == D3DBLENDOP_MIN) return PerChannel(source, destination, [](uint32_t a, uint32_t b) { return std::min(a, b); });
  if (state.blendOp == D3DBLENDOP_MAX) return PerChannel(source, destination, [](uint32_t a, uint32_t b) { return std::max(a, b); });
  const uint32_t sf = Factor(state.srcBlend, source, destination);
  const uint32_t df = Factor(state.destBlend, source, destination);
  const uint32_t s = PerChannel(source, sf, Mul255);
  const uint32_t d = PerChannel(destination, df, Mul255);
  return PerChannel(s, d, [&](uint32_t a, uint32_t b) { return Combine(state.blendOp, a, b); });
}

// SSE2: four pixels as two registers of 16-bit channels.
[[gnu::always_inline]] inline __m128i Mul255x8(__m128i a, __m128i b) {
  // Divides the product by 255 with rounding and no division: 255 * 128 + 128 = 32768, plus 128,
  // shifted by 8, is 128. Inputs must be at most 255; the largest sum, 65407, then still fits an
  // unsigned 16-bit lane, which is why the shifts are logical.
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Each half of the register holds one pixel as blue, green, red, alpha, so selector 0xFF copies
// lane 3 over its own pixel.
[[gnu::always_inline]] inline __m128i BroadcastAlpha(__m128i wide) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, 0xFF), 0xFF);
}

[[gnu::always_inline]] inline __m128i FactorWide(DWORD blend, __m128i s, __m128i d) {
  const __m128i full = _mm_set1_epi16(255);
  switch (blend) {
    case D3DBLEND_ZERO: return _mm_setzero_si128();
    case D3DBLEND_SRCCOLOR: return s;
    case D3DBLEND_INVSRCCOLOR: return _mm_sub_epi16(full, s);
    case D3DBLEND_SRCALPHA: return BroadcastAlpha(s);
    case D3DBLEND_INVSRCALPHA: return _mm_sub_epi16(full, BroadcastAlpha(s));
    case D3DBLEND_DESTALPHA: return BroadcastAlpha(d);
    case D3DBLEND_INVDESTALPHA: return _mm_sub_epi16(full, BroadcastAlpha(d));
    case D3DBLEND_DESTCOLOR: return d;
    case D3DBLEND_INVDESTCOLOR: return _mm_sub_epi16(full, d);
    case D3DBLEND_SRCALPHASAT: {
      const __m128i f = _mm_min_epi16(BroadcastAlpha(s), _mm_sub_epi16(full, BroadcastAlpha(d)));
      // The arguments run from the highest lane down, so the set lanes are 7 and 3, the alphas of
      // the two pixels.
      const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
      return _mm_or_si128(_mm_andnot_si128(alphaLanes, f), _mm_and_si128(alphaLanes, full));
    }
    // D3DBLEND_ONE lands here too, along with unlisted values, as in Factor.
    default: return full;
  }
}

[[gnu::always_inline]] inline __m128i BlendHalf(const DrawState& state, __m128i s, __m128i d) {
  const __m128i weightedSource = Mul255x8(s, FactorWide(state.srcBlend, s, d));
  const __m128i weightedDest = Mul255x8(d, FactorWide(state.destBlend, s, d));
  // Subtraction stops at 0 in the lane, but a sum may reach 510 and is left for the caller's pack
  // to clamp.
  switch (state.blendOp) {
    case D3DBLENDOP_SUBTRACT: return _mm_subs_epu16(weightedSource, weightedDest);
    case D3DBLENDOP_REVSUBTRACT: return _mm_subs_epu16(weightedDest, weightedSource);
    default: return _mm_add_epi16(weightedSource, weightedDest);
  }
}

[[gnu::always_inline]] inline __m128i BlendFour(const DrawState& state, __m128i source, __m128i destination) {
  if (!state.blend) return source;
  if (state.blendOp == D3DBLENDOP_MIN) return _mm_min_epu8(source, destination);
  if (state.blendOp == D3DBLENDOP_MAX) return _mm_max_epu8(source, destination);
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = BlendHalf(state, _mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(destination, zero));
  const __m128i high = BlendHalf(state, _mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(destination, zero));
  // Packing restores the pixel order and clamps each lane to a byte, so 200 + 100 is stored as
  // 255.
  return _mm_packus_epi16(low, high);
}

}  // namespace

// Takes alpha as a plain 0 to 255 value, not a packed pixel. Only the low byte of the reference
// counts, and an unlisted function passes.
bool PassesAlphaTest(const DrawState& state, uint32_t alpha) {
  if (!state.alphaTest) return true;
  const uint32_t ref = state.alphaRef & 0xFF;
  switch (state.alphaFunc) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return alpha < ref;
    case D3DCMP_EQUAL: return alpha == ref;
    case D3DCMP_LESSEQUAL: return alpha <= ref;
    case D3DCMP_GREATER: return alpha > ref;
    case D3DCMP_NOTEQUAL: return alpha != ref;
    case D3DCMP_GREATEREQUAL: return alpha >= ref;
    default: return true;
  }
}

uint32_t BlendPixel(const DrawState& state, uint32_t source, uint32_t destination) {
  const uint32_t mask = WriteMaskBits(state.colorWriteMask);
  const uint32_t blended = BlendColor(state, source, destination);
  // Channels masked off keep the target's value. alphaOr is applied after the mask, so its bits
  // are set even where alpha writes are disabled.
  return ((blended & mask) | (destination & ~mask)) | state.target.alphaOr;
}

namespace {

// The additive stem's blend (source colour times itself plus the destination): the same
// operations as the general four-pixel blend, without its per-step choice of factors.
bool IsAdditive(const DrawState& state) {
  return state.blend && state.blendOp == D3DBLENDOP_ADD && state.srcBlend == D3DBLEND_SRCCOLOR &&
         state.destBlend == D3DBLEND_ONE;
}

[[gnu::always_inline]] inline __m128i AddSquaredHalf(__m128i s, __m128i d) {
  // Weighting by 255 returns d unchanged. A source of 128 over 200 gives 64 + 200 = 264, which the
  // pack turns into 255.
  return _mm_add_epi16(Mul255x8(s, s), Mul255x8(d, _mm_set1_epi16(255)));
}

[[gnu::always_inline]] inline __m128i AddSquaredFour(__m128i source, __m128i destination) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = AddSquaredHalf(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(destination, zero));
  const __m128i high = AddSquaredHalf(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(destination, zero));
  return _mm_packus_epi16(low, high);
}

// Source over: the source weighed by its alpha, the target by the rest, added.
bool IsSourceOver(const DrawState& state) {
  return state.blend && state.blendOp == D3DBLENDOP_ADD && state.srcBlend == D3DBLEND_SRCALPHA &&
         state.destBlend == D3DBLEND_INVSRCALPHA;
}

// Four opaque sources over anything are the sources: c * 255 / 255 + d * 0 / 255 is c in every
// channel, alpha included; others take the general blend.
[[gnu::always_inline]] inline __m128i SourceOverFour(const DrawState& state, __m128i source, __m128i destination) {
  const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
  // The byte mask is 0xFFFF only if all four alphas are 255; a single 254 sends the whole group
  // through the general blend.
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(source, alpha), alpha)) == 0xFFFF) return source;
  return BlendFour(state, source, destination);
}

// Whole groups of four pixels through `blendFour`, under the write mask; returns how many.
template <class BlendFourPixels>
int BlendFours(const DrawState& state, BlendFourPixels blendFour, const uint32_t* source, uint32_t* destination,
               int count) {
  const __m128i mask = _mm_set1_epi32(int(WriteMaskBits(state.colorWriteMask)));
  const __m128i alphaOr = _mm_set1_epi32(int(state.target.alphaOr));
  int i = 0;
  // Loads and stores are unaligned, so the pointers need no 16-byte alignment. A count of 10
  // returns 8, and one below 4 returns 0 with nothing written.
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + i));
    const __m128i blended = blendFour(s, d);
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_and_si128(blended, mask), _mm_andnot_si128(mask, d)), alphaOr);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), out);
  }
  return i;
}

}  // namespace

// The kernel BlendSpan calls for this case is handed neither write mask nor alpha test, so the
// state must need neither.
bool BlendsSourceOver(const DrawState& state) {
  return IsSourceOver(state) && !state.alphaTest && (state.colorWriteMask & 0xF) == 0xF;
}

void BlendSpan(const DrawState& state, const uint32_t* source, uint32_t* destination, int count) {
  if (BlendsSourceOver(state))
    return SpanKernelsFor(state.useAvx2).sourceOver(source, 0xFFFFFFFFu, state.target.alphaOr, destination, count);
  const auto additive = [](__m128i s, __m128i d) { return AddSquaredFour(s, d); };
  const auto sourceOver = [&state](__m128i s, __m128i d) { return SourceOverFour(state, s, d); };
  const auto general = [&state](__m128i s, __m128i d) { return BlendFour(state, s, d); };
  // Source-over still gets here when some channel is masked off or the alpha test is on;
  // BlendFours then applies the mask.
  int i = IsAdditive(state)     ? BlendFours(state, additive, source, destination, count)
          : IsSourceOver(state) ? BlendFours(state, sourceOver, source, destination, count)
                                : BlendFours(state, general, source, destination, count);
  // Finishes the last one to three pixels with the scalar blend, which applies the same mask and
  // alphaOr.
  for (; i < count; ++i) destination[i] = BlendPixel(state, source[i], destination[i]);
}

}  // namespace vost::d3d8
