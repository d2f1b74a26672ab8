// The loops behind SpanKernels, written once over a set of vector operations `Ops` and compiled
// by one translation unit per instruction set. Everything here has internal linkage, so the
// AVX2 copies never stand in for the SSE2 ones. Include nothing here that defines inline
// functions shared with the rest of the program.
#pragma once

#include <cstdint>
#include <cstring>

namespace vost::d3d8 {
namespace {

// a * b / 255 rounded to nearest, as Color8.h's Mul255.
inline uint32_t ScalarMul255(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

inline uint32_t ScalarModulate(uint32_t texel, uint32_t diffuse) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) out |= ScalarMul255((texel >> shift) & 255, (diffuse >> shift) & 255) << shift;
  return out;
}

inline uint32_t ScalarSourceOver(uint32_t source, uint32_t destination) {
  const uint32_t alpha = source >> 24;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum =
        ScalarMul255((source >> shift) & 255, alpha) + ScalarMul255((destination >> shift) & 255, 255 - alpha);
    out |= (sum > 255 ? 255 : sum) << shift;
  }
  return out;
}

// Per 16-bit channel: a * b / 255 rounded to nearest (both at most 255). With t = a * b + 128,
// (t + (t >> 8)) >> 8 is (t * 257) >> 16 for every t below 2^16: the high half of one multiply.
template <typename Ops>
inline typename Ops::Vector WideMul255(typename Ops::Vector a, typename Ops::Vector b) {
  return Ops::MulhiU16(Ops::Add16(Ops::Mullo16(a, b), Ops::Splat16(128)), Ops::Splat16(257));
}

// One step of the destination made opaque by `orBits`, stored only where that changes it: a
// target that is kept opaque is only read.
template <typename Ops>
inline void MakeOpaqueStep(uint32_t* destination, typename Ops::Vector orBits) {
  const typename Ops::Vector d = Ops::Load(destination), opaque = Ops::Or(d, orBits);
  if (!Ops::AllSet(Ops::CmpEq32(opaque, d))) Ops::Store(destination, opaque);
}

// Source-over of a span of colours (times a constant diffuse when kModulate). A step whose
// colours are all opaque gives the colours, one whose colours are all clear the destination:
// the blend's own results there (c * 255 / 255 = c, c * 0 / 255 = 0), without its multiplies.
template <typename Ops, bool kModulate>
void SourceOverSpan(const uint32_t* colors, uint32_t diffuse, uint32_t alphaOr, uint32_t* destination, int count) {
  using V = typename Ops::Vector;
  const V zero = Ops::Zero();
  const V wideDiffuse = Ops::UnpackLo8(Ops::Splat32(diffuse), zero);
  const V full = Ops::Splat16(255);
  const V orBits = Ops::Splat32(alphaOr);
  const V alphaBits = Ops::Splat32(0xFF000000u);
  // Modulated, an opaque texel stays opaque only under an opaque diffuse.
  const bool opaqueStaysOpaque = !kModulate || (diffuse >> 24) == 255;
  auto modulate = [&](V source) {
    return kModulate ? Ops::PackUs16(WideMul255<Ops>(Ops::UnpackLo8(source, zero), wideDiffuse),
                                     WideMul255<Ops>(Ops::UnpackHi8(source, zero), wideDiffuse))
                     : source;
  };
  auto blendHalf = [&](V source, V target) {
    if (kModulate) source = WideMul255<Ops>(source, wideDiffuse);
    const V alpha = Ops::BroadcastAlpha16(source);
    return Ops::Add16(WideMul255<Ops>(source, alpha), WideMul255<Ops>(target, Ops::Sub16(full, alpha)));
  };
  // Under a clear diffuse every colour is clear (a layer before its fade-in): each step is the
  // clear one below.
  const bool allClear = kModulate && (diffuse >> 24) == 0;
  if (allClear && !alphaOr) return;
  int i = 0;
  for (; i + Ops::kPixels <= count; i += Ops::kPixels) {
    if (allClear) {
      MakeOpaqueStep<Ops>(destination + i, orBits);
      continue;
    }
    const V s = Ops::Load(colors + i);
    const V alphas = Ops::And(s, alphaBits);
    if (opaqueStaysOpaque && Ops::AllSet(Ops::CmpEq32(alphas, alphaBits))) {
      Ops::Store(destination + i, Ops::Or(modulate(s), orBits));
      continue;
    }
    if (Ops::AllSet(Ops::CmpEq32(alphas, zero))) {
      if (alphaOr) MakeOpaqueStep<Ops>(destination + i, orBits);
      continue;
    }
    const V d = Ops::Load(destination + i);
    const V low = blendHalf(Ops::UnpackLo8(s, zero), Ops::UnpackLo8(d, zero));
    const V high = blendHalf(Ops::UnpackHi8(s, zero), Ops::UnpackHi8(d, zero));
    Ops::Store(destination + i, Ops::Or(Ops::PackUs16(low, high), orBits));
  }
  for (; i < count; ++i) {
    const uint32_t source = kModulate ? ScalarModulate(colors[i], diffuse) : colors[i];
    destination[i] = ScalarSourceOver(source, destination[i]) | alphaOr;
  }
}

template <typename Ops>
void OpaqueCopySpan(const uint32_t* pixels, uint32_t alphaOr, uint32_t* out, int count) {
  const typename Ops::Vector orBits = Ops::Splat32(alphaOr);
  int i = 0;
  for (; i + Ops::kPixels <= count; i += Ops::kPixels) Ops::Store(out + i, Ops::Or(Ops::Load(pixels + i), orBits));
  for (; i < count; ++i) out[i] = pixels[i] | alphaOr;
}

