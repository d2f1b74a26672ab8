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
  using F = typename Ops::Floats;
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
  return F(x);
}

// The write of a step: scale, saturation and the range clamp as ChannelLoop does them, then the
// channels of the mask.
template <typename Ops>
inline void WriteChannels(const FusedStep& step, const FusedProgram& program, FusedChannels<Ops>& values,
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

template <typename Ops, ChannelOp kOp>
inline void ChannelStep(const FusedStep& step, const FusedProgram& program, FusedChannels<Ops>* regs) {
  FusedChannels<Ops> s[3], result;
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 4; ++c)
      s[i][c] = Modified<Ops>(regs[step.source[i].reg][step.source[i].swizzle[c]], step.source[i].modifier);
  for (int c = 0; c < 4; ++c) result[c] = ChannelVector<Ops, kOp>(s[0][c], s[1][c], s[2][c]);
  WriteChannels<Ops>(step, program, result, regs[step.destination]);
}

// Texel positions of a group as RowTexelPositions gives them.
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

// The texels a load reads for a group: in vectors where every texel is inside, else one pixel at
// a time through the sampler's addressing.
template <typename Ops>
inline typename Ops::Vector GroupTexels(const FusedSampler& sampler, const FusedSpan& span, int first, int lanes) {
  using V = typename Ops::Vector;
  if (sampler.uniform) return Ops::Splat32(sampler.uniformTexel);
  V x, y;
  GroupTexelPositions<Ops>(sampler, span, first, &x, &y);
  if (sampler.linear) {
    if (BilinearTexelsInside<Ops>(sampler.width, sampler.height, x, y))
      return BilinearAt<Ops>(sampler.texels, sampler.pitch, sampler.alphaOr, x, y);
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

template <typename Ops>
void RunFusedShader(const FusedSpan& span) {
  using F = typename Ops::Floats;
  constexpr int kGroup = Ops::kPixels;
  static_assert(Ops::kFloats == kGroup && 2 * Ops::kDoubles == kGroup, "one float lane and half a double vector a pixel");
  const FusedProgram& program = *span.program;
  FusedChannels<Ops> regs[kFusedRegisters];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 4; ++c) regs[kFusedConstant + r][c] = Ops::SplatF(span.constants[r][c]);
  for (int first = 0; first < span.count; first += kGroup) {
    const int lanes = span.count - first < kGroup ? span.count - first : kGroup;
    for (int r = 0; r < kFusedConstant; ++r)
      if (program.zeroed & (1u << r))
        for (F& channel : regs[r]) channel = Ops::SplatF(0);
    if (program.readsDiffuse)
      for (int c = 0; c < 4; ++c) regs[kFusedColor][c] = Ops::LoadF(span.diffuse[c] + first);
    for (int i = 0; i < program.stepCount; ++i) {
      const FusedStep& step = program.steps[i];
      if (step.sample) {
        FusedChannels<Ops> texel;
        TexelChannels<Ops>(GroupTexels<Ops>(span.samplers[step.sampler], span, first, lanes), texel);
        WriteChannels<Ops>(step, program, texel, regs[step.destination]);
        continue;
      }
      switch (step.op) {
#define VOST_FUSED_CASE(kind) \
  case ChannelOp::kind: ChannelStep<Ops, ChannelOp::kind>(step, program, regs); break;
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
    const typename Ops::Vector colors = PackedColors<Ops>(regs[kFusedTemp]);
    if (lanes == kGroup) {
      Ops::Store(span.colors + first, colors);
    } else {
      alignas(32) uint32_t packed[kGroup];
      Ops::Store(packed, colors);
      for (int i = 0; i < lanes; ++i) span.colors[first + i] = packed[i];
    }
  }
}

}  // namespace
}  // namespace vost::d3d8
