// The loop behind FusedShaderKernel, written once over the vector operations `Ops` of
// SpanKernelBodies.h and compiled with them per instruction set. Every step repeats the
// interpreter's single-precision arithmetic in its order, on a group of pixels at a time: one
// vector per register channel, so swizzles are only a choice of vector. Internal linkage only,
// as in SpanKernelBodies.h.
#pragma once

#include <cstdint>

#include "platform/d3d8/ShaderSpans.h"
#include "platform/d3d8/SpanKernelBodies.h"

namespace vost::d3d8 {
namespace {

template <typename Ops>
using FusedChannels = typename Ops::Floats[4];

template <typename Ops>
inline typename Ops::Floats Modified(typename Ops::Floats x, FusedModifier modifier) {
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

// A source's channels, swizzled and modified.
template <typename Ops>
inline void SourceChannels(const FusedChannels<Ops>& in, const FusedSource& source, FusedChannels<Ops>& out) {
  for (int c = 0; c < 4; ++c) out[c] = Modified<Ops>(in[source.swizzle[c]], source.modifier);
}

// The write of a step: scale, saturation and the range clamp as ChannelLoop does them, then the
// channels of the mask.
template <typename Ops>
inline void WriteChannels(const FusedStep& step, const FusedProgram& program, const FusedChannels<Ops>& values,
                          FusedChannels<Ops>& target) {
  const typename Ops::Floats zero = Ops::SplatF(0), one = Ops::SplatF(1);
  const typename Ops::Floats lowest = Ops::SplatF(program.low), highest = Ops::SplatF(program.high);
  for (int c = 0; c < 4; ++c) {
    if (!(step.mask & (1u << c))) continue;
    typename Ops::Floats x = values[c];
    if (step.scale != 1.0f) x = Ops::MulF(x, Ops::SplatF(step.scale));
    if (step.saturate) x = Ops::MinF(one, Ops::MaxF(zero, x));
    target[c] = Ops::MinF(highest, Ops::MaxF(lowest, x));
  }
}

// The register file: one set of channels per group of pixels; constants (one value for every
// pixel) keep theirs in the first.
template <typename Ops>
using FusedGroups = FusedChannels<Ops>[kFusedSpanPixels / Ops::kPixels];

// The common step shapes: every channel written, scale 1, no saturation; sources read plainly.
inline bool PlainWrite(const FusedStep& step) { return step.mask == 0xF && step.scale == 1.0f && !step.saturate; }
inline bool PlainSource(const FusedSource& s) {
  return s.modifier == FusedModifier::kNone && s.swizzle[0] == 0 && s.swizzle[1] == 1 && s.swizzle[2] == 2 &&
         s.swizzle[3] == 3;
}

template <typename Ops, ChannelOp kOp, bool kPlain>
inline void ChannelGroups(const FusedStep& step, const FusedProgram& program, FusedGroups<Ops>* regs, int groups) {
  // Constants are swizzled and modified once; plain registers are read where they are.
  FusedChannels<Ops> once[3];
  const FusedChannels<Ops>* fixed[3] = {};
  for (int i = 0; i < 3; ++i) {
    const FusedSource& source = step.source[i];
    if (source.reg >= kFusedConstant) {
      SourceChannels<Ops>(regs[source.reg][0], source, once[i]);
      fixed[i] = &once[i];
    }
  }
  const typename Ops::Floats lowest = Ops::SplatF(program.low), highest = Ops::SplatF(program.high);
  for (int group = 0; group < groups; ++group) {
    FusedChannels<Ops> s[3], result;
    const FusedChannels<Ops>* in[3];
    for (int i = 0; i < 3; ++i) {
      if (fixed[i]) {
        in[i] = fixed[i];
      } else if (kPlain) {
        in[i] = &regs[step.source[i].reg][group];
      } else {
        SourceChannels<Ops>(regs[step.source[i].reg][group], step.source[i], s[i]);
        in[i] = &s[i];
      }
    }
    for (int c = 0; c < 4; ++c) result[c] = ChannelVector<Ops, kOp>((*in[0])[c], (*in[1])[c], (*in[2])[c]);
    if (kPlain) {
      for (int c = 0; c < 4; ++c) regs[step.destination][group][c] = Ops::MinF(highest, Ops::MaxF(lowest, result[c]));
    } else {
      WriteChannels<Ops>(step, program, result, regs[step.destination][group]);
    }
  }
}

template <typename Ops, ChannelOp kOp>
inline void ChannelStep(const FusedStep& step, const FusedProgram& program, FusedGroups<Ops>* regs, int groups) {
  const bool plain = PlainWrite(step) && (PlainSource(step.source[0]) || step.source[0].reg >= kFusedConstant) &&
                     (PlainSource(step.source[1]) || step.source[1].reg >= kFusedConstant) &&
                     (PlainSource(step.source[2]) || step.source[2].reg >= kFusedConstant);
  if (plain) {
    ChannelGroups<Ops, kOp, true>(step, program, regs, groups);
  } else {
    ChannelGroups<Ops, kOp, false>(step, program, regs, groups);
  }
}

// Texel positions of a group as RowTexelPositions gives them, for a perspective triangle.
template <typename Ops>
inline void GroupTexelPositions(const FusedSampler& sampler, const FusedSpan& span, int first,
                                typename Ops::Vector* x, typename Ops::Vector* y) {
  using D = typename Ops::Doubles;
  static constexpr double kLanes[4] = {0, 1, 2, 3};
  const D lanes = Ops::LoadD(kLanes), origin = Ops::SplatD(span.x0), row = Ops::SplatD(span.oy);
  const D sizeU = Ops::SplatD(double(sampler.width)), sizeV = Ops::SplatD(double(sampler.height));
  typename Ops::Int32s xs[2], ys[2];
  for (int half = 0; half < 2; ++half) {
    const D ox = Ops::SubD(Ops::AddD(Ops::SplatD(double(span.left + first + half * Ops::kDoubles)), lanes), origin);
    D u = PlaneAt<Ops>(sampler.u, ox, row), v = PlaneAt<Ops>(sampler.v, ox, row);
    if (span.w) {
      const D inverseW = Ops::DivD(Ops::SplatD(1.0), PlaneAt<Ops>(span.w, ox, row));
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
  const D lanes = Ops::LoadD(kLanes), origin = Ops::SplatD(span.x0), row = Ops::SplatD(span.oy);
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
  }
  alignas(32) int32_t xs[Ops::kPixels], ys[Ops::kPixels];
  alignas(32) uint32_t texels[Ops::kPixels] = {};
  Ops::Store(xs, x);
  Ops::Store(ys, y);
  for (int i = 0; i < lanes; ++i) texels[i] = span.sampleAt(*sampler.stage, xs[i], ys[i]);
  return Ops::Load(texels);
}

// A8R8G8B8 texels to (r, g, b, a), each byte / 255.
template <typename Ops>
inline void TexelChannels(typename Ops::Vector texels, FusedChannels<Ops>& out) {
  const typename Ops::Vector byte = Ops::Splat32(0xFF);
  const typename Ops::Floats full = Ops::SplatF(255.0f);
  out[0] = Ops::DivF(Ops::FloatsOf(Ops::And(Ops::template Srli32<16>(texels), byte)), full);
  out[1] = Ops::DivF(Ops::FloatsOf(Ops::And(Ops::template Srli32<8>(texels), byte)), full);
  out[2] = Ops::DivF(Ops::FloatsOf(Ops::And(texels, byte)), full);
  out[3] = Ops::DivF(Ops::FloatsOf(Ops::template Srli32<24>(texels)), full);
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

// Texture loads: every group's texels, converted and written.
template <typename Ops>
inline void SampleStep(const FusedStep& step, const FusedProgram& program, const FusedSpan& span,
                       FusedGroups<Ops>* regs, int groups) {
  const FusedSampler& sampler = span.samplers[step.sampler];
  if (sampler.uniform) {
    FusedChannels<Ops> texel;
    TexelChannels<Ops>(Ops::Splat32(sampler.uniformTexel), texel);
    for (int group = 0; group < groups; ++group) WriteChannels<Ops>(step, program, texel, regs[step.destination][group]);
    return;
  }
  // An affine axis flat along the row (dx 0: base + 0 * ox is base) has one position for the span.
  using V = typename Ops::Vector;
  const bool flatU = !span.w && sampler.u[1] == 0.0, flatV = !span.w && sampler.v[1] == 0.0;
  const V rowX = flatU ? AxisTexelPositions<Ops>(sampler.u, sampler.width, span, 0) : V();
  const V rowY = flatV ? AxisTexelPositions<Ops>(sampler.v, sampler.height, span, 0) : V();
  for (int group = 0; group < groups; ++group) {
    const int first = group * Ops::kPixels;
    V x = rowX, y = rowY;
    if (span.w) {
      GroupTexelPositions<Ops>(sampler, span, first, &x, &y);
    } else {
      if (!flatU) x = AxisTexelPositions<Ops>(sampler.u, sampler.width, span, first);
      if (!flatV) y = AxisTexelPositions<Ops>(sampler.v, sampler.height, span, first);
    }
    FusedChannels<Ops> texel;
    TexelChannels<Ops>(GroupTexels<Ops>(sampler, span, x, y, span.count - first), texel);
    if (PlainWrite(step)) {  // texel values lie inside every register range
      for (int c = 0; c < 4; ++c) regs[step.destination][group][c] = texel[c];
    } else {
      WriteChannels<Ops>(step, program, texel, regs[step.destination][group]);
    }
  }
}

// Step by step over the span's groups: the groups of one step are independent work for the
// processor to overlap.
template <typename Ops>
void RunFusedShader(const FusedSpan& span) {
  using F = typename Ops::Floats;
  constexpr int kGroup = Ops::kPixels;
  static_assert(Ops::kFloats == kGroup && 2 * Ops::kDoubles == kGroup, "one float lane and half a double vector a pixel");
  const FusedProgram& program = *span.program;
  const int groups = (span.count + kGroup - 1) / kGroup;
  FusedGroups<Ops> regs[kFusedRegisters];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 4; ++c) regs[kFusedConstant + r][0][c] = Ops::SplatF(span.constants[r][c]);
  for (int r = 0; r < kFusedConstant; ++r)
    if (program.zeroed & (1u << r))
      for (int group = 0; group < groups; ++group)
        for (F& channel : regs[r][group]) channel = Ops::SplatF(0);
  if (program.readsDiffuse)
    for (int group = 0; group < groups; ++group)
      for (int c = 0; c < 4; ++c) regs[kFusedColor][group][c] = Ops::LoadF(span.diffuse[c] + group * kGroup);
  for (int i = 0; i < program.stepCount; ++i) {
    const FusedStep& step = program.steps[i];
    if (step.sample) {
      SampleStep<Ops>(step, program, span, regs, groups);
      continue;
    }
    switch (step.op) {
#define VOST_FUSED_CASE(kind) \
  case ChannelOp::kind: ChannelStep<Ops, ChannelOp::kind>(step, program, regs, groups); break;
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
  for (int group = 0; group < groups; ++group) {
    const int first = group * kGroup, lanes = span.count - first;
    const typename Ops::Vector colors = PackedColors<Ops>(regs[kFusedTemp][group]);
    if (lanes >= kGroup) {
      Ops::Store(span.colors + first, colors);
    } else {
      alignas(32) uint32_t packed[kGroup];
      Ops::Store(packed, colors);
      for (int k = 0; k < lanes; ++k) span.colors[first + k] = packed[k];
    }
  }
}

}  // namespace
}  // namespace vost::d3d8