// Source-over of texels taken as opaque (their alpha bytes are not read) times a constant diffuse:
// a picture without see-through parts faded in by its diffuse alpha a. The modulated colour's
// alpha is a (255 * a / 255) at every pixel, so each channel is c * a / 255 + d * (255 - a) / 255
// with the same two weights across the span, and the alpha channel a * a / 255 + d * (255 - a) / 255.
// Under a white diffuse the colour is the texel's own (c * 255 / 255 = c): no modulation.
// The destination's pixels are read from `under` and the results written to `out`, which may be
// `under` itself (kInPlace: then a step whose pixels would not change is not written).
template <typename Ops, bool kInPlace>
void OpaqueSourceOverInto(const uint32_t* texels, uint32_t diffuse, uint32_t alphaOr, const uint32_t* under,
                          uint32_t* out, int count) {
  using V = typename Ops::Vector;
  const uint32_t alpha = diffuse >> 24;
  const bool tinted = (diffuse & 0x00FFFFFFu) != 0x00FFFFFFu;
  const V orBits = Ops::Splat32(alphaOr);
  int i = 0;
  if (alpha == 0) {  // the destination, made opaque
    if (!kInPlace) return OpaqueCopySpan<Ops>(under, alphaOr, out, count);
    if (!alphaOr) return;
    for (; i + Ops::kPixels <= count; i += Ops::kPixels) MakeOpaqueStep<Ops>(out + i, orBits);
  } else if (alpha == 255 && !tinted) {  // the texels
    const V opaque = Ops::Splat32(0xFF000000u | alphaOr);
    for (; i + Ops::kPixels <= count; i += Ops::kPixels) Ops::Store(out + i, Ops::Or(Ops::Load(texels + i), opaque));
  } else {
    const V zero = Ops::Zero();
    const V colourBits = Ops::Splat32(0x00FFFFFFu), alphaBits = Ops::Splat32(alpha << 24);
    const V opaque = Ops::Splat32(0xFF000000u);
    const V wideDiffuse = Ops::UnpackLo8(Ops::Splat32(diffuse), zero);
    const V weight = Ops::Splat16(int(alpha)), inverse = Ops::Splat16(int(255 - alpha));
    auto blendHalf = [&](V source, V target) {
      if (tinted) source = WideMul255<Ops>(source, wideDiffuse);
      return Ops::Add16(WideMul255<Ops>(source, weight), WideMul255<Ops>(target, inverse));
    };
    for (; i + Ops::kPixels <= count; i += Ops::kPixels) {
      const V t = Ops::Load(texels + i);
      // Untinted, the alpha lane holds a at once; tinted, 255 times the diffuse's a gives it.
      const V s = tinted ? Ops::Or(t, opaque) : Ops::Or(Ops::And(t, colourBits), alphaBits);
      const V d = Ops::Load(under + i);
      const V low = blendHalf(Ops::UnpackLo8(s, zero), Ops::UnpackLo8(d, zero));
      const V high = blendHalf(Ops::UnpackHi8(s, zero), Ops::UnpackHi8(d, zero));
      Ops::Store(out + i, Ops::Or(Ops::PackUs16(low, high), orBits));
    }
  }
  for (; i < count; ++i) {
    const uint32_t source = ScalarModulate(texels[i] | 0xFF000000u, diffuse);
    out[i] = ScalarSourceOver(source, under[i]) | alphaOr;
  }
}

template <typename Ops>
void OpaqueSourceOverSpan(const uint32_t* texels, uint32_t diffuse, uint32_t alphaOr, uint32_t* destination,
                          int count) {
  OpaqueSourceOverInto<Ops, true>(texels, diffuse, alphaOr, destination, destination, count);
}

// Source-over of one colour (an untextured fill): the colour's share, colour * alpha / 255 per
// channel, is the same for every pixel, which leaves one multiply of the destination by
// 255 - alpha. The sum never passes 255 (c * alpha / 255 <= alpha), so packing clamps nothing.
template <typename Ops>
void ConstantSourceOverSpan(uint32_t color, uint32_t alphaOr, uint32_t* destination, int count) {
  using V = typename Ops::Vector;
  const uint32_t alpha = color >> 24;
  const V zero = Ops::Zero();
  const V share = Ops::UnpackLo8(Ops::Splat32(ScalarModulate(color, alpha * 0x01010101u)), zero);
  const V inverse = Ops::Splat16(int(255 - alpha));
  const V orBits = Ops::Splat32(alphaOr);
  int i = 0;
  for (; i + Ops::kPixels <= count; i += Ops::kPixels) {
    const V d = Ops::Load(destination + i);
    const V low = Ops::Add16(WideMul255<Ops>(Ops::UnpackLo8(d, zero), inverse), share);
    const V high = Ops::Add16(WideMul255<Ops>(Ops::UnpackHi8(d, zero), inverse), share);
    Ops::Store(destination + i, Ops::Or(Ops::PackUs16(low, high), orBits));
  }
  for (; i < count; ++i) destination[i] = ScalarSourceOver(color, destination[i]) | alphaOr;
}

// Sampler.h's MixAcross, channel by channel: (c0 (256 - fx) + c1 fx + 128) >> 8.
inline uint32_t ScalarMixAcross(uint32_t c0, uint32_t c1, uint32_t fx) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= ((((c0 >> shift) & 255) * (256 - fx) + ((c1 >> shift) & 255) * fx + 128) >> 8) << shift;
  return out;
}

