// The loop behind FusedShaderKernel, written once over the vector operations `Ops` of
// SpanKernelBodies.h and compiled with them per instruction set. Every step repeats the
// interpreter's single-precision arithmetic in its order, on a group of pixels at a time: one
// vector per register channel, so swizzles are only a choice of vector. Internal linkage only,
// as in SpanKernelBodies.h.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/d3d8/Sampler.h"
#include "platform/d3d8/ShaderSpans.h"
#include "platform/d3d8/SpanKernelBodies.h"

namespace vost::d3d8 {
namespace {

template <typename Ops>
using FusedChannels = typename Ops::Floats[4];

template <typename Ops>
[[gnu::always_inline]] inline typename Ops::Floats Modified(typename Ops::Floats x, FusedModifier modifier) {
  auto splat = [](float v) { return Ops::SplatF(v); };
  switch (modifier) {
    case FusedModifier::kNone: return x;
    case FusedModifier::kNegate: return Ops::NegateF(x);
    case FusedModifier::kBias: return Ops::SubF(x, splat(0.5f));
    case FusedModifier::kBiasNegate: return Ops::SubF(splat(0.5f), x);
    case FusedModifier::kSign: return Ops::SubF(Ops::MulF(splat(2.0f), x), splat(1.0f));
    case FusedModifier::kSignNegate: return Ops::SubF(splat(1.0f), Ops::MulF(splat(2.0f), x));
    case FusedModifier::kComplement: return Ops::SubF(splat(1.0f), x);
    case FusedModifier::kTimes2: return Ops::MulF(splat(2.0f), x);
    case FusedModifier::kTimes2Negate: return Ops::MulF(splat(-2.0f), x);
  }
  return x;
}

// A source's channels, swizzled and modified: those of `mask`, the others left as they are.
template <typename Ops>
[[gnu::always_inline]] inline void SourceChannels(const FusedChannels<Ops>& in, const FusedSource& source,
                                                  FusedChannels<Ops>& out, unsigned mask = 0xF) {
  for (int c = 0; c < 4; ++c)
    if (mask & (1u << c)) out[c] = Modified<Ops>(in[source.swizzle[c]], source.modifier);
}

// The write of a step: scale, saturation and the range clamp as ChannelLoop does them, then the
// channels of the mask. The step's fields are read once, before the vector stores, which may alias
// anything.
template <typename Ops>
class StepWrite {
 public:
  using F = typename Ops::Floats;
  StepWrite(const FusedStep& step, const FusedProgram& program)
      : m_Scale(Ops::SplatF(step.scale)),
        m_Lowest(Ops::SplatF(program.low)),
        m_Highest(Ops::SplatF(program.high)),
        m_Mask(step.mask),
        m_Scaled(step.scale != 1.0f),
        m_Saturated(step.saturate) {}

  unsigned Mask() const { return m_Mask; }
  bool Scaled() const { return m_Scaled; }
  void operator()(const FusedChannels<Ops>& values, FusedChannels<Ops>& target) const {
    for (int c = 0; c < 4; ++c) {
      if (!(m_Mask & (1u << c))) continue;
      F x = values[c];
      if (m_Scaled) x = Ops::MulF(x, m_Scale);
      if (m_Saturated) x = Ops::MinF(Ops::SplatF(1), Ops::MaxF(Ops::SplatF(0), x));
      target[c] = Ops::MinF(m_Highest, Ops::MaxF(m_Lowest, x));
    }
  }

 private:
  F m_Scale, m_Lowest, m_Highest;
  unsigned m_Mask;
  bool m_Scaled, m_Saturated;
};

// The same with the scale and the saturation fixed for the step's loop.
template <typename Ops, bool kScaled, bool kSaturated>
inline typename Ops::Floats WrittenValue(typename Ops::Floats x, typename Ops::Floats scale,
                                         typename Ops::Floats lowest, typename Ops::Floats highest) {
  if (kScaled) x = Ops::MulF(x, scale);
  if (kSaturated) x = Ops::MinF(Ops::SplatF(1), Ops::MaxF(Ops::SplatF(0), x));
  return Ops::MinF(highest, Ops::MaxF(lowest, x));
}

// The register file: one set of channels per group of pixels. A register holding one value for
// every pixel of the span (constants, registers still at 0, texels of a load without coordinates
// and what the steps compute from those alone) keeps it in the first set only: bit n of `uniform`.
template <typename Ops>
using FusedGroups = FusedChannels<Ops>[kFusedSpanPixels / Ops::kPixels];

template <typename Ops>
struct FusedRegisters {
  FusedGroups<Ops> regs[kFusedRegisters];
  uint32_t uniform = 0;
  int groups = 0;

