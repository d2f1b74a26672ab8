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

// A source's channels, swizzled and modified: those of `mask`, the others left as they are.
template <typename Ops>
inline void SourceChannels(const FusedChannels<Ops>& in, const FusedSource& source, FusedChannels<Ops>& out,
                           unsigned mask = 0xF) {
  for (int c = 0; c < 4; ++c)
    if (mask & (1u << c)) out[c] = Modified<Ops>(in[source.swizzle[c]], source.modifier);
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

// One channel operation over the groups `first` .. `last` - 1 (just the first set for a result
// of one value). Sources of one value are swizzled and modified once; plain varying sources are
// read where they are; mad of two one-value sources multiplies them once (the product is
// rounded before the add either way).
template <typename Ops, ChannelOp kOp, bool kPlain>
inline void ChannelGroups(const FusedStep& step, const FusedProgram& program, FusedRegisters<Ops>& file,
                          int groups) {
  FusedChannels<Ops> once[3];
  bool fixed[3];
  for (int i = 0; i < 3; ++i) {
    const FusedSource& source = step.source[i];
    fixed[i] = file.Uniform(source.reg);
    if (fixed[i]) SourceChannels<Ops>(file.regs[source.reg][0], source, once[i]);
  }
  const bool product = kOp == ChannelOp::kMad && fixed[0] && fixed[1];
  if (product)
    for (int c = 0; c < 4; ++c) once[0][c] = Ops::MulF(once[0][c], once[1][c]);
  const typename Ops::Floats lowest = Ops::SplatF(program.low), highest = Ops::SplatF(program.high);
  // The registers taken before the loop: its vector stores may alias the step.
  const FusedGroups<Ops>* sources[3];
  for (int i = 0; i < 3; ++i) sources[i] = &file.regs[step.source[i].reg];
  FusedGroups<Ops>& destination = file.regs[step.destination];
  for (int group = 0; group < groups; ++group) {
    FusedChannels<Ops> s[3], result;
    const FusedChannels<Ops>* in[3];
    for (int i = 0; i < 3; ++i) {
      if (fixed[i]) {
        in[i] = &once[i];
      } else if (kPlain) {
        in[i] = &(*sources[i])[group];
      } else {
        SourceChannels<Ops>((*sources[i])[group], step.source[i], s[i], step.mask);
        in[i] = &s[i];
      }
    }
    // Only the channels the write keeps (all of them on the plain path).
    for (int c = 0; c < 4; ++c)
      result[c] = !(step.mask & (1u << c)) ? Ops::SplatF(0)
                  : product                ? Ops::AddF((*in[0])[c], (*in[2])[c])
                                           : ChannelVector<Ops, kOp>((*in[0])[c], (*in[1])[c], (*in[2])[c]);
    FusedChannels<Ops>& target = destination[group];
    if (kPlain) {
      for (int c = 0; c < 4; ++c) target[c] = Ops::MinF(highest, Ops::MaxF(lowest, result[c]));
    } else {
      WriteChannels<Ops>(step, program, result, target);
    }
  }
}

template <typename Ops, ChannelOp kOp>
inline void ChannelStep(const FusedStep& step, const FusedProgram& program, FusedRegisters<Ops>& file) {
  bool plain = step.plainWrite, oneValue = true;
  for (const FusedSource& source : step.source) {
    const bool uniform = file.Uniform(source.reg);
    plain = plain && (source.plain || uniform);
    oneValue = oneValue && uniform;
  }
  const int groups = file.PrepareWrite(step.destination, oneValue, step.mask == 0xF) ? 1 : file.groups;
  if (plain) {
    ChannelGroups<Ops, kOp, true>(step, program, file, groups);
  } else {
    ChannelGroups<Ops, kOp, false>(step, program, file, groups);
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

// A8R8G8B8 texels to (r, g, b, a), each byte / 255.
template <typename Ops>
inline void TexelChannels(typename Ops::Vector texels, FusedChannels<Ops>& out) {
  const typename Ops::Vector byte = Ops::Splat32(0xFF);
  out[0] = BytesOver255<Ops>(Ops::FloatsOf(Ops::And(Ops::template Srli32<16>(texels), byte)));
  out[1] = BytesOver255<Ops>(Ops::FloatsOf(Ops::And(Ops::template Srli32<8>(texels), byte)));
  out[2] = BytesOver255<Ops>(Ops::FloatsOf(Ops::And(texels, byte)));
  out[3] = BytesOver255<Ops>(Ops::FloatsOf(Ops::template Srli32<24>(texels)));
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

// A group's texels converted and written to the load's destination (`plain`: the step's
// plainWrite, read once before the vector stores, which may alias anything).
template <typename Ops>
inline void WriteTexels(const FusedStep& step, bool plain, const FusedProgram& program, typename Ops::Vector texels,
                        FusedChannels<Ops>& target) {
  FusedChannels<Ops> texel;
  TexelChannels<Ops>(texels, texel);
  if (plain) {  // texel values lie inside every register range
    for (int c = 0; c < 4; ++c) target[c] = texel[c];
  } else {
    WriteChannels<Ops>(step, program, texel, target);
  }
}

// A bilinear load whose groups all read one texel row, column after column from `columns[0]`
// (v flat along the row at `rowY`), every texel inside: each group's corners loaded straight from
// the rows, and at texel centres the texels themselves, as BilinearInsideAt takes them. False, with
// nothing written, for any other span.
template <typename Ops>
inline bool RowSampleStep(const FusedStep& step, const FusedProgram& program, const FusedSampler& sampler,
                          const int32_t* columns, typename Ops::Vector rowY, FusedRegisters<Ops>& file) {
  using V = typename Ops::Vector;
  if (!sampler.linear || !sampler.columnsStepOne) return false;
  alignas(32) int32_t ys[Ops::kPixels];
  Ops::Store(ys, rowY);
  const int32_t tx = columns[0], ty = ys[0];
  const uint32_t first = uint32_t(tx >> 8), last = first + uint32_t(file.groups * Ops::kPixels - 1);
  const uint32_t row = uint32_t(ty >> 8);
  if (first >= uint32_t(sampler.width - 1) || last >= uint32_t(sampler.width - 1) || last < first ||
      row >= uint32_t(sampler.height - 1))
    return false;
  const uint32_t* upper = sampler.texels + size_t(row) * size_t(sampler.pitch) + first;
  const uint32_t* lower = upper + sampler.pitch;
  const V orBits = Ops::Splat32(sampler.alphaOr);
  const bool centres = ((tx | ty) & 255) == 0, plain = step.plainWrite;
  FusedGroups<Ops>& target = file.regs[step.destination];
  for (int group = 0; group < file.groups; ++group) {
    const int at = group * Ops::kPixels;
    const V texels = centres ? Ops::Or(Ops::Load(upper + at), orBits)
                             : BilinearOfCorners<Ops>(Ops::Or(Ops::Load(upper + at), orBits),
                                                      Ops::Or(Ops::Load(upper + at + 1), orBits),
                                                      Ops::Or(Ops::Load(lower + at), orBits),
                                                      Ops::Or(Ops::Load(lower + at + 1), orBits),
                                                      Ops::Load(columns + at), rowY);
    WriteTexels<Ops>(step, plain, program, texels, target[group]);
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
    SourceChannels<Ops>(file.Read(step.source[0].reg, group), step.source[0], coordinates);
    typename Ops::Int32s x[2], y[2];
    for (int half = 0; half < 2; ++half) {
      x[half] = SnapCoordinates<Ops>(Ops::DoublesOfHalf(coordinates[0], half), sizeU);
      y[half] = SnapCoordinates<Ops>(Ops::DoublesOfHalf(coordinates[1], half), sizeV);
    }
    xs[group] = Ops::JoinInt32s(x[0], x[1]);
    ys[group] = Ops::JoinInt32s(y[0], y[1]);
  }
  file.PrepareWrite(step.destination, false, step.mask == 0xF);
  const bool plain = step.plainWrite;
  for (int group = 0; group < file.groups; ++group)
    WriteTexels<Ops>(step, plain, program,
                     GroupTexels<Ops>(sampler, span, xs[group], ys[group], span.count - group * Ops::kPixels),
                     file.regs[step.destination][group]);
}

// texcrd and texcoord: a coordinate set's four values at each pixel, interpolated as the rasterizer
// interpolates attributes and rounded to floats; then swizzled and modified (ps.1.4) or clamped to
// [0, 1] as std::clamp does it (NaN stays).
template <typename Ops>
inline void CoordinateStep(const FusedStep& step, const FusedProgram& program, const FusedSpan& span,
                           FusedRegisters<Ops>& file) {
  using D = typename Ops::Doubles;
  static constexpr double kLanes[4] = {0, 1, 2, 3};
  const FusedTriangle& triangle = *span.triangle;
  const int set = step.sampler;
  const D lanes = Ops::LoadD(kLanes), origin = Ops::SplatD(triangle.x0), row = Ops::SplatD(span.oy);
  const typename Ops::Floats zero = Ops::SplatF(0), one = Ops::SplatF(1);
  // The set's channels the write reads: through the swizzle in ps.1.4.
  unsigned needed = 0;
  for (int c = 0; c < 4; ++c)
    if (step.mask & (1u << c)) needed |= 1u << (step.clampCoordinates ? c : step.source[0].swizzle[c]);
  file.PrepareWrite(step.destination, false, step.mask == 0xF);
  for (int group = 0; group < file.groups; ++group) {
    D ox[2], inverseW[2] = {Ops::SplatD(1.0), Ops::SplatD(1.0)};
    for (int half = 0; half < 2; ++half) {
      ox[half] = Ops::SubD(
          Ops::AddD(Ops::SplatD(double(span.left + group * Ops::kPixels + half * Ops::kDoubles)), lanes), origin);
      if (triangle.perspective) inverseW[half] = Ops::DivD(Ops::SplatD(1.0), PlaneAt<Ops>(triangle.w, ox[half], row));
    }
    FusedChannels<Ops> values, written;
    for (int c = 0; c < 4; ++c) {
      const int k = 4 + 4 * set + c;
      if (!(needed & (1u << c))) {
        values[c] = zero;
        continue;
      }
      if (set >= triangle.texCoordSets || k >= triangle.attributeCount) {
        values[c] = c == 3 && set >= triangle.texCoordSets ? one : zero;
        continue;
      }
      const double plane[3] = {triangle.base[k], triangle.dx[k], triangle.dy[k]};
      D at[2];
      for (int half = 0; half < 2; ++half) {
        at[half] = PlaneAt<Ops>(plane, ox[half], row);
        if (triangle.perspective) at[half] = Ops::MulD(at[half], inverseW[half]);
      }
      values[c] = Ops::FloatsOfDoubles(at[0], at[1]);
    }
    if (step.clampCoordinates) {
      for (int c = 0; c < 4; ++c) written[c] = Ops::MinF(one, Ops::MaxF(zero, values[c]));
    } else {
      SourceChannels<Ops>(values, step.source[0], written);
    }
    WriteChannels<Ops>(step, program, written, file.regs[step.destination][group]);
  }
}

// Texture loads: every group's texels, converted and written.
template <typename Ops>
inline void SampleStep(const FusedStep& step, const FusedProgram& program, const FusedSpan& span,
                       FusedRegisters<Ops>& file) {
  const FusedSampler& sampler = span.triangle->samplers[step.sampler];
  if (step.dependent && !sampler.uniform) return DependentSampleStep<Ops>(step, program, span, file);
  const int destination = step.destination;
  const bool once = file.PrepareWrite(destination, sampler.uniform, step.mask == 0xF);
  if (sampler.uniform) {
    FusedChannels<Ops> texel;
    TexelChannels<Ops>(Ops::Splat32(sampler.uniformTexel), texel);
    for (int group = 0; group < (once ? 1 : file.groups); ++group)
      WriteChannels<Ops>(step, program, texel, file.regs[destination][group]);
    return;
  }
  // An affine axis flat along the row (dx 0: base + 0 * ox is base) has one position for the span,
  // from the triangle's row table where it has one; columns whose u is the same down the triangle
  // come from its column table.
  using V = typename Ops::Vector;
  const bool affine = !span.triangle->perspective;
  const int32_t* columns = sampler.columns ? sampler.columns + (span.left - sampler.columnsLeft) : nullptr;
  const bool flatU = affine && !columns && sampler.u[1] == 0.0, flatV = affine && sampler.v[1] == 0.0;
  const V rowX = flatU ? AxisTexelPositions<Ops>(sampler.u, sampler.width, span, 0) : V();
  const V rowY = sampler.rows ? Ops::Splat32(uint32_t(sampler.rows[span.row - sampler.rowsTop]))
                 : flatV      ? AxisTexelPositions<Ops>(sampler.v, sampler.height, span, 0)
                              : V();
  if (columns && flatV && RowSampleStep<Ops>(step, program, sampler, columns, rowY, file)) return;
  const bool plain = step.plainWrite;
  for (int group = 0; group < file.groups; ++group) {
    const int first = group * Ops::kPixels;
    V x = rowX, y = rowY;
    if (!affine) {
      GroupTexelPositions<Ops>(sampler, span, first, &x, &y);
    } else {
      if (columns) {
        x = Ops::Load(columns + first);
      } else if (!flatU) {
        x = AxisTexelPositions<Ops>(sampler.u, sampler.width, span, first);
      }
      if (!flatV) y = AxisTexelPositions<Ops>(sampler.v, sampler.height, span, first);
    }
    WriteTexels<Ops>(step, plain, program, GroupTexels<Ops>(sampler, span, x, y, span.count - first),
                     file.regs[destination][group]);
  }
}

// Step by step over the span's groups: the groups of one step are independent work for the
// processor to overlap.
template <typename Ops>
void RunFusedShader(const FusedSpan& span) {
  constexpr int kGroup = Ops::kPixels;
  static_assert(Ops::kFloats == kGroup && 2 * Ops::kDoubles == kGroup, "one float lane and half a double vector a pixel");
  const FusedProgram& program = *span.triangle->program;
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
  for (int i = 0; i < program.stepCount; ++i) {
    const FusedStep& step = program.steps[i];
    if (step.sample) {
      SampleStep<Ops>(step, program, span, file);
      continue;
    }
    if (step.coordinates) {
      CoordinateStep<Ops>(step, program, span, file);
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
  for (int group = 0; group < file.groups; ++group) {
    const int first = group * kGroup, lanes = span.count - first;
    const typename Ops::Vector colors = PackedColors<Ops>(file.Read(kFusedTemp, group));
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