// The same over a span, in 16-bit lanes, where each channel's sum stays under 2^16.
template <typename Ops>
void MixAcrossSpan(const uint32_t* texels, uint32_t fx, uint32_t alphaOr, uint32_t* out, int count) {
  using V = typename Ops::Vector;
  const V zero = Ops::Zero(), opaque = Ops::Splat32(alphaOr);
  const V left = Ops::Splat16(int(256 - fx)), right = Ops::Splat16(int(fx)), half = Ops::Splat16(128);
  auto mix = [&](V a, V b) {
    return Ops::template Srli16<8>(Ops::Add16(Ops::Add16(Ops::Mullo16(a, left), Ops::Mullo16(b, right)), half));
  };
  int i = 0;
  for (; i + Ops::kPixels <= count; i += Ops::kPixels) {
    const V a = Ops::Or(Ops::Load(texels + i), opaque), b = Ops::Or(Ops::Load(texels + i + 1), opaque);
    Ops::Store(out + i, Ops::PackUs16(mix(Ops::UnpackLo8(a, zero), Ops::UnpackLo8(b, zero)),
                                      mix(Ops::UnpackHi8(a, zero), Ops::UnpackHi8(b, zero))));
  }
  for (; i < count; ++i) out[i] = ScalarMixAcross(texels[i] | alphaOr, texels[i + 1] | alphaOr, fx);
}

// One pixel of each lane group: the channel pairs of its two upper and two lower texels (16-bit)
// and its weight pairs (256 - f, f) repeated over the channels. Per channel,
// top = c00 (256 - fx) + c10 fx and bottom likewise, then (top (256 - fy) + bottom fy + 32768) >> 16.
// The second product takes top and bottom less 32640 (into signed 16 bits; the weights add up to
// 256), which takes 128 * 65536 + 32768 off the sum: its high half is the sample's channel - 128
// (-128 .. 127), which SignedSamples packs.
template <typename Ops>
inline typename Ops::Vector BilinearChannels(typename Ops::Vector upper, typename Ops::Vector lower,
                                             typename Ops::Vector weightX, typename Ops::Vector weightY) {
  using V = typename Ops::Vector;
  const V top = Ops::Madd16(upper, weightX), bottom = Ops::Madd16(lower, weightX);
  // Both sums fit in 16 bits: top in the low half, bottom in the high.
  const V biased = Ops::Sub16(Ops::Or(top, Ops::template Slli32<16>(bottom)), Ops::Splat16(32640));
  return Ops::template Srai32<16>(Ops::Madd16(biased, weightY));
}

// The samples' bytes of four lane groups' BilinearChannels, back from -128 .. 127.
template <typename Ops>
inline typename Ops::Vector SignedSamples(typename Ops::Vector p0, typename Ops::Vector p1, typename Ops::Vector p2,
                                          typename Ops::Vector p3) {
  return Ops::Xor(Ops::Packs16(Ops::Packs32(p0, p1), Ops::Packs32(p2, p3)), Ops::Splat32(0x80808080u));
}

// Texel positions read from two lists, a step at a time.
template <typename Ops>
class ListedPositions {
 public:
  ListedPositions(const int32_t* x, const int32_t* y) : m_X(x), m_Y(y) {}
  void Next(typename Ops::Vector* tx, typename Ops::Vector* ty) {
    *tx = Ops::Load(m_X);
    *ty = Ops::Load(m_Y);
    m_X += Ops::kPixels;
    m_Y += Ops::kPixels;
  }

 private:
  const int32_t* m_X;
  const int32_t* m_Y;
};

// Whether every texel the bilinear samples at texel positions (x, y) read lies inside.
template <typename Ops>
inline bool BilinearTexelsInside(int width, int height, typename Ops::Vector x, typename Ops::Vector y) {
  return Ops::AllBelow(Ops::template Srai32<8>(x), Ops::Splat32(uint32_t(width - 1))) &&
         Ops::AllBelow(Ops::template Srai32<8>(y), Ops::Splat32(uint32_t(height - 1)));
}

// The corner texels of bilinear samples with their bytes interleaved: each upper texel's with the
// one right of it (UnpackLo8 and UnpackHi8 of the two), and each lower texel's likewise.
template <typename Ops>
struct CornerPairs {
  typename Ops::Vector upperLow, upperHigh, lowerLow, lowerHigh;
};

// The corner texels as 16-bit channels, each of an upper texel beside that of the texel right of
// it (and the lower texels likewise), for each pixel k of every 128-bit lane (as Shuffle32 picks
// lanes): `upper[k]` and `lower[k]`.
template <typename Ops>
struct CornerWords {
  typename Ops::Vector upper[4], lower[4];
};

// Bilinear samples at texel positions (tx, ty) from their corners' channels.
template <typename Ops>
inline typename Ops::Vector BilinearOfWords(const CornerWords<Ops>& c, typename Ops::Vector tx,
                                            typename Ops::Vector ty) {
  using V = typename Ops::Vector;
  const V span = Ops::Splat32(256), fraction = Ops::Splat32(255);
  const V fx = Ops::And(tx, fraction), fy = Ops::And(ty, fraction);
  const V weightX = Ops::Or(Ops::Sub32(span, fx), Ops::template Slli32<16>(fx));
  const V weightY = Ops::Or(Ops::Sub32(span, fy), Ops::template Slli32<16>(fy));
  const V p0 = BilinearChannels<Ops>(c.upper[0], c.lower[0], Ops::template Shuffle32<0x00>(weightX),
                                     Ops::template Shuffle32<0x00>(weightY));
  const V p1 = BilinearChannels<Ops>(c.upper[1], c.lower[1], Ops::template Shuffle32<0x55>(weightX),
                                     Ops::template Shuffle32<0x55>(weightY));
  const V p2 = BilinearChannels<Ops>(c.upper[2], c.lower[2], Ops::template Shuffle32<0xAA>(weightX),
                                     Ops::template Shuffle32<0xAA>(weightY));
  const V p3 = BilinearChannels<Ops>(c.upper[3], c.lower[3], Ops::template Shuffle32<0xFF>(weightX),
                                     Ops::template Shuffle32<0xFF>(weightY));
  return SignedSamples<Ops>(p0, p1, p2, p3);
}