  bool Uniform(int reg) const { return (uniform >> reg) & 1u; }
  const FusedChannels<Ops>& Read(int reg, int group) const { return regs[reg][Uniform(reg) ? 0 : group]; }
  // Where a step writes `reg`: once when its result is one value and it replaces every channel of
  // the register, or the register held one value already; else per group, the one value first
  // spread where the step leaves channels.
  bool PrepareWrite(int reg, bool oneValue, bool wholeWrite) {
    if (oneValue && (wholeWrite || Uniform(reg))) {
      uniform |= 1u << reg;
      return true;
    }
    if (Uniform(reg) && !wholeWrite)
      for (int group = 1; group < groups; ++group)
        for (int c = 0; c < 4; ++c) regs[reg][group][c] = regs[reg][0][c];
    uniform &= ~(1u << reg);
    return false;
  }
};

// The register file's groups of a source, swizzled and modified with the modifier fixed: the
// channels of `mask`.
template <typename Ops, FusedModifier kModifier>
inline void ModifyGroups(const FusedGroups<Ops>& in, const FusedSource& source, unsigned mask, int groups,
                         FusedGroups<Ops>& out) {
  for (int c = 0; c < 4; ++c) {
    if (!(mask & (1u << c))) continue;
    const int from = source.swizzle[c];
    for (int group = 0; group < groups; ++group) out[group][c] = Modified<Ops>(in[group][from], kModifier);
  }
}

template <typename Ops>
inline void ModifiedGroups(const FusedGroups<Ops>& in, const FusedSource& source, unsigned mask, int groups,
                           FusedGroups<Ops>& out) {
  switch (source.modifier) {
#define VOST_FUSED_MODIFIER(kind) \
  case FusedModifier::kind: return ModifyGroups<Ops, FusedModifier::kind>(in, source, mask, groups, out);
    VOST_FUSED_MODIFIER(kNone)
    VOST_FUSED_MODIFIER(kNegate)
    VOST_FUSED_MODIFIER(kBias)
    VOST_FUSED_MODIFIER(kBiasNegate)
    VOST_FUSED_MODIFIER(kSign)
    VOST_FUSED_MODIFIER(kSignNegate)
    VOST_FUSED_MODIFIER(kComplement)
    VOST_FUSED_MODIFIER(kTimes2)
    VOST_FUSED_MODIFIER(kTimes2Negate)
#undef VOST_FUSED_MODIFIER
  }
}

// One channel operation over the groups (just the first set for a result of one value), with the
// operation, the scale and the saturation fixed, so the loop over the groups tests nothing but
// the write mask. Sources of one value (bit n of `uniform`: register n held one value when the
// step began, before its write changed the destination's) are swizzled and modified once;
// varying sources with a swizzle or a modifier are swizzled and modified for all groups first, a
// channel at a time; plain varying sources are read where they are. mad of two one-value sources
// multiplies them once (the product is rounded before the add either way). A source past the
// operation's own reads stands for the first.
template <typename Ops, ChannelOp kOp, bool kScaled, bool kSaturated>
void ChannelGroups(const FusedStep& step, const FusedProgram& program, FusedRegisters<Ops>& file, int groups,
                   uint32_t uniform) {
  using F = typename Ops::Floats;
  const unsigned mask = step.mask;
  const int sourceCount = step.sourceCount;
  FusedChannels<Ops> once[3];
  bool fixed[3];
  const FusedGroups<Ops>* sources[3];
  FusedGroups<Ops> modified[3];
  for (int i = 0; i < 3; ++i) {
    const FusedSource& source = step.source[i < sourceCount ? i : 0];
    const FusedGroups<Ops>& reg = file.regs[source.reg];
    fixed[i] = (uniform >> source.reg) & 1u;
    sources[i] = &reg;
    if (i >= sourceCount) {
      fixed[i] = fixed[0];
      for (int c = 0; c < 4; ++c) once[i][c] = once[0][c];
      sources[i] = sources[0];
    } else if (fixed[i]) {
      SourceChannels<Ops>(reg[0], source, once[i], mask);
    } else if (!source.plain) {
      ModifiedGroups<Ops>(reg, source, mask, groups, modified[i]);
      sources[i] = &modified[i];
    }
  }
  const bool product = kOp == ChannelOp::kMad && fixed[0] && fixed[1];
  if (product)
    for (int c = 0; c < 4; ++c) once[0][c] = Ops::MulF(once[0][c], once[1][c]);
  const F scale = Ops::SplatF(step.scale), lowest = Ops::SplatF(program.low), highest = Ops::SplatF(program.high);
  FusedGroups<Ops>& destination = file.regs[step.destination];
  for (int group = 0; group < groups; ++group) {
    const FusedChannels<Ops>* in[3];
    for (int i = 0; i < 3; ++i) in[i] = fixed[i] ? &once[i] : &(*sources[i])[group];
    // Every channel first: the destination may be a source.
    F result[4];
    for (int c = 0; c < 4; ++c)
      result[c] = !(mask & (1u << c)) ? Ops::SplatF(0)
                  : WrittenValue<Ops, kScaled, kSaturated>(
                        product ? Ops::AddF((*in[0])[c], (*in[2])[c])
                                : ChannelVector<Ops, kOp>((*in[0])[c], (*in[1])[c], (*in[2])[c]),
                        scale, lowest, highest);
    for (int c = 0; c < 4; ++c)
      if (mask & (1u << c)) destination[group][c] = result[c];
  }
}

template <typename Ops, ChannelOp kOp>
inline void ChannelStep(const FusedStep& step, const FusedProgram& program, FusedRegisters<Ops>& file) {
  bool oneValue = true;
  for (int i = 0; i < step.sourceCount; ++i) oneValue = oneValue && file.Uniform(step.source[i].reg);
  const uint32_t uniform = file.uniform;  // as the sources stand: the write may change the destination's
  const int groups = file.PrepareWrite(step.destination, oneValue, step.wholeWrite) ? 1 : file.groups;
  const bool scaled = step.scale != 1.0f;
  if (step.saturate) {
    scaled ? ChannelGroups<Ops, kOp, true, true>(step, program, file, groups, uniform)
           : ChannelGroups<Ops, kOp, false, true>(step, program, file, groups, uniform);
  } else {
    scaled ? ChannelGroups<Ops, kOp, true, false>(step, program, file, groups, uniform)
           : ChannelGroups<Ops, kOp, false, false>(step, program, file, groups, uniform);
  }
}

// The operations without a vector form here (frc, rcp and rsq), lane by lane with the
// interpreter's single-precision steps.
template <typename Ops, FusedOp kOp>
inline void LaneValues(const FusedChannels<Ops>& s, FusedChannels<Ops>& out) {
  constexpr int kLanes = Ops::kFloats;
  alignas(32) float in[4][kLanes], result[4][kLanes];
  for (int c = 0; c < 4; ++c) Ops::StoreF(in[c], s[c]);
  for (int lane = 0; lane < kLanes; ++lane) {
    const float w = in[3][lane];
    for (int c = 0; c < 4; ++c) {
      const float x = in[c][lane];
      if constexpr (kOp == FusedOp::kFrc) {
        result[c][lane] = x - std::floor(x);
      } else {
        result[c][lane] = w == 0 ? INFINITY : kOp == FusedOp::kRcp ? 1.0f / w : 1.0f / std::sqrt(std::fabs(w));
      }
    }
  }
  for (int c = 0; c < 4; ++c) out[c] = Ops::LoadF(result[c]);
}

// An operation beyond the channel operations on one group's sources (swizzled and modified: the
// channels the operation reads for the step's mask, FusedStep::sourceMask), as the interpreter
// computes it: dot products summed from 0 in channel order, min and max giving the first source
// where neither is less, comparisons false for NaN.
template <typename Ops, FusedOp kOp>
[[gnu::always_inline]] inline void PixelOpValues(const FusedChannels<Ops> (&s)[3], FusedChannels<Ops>& out) {
  using F = typename Ops::Floats;
  const F zero = Ops::SplatF(0), one = Ops::SplatF(1), half = Ops::SplatF(0.5f);
  if constexpr (kOp == FusedOp::kDp3 || kOp == FusedOp::kDp4) {
    F sum = zero;
    for (int c = 0; c < (kOp == FusedOp::kDp4 ? 4 : 3); ++c) sum = Ops::AddF(sum, Ops::MulF(s[0][c], s[1][c]));
    for (F& channel : out) channel = sum;
  } else if constexpr (kOp == FusedOp::kCndOnAlpha) {
    const F pick = Ops::GreaterF(s[0][3], half);
    for (int c = 0; c < 4; ++c) out[c] = Ops::SelectF(pick, s[1][c], s[2][c]);
  } else if constexpr (kOp == FusedOp::kFrc || kOp == FusedOp::kRcp || kOp == FusedOp::kRsq) {
    LaneValues<Ops, kOp>(s[0], out);
  } else {
    for (int c = 0; c < 4; ++c) {
      const F a = s[0][c], b = s[1][c];
      if constexpr (kOp == FusedOp::kCnd) out[c] = Ops::SelectF(Ops::GreaterF(a, half), b, s[2][c]);
      if constexpr (kOp == FusedOp::kMin) out[c] = Ops::MinF(b, a);
      if constexpr (kOp == FusedOp::kMax) out[c] = Ops::MaxF(b, a);
      if constexpr (kOp == FusedOp::kSlt) out[c] = Ops::SelectF(Ops::GreaterF(b, a), one, zero);
      if constexpr (kOp == FusedOp::kSge) out[c] = Ops::SelectF(Ops::NotLessF(a, b), one, zero);
    }
  }
}

// A source's channels for an operation: as they stand where the source is plain.
template <typename Ops>
[[gnu::always_inline]] inline void OperandChannels(const FusedChannels<Ops>& in, const FusedSource& source,
                                                   unsigned mask, FusedChannels<Ops>& out) {
  if (!source.plain) return SourceChannels<Ops>(in, source, out, mask);
  for (int c = 0; c < 4; ++c) out[c] = in[c];
}

// A step of such an operation. Sources of one value are read before the write, which may replace
// one of them.
template <typename Ops, FusedOp kOp>
void PixelOpStep(const FusedStep& step, const FusedProgram& program, FusedRegisters<Ops>& file) {
  const int count = step.sourceCount;
  bool oneValue = true, fixed[3];
  FusedChannels<Ops> sources[3], result;
  for (int i = 0; i < count; ++i) {
    fixed[i] = file.Uniform(step.source[i].reg);
    oneValue = oneValue && fixed[i];
    if (fixed[i])
      OperandChannels<Ops>(file.regs[step.source[i].reg][0], step.source[i], step.sourceMask[i], sources[i]);
  }
  const int groups = file.PrepareWrite(step.destination, oneValue, step.wholeWrite) ? 1 : file.groups;
  const StepWrite<Ops> write(step, program);
  FusedGroups<Ops>& destination = file.regs[step.destination];
  for (int group = 0; group < groups; ++group) {
    for (int i = 0; i < count; ++i)
      if (!fixed[i])
        OperandChannels<Ops>(file.regs[step.source[i].reg][group], step.source[i], step.sourceMask[i], sources[i]);
    PixelOpValues<Ops, kOp>(sources, result);
    write(result, destination[group]);
  }
}

template <typename Ops>
void PixelOpStep(const FusedStep& step, const FusedProgram& program, FusedRegisters<Ops>& file) {
  switch (step.pixelOp) {
#define VOST_FUSED_OP(kind) \
  case FusedOp::kind: return PixelOpStep<Ops, FusedOp::kind>(step, program, file);
    VOST_FUSED_OP(kDp3)
    VOST_FUSED_OP(kDp4)
    VOST_FUSED_OP(kCnd)
    VOST_FUSED_OP(kCndOnAlpha)
    VOST_FUSED_OP(kMin)
    VOST_FUSED_OP(kMax)
    VOST_FUSED_OP(kSlt)
    VOST_FUSED_OP(kSge)
    VOST_FUSED_OP(kFrc)
    VOST_FUSED_OP(kRcp)
    VOST_FUSED_OP(kRsq)
#undef VOST_FUSED_OP
    case FusedOp::kChannels: return;  // ChannelStep's
  }
}

// Texel positions of a group as RowTexelPositions gives them, for a perspective triangle.
template <typename Ops>
inline void GroupTexelPositions(const FusedSampler& sampler, const FusedSpan& span, int first,
                                typename Ops::Vector* x, typename Ops::Vector* y) {
  using D = typename Ops::Doubles;
  static constexpr double kLanes[4] = {0, 1, 2, 3};
  const D lanes = Ops::LoadD(kLanes), origin = Ops::SplatD(span.triangle->x0), row = Ops::SplatD(span.oy);
  const D sizeU = Ops::SplatD(double(sampler.width)), sizeV = Ops::SplatD(double(sampler.height));
  typename Ops::Int32s xs[2], ys[2];
  for (int half = 0; half < 2; ++half) {
    const D ox = Ops::SubD(Ops::AddD(Ops::SplatD(double(span.left + first + half * Ops::kDoubles)), lanes), origin);
    D u = PlaneAt<Ops>(sampler.u, ox, row), v = PlaneAt<Ops>(sampler.v, ox, row);
    if (span.triangle->perspective) {
      const D inverseW = Ops::DivD(Ops::SplatD(1.0), PlaneAt<Ops>(span.triangle->w, ox, row));
      u = Ops::MulD(u, inverseW);
      v = Ops::MulD(v, inverseW);
    }
    xs[half] = SnapCoordinates<Ops>(u, sizeU);
    ys[half] = SnapCoordinates<Ops>(v, sizeV);
  }
  *x = Ops::JoinInt32s(xs[0], xs[1]);
  *y = Ops::JoinInt32s(ys[0], ys[1]);
}

// The same for one axis of an affine triangle.
template <typename Ops>
inline typename Ops::Vector AxisTexelPositions(const double* plane, int size, const FusedSpan& span, int first) {
  using D = typename Ops::Doubles;
  static constexpr double kLanes[4] = {0, 1, 2, 3};
  const D lanes = Ops::LoadD(kLanes), origin = Ops::SplatD(span.triangle->x0), row = Ops::SplatD(span.oy);
  typename Ops::Int32s halves[2];
  for (int half = 0; half < 2; ++half) {
    const D ox = Ops::SubD(Ops::AddD(Ops::SplatD(double(span.left + first + half * Ops::kDoubles)), lanes), origin);
    halves[half] = SnapCoordinates<Ops>(PlaneAt<Ops>(plane, ox, row), Ops::SplatD(double(size)));
  }
  return Ops::JoinInt32s(halves[0], halves[1]);
}

// The texels a load reads at texel positions (x, y): in vectors where every texel is inside,
// else one pixel at a time through the sampler's addressing.
template <typename Ops>
inline typename Ops::Vector GroupTexels(const FusedSampler& sampler, const FusedSpan& span, typename Ops::Vector x,
                                        typename Ops::Vector y, int lanes) {
  lanes = lanes < Ops::kPixels ? lanes : Ops::kPixels;
  if (sampler.linear) {
    if (BilinearTexelsInside<Ops>(sampler.width, sampler.height, x, y))
      return BilinearInsideAt<Ops>(sampler.texels, sampler.pitch, sampler.alphaOr, x, y);
  } else if (PointTexelsInside<Ops>(sampler.width, sampler.height, x, y)) {
    return PointAt<Ops>(sampler.texels, sampler.pitch, sampler.alphaOr, x, y);
  } else if (sampler.wrapsPowerOfTwo) {
    // Wrapped on sides of a power of two: AddressTexel's remainder is the index's low bits; the
    // texels' own positions go to PointAt.
    using V = typename Ops::Vector;
    V column, row;
    PointTexels<Ops>(x, y, &column, &row);
    const V wrappedX = Ops::template Slli32<8>(Ops::And(column, Ops::Splat32(uint32_t(sampler.width - 1))));
    const V wrappedY = Ops::template Slli32<8>(Ops::And(row, Ops::Splat32(uint32_t(sampler.height - 1))));
    return PointAt<Ops>(sampler.texels, sampler.pitch, sampler.alphaOr, wrappedX, wrappedY);
  }
  alignas(32) int32_t xs[Ops::kPixels], ys[Ops::kPixels];
  alignas(32) uint32_t texels[Ops::kPixels] = {};
  Ops::Store(xs, x);
  Ops::Store(ys, y);
  for (int i = 0; i < lanes; ++i) texels[i] = span.triangle->sampleAt(*sampler.stage, xs[i], ys[i]);
  return Ops::Load(texels);
}

// A8R8G8B8 texels to (r, g, b, a), each byte / 255: the channels of `mask`.
template <typename Ops>
inline void TexelChannels(typename Ops::Vector texels, FusedChannels<Ops>& out, unsigned mask = 0xF) {
  const typename Ops::Vector byte = Ops::Splat32(0xFF);
  if (mask & 1u) out[0] = BytesOver255<Ops>(Ops::FloatsOf(Ops::And(Ops::template Srli32<16>(texels), byte)));
  if (mask & 2u) out[1] = BytesOver255<Ops>(Ops::FloatsOf(Ops::And(Ops::template Srli32<8>(texels), byte)));
  if (mask & 4u) out[2] = BytesOver255<Ops>(Ops::FloatsOf(Ops::And(texels, byte)));
  if (mask & 8u) out[3] = BytesOver255<Ops>(Ops::FloatsOf(Ops::template Srli32<24>(texels)));
}

// r0 packed as PackColors does it: clamped to [0, 1], * 255 + 0.5, truncated (NaN gives 0).
template <typename Ops>
inline typename Ops::Vector PackedColors(const FusedChannels<Ops>& r0) {
  using V = typename Ops::Vector;
  const typename Ops::Floats zero = Ops::SplatF(0), one = Ops::SplatF(1), full = Ops::SplatF(255.0f),
                             half = Ops::SplatF(0.5f);
  V bytes[4];
  for (int c = 0; c < 4; ++c) {
    const V n = Ops::TruncateF(Ops::AddF(Ops::MulF(Ops::MinF(one, Ops::MaxF(zero, r0[c])), full), half));
    bytes[c] = Ops::AndNot(Ops::template Srai32<31>(n), n);
  }
  return Ops::Or(Ops::Or(bytes[2], Ops::template Slli32<8>(bytes[1])),
                 Ops::Or(Ops::template Slli32<16>(bytes[0]), Ops::template Slli32<24>(bytes[3])));
}

// A group's texels converted and written to the load's destination. Texel values lie in [0, 1]:
// saturation and every register range leave them as they are, so only a scale needs the write.
template <typename Ops>
[[gnu::always_inline]] inline void WriteTexels(const StepWrite<Ops>& write, typename Ops::Vector texels,
                                               FusedChannels<Ops>& target) {
  if (!write.Scaled()) return TexelChannels<Ops>(texels, target, write.Mask());
  FusedChannels<Ops> texel;
  TexelChannels<Ops>(texels, texel);
  write(texel, target);
}

// Texels of columns column .. column + count - 1 of one texel row as SampleAt addresses them: a
// repeated row run by run, other modes column by column.
inline void AddressedColumns(const uint32_t* row, int width, DWORD mode, int column, int count, uint32_t* out) {
  if (mode != D3DTADDRESS_WRAP) {
    for (int i = 0; i < count; ++i) out[i] = row[AddressTexel(column + i, width, mode)];
    return;
  }
  for (int i = 0, at = AddressTexel(column, width, mode); i < count; at = 0) {
    const int run = std::min(count - i, width - at);
    std::copy(row + at, row + at + run, out + i);
    i += run;
  }
}

// A point load whose groups all read one texel row, column after column from that of `tx`, at the
// row of `ty`: the row addressed once, and its texels loaded straight where every column lies
// inside, else the span's columns addressed first (a texture repeated, mirrored or clamped past
// its edges), handed to visit(group, texels).
template <typename Ops, class Visit>
inline void PointRowTexels(const FusedSampler& sampler, int32_t tx, int32_t ty, int groups, Visit&& visit) {
  const int pixels = groups * Ops::kPixels;
  const int column = (tx + 128) >> kSubTexelBits;
  const int row = AddressTexel((ty + 128) >> kSubTexelBits, sampler.height, sampler.stage->addressV);
  const uint32_t* texels = sampler.texels + size_t(row) * size_t(sampler.pitch);
  alignas(32) uint32_t addressed[kFusedSpanPixels];
  if (column >= 0 && column <= sampler.width - pixels) {
    texels += column;
  } else {
    AddressedColumns(texels, sampler.width, sampler.stage->addressU, column, pixels, addressed);
    texels = addressed;
  }
  const typename Ops::Vector orBits = Ops::Splat32(sampler.alphaOr);
  for (int group = 0; group < groups; ++group) visit(group, Ops::Or(Ops::Load(texels + group * Ops::kPixels), orBits));
}

// A load whose groups all read one texel row, column after column from `columns[0]` (v flat along
// the row at `rowY`), handed to visit(group, texels): point samples through PointRowTexels, and
// bilinear ones where every texel is inside, each group's corners loaded straight from the rows,
// and at texel centres the texels themselves, as BilinearInsideAt takes them. False, with nothing
// visited, for any other span.
template <typename Ops, class Visit>
inline bool RowTexels(const FusedSampler& sampler, const int32_t* columns, typename Ops::Vector rowY, int groups,
                      Visit&& visit) {
  using V = typename Ops::Vector;
  if (!sampler.columnsStepOne) return false;
  alignas(32) int32_t ys[Ops::kPixels];
  Ops::Store(ys, rowY);
  const int32_t tx = columns[0], ty = ys[0];
  if (!sampler.linear) {
    PointRowTexels<Ops>(sampler, tx, ty, groups, visit);
    return true;
  }
  const uint32_t first = uint32_t(tx >> 8), last = first + uint32_t(groups * Ops::kPixels - 1);
  const uint32_t row = uint32_t(ty >> 8);
  if (first >= uint32_t(sampler.width - 1) || last >= uint32_t(sampler.width - 1) || last < first ||
      row >= uint32_t(sampler.height - 1))
    return false;
  const uint32_t* upper = sampler.texels + size_t(row) * size_t(sampler.pitch) + first;
  const uint32_t* lower = upper + sampler.pitch;
  const V orBits = Ops::Splat32(sampler.alphaOr);
  const bool centres = ((tx | ty) & 255) == 0;
  for (int group = 0; group < groups; ++group) {
    const int at = group * Ops::kPixels;
    visit(group, centres ? Ops::Or(Ops::Load(upper + at), orBits)
                         : BilinearOfCorners<Ops>(Ops::Or(Ops::Load(upper + at), orBits),
                                                  Ops::Or(Ops::Load(upper + at + 1), orBits),
                                                  Ops::Or(Ops::Load(lower + at), orBits),
                                                  Ops::Or(Ops::Load(lower + at + 1), orBits),
                                                  Ops::Load(columns + at), rowY));
  }
  return true;
}

// A read at the coordinates a register holds (its swizzled, modified first two channels), snapped
// as the interpreter's Sample snaps them. Every group's positions are taken before the write: the
// destination may be the coordinates' register.
template <typename Ops>
inline void DependentSampleStep(const FusedStep& step, const FusedProgram& program, const FusedSpan& span,
                                FusedRegisters<Ops>& file) {
  using V = typename Ops::Vector;
  const FusedSampler& sampler = span.triangle->samplers[step.sampler];
  const typename Ops::Doubles sizeU = Ops::SplatD(double(sampler.width)), sizeV = Ops::SplatD(double(sampler.height));
  V xs[kFusedSpanPixels / Ops::kPixels], ys[kFusedSpanPixels / Ops::kPixels];
  for (int group = 0; group < file.groups; ++group) {
    FusedChannels<Ops> coordinates;
    SourceChannels<Ops>(file.Read(step.source[0].reg, group), step.source[0], coordinates, 0x3);
    typename Ops::Int32s x[2], y[2];
    for (int half = 0; half < 2; ++half) {
      x[half] = SnapCoordinates<Ops>(Ops::DoublesOfHalf(coordinates[0], half), sizeU);
      y[half] = SnapCoordinates<Ops>(Ops::DoublesOfHalf(coordinates[1], half), sizeV);
    }
    xs[group] = Ops::JoinInt32s(x[0], x[1]);
    ys[group] = Ops::JoinInt32s(y[0], y[1]);
  }
  file.PrepareWrite(step.destination, false, step.wholeWrite);
  const StepWrite<Ops> write(step, program);
  FusedGroups<Ops>& target = file.regs[step.destination];
  for (int group = 0; group < file.groups; ++group)
    WriteTexels<Ops>(write,
                     GroupTexels<Ops>(sampler, span, xs[group], ys[group], span.count - group * Ops::kPixels),
                     target[group]);
}

// texcrd and texcoord: a coordinate set's four values at each pixel, interpolated as the rasterizer
// interpolates attributes and rounded to floats; then swizzled and modified (ps.1.4) or clamped to
// [0, 1] as std::clamp does it (NaN stays). Made once a span, then asked group by group.
template <typename Ops>
class CoordinateGroups {
 public:
  using D = typename Ops::Doubles;
  CoordinateGroups(const FusedStep& step, const FusedProgram& program, const FusedSpan& span)
      : m_Write(step, program),
        m_Source(step.source[0]),
        m_Clamped(step.clampCoordinates),
        m_Perspective(span.triangle->perspective),
        m_Left(span.left) {
    static constexpr double kLanes[4] = {0, 1, 2, 3};
    const FusedTriangle& triangle = *span.triangle;
    const int set = step.sampler;
    const D row = Ops::SplatD(span.oy);
    m_Lanes = Ops::LoadD(kLanes);
    m_Origin = Ops::SplatD(triangle.x0);
    // The set's channels the write reads: through the swizzle in ps.1.4.
    unsigned needed = 0;
    for (int c = 0; c < 4; ++c)
      if (step.mask & (1u << c)) needed |= 1u << (step.clampCoordinates ? c : step.source[0].swizzle[c]);
    // Per channel, once for the span: the plane's base and dx and its dy * oy (the same product the
    // plane's value adds last), or the value of a set or attribute the draw lacks (0, w 1).
    for (int c = 0; c < 4; ++c) {
      const int k = 4 + 4 * set + c;
      m_Values[c] = Ops::SplatF(0);
      m_Base[c] = m_Dx[c] = m_DyOy[c] = Ops::SplatD(0);
      if (!(needed & (1u << c))) continue;
      if (set >= triangle.texCoordSets || k >= triangle.attributeCount) {
        if (c == 3 && set >= triangle.texCoordSets) m_Values[c] = Ops::SplatF(1);
        continue;
      }
      m_Planes |= 1u << c;
      m_Base[c] = Ops::SplatD(triangle.base[k]);
      m_Dx[c] = Ops::SplatD(triangle.dx[k]);
      m_DyOy[c] = Ops::MulD(Ops::SplatD(triangle.dy[k]), row);
    }
    m_WBase = Ops::SplatD(triangle.w[0]);
    m_WDx = Ops::SplatD(triangle.w[1]);
    m_WDyOy = Ops::MulD(Ops::SplatD(triangle.w[2]), row);
  }

  // The channels of the step's mask of group `group`, written to `target`.
  void operator()(int group, FusedChannels<Ops>& target) const {
    D ox[2], inverseW[2];
    for (int half = 0; half < 2; ++half) {
      ox[half] = Ops::SubD(Ops::AddD(Ops::SplatD(double(m_Left + group * Ops::kPixels + half * Ops::kDoubles)), m_Lanes),
                           m_Origin);
      if (m_Perspective)
        inverseW[half] = Ops::DivD(Ops::SplatD(1.0), Ops::AddD(Ops::AddD(m_WBase, Ops::MulD(m_WDx, ox[half])), m_WDyOy));
    }
    FusedChannels<Ops> values;
    for (int c = 0; c < 4; ++c) {
      values[c] = m_Values[c];
      if (!(m_Planes & (1u << c))) continue;
      D at[2];
      for (int half = 0; half < 2; ++half) {
        at[half] = Ops::AddD(Ops::AddD(m_Base[c], Ops::MulD(m_Dx[c], ox[half])), m_DyOy[c]);
        if (m_Perspective) at[half] = Ops::MulD(at[half], inverseW[half]);
      }
      values[c] = Ops::FloatsOfDoubles(at[0], at[1]);
    }
    FusedChannels<Ops> written;
    if (m_Clamped) {
      const typename Ops::Floats zero = Ops::SplatF(0), one = Ops::SplatF(1);
      for (int c = 0; c < 4; ++c) written[c] = Ops::MinF(one, Ops::MaxF(zero, values[c]));
    } else {
      SourceChannels<Ops>(values, m_Source, written);
    }
    m_Write(written, target);
  }