// Bilinear samples of the corner texels c00, c10 (right), c01 (below), c11 at texel positions
// (tx, ty), from their interleaved pairs.
template <typename Ops>
inline typename Ops::Vector BilinearOfPairs(const CornerPairs<Ops>& c, typename Ops::Vector tx,
                                            typename Ops::Vector ty) {
  using V = typename Ops::Vector;
  const V zero = Ops::Zero();
  // Clear texels (0: the edge of a soft sprite, much of a magnified one's quad) weigh to 0, as
  // the sums below give them: nothing to weigh.
  const V all = Ops::Or(Ops::Or(c.upperLow, c.upperHigh), Ops::Or(c.lowerLow, c.lowerHigh));
  if (Ops::AllSet(Ops::CmpEq32(all, zero))) return zero;
  const CornerWords<Ops> words{
      {Ops::UnpackLo8(c.upperLow, zero), Ops::UnpackHi8(c.upperLow, zero), Ops::UnpackLo8(c.upperHigh, zero),
       Ops::UnpackHi8(c.upperHigh, zero)},
      {Ops::UnpackLo8(c.lowerLow, zero), Ops::UnpackHi8(c.lowerLow, zero), Ops::UnpackLo8(c.lowerHigh, zero),
       Ops::UnpackHi8(c.lowerHigh, zero)}};
  return BilinearOfWords<Ops>(words, tx, ty);
}

template <typename Ops>
inline typename Ops::Vector BilinearOfCorners(typename Ops::Vector c00, typename Ops::Vector c10,
                                              typename Ops::Vector c01, typename Ops::Vector c11,
                                              typename Ops::Vector tx, typename Ops::Vector ty) {
  const CornerPairs<Ops> pairs{Ops::UnpackLo8(c00, c10), Ops::UnpackHi8(c00, c10), Ops::UnpackLo8(c01, c11),
                               Ops::UnpackHi8(c01, c11)};
  return BilinearOfPairs<Ops>(pairs, tx, ty);
}

// Bilinear samples of the texels at `index` and index + 1 of the row `upper` and of the row
// `lower`, at the fractions tx & 255 across and ty & 255 down: every texel inside.
template <typename Ops>
inline typename Ops::Vector BilinearBetweenRows(const uint32_t* upper, const uint32_t* lower, uint32_t alphaOr,
                                                typename Ops::Vector index, typename Ops::Vector tx,
                                                typename Ops::Vector ty) {
  using V = typename Ops::Vector;
  const V orBits = Ops::Splat32(alphaOr);
  if constexpr (Ops::kGathersPairs) {
    // Each texel with the one right of it in one 64-bit read: half the reads of four gathers. The
    // alpha bits (0, or all of alpha for a format without it) go on the samples: they leave the
    // colours' mix alone, and a mix of four opaque alphas is opaque.
    typename Ops::PairReads above, below;
    Ops::GatherPairs(upper, index, &above);
    Ops::GatherPairs(lower, index, &below);
    // Clear texels weigh to 0, as in BilinearOfPairs.
    if (Ops::AllZero(Ops::Or(Ops::Or(above.low, above.high), Ops::Or(below.low, below.high)))) return orBits;
    CornerWords<Ops> words;
    Ops::PairWords(above, words.upper);
    Ops::PairWords(below, words.lower);
    return Ops::Or(BilinearOfWords<Ops>(words, tx, ty), orBits);
  } else {
    const V c00 = Ops::Or(Ops::Gather(upper, index), orBits);
    const V c10 = Ops::Or(Ops::Gather(upper + 1, index), orBits);
    const V c01 = Ops::Or(Ops::Gather(lower, index), orBits);
    const V c11 = Ops::Or(Ops::Gather(lower + 1, index), orBits);
    return BilinearOfCorners<Ops>(c00, c10, c01, c11, tx, ty);
  }
}

// Bilinear samples at texel positions (tx, ty) whose texels all lie inside.
template <typename Ops>
inline typename Ops::Vector BilinearAt(const uint32_t* texels, int pitch, uint32_t alphaOr, typename Ops::Vector tx,
                                       typename Ops::Vector ty) {
  const typename Ops::Vector x = Ops::template Srai32<8>(tx), y = Ops::template Srai32<8>(ty);
  const typename Ops::Vector index = Ops::Add32(Ops::Mullo32(y, Ops::Splat32(uint32_t(pitch))), x);
  return BilinearBetweenRows<Ops>(texels, texels + pitch, alphaOr, index, tx, ty);
}

// The first lane's texel column and row when every lane reads the one after the lane before it
// on one row (a 1:1 mapping), else false.
template <typename Ops>
inline bool ConsecutiveTexels(typename Ops::Vector column, typename Ops::Vector row, int32_t* first,
                              int32_t* firstRow) {
  alignas(32) int32_t columns[Ops::kPixels], rows[Ops::kPixels];
  Ops::Store(columns, column);
  Ops::Store(rows, row);
  alignas(32) static constexpr int32_t kLanes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  const typename Ops::Vector expected = Ops::Add32(Ops::Splat32(uint32_t(columns[0])), Ops::Load(kLanes));
  if (!Ops::AllSet(Ops::CmpEq32(column, expected)) || !Ops::AllSet(Ops::CmpEq32(row, Ops::Splat32(uint32_t(rows[0])))))
    return false;
  *first = columns[0];
  *firstRow = rows[0];
  return true;
}