 private:
  StepWrite<Ops> m_Write;
  FusedSource m_Source;
  D m_Lanes, m_Origin, m_Base[4], m_Dx[4], m_DyOy[4], m_WBase, m_WDx, m_WDyOy;
  typename Ops::Floats m_Values[4];
  unsigned m_Planes = 0;
  bool m_Clamped, m_Perspective;
  int m_Left;
};

template <typename Ops>
inline void CoordinateStep(const FusedStep& step, const FusedProgram& program, const FusedSpan& span,
                           FusedRegisters<Ops>& file) {
  file.PrepareWrite(step.destination, false, step.wholeWrite);
  const CoordinateGroups<Ops> coordinates(step, program, span);
  FusedGroups<Ops>& target = file.regs[step.destination];
  for (int group = 0; group < file.groups; ++group) coordinates(group, target[group]);
}

// The texels of a load by coordinate set, group by group. An affine axis flat along
// the row (dx 0: base + 0 * ox is base) has one position for the span, from the triangle's row
// table where it has one; an axis the same down the triangle comes from its column table.
template <typename Ops>
class SampleGroups {
 public:
  using V = typename Ops::Vector;
  SampleGroups(const FusedSampler& sampler, const FusedSpan& span)
      : m_Sampler(sampler),
        m_Span(span),
        m_Affine(!span.triangle->perspective),
        m_Columns(sampler.columns ? sampler.columns + (span.left - sampler.columnsLeft) : nullptr),
        m_VColumns(sampler.vColumns ? sampler.vColumns + (span.left - sampler.columnsLeft) : nullptr),
        m_FlatU(m_Affine && !m_Columns && sampler.u[1] == 0.0),
        m_FlatV(m_Affine && sampler.v[1] == 0.0),
        m_RowX(m_FlatU ? AxisTexelPositions<Ops>(sampler.u, sampler.width, span, 0) : V()),
        m_RowY(sampler.rows ? Ops::Splat32(uint32_t(sampler.rows[span.row - sampler.rowsTop]))
               : m_FlatV    ? AxisTexelPositions<Ops>(sampler.v, sampler.height, span, 0)
                            : V()) {}

  // Columns from the column table along a row flat in v: the case RowTexels may take.
  const int32_t* RowColumns() const { return m_Columns && m_FlatV ? m_Columns : nullptr; }
  V RowY() const { return m_RowY; }

  V Texels(int group) const {
    if (m_Sampler.uniform) return Ops::Splat32(m_Sampler.uniformTexel);
    const int first = group * Ops::kPixels;
    V x = m_RowX, y = m_RowY;
    if (!m_Affine) {
      GroupTexelPositions<Ops>(m_Sampler, m_Span, first, &x, &y);
    } else {
      if (m_Columns) {
        x = Ops::Load(m_Columns + first);
      } else if (!m_FlatU) {
        x = AxisTexelPositions<Ops>(m_Sampler.u, m_Sampler.width, m_Span, first);
      }
      if (m_VColumns) {
        y = Ops::Load(m_VColumns + first);
      } else if (!m_FlatV) {
        y = AxisTexelPositions<Ops>(m_Sampler.v, m_Sampler.height, m_Span, first);
      }
    }
    return GroupTexels<Ops>(m_Sampler, m_Span, x, y, m_Span.count - first);
  }

 private:
  const FusedSampler& m_Sampler;
  const FusedSpan& m_Span;
  const bool m_Affine;
  const int32_t* const m_Columns;
  const int32_t* const m_VColumns;
  const bool m_FlatU, m_FlatV;
  const V m_RowX, m_RowY;
};

// Every group's texels of a load at the span's pixels (not a read at computed coordinates, nor a
// load of one texel for all), handed to visit(group, texels).
template <typename Ops, class Visit>
inline void ForEachGroupTexels(const FusedSampler& sampler, const FusedSpan& span, int groups, Visit&& visit) {
  const SampleGroups<Ops> texels(sampler, span);
  if (const int32_t* columns = texels.RowColumns();
      columns && RowTexels<Ops>(sampler, columns, texels.RowY(), groups, visit))
    return;
  for (int group = 0; group < groups; ++group) visit(group, texels.Texels(group));
}

// Texture loads: every group's texels, converted and written.
template <typename Ops>
inline void SampleStep(const FusedStep& step, const FusedProgram& program, const FusedSpan& span,
                       FusedRegisters<Ops>& file) {
  const FusedSampler& sampler = span.triangle->samplers[step.sampler];
  if (step.dependent && !sampler.uniform) return DependentSampleStep<Ops>(step, program, span, file);
  const int destination = step.destination;
  const bool once = file.PrepareWrite(destination, sampler.uniform, step.wholeWrite);
  const StepWrite<Ops> write(step, program);
  if (sampler.uniform) {
    FusedChannels<Ops> texel;
    TexelChannels<Ops>(Ops::Splat32(sampler.uniformTexel), texel);
    for (int group = 0; group < (once ? 1 : file.groups); ++group) write(texel, file.regs[destination][group]);
    return;
  }
  FusedGroups<Ops>& target = file.regs[destination];
  ForEachGroupTexels<Ops>(sampler, span, file.groups,
                          [&](int group, typename Ops::Vector texels) { WriteTexels<Ops>(write, texels, target[group]); });
}

// A group's packed colors stored to the span's: whole or its pixels within the span.
template <typename Ops>
inline void StoreColors(const FusedSpan& span, int group, typename Ops::Vector colors) {
  const int first = group * Ops::kPixels, lanes = span.count - first;
  if (lanes >= Ops::kPixels) {
    Ops::Store(span.colors + first, colors);
  } else {
    alignas(32) uint32_t packed[Ops::kPixels];
    Ops::Store(packed, colors);
    for (int k = 0; k < lanes; ++k) span.colors[first + k] = packed[k];
  }
}

// The texel a nearest read at coordinate c takes on a side of `size` texels, a power of two, where
// every lane's T = c * size (exact in floats) lies in [0, 2^14]; false elsewhere (NaN too).
// SnapCoordinates' steps and PointTexels' rounding give floor(T + (0.5 + 1e-4) / 256) there (the
// double steps round only the 1e-4, never across a whole number): floor(T), plus one where T's
// fraction reaches 1 - (0.5 + 1e-4) / 256. The fractions of that range are multiples of 2^-24,
// and the smallest of those at or past the bound is kTearLastFraction.
constexpr float kTearLastFraction = 16744442.0f / 16777216.0f;

template <typename Ops>
inline bool NearestTexels(typename Ops::Floats c, float size, typename Ops::Vector* texel) {
  using F = typename Ops::Floats;
  const F t = Ops::MulF(c, Ops::SplatF(size));
  if (!Ops::AllSet(Ops::And(Ops::BitsOfF(Ops::NotLessF(t, Ops::SplatF(0))),
                            Ops::BitsOfF(Ops::NotLessF(Ops::SplatF(16384.0f), t)))))
    return false;
  const typename Ops::Vector whole = Ops::TruncateF(t);
  const F fraction = Ops::SubF(t, Ops::FloatsOf(whole));
  *texel = Ops::Sub32(whole, Ops::BitsOfF(Ops::NotLessF(fraction, Ops::SplatF(kTearLastFraction))));
  return true;
}

// The texels of the tear shader's last read at (u, v): read lane by lane where the nearest texels
// all lie inside and come from the floats alone (its lanes seldom read texels one after another
// along a row), else snapped in doubles and read as GroupTexels reads them. The processor does not
// fetch ahead for reads at computed places: the texels two rows below the group's first and last
// lanes, where the rows to come read, are fetched ahead here.
template <typename Ops>
inline typename Ops::Vector TearTexels(const FusedSampler& sampler, const FusedSpan& span,
                                       const typename Ops::Floats (&at)[2], bool nearestFromFloats, int lanes) {
  using V = typename Ops::Vector;
  V column, row;
  if (nearestFromFloats && NearestTexels<Ops>(at[0], float(sampler.width), &column) &&
      NearestTexels<Ops>(at[1], float(sampler.height), &row) &&
      Ops::AllBelow(column, Ops::Splat32(uint32_t(sampler.width))) &&
      Ops::AllBelow(row, Ops::Splat32(uint32_t(sampler.height)))) {
    alignas(32) int32_t index[Ops::kPixels];
    alignas(32) uint32_t texels[Ops::kPixels];
    Ops::Store(index, Ops::Add32(Ops::Mullo32(row, Ops::Splat32(uint32_t(sampler.pitch))), column));
    for (int i = 0; i < Ops::kPixels; ++i) texels[i] = sampler.texels[index[i]];
    const ptrdiff_t ahead = 2 * ptrdiff_t(sampler.pitch);
    __builtin_prefetch(sampler.texels + index[0] + ahead);
    __builtin_prefetch(sampler.texels + index[Ops::kPixels - 1] + ahead);
    return Ops::Or(Ops::Load(texels), Ops::Splat32(sampler.alphaOr));
  }
  const typename Ops::Doubles sizeU = Ops::SplatD(double(sampler.width)), sizeV = Ops::SplatD(double(sampler.height));
  typename Ops::Int32s x[2], y[2];
  for (int half = 0; half < 2; ++half) {
    x[half] = SnapCoordinates<Ops>(Ops::DoublesOfHalf(at[0], half), sizeU);
    y[half] = SnapCoordinates<Ops>(Ops::DoublesOfHalf(at[1], half), sizeV);
  }
  return GroupTexels<Ops>(sampler, span, Ops::JoinInt32s(x[0], x[1]), Ops::JoinInt32s(y[0], y[1]), lanes);
}

// The tear shader, group by group in registers: its coordinates (texcrd r0.rg, t0) and its noise
// (texld r1, t1) as their steps compute them, then
//   mad r1.rg, c0, r1_bx2, r0 / sub r0.rg, c1, r1 / sub r2.rg, c1, c3 / cmp r1.rg, r0, r1, r2 /
//   cmp r1.rg, r1, r1, c2 / texld r0, r1
// in the steps' own arithmetic, only u and v being read by the last read (see
// FusedProgram::tear). The texels read are the colours: a byte b read as b / 255 packs back to b
// (b / 255 * 255 lies within 1e-4 of b, clamped, plus 0.5, truncated), so the round trip
// through floats is left out.
template <typename Ops>
void RunTearShader(const FusedSpan& span) {
  using F = typename Ops::Floats;
  using V = typename Ops::Vector;
  const FusedTriangle& triangle = *span.triangle;
  const FusedProgram& program = *triangle.program;
  const CoordinateGroups<Ops> coordinates(program.steps[kTearCoordinateStep], program, span);
  const FusedStep& noiseStep = program.steps[kTearNoiseStep];
  const StepWrite<Ops> noiseWrite(noiseStep, program);
  const SampleGroups<Ops> noise(triangle.samplers[noiseStep.sampler], span);
  const F lowest = Ops::SplatF(program.low), highest = Ops::SplatF(program.high), zero = Ops::SplatF(0);
  const auto clamped = [&](F x) { return Ops::MinF(highest, Ops::MaxF(lowest, x)); };
  F c0[2], c1[2], c2[2], r2[2];
  for (int c = 0; c < 2; ++c) {
    c0[c] = Ops::SplatF(triangle.constants[0][c]);
    c1[c] = Ops::SplatF(triangle.constants[1][c]);
    c2[c] = Ops::SplatF(triangle.constants[2][c]);
    r2[c] = clamped(Ops::SubF(c1[c], Ops::SplatF(triangle.constants[3][c])));
  }
  const FusedSampler& sampler = triangle.samplers[program.steps[program.stepCount - 1].sampler];
  const auto powerOfTwo = [](int side) { return side > 0 && (side & (side - 1)) == 0; };
  const bool nearestFromFloats = !sampler.linear && powerOfTwo(sampler.width) && powerOfTwo(sampler.height);
  const int groups = (span.count + Ops::kPixels - 1) / Ops::kPixels;
  for (int group = 0; group < groups; ++group) {
    FusedChannels<Ops> r0 = {}, r1 = {};  // the steps write the two channels the rest reads
    coordinates(group, r0);
    WriteTexels<Ops>(noiseWrite, noise.Texels(group), r1);
    F at[2];
    for (int c = 0; c < 2; ++c) {
      const F shifted = clamped(Ops::AddF(Ops::MulF(c0[c], Modified<Ops>(r1[c], FusedModifier::kSign)), r0[c]));
      const F past = clamped(Ops::SubF(c1[c], shifted));
      const F inside = clamped(Ops::SelectF(Ops::NotLessF(past, zero), shifted, r2[c]));
      at[c] = clamped(Ops::SelectF(Ops::NotLessF(inside, zero), inside, c2[c]));
    }
    const V texels = sampler.uniform ? Ops::Splat32(sampler.uniformTexel)
                                     : TearTexels<Ops>(sampler, span, at, nearestFromFloats,
                                                       span.count - group * Ops::kPixels);
    StoreColors<Ops>(span, group, texels);
  }
}

// A tabled program (FusedProgram::tabled) through the triangle's tables: each load's texels, the
// bits that are their own kept, the other channels looked up byte by byte.
template <typename Ops>
void RunTabledShader(const FusedSpan& span) {
  using V = typename Ops::Vector;
  constexpr int kGroup = Ops::kPixels;
  const FusedTriangle& triangle = *span.triangle;
  const int groups = (span.count + kGroup - 1) / kGroup;
  alignas(32) uint32_t texels[kMaxFusedSamplers][kFusedSpanPixels];
  alignas(32) uint32_t colors[kFusedSpanPixels];
  for (int group = 0; group < groups; ++group) Ops::Store(colors + group * kGroup, Ops::Splat32(triangle.fixedBits));
  bool looked[kMaxFusedSamplers] = {};
  for (int k = 0; k < triangle.lookupCount; ++k) looked[triangle.lookupSampler[k]] = true;
  for (int s = 0; s < triangle.program->samplerCount; ++s) {
    const uint32_t own = triangle.ownBits[s];
    if (!own && !looked[s]) continue;
    const FusedSampler& sampler = triangle.samplers[s];
    const V ownMask = Ops::Splat32(own);
    const auto take = [&](int group, V groupTexels) {
      uint32_t* at = colors + group * kGroup;
      Ops::Store(at, Ops::Or(Ops::Load(at), Ops::And(groupTexels, ownMask)));
      Ops::Store(texels[s] + group * kGroup, groupTexels);
    };
    if (sampler.uniform) {
      for (int group = 0; group < groups; ++group) take(group, Ops::Splat32(sampler.uniformTexel));
    } else {
      ForEachGroupTexels<Ops>(sampler, span, groups, take);
    }
  }
  for (int k = 0; k < triangle.lookupCount; ++k) {
    const uint32_t* from = texels[triangle.lookupSampler[k]];
    const uint32_t* table = triangle.lookup[k];
    const int shift = triangle.lookupShift[k];
    for (int p = 0; p < span.count; ++p) colors[p] |= table[(from[p] >> shift) & 0xFF];
  }
  for (int p = 0; p < span.count; ++p) span.colors[p] = colors[p];
}

// The packed texels of the span of each load of `samplers` (bit n: load n) but a load of one texel
// for all.
template <typename Ops>
[[gnu::always_inline]] inline void LoadTexels(const FusedSpan& span, int groups, uint32_t samplers,
                                              uint32_t (*texels)[kFusedSpanPixels]) {
  for (; samplers; samplers &= samplers - 1) {
    const int s = std::countr_zero(samplers);
    const FusedSampler& sampler = span.triangle->samplers[s];
    if (sampler.uniform) continue;
    ForEachGroupTexels<Ops>(sampler, span, groups, [&](int group, typename Ops::Vector groupTexels) {
      Ops::Store(texels[s] + group * Ops::kPixels, groupTexels);
    });
  }
}

// A weighted sum of texels (FusedProgram::tapCount) with the sum in registers, from the loads'
// texels: group by group every tap's product added as the steps add it, each sum held in the
// program's range, then handed to sink(group, sum). A tap of a load of one texel for all weighs it
// once a span (the same product the steps would compute for every pixel).
template <typename Ops, class Sink>
void TapSums(const FusedSpan& span, int groups, const uint32_t (*texels)[kFusedSpanPixels], Sink&& sink) {
  using F = typename Ops::Floats;
  constexpr int kGroup = Ops::kPixels;
  const FusedTriangle& triangle = *span.triangle;
  const FusedProgram& program = *triangle.program;
  F weight[kMaxFusedSteps][4];
  for (int k = 0; k < program.tapCount; ++k) {
    const FusedSampler& sampler = triangle.samplers[program.tapSampler[k]];
    const float* constant = triangle.constants[program.tapConstant[k]];
    FusedChannels<Ops> uniformTexel;
    if (sampler.uniform) TexelChannels<Ops>(Ops::Splat32(sampler.uniformTexel), uniformTexel);
    for (int c = 0; c < 4; ++c)
      weight[k][c] = sampler.uniform ? Ops::MulF(uniformTexel[c], Ops::SplatF(constant[c])) : Ops::SplatF(constant[c]);
  }
  const F lowest = Ops::SplatF(program.low), highest = Ops::SplatF(program.high), one = Ops::SplatF(1);
  const auto product = [&](int k, int group, FusedChannels<Ops>& out) {
    const int s = program.tapSampler[k];
    if (triangle.samplers[s].uniform) {
      for (int c = 0; c < 4; ++c) out[c] = weight[k][c];
      return;
    }
    TexelChannels<Ops>(Ops::Load(texels[s] + group * kGroup), out);
    for (int c = 0; c < 4; ++c) out[c] = Ops::MulF(out[c], weight[k][c]);
  };
  for (int group = 0; group < groups; ++group) {
    FusedChannels<Ops> sum, tap;
    product(0, group, sum);
    for (int c = 0; c < 4; ++c) sum[c] = WrittenValue<Ops, false, false>(sum[c], one, lowest, highest);
    for (int k = 1; k < program.tapCount; ++k) {
      product(k, group, tap);
      for (int c = 0; c < 4; ++c)
        sum[c] = WrittenValue<Ops, false, false>(Ops::AddF(tap[c], sum[c]), one, lowest, highest);
    }
    sink(group, sum);
  }
}

// A program that is a weighted sum alone: the taps' loads, then the sums packed straight.
template <typename Ops>
void RunTapShader(const FusedSpan& span) {
  const FusedProgram& program = *span.triangle->program;
  const int groups = (span.count + Ops::kPixels - 1) / Ops::kPixels;
  alignas(32) uint32_t texels[kMaxFusedSamplers][kFusedSpanPixels];
  LoadTexels<Ops>(span, groups, program.tapLoads, texels);
  TapSums<Ops>(span, groups, texels, [&](int group, const FusedChannels<Ops>& sum) {
    StoreColors<Ops>(span, group, PackedColors<Ops>(sum));
  });
}

// A weighted sum followed by other steps: the texels of each load those steps read into the
// load's register (in the loads' order: the last load of a register holds it), then the sum into
// its own, where the steps after the taps find them.
template <typename Ops>
void TapsIntoRegisters(const FusedSpan& span, FusedRegisters<Ops>& file) {
  const FusedTriangle& triangle = *span.triangle;
  const FusedProgram& program = *triangle.program;
  alignas(32) uint32_t texels[kMaxFusedSamplers][kFusedSpanPixels];
  LoadTexels<Ops>(span, file.groups, program.tapLoads | program.restLoads, texels);
  for (int i = 0; i < program.tapStart; ++i) {
    const FusedStep& load = program.steps[i];
    if (!((program.restLoads >> load.sampler) & 1u)) continue;
    const FusedSampler& sampler = triangle.samplers[load.sampler];
    FusedGroups<Ops>& target = file.regs[load.destination];
    if (file.PrepareWrite(load.destination, sampler.uniform, true)) {
      TexelChannels<Ops>(Ops::Splat32(sampler.uniformTexel), target[0]);
      continue;
    }
    for (int group = 0; group < file.groups; ++group)
      TexelChannels<Ops>(Ops::Load(texels[load.sampler] + group * Ops::kPixels), target[group]);
  }
  file.PrepareWrite(program.tapSum, false, true);
  FusedGroups<Ops>& sums = file.regs[program.tapSum];
  TapSums<Ops>(span, file.groups, texels, [&](int group, const FusedChannels<Ops>& sum) {
    for (int c = 0; c < 4; ++c) sums[group][c] = sum[c];
  });
}

// Step by step over the span's groups: the groups of one step are independent work for the
// processor to overlap.
template <typename Ops>
void RunFusedShader(const FusedSpan& span) {
  constexpr int kGroup = Ops::kPixels;
  static_assert(Ops::kFloats == kGroup && 2 * Ops::kDoubles == kGroup, "one float lane and half a double vector a pixel");
  if (span.triangle->tabled) return RunTabledShader<Ops>(span);
  const FusedProgram& program = *span.triangle->program;
  if (program.tear) return RunTearShader<Ops>(span);
  const int tapEnd = program.tapStart + program.tapCount;
  if (program.tapCount && tapEnd == program.stepCount) return RunTapShader<Ops>(span);
  FusedRegisters<Ops> file;
  file.groups = (span.count + kGroup - 1) / kGroup;
  // Every register but v0 starts as one value: constants, registers read before a write at 0,
  // and the rest written whole before they are read.
  file.uniform = ~0u;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 4; ++c) file.regs[kFusedConstant + r][0][c] = Ops::SplatF(span.triangle->constants[r][c]);
  for (int r = 0; r < kFusedConstant; ++r)
    if (program.zeroed & (1u << r))
      for (typename Ops::Floats& channel : file.regs[r][0]) channel = Ops::SplatF(0);
  if (program.readsDiffuse) {
    file.uniform &= ~(1u << kFusedColor);
    for (int group = 0; group < file.groups; ++group)
      for (int c = 0; c < 4; ++c) file.regs[kFusedColor][group][c] = Ops::LoadF(span.diffuse[c] + group * kGroup);
  }
  int first = 0;
  if (program.tapCount) {
    TapsIntoRegisters<Ops>(span, file);
    first = tapEnd;
  }
  for (int i = first; i < program.stepCount; ++i) {
    const FusedStep& step = program.steps[i];
    if (step.sample) {
      SampleStep<Ops>(step, program, span, file);
      continue;
    }
    if (step.coordinates) {
      CoordinateStep<Ops>(step, program, span, file);
      continue;
    }
    if (step.pixelOp != FusedOp::kChannels) {
      PixelOpStep<Ops>(step, program, file);
      continue;
    }
    switch (step.op) {
#define VOST_FUSED_CASE(kind) \
  case ChannelOp::kind: ChannelStep<Ops, ChannelOp::kind>(step, program, file); break;
      VOST_FUSED_CASE(kMov)
      VOST_FUSED_CASE(kAdd)
      VOST_FUSED_CASE(kSub)
      VOST_FUSED_CASE(kMul)
      VOST_FUSED_CASE(kMad)
      VOST_FUSED_CASE(kLrp)
      VOST_FUSED_CASE(kCmp)
#undef VOST_FUSED_CASE
    }
  }
  for (int group = 0; group < file.groups; ++group)
    StoreColors<Ops>(span, group, PackedColors<Ops>(file.Read(kFusedTemp, group)));
}

}  // namespace
}  // namespace vost::d3d8