// BilinearAt for texels all inside, read as rows where the mapping is 1:1.
template <typename Ops>
inline typename Ops::Vector BilinearInsideAt(const uint32_t* texels, int pitch, uint32_t alphaOr,
                                             typename Ops::Vector tx, typename Ops::Vector ty) {
  using V = typename Ops::Vector;
  const V x = Ops::template Srai32<8>(tx), y = Ops::template Srai32<8>(ty), orBits = Ops::Splat32(alphaOr);
  // At texel centres (no fraction) the weights give the first texel back exactly.
  const bool centres = Ops::AllSet(Ops::CmpEq32(Ops::And(Ops::Or(tx, ty), Ops::Splat32(255)), Ops::Zero()));
  int32_t column, row;
  if (!ConsecutiveTexels<Ops>(x, y, &column, &row)) {
    if (!centres) return BilinearAt<Ops>(texels, pitch, alphaOr, tx, ty);
    return Ops::Or(Ops::Gather(texels, Ops::Add32(Ops::Mullo32(y, Ops::Splat32(uint32_t(pitch))), x)), orBits);
  }
  const uint32_t* upper = texels + size_t(row) * size_t(pitch) + size_t(column);
  if (centres) return Ops::Or(Ops::Load(upper), orBits);
  const uint32_t* lower = upper + pitch;
  return BilinearOfCorners<Ops>(Ops::Or(Ops::Load(upper), orBits), Ops::Or(Ops::Load(upper + 1), orBits),
                                Ops::Or(Ops::Load(lower), orBits), Ops::Or(Ops::Load(lower + 1), orBits), tx, ty);
}

// Bilinear samples at the positions `walk` gives, a step at a time while every texel is inside
// (known beforehand when not kTested).
template <typename Ops, bool kTested = true, typename Walk>
int BilinearSteps(const uint32_t* texels, int width, int height, int pitch, uint32_t alphaOr, Walk walk, int count,
                  uint32_t* out) {
  int i = 0;
  for (; i + Ops::kPixels <= count; i += Ops::kPixels) {
    typename Ops::Vector tx, ty;
    walk.Next(&tx, &ty);
    if (kTested && !BilinearTexelsInside<Ops>(width, height, tx, ty)) break;
    Ops::Store(out + i, BilinearAt<Ops>(texels, pitch, alphaOr, tx, ty));
  }
  return i;
}

// Whether every texel the bilinear samples of pixels 0 .. count - 1 read lies inside, those of
// pixel i at the high words of u + i du and v + i dv. The positions move linearly, so the texels of
// every pixel lie inside when those of the first and the last do.
inline bool SpanTexelsInside(int width, int height, int64_t u, int64_t v, int64_t du, int64_t dv, int count) {
  auto inside = [&](int64_t x, int64_t y) {
    return uint32_t(int32_t(x >> 32) >> 8) < uint32_t(width - 1) &&
           uint32_t(int32_t(y >> 32) >> 8) < uint32_t(height - 1);
  };
  return inside(u, v) && inside(u + du * (count - 1), v + dv * (count - 1));
}

// Bilinear samples of a step of a magnified picture, whose pixels (texel positions tx, ty, all
// inside) lie over at most three texel columns and two rows from the first pixel's to the last's
// (`first`, `last`: the step's positions lie between them, as along a span): its corners are
// picked by permutes from a block of three rows of four texels, where a gather would read each
// one. False (nothing sampled) for other steps and blocks reaching past the texture.
template <typename Ops>
inline bool BilinearInBlock(const uint32_t* texels, int width, int height, int pitch, uint32_t alphaOr,
                            typename Ops::Vector tx, typename Ops::Vector ty, int32_t firstX, int32_t firstY,
                            int32_t lastX, int32_t lastY, typename Ops::Vector* out) {
  using V = typename Ops::Vector;
  const int32_t column = (firstX < lastX ? firstX : lastX) >> 8, row = (firstY < lastY ? firstY : lastY) >> 8;
  const int32_t columns = ((firstX < lastX ? lastX : firstX) >> 8) - column;
  const int32_t rows = ((firstY < lastY ? lastY : firstY) >> 8) - row;
  if (columns > 2 || rows > 1 || column + 3 >= width || row + rows + 1 >= height) return false;
  const uint32_t* upper = texels + size_t(row) * size_t(pitch) + size_t(column);
  const V orBits = Ops::Splat32(alphaOr);
  // Rows row and row + 1, and rows row + 1 and row + 2 (row + 1 again when every pixel lies on one).
  const V above = Ops::Or(Ops::LoadRows(upper, upper + pitch), orBits);
  const V below = Ops::Or(Ops::LoadRows(upper + pitch, upper + size_t(rows + 1) * size_t(pitch)), orBits);
  const V x = Ops::Sub32(Ops::template Srai32<8>(tx), Ops::Splat32(uint32_t(column)));
  const V y = Ops::Sub32(Ops::template Srai32<8>(ty), Ops::Splat32(uint32_t(row)));
  const V index = Ops::Add32(Ops::template Slli32<2>(y), x), next = Ops::Add32(index, Ops::Splat32(1));
  *out = BilinearOfCorners<Ops>(Ops::Permute(above, index), Ops::Permute(above, next), Ops::Permute(below, index),
                                Ops::Permute(below, next), tx, ty);
  return true;
}

template <typename Ops>
int BilinearInside(const uint32_t* texels, int width, int height, int pitch, uint32_t alphaOr, int64_t u, int64_t v,
                   int64_t du, int64_t dv, int count, uint32_t* out) {
  if constexpr (!Ops::kPermutes) {
    return BilinearSteps<Ops>(texels, width, height, pitch, alphaOr, typename Ops::TexelWalk(u, v, du, dv), count, out);
  } else {
    const int64_t acrossU = du * (Ops::kPixels - 1), acrossV = dv * (Ops::kPixels - 1);
    // A step reaching 3 whole texels across or 2 down spans more columns or rows than a block
    // holds: such spans (a picture made smaller or barely larger) never try one.
    constexpr int64_t kBlockColumnsPast = int64_t(3 * 256 + 1) << 32, kBlockRowsPast = int64_t(2 * 256 + 1) << 32;
    if (acrossU >= kBlockColumnsPast || -acrossU >= kBlockColumnsPast || acrossV >= kBlockRowsPast ||
        -acrossV >= kBlockRowsPast) {
      const typename Ops::TexelWalk walk(u, v, du, dv);
      if (count >= Ops::kPixels && SpanTexelsInside(width, height, u, v, du, dv, count))
        return BilinearSteps<Ops, false>(texels, width, height, pitch, alphaOr, walk, count, out);
      return BilinearSteps<Ops>(texels, width, height, pitch, alphaOr, walk, count, out);
    }
    typename Ops::TexelWalk walk(u, v, du, dv);
    int i = 0;
    for (; i + Ops::kPixels <= count; i += Ops::kPixels) {
      typename Ops::Vector tx, ty, sampled;
      walk.Next(&tx, &ty);
      if (!BilinearTexelsInside<Ops>(width, height, tx, ty)) break;
      const int64_t firstU = u + du * i, firstV = v + dv * i;
      if (!BilinearInBlock<Ops>(texels, width, height, pitch, alphaOr, tx, ty, int32_t(firstU >> 32),
                                int32_t(firstV >> 32), int32_t((firstU + acrossU) >> 32),
                                int32_t((firstV + acrossV) >> 32), &sampled))
        sampled = BilinearAt<Ops>(texels, pitch, alphaOr, tx, ty);
      Ops::Store(out + i, sampled);
    }
    return i;
  }
}

template <typename Ops>
int BilinearListed(const uint32_t* texels, int width, int height, int pitch, uint32_t alphaOr, const int32_t* x,
                   const int32_t* y, int count, uint32_t* out) {
  return BilinearSteps<Ops>(texels, width, height, pitch, alphaOr, ListedPositions<Ops>(x, y), count, out);
}

template <typename Ops>
int BilinearColumns(const uint32_t* upper, const uint32_t* lower, const int32_t* first, const uint8_t* weight,
                    uint32_t fy, uint32_t alphaOr, uint32_t* out, int count) {
  const typename Ops::Vector ty = Ops::Splat32(fy);
  int i = 0;
  for (; i + Ops::kPixels <= count; i += Ops::kPixels)
    Ops::Store(out + i,
               BilinearBetweenRows<Ops>(upper, lower, alphaOr, Ops::Load(first + i), Ops::WidenBytes(weight + i), ty));
  return i;
}

// The texel each nearest sample at texel positions (tx, ty) reads, as SampleAt rounds them.
template <typename Ops>
inline void PointTexels(typename Ops::Vector tx, typename Ops::Vector ty, typename Ops::Vector* column,
                        typename Ops::Vector* row) {
  const typename Ops::Vector half = Ops::Splat32(128);
  *column = Ops::template Srai32<8>(Ops::Add32(tx, half));
  *row = Ops::template Srai32<8>(Ops::Add32(ty, half));
}

template <typename Ops>
inline bool PointTexelsInside(int width, int height, typename Ops::Vector tx, typename Ops::Vector ty) {
  typename Ops::Vector column, row;
  PointTexels<Ops>(tx, ty, &column, &row);
  return Ops::AllBelow(column, Ops::Splat32(uint32_t(width))) && Ops::AllBelow(row, Ops::Splat32(uint32_t(height)));
}

// Nearest samples at texel positions (tx, ty) whose texels lie inside.
template <typename Ops>
inline typename Ops::Vector PointAt(const uint32_t* texels, int pitch, uint32_t alphaOr, typename Ops::Vector tx,
                                    typename Ops::Vector ty) {
  typename Ops::Vector column, row;
  PointTexels<Ops>(tx, ty, &column, &row);
  int32_t first, firstRow;
  if (ConsecutiveTexels<Ops>(column, row, &first, &firstRow))
    return Ops::Or(Ops::Load(texels + size_t(firstRow) * size_t(pitch) + size_t(first)), Ops::Splat32(alphaOr));
  const typename Ops::Vector index = Ops::Add32(Ops::Mullo32(row, Ops::Splat32(uint32_t(pitch))), column);
  return Ops::Or(Ops::Gather(texels, index), Ops::Splat32(alphaOr));
}

// Nearest samples at listed texel positions (x[i], y[i]) as SampleAt takes them, a step at a time
// while every texel is inside.
template <typename Ops>
int PointListed(const uint32_t* texels, int width, int height, int pitch, uint32_t alphaOr, const int32_t* x,
                const int32_t* y, int count, uint32_t* out) {
  ListedPositions<Ops> walk(x, y);
  int i = 0;
  for (; i + Ops::kPixels <= count; i += Ops::kPixels) {
    typename Ops::Vector tx, ty;
    walk.Next(&tx, &ty);
    if (!PointTexelsInside<Ops>(width, height, tx, ty)) break;
    Ops::Store(out + i, PointAt<Ops>(texels, pitch, alphaOr, tx, ty));
  }
  return i;
}

// SnapTexelPosition(double(float(c)) * size - 0.5) for each coordinate, the same double steps in
// the same order: * 256 + 0.5 + 1e-4, then the floor, or +-2^30 outside +-2^30 (NaN below). The
// clamp to the limits gives those: max takes -2^30 for NaN, and the limits floor to themselves.
template <typename Ops>
typename Ops::Int32s SnapCoordinates(typename Ops::Doubles c, typename Ops::Doubles size) {
  using D = typename Ops::Doubles;
  const D texel = Ops::SubD(Ops::MulD(Ops::RoundToFloat(c), size), Ops::SplatD(0.5));
  const D scaled = Ops::AddD(Ops::AddD(Ops::MulD(texel, Ops::SplatD(256.0)), Ops::SplatD(0.5)), Ops::SplatD(1e-4));
  const D limit = Ops::SplatD(double(1 << 30));
  return Ops::FloorToInt32(Ops::MinD(Ops::MaxD(scaled, Ops::NegD(limit)), limit));
}

template <typename Ops>
void TexelPositions(const double* coordinates, int stride, int width, int height, int count, int32_t* x, int32_t* y) {
  const typename Ops::Doubles w = Ops::SplatD(double(width)), h = Ops::SplatD(double(height));
  int p = 0;
  for (; p + Ops::kDoubles <= count; p += Ops::kDoubles) {
    const double* at = coordinates + size_t(p) * size_t(stride);
    Ops::StoreInt32s(x + p, SnapCoordinates<Ops>(Ops::LoadStrided(at, stride), w), Ops::kDoubles);
    Ops::StoreInt32s(y + p, SnapCoordinates<Ops>(Ops::LoadStrided(at + 1, stride), h), Ops::kDoubles);
  }
  for (; p < count; ++p) {
    const double* at = coordinates + size_t(p) * size_t(stride);
    Ops::StoreInt32s(x + p, SnapCoordinates<Ops>(Ops::SplatD(at[0]), w), 1);
    Ops::StoreInt32s(y + p, SnapCoordinates<Ops>(Ops::SplatD(at[1]), h), 1);
  }
}

// (base + dx * ox + dy * oy) * inverseW in that order, as Interpolate gives it.
template <typename Ops>
typename Ops::Doubles PlaneAt(const double* plane, typename Ops::Doubles ox, typename Ops::Doubles oy) {
  return Ops::AddD(Ops::AddD(Ops::SplatD(plane[0]), Ops::MulD(Ops::SplatD(plane[1]), ox)),
                   Ops::MulD(Ops::SplatD(plane[2]), oy));
}

template <typename Ops>
void RowTexelPositions(const double* planes, const double* w, double x0, double oy, int left, int width, int height,
                       int count, int32_t* x, int32_t* y) {
  using D = typename Ops::Doubles;
  static constexpr double kLanes[4] = {0, 1, 2, 3};
  const D sizeU = Ops::SplatD(double(width)), sizeV = Ops::SplatD(double(height));
  const D origin = Ops::SplatD(x0), row = Ops::SplatD(oy), one = Ops::SplatD(1.0);
  // The pixels from `p` on, `lanes` apart: the lanes' columns are exact integers, so ox is
  // px - x0 rounded once, as the rasterizer computes it.
  auto step = [&](int p, D lanes, int stored) {
    const D ox = Ops::SubD(Ops::AddD(Ops::SplatD(double(left + p)), lanes), origin);
    D u = PlaneAt<Ops>(planes, ox, row), v = PlaneAt<Ops>(planes + 3, ox, row);
    if (w) {
      const D inverseW = Ops::DivD(one, PlaneAt<Ops>(w, ox, row));
      u = Ops::MulD(u, inverseW);
      v = Ops::MulD(v, inverseW);
    }
    Ops::StoreInt32s(x + p, SnapCoordinates<Ops>(u, sizeU), stored);
    Ops::StoreInt32s(y + p, SnapCoordinates<Ops>(v, sizeV), stored);
  };
  const D lanes = Ops::LoadD(kLanes);
  int p = 0;
  for (; p + Ops::kDoubles <= count; p += Ops::kDoubles) step(p, lanes, Ops::kDoubles);
  for (; p < count; ++p) step(p, Ops::SplatD(0.0), 1);
}

template <typename Ops>
void Interpolate(const double* base, const double* dx, const double* dy, int count, double ox, double oy,
                 double inverseW, double* out) {
  using D = typename Ops::Doubles;
  const D x = Ops::SplatD(ox), y = Ops::SplatD(oy), w = Ops::SplatD(inverseW);
  int k = 0;
  for (; k + Ops::kDoubles <= count; k += Ops::kDoubles)
    Ops::StoreD(out + k, Ops::MulD(Ops::AddD(Ops::AddD(Ops::LoadD(base + k), Ops::MulD(Ops::LoadD(dx + k), x)),
                                             Ops::MulD(Ops::LoadD(dy + k), y)),
                                   w));
  for (; k < count; ++k) out[k] = (base[k] + dx[k] * ox + dy[k] * oy) * inverseW;
}

// std::clamp's result, NaN included, written here so that no shared inline function is compiled
// in the AVX2 file.
inline float ClampScalar(float x, float low, float high) { return x < low ? low : high < x ? high : x; }

template <ChannelOp kOp>
inline float ChannelScalar(float a, float b, float c) {
  switch (kOp) {
    case ChannelOp::kMov: return a;
    case ChannelOp::kAdd: return a + b;
    case ChannelOp::kSub: return a - b;
    case ChannelOp::kMul: return a * b;
    case ChannelOp::kMad: return a * b + c;
    case ChannelOp::kLrp: return a * b + (1 - a) * c;
    case ChannelOp::kCmp: return a >= 0 ? b : c;
  }
  return a;
}

template <typename Ops, ChannelOp kOp>
inline typename Ops::Floats ChannelVector(typename Ops::Floats a, typename Ops::Floats b, typename Ops::Floats c) {
  switch (kOp) {
    case ChannelOp::kMov: return a;
    case ChannelOp::kAdd: return Ops::AddF(a, b);
    case ChannelOp::kSub: return Ops::SubF(a, b);
    case ChannelOp::kMul: return Ops::MulF(a, b);
    case ChannelOp::kMad: return Ops::AddF(Ops::MulF(a, b), c);
    case ChannelOp::kLrp: return Ops::AddF(Ops::MulF(a, b), Ops::MulF(Ops::SubF(Ops::SplatF(1), a), c));
    case ChannelOp::kCmp: return Ops::SelectF(Ops::NotLessF(a, Ops::SplatF(0)), b, c);
  }
  return a;
}

// One source of ChannelLoop: a span of floats, or a register value repeated to a vector's width.
template <typename Ops>
class ChannelSource {
 public:
  ChannelSource(const float* values, bool repeated) : m_Values(values), m_Step(repeated ? 0 : 1) {
    if (!repeated) return;
    for (int i = 0; i < Ops::kFloats; ++i) m_Pattern[i] = values[i % 4];
    m_Values = m_Pattern;
  }
  typename Ops::Floats Vector(int k) const { return Ops::LoadF(m_Values + k * m_Step); }
  float Scalar(int k) const { return m_Values[m_Step ? k : k % 4]; }

 private:
  float m_Pattern[Ops::kFloats];
  const float* m_Values;
  int m_Step;
};

// max(low, x) then min(high, x) in this operand order is ClampScalar exactly, NaN and -0 included.
// Channels outside `mask` (bit i: channel i of each group of four) keep what `out` held.
template <typename Ops, ChannelOp kOp>
void ChannelLoop(const float* a, const float* b, const float* c, unsigned repeated, int floats, float scale,
                 bool saturate, float low, float high, unsigned mask, float* out) {
  using F = typename Ops::Floats;
  const ChannelSource<Ops> sa(a, repeated & 1u), sb(b, repeated & 2u), sc(c, repeated & 4u);
  const F factor = Ops::SplatF(scale), lowest = Ops::SplatF(low), highest = Ops::SplatF(high);
  const F zero = Ops::SplatF(0), one = Ops::SplatF(1);
  uint32_t laneBits[Ops::kFloats];
  for (int i = 0; i < Ops::kFloats; ++i) laneBits[i] = (mask >> (i % 4)) & 1u ? 0xFFFFFFFFu : 0u;
  float lanes[Ops::kFloats];
  std::memcpy(lanes, laneBits, sizeof lanes);
  const F written = Ops::LoadF(lanes);
  const bool whole = (mask & 0xFu) == 0xFu;
  int k = 0;
  for (; k + Ops::kFloats <= floats; k += Ops::kFloats) {
    F x = Ops::MulF(ChannelVector<Ops, kOp>(sa.Vector(k), sb.Vector(k), sc.Vector(k)), factor);
    if (saturate) x = Ops::MinF(one, Ops::MaxF(zero, x));
    x = Ops::MinF(highest, Ops::MaxF(lowest, x));
    Ops::StoreF(out + k, whole ? x : Ops::SelectF(written, x, Ops::LoadF(out + k)));
  }
  for (; k < floats; ++k) {
    if (!((mask >> (k % 4)) & 1u)) continue;
    float x = ChannelScalar<kOp>(sa.Scalar(k), sb.Scalar(k), sc.Scalar(k)) * scale;
    if (saturate) x = ClampScalar(x, 0.0f, 1.0f);
    out[k] = ClampScalar(x, low, high);
  }
}

template <typename Ops>
void Channels(ChannelOp op, const float* a, const float* b, const float* c, unsigned repeated, int floats,
              float scale, bool saturate, float low, float high, unsigned mask, float* out) {
  switch (op) {
#define VOST_CHANNEL_CASE(kind) \
  case ChannelOp::kind: return ChannelLoop<Ops, ChannelOp::kind>(a, b, c, repeated, floats, scale, saturate, low, high, mask, out);
    VOST_CHANNEL_CASE(kMov)
    VOST_CHANNEL_CASE(kAdd)
    VOST_CHANNEL_CASE(kSub)
    VOST_CHANNEL_CASE(kMul)
    VOST_CHANNEL_CASE(kMad)
    VOST_CHANNEL_CASE(kLrp)
    VOST_CHANNEL_CASE(kCmp)
#undef VOST_CHANNEL_CASE
  }
}

// float(b) / 255.0f for whole numbers b in 0..255 without a division: b * 2^-8 * 0x1.01 is exact
// (9 bits times 8), and adding b times the rest of 1/255 rounds once to the quotient's float,
// since b / 255 lies far from any midpoint between floats (checked for every byte by the tests).
template <typename Ops>
inline typename Ops::Floats BytesOver255(typename Ops::Floats b) {
  return Ops::AddF(Ops::MulF(b, Ops::SplatF(0x1.01p-8f)), Ops::MulF(b, Ops::SplatF(0x1.010102p-24f)));
}

template <typename Ops>
void TexelsToFloats(const uint32_t* argb, int count, float* out) {
  constexpr int kTexels = Ops::kFloats / 4;
  int p = 0;
  for (; p + kTexels <= count; p += kTexels)
    Ops::StoreF(out + 4 * p, Ops::BgraToRgba(BytesOver255<Ops>(Ops::BytesToFloats(argb + p))));
  for (; p < count; ++p) {
    const uint32_t t = argb[p];
    out[4 * p] = float((t >> 16) & 0xFF) / 255.0f;
    out[4 * p + 1] = float((t >> 8) & 0xFF) / 255.0f;
    out[4 * p + 2] = float(t & 0xFF) / 255.0f;
    out[4 * p + 3] = float(t >> 24) / 255.0f;
  }
}

template <typename Ops>
SpanKernels MakeSpanKernels() {
  return {Ops::kPixels,           BilinearInside<Ops>, BilinearListed<Ops>,  BilinearColumns<Ops>, PointListed<Ops>,
          TexelPositions<Ops>,      RowTexelPositions<Ops>, Interpolate<Ops>, Channels<Ops>,
          TexelsToFloats<Ops>,      SourceOverSpan<Ops, false>, SourceOverSpan<Ops, true>,
          OpaqueSourceOverSpan<Ops>, OpaqueSourceOverInto<Ops, false>, ConstantSourceOverSpan<Ops>,
          MixAcrossSpan<Ops>,       OpaqueCopySpan<Ops>};
}

}  // namespace
}  // namespace vost::d3d8
