#include "platform/d3d8/ShaderProgram.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>

#include "platform/d3d8/Sampler.h"
#include "platform/d3d8/ShaderAssembler.h"
#include "platform/d3d8/ShaderTokens.h"
#include "platform/d3d8/SpanKernels.h"

namespace vost::d3d8 {
namespace {

constexpr size_t kMaxShaderTokens = 4096;
constexpr DWORD kPixelTemporaries = 6;  // r0-r5 (ps.1.4; earlier versions use r0-r1)

bool PixelRegisterInRange(DWORD type, DWORD index) {
  switch (type) {
    case kRegTemp: return index < kPixelTemporaries;
    case kRegInput: return index < 2;
    case kRegConst: return index < kPixelShaderConstants;
    case kRegTexture: return index < 8;
    default: return false;
  }
}

// Vertex shader register files: r0-r11, v0-v15, c0-c95 to read; r, a0, oPos/oFog/oPts, oD0-1 and
// oT0-7 to write.
bool VertexRegisterInRange(DWORD type, DWORD index, bool written) {
  switch (type) {
    case kRegTemp: return index < 12;
    case kRegInput: return !written && index < DWORD(kVertexInputs);
    case kRegConst: return !written && index < DWORD(kVertexConstants);
    case kRegTexture: return written && index < 1;
    case kRegRasterOut: return written && index < 3;
    case kRegAttributeOut: return written && index < 2;
    case kRegTexCoordOut: return written && index < DWORD(kVertexTexCoordOutputs);
    default: return false;
  }
}

// Matrix instructions read this many consecutive registers from their second source on.
DWORD MatrixRows(DWORD opcode) {
  switch (opcode) {
    case kOpM4x4: case kOpM3x4: return 4;
    case kOpM4x3: case kOpM3x3: return 3;
    case kOpM3x2: return 2;
    default: return 1;
  }
}

bool VertexRegistersInRange(const ShaderProgram::Instruction& in, bool hasDestination) {
  if (hasDestination && !VertexRegisterInRange(in.destination.type, in.destination.index, true)) return false;
  for (int i = 0; i < in.sourceCount; ++i) {
    const DWORD last = in.source[i].index + (i == 1 ? MatrixRows(in.opcode) - 1 : 0);
    if (!VertexRegisterInRange(in.source[i].type, last, false)) return false;
  }
  return true;
}

// Pixel instructions the runners always write their destination with (the rest of the opcodes
// leave it alone).
bool WritesWholeDestination(DWORD opcode) {
  switch (opcode) {
    case kOpTex: case kOpTexCoord: case kOpMov: case kOpAdd: case kOpSub: case kOpMad: case kOpMul: case kOpRcp:
    case kOpRsq: case kOpDp3: case kOpDp4: case kOpMin: case kOpMax: case kOpSlt: case kOpSge: case kOpLrp:
    case kOpFrc: case kOpCnd: case kOpCmp:
      return true;
    default:
      return false;
  }
}

float ResultScale(DWORD code) {
  switch (code) {
    case 1: return 2.0f;
    case 2: return 4.0f;
    case 3: return 8.0f;
    case 15: return 0.5f;
    case 14: return 0.25f;
    case 13: return 0.125f;
    default: return 1.0f;
  }
}

ShaderProgram::Source DecodeSource(DWORD token) {
  ShaderProgram::Source s;
  s.type = (token >> kRegisterTypeShift) & 7;
  s.index = token & kRegisterNumberMask;
  s.modifier = (token >> kSourceModifierShift) & 0xF;
  for (int i = 0; i < 4; ++i) s.swizzle[i] = uint8_t((token >> (kSwizzleShift + 2 * i)) & 3);
  return s;
}

ShaderProgram::Destination DecodeDestination(DWORD token) {
  ShaderProgram::Destination d;
  d.type = (token >> kRegisterTypeShift) & 7;
  d.index = token & kRegisterNumberMask;
  d.mask = (token >> kWriteMaskShift) & 0xF;
  d.saturate = (token & kSaturateBit) != 0;
  d.scale = ResultScale((token >> kResultShiftShift) & 0xF);
  return d;
}

Float4 ArgbToFloat4(uint32_t argb) {
  return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f,
          float(argb >> 24) / 255.0f};
}

// Nearest, halves up (the value is never negative here).
uint32_t ToByte(float value) { return uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Register files of one run; the pixel or vertex specifics are in the two runners below. Register
// indices were checked against these files when the program was decoded.
// Register files are cleared by their runner, each only as far as its kind of shader uses them.
struct Registers {
  Float4 temp[12];
  Float4 input[16];
  Float4 texture[8];  // ps: t registers; vs: a0
  Float4 rasterOut[3];
  Float4 attributeOut[2];
  Float4 texCoordOut[8];
  const Float4* constants = nullptr;
  int constantCount = 0;
  float rangeMin = -1e30f, rangeMax = 1e30f;

  Float4 Read(const ShaderProgram::Source& s) const {
    Float4 raw{};
    switch (s.type) {
      case kRegTemp: raw = temp[s.index]; break;
      case kRegInput: raw = input[s.index]; break;
      case kRegConst: raw = int(s.index) < constantCount ? constants[s.index] : Float4{}; break;
      case kRegTexture: raw = texture[s.index]; break;
      default: break;
    }
    return Swizzled(raw, s);
  }

  static Float4 Swizzled(const Float4& raw, const ShaderProgram::Source& s) {
    Float4 v;
    for (int i = 0; i < 4; ++i) v[i] = raw[s.swizzle[i]];
    if (s.modifier != kSrcNone)
      for (float& x : v) x = Modify(x, s.modifier);
    return v;
  }

  static float Modify(float x, DWORD modifier) {
    switch (modifier) {
      case kSrcNegate: return -x;
      case kSrcBias: return x - 0.5f;
      case kSrcBiasNegate: return 0.5f - x;
      case kSrcSign: return 2.0f * x - 1.0f;
      case kSrcSignNegate: return 1.0f - 2.0f * x;
      case kSrcComplement: return 1.0f - x;
      case kSrcTimes2: return 2.0f * x;
      case kSrcTimes2Negate: return -2.0f * x;
      default: return x;
    }
  }

  Float4* Target(const ShaderProgram::Destination& d) {
    switch (d.type) {
      case kRegTemp: return &temp[d.index];
      case kRegTexture: return &texture[d.index];
      case kRegRasterOut: return &rasterOut[d.index];
      case kRegAttributeOut: return &attributeOut[d.index];
      case kRegTexCoordOut: return &texCoordOut[d.index];
      default: return nullptr;
    }
  }

  void Write(const ShaderProgram::Destination& d, const Float4& value) {
    if (Float4* target = Target(d)) WriteMasked(d, value, target, rangeMin, rangeMax);
  }

  static void WriteMasked(const ShaderProgram::Destination& d, const Float4& value, Float4* target, float low,
                          float high) {
    for (int i = 0; i < 4; ++i) {
      if (!(d.mask & (1u << i))) continue;
      float x = value[i] * d.scale;
      if (d.saturate) x = std::clamp(x, 0.0f, 1.0f);
      (*target)[i] = std::clamp(x, low, high);
    }
  }
};

float Dot(const Float4& a, const Float4& b, int n) {
  float sum = 0;
  for (int i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

Float4 Splat(float x) { return {x, x, x, x}; }

template <typename Op>
Float4 Each(const Float4& a, const Float4& b, const Float4& c, Op op) {
  return {op(a[0], b[0], c[0]), op(a[1], b[1], c[1]), op(a[2], b[2], c[2]), op(a[3], b[3], c[3])};
}

// Matrix instructions read consecutive registers after the second source.
Float4 MatrixProduct(const Registers& regs, const ShaderProgram::Instruction& in, int rows, int columns) {
  const Float4 v = regs.Read(in.source[0]);
  Float4 out{};
  for (int r = 0; r < rows; ++r) {
    ShaderProgram::Source row = in.source[1];
    row.index += DWORD(r);
    out[r] = Dot(v, regs.Read(row), columns);
  }
  return out;
}

// Channel operations shared by the reference and the span path.
constexpr auto kAdd = [](float a, float b, float) { return a + b; };
constexpr auto kSub = [](float a, float b, float) { return a - b; };
constexpr auto kMul = [](float a, float b, float) { return a * b; };
constexpr auto kMad = [](float a, float b, float c) { return a * b + c; };
constexpr auto kLrp = [](float a, float b, float c) { return a * b + (1 - a) * c; };
constexpr auto kCmp = [](float a, float b, float c) { return a >= 0 ? b : c; };

// One instruction's arithmetic on its source values; false for an opcode it does not handle.
bool Compute(DWORD opcode, const Float4* s, bool pixel14, Float4* out) {
  Float4& r = *out;
  switch (opcode) {
    case kOpMov: r = s[0]; break;
    case kOpAdd: r = Each(s[0], s[1], s[1], kAdd); break;
    case kOpSub: r = Each(s[0], s[1], s[1], kSub); break;
    case kOpMul: r = Each(s[0], s[1], s[1], kMul); break;
    case kOpMad: r = Each(s[0], s[1], s[2], kMad); break;
    case kOpMin: r = Each(s[0], s[1], s[1], [](float a, float b, float) { return std::min(a, b); }); break;
    case kOpMax: r = Each(s[0], s[1], s[1], [](float a, float b, float) { return std::max(a, b); }); break;
    case kOpSlt: r = Each(s[0], s[1], s[1], [](float a, float b, float) { return a < b ? 1.0f : 0.0f; }); break;
    case kOpSge: r = Each(s[0], s[1], s[1], [](float a, float b, float) { return a >= b ? 1.0f : 0.0f; }); break;
    case kOpFrc: r = Each(s[0], s[0], s[0], [](float a, float, float) { return a - std::floor(a); }); break;
    case kOpRcp: r = Splat(s[0][3] == 0 ? INFINITY : 1.0f / s[0][3]); break;
    case kOpRsq: r = Splat(s[0][3] == 0 ? INFINITY : 1.0f / std::sqrt(std::fabs(s[0][3]))); break;
    case kOpDp3: r = Splat(Dot(s[0], s[1], 3)); break;
    case kOpDp4: r = Splat(Dot(s[0], s[1], 4)); break;
    case kOpLrp: r = Each(s[0], s[1], s[2], kLrp); break;
    case kOpCmp: r = Each(s[0], s[1], s[2], kCmp); break;
    case kOpCnd:
      if (pixel14) {
        r = Each(s[0], s[1], s[2], [](float a, float b, float c) { return a > 0.5f ? b : c; });
      } else {
        r = s[0][3] > 0.5f ? s[1] : s[2];
      }
      break;
    default: return false;
  }
  return true;
}

void VertexInstruction(Registers& regs, const ShaderProgram::Instruction& in) {
  Float4 r;
  switch (in.opcode) {
    case kOpM4x4: r = MatrixProduct(regs, in, 4, 4); break;
    case kOpM4x3: r = MatrixProduct(regs, in, 3, 4); break;
    case kOpM3x4: r = MatrixProduct(regs, in, 4, 3); break;
    case kOpM3x3: r = MatrixProduct(regs, in, 3, 3); break;
    case kOpM3x2: r = MatrixProduct(regs, in, 2, 3); break;
    default: {
      Float4 s[3];
      for (int i = 0; i < in.sourceCount; ++i) s[i] = regs.Read(in.source[i]);
      if (!Compute(in.opcode, s, false, &r)) return;
    }
  }
  regs.Write(in.destination, r);
}

Float4 TexCoordOf(const double* attributes, int set, int sets) {
  if (set >= sets) return {0, 0, 0, 1};
  const double* t = attributes + 4 + 4 * set;
  return {float(t[0]), float(t[1]), float(t[2]), float(t[3])};
}

Float4 SampleStageColor(const DrawState& state, int stage, double u, double v) {
  return ArgbToFloat4(Sample(state.stages[stage % kMaxStages], u, v));
}

// ---- Programs for the fused span loops (ShaderSpans.h).

uint8_t FusedRegisterOf(DWORD type, DWORD index) {
  switch (type) {
    case kRegTemp: return uint8_t(kFusedTemp + index);
    case kRegInput: return uint8_t(kFusedColor + index);
    case kRegTexture: return uint8_t(kFusedTexture + index);
    default: return uint8_t(kFusedConstant + index);
  }
}

FusedSource FuseSource(const ShaderProgram::Source& s) {
  FusedSource f;
  f.reg = FusedRegisterOf(s.type, s.index);
  f.modifier = s.modifier <= kSrcTimes2Negate ? FusedModifier(s.modifier) : FusedModifier::kNone;
  for (int i = 0; i < 4; ++i) f.swizzle[i] = s.swizzle[i];
  f.plain = f.modifier == FusedModifier::kNone && f.swizzle[0] == 0 && f.swizzle[1] == 1 && f.swizzle[2] == 2 &&
            f.swizzle[3] == 3;
  return f;
}

FusedStep FuseWrite(const ShaderProgram::Destination& d) {
  FusedStep step;
  step.destination = FusedRegisterOf(d.type, d.index);
  step.mask = uint8_t(d.mask);
  step.saturate = d.saturate;
  step.scale = d.scale;
  step.wholeWrite = step.mask == 0xF;
  return step;
}

// The channel operation of an opcode the span kernels run whole, if it has one.
bool ChannelOpOf(DWORD opcode, ChannelOp* op) {
  switch (opcode) {
    case kOpMov: *op = ChannelOp::kMov; return true;
    case kOpAdd: *op = ChannelOp::kAdd; return true;
    case kOpSub: *op = ChannelOp::kSub; return true;
    case kOpMul: *op = ChannelOp::kMul; return true;
    case kOpMad: *op = ChannelOp::kMad; return true;
    case kOpLrp: *op = ChannelOp::kLrp; return true;
    case kOpCmp: *op = ChannelOp::kCmp; return true;
    default: return false;
  }
}

// The operation of an opcode the fused loops run beyond the channel operations, if it has one.
bool FusedOpOf(DWORD opcode, bool ps14, FusedOp* op) {
  switch (opcode) {
    case kOpDp3: *op = FusedOp::kDp3; return true;
    case kOpDp4: *op = FusedOp::kDp4; return true;
    case kOpCnd: *op = ps14 ? FusedOp::kCnd : FusedOp::kCndOnAlpha; return true;
    case kOpMin: *op = FusedOp::kMin; return true;
    case kOpMax: *op = FusedOp::kMax; return true;
    case kOpSlt: *op = FusedOp::kSlt; return true;
    case kOpSge: *op = FusedOp::kSge; return true;
    case kOpFrc: *op = FusedOp::kFrc; return true;
    case kOpRcp: *op = FusedOp::kRcp; return true;
    case kOpRsq: *op = FusedOp::kRsq; return true;
    default: return false;
  }
}

// One instruction as a step; false when the fused loops do not run it.
bool FuseInstruction(const ShaderProgram::Instruction& in, bool ps14, FusedProgram* fused) {
  if (in.opcode == kOpNop || in.opcode == kOpPhase) return true;
  if (fused->stepCount == kMaxFusedSteps) return false;
  FusedStep step = FuseWrite(in.destination);
  if (in.opcode == kOpTex) {
    if (fused->samplerCount == kMaxFusedSamplers) return false;
    step.sample = true;
    // ps.1.4 reads at the coordinates a temporary holds.
    step.dependent = ps14 && in.source[0].type == kRegTemp;
    if (step.dependent) step.source[0] = FuseSource(in.source[0]);
    step.sampler = uint8_t(fused->samplerCount);
    fused->samplerStage[fused->samplerCount] = uint8_t(in.destination.index % kMaxStages);
    fused->samplerSet[fused->samplerCount] = uint8_t(ps14 ? in.source[0].index : in.destination.index);
    fused->samplerDependent[fused->samplerCount++] = step.dependent;
  } else if (in.opcode == kOpTexCoord) {
    step.coordinates = true;
    step.clampCoordinates = !ps14;
    step.sampler = uint8_t(ps14 ? in.source[0].index : in.destination.index);
    // The older versions' coordinates keep their order.
    if (ps14) step.source[0] = FuseSource(in.source[0]);
  } else if (in.sourceCount > 0 &&
             (ChannelOpOf(in.opcode, &step.op) || FusedOpOf(in.opcode, ps14, &step.pixelOp))) {
    for (int i = 0; i < 3; ++i) step.source[i] = FuseSource(in.source[i < in.sourceCount ? i : 0]);
    step.sourceCount = in.sourceCount;
  } else {
    return false;
  }
  fused->steps[fused->stepCount++] = step;
  return true;
}

// The channels of source `i` an operation reads, given the channels of its result that are used.
unsigned SourceChannelsRead(FusedOp op, int i, unsigned used) {
  switch (op) {
    case FusedOp::kDp3: return 0x7;
    case FusedOp::kDp4: return 0xF;
    case FusedOp::kRcp:
    case FusedOp::kRsq: return 0x8;  // w
    case FusedOp::kCndOnAlpha: return i == 0 ? 0x8 : used;
    default: return used;
  }
}

// The register channels a step reads, given the channels of its result that are used.
void NoteReads(const FusedStep& step, unsigned used, uint8_t* live) {
  auto read = [&](const FusedSource& source, unsigned channels) {
    for (int c = 0; c < 4; ++c)
      if (channels & (1u << c)) live[source.reg] |= uint8_t(1u << source.swizzle[c]);
  };
  if (step.sample) {
    if (step.dependent) read(step.source[0], 0x3);  // u and v
    return;
  }
  if (step.coordinates) return;
  for (int i = 0; i < step.sourceCount; ++i) read(step.source[i], SourceChannelsRead(step.pixelOp, i, used));
}

// Backwards from r0, the program's result: each step computes only the channels some later step
// or the result reads, and a step none of whose channels is read goes.
void DropUnreadChannels(FusedProgram* fused) {
  uint8_t live[kFusedRegisters] = {};
  live[kFusedTemp] = 0xF;
  bool kept[kMaxFusedSteps] = {};
  for (int i = fused->stepCount - 1; i >= 0; --i) {
    FusedStep& step = fused->steps[i];
    const unsigned used = step.mask & live[step.destination];
    if (!used) continue;
    kept[i] = true;
    live[step.destination] &= uint8_t(~step.mask);
    step.mask = uint8_t(used);
    for (int s = 0; s < 3; ++s) step.sourceMask[s] = uint8_t(SourceChannelsRead(step.pixelOp, s, used));
    NoteReads(step, used, live);
  }
  int count = 0;
  for (int i = 0; i < fused->stepCount; ++i)
    if (kept[i]) fused->steps[count++] = fused->steps[i];
  fused->stepCount = count;
}

// Where a register channel's value comes from: one value for every pixel, one channel of one
// texture load, or more than that (several loads or channels, the diffuse colour, coordinates).
struct ChannelOrigin {
  enum Kind : uint8_t { kFixed, kTexel, kMixed } kind = kFixed;
  uint8_t sampler = 0, channel = 0;
};

ChannelOrigin Joined(ChannelOrigin a, ChannelOrigin b) {
  if (a.kind == ChannelOrigin::kFixed) return b;
  if (b.kind == ChannelOrigin::kFixed || (a.kind == ChannelOrigin::kTexel && b.kind == ChannelOrigin::kTexel &&
                                          a.sampler == b.sampler && a.channel == b.channel))
    return a;
  return {ChannelOrigin::kMixed};
}

// Follows every channel the steps compute from the registers' starting values (one value each,
// but for a diffuse colour that is read) to r0, and marks the program tabled where each of r0's
// channels comes from one texel channel at most. The channel operations work channel by channel;
// the other operations count as mixing.
void FindResultOrigins(FusedProgram* fused) {
  ChannelOrigin origin[kFusedRegisters][4] = {};
  if (fused->readsDiffuse)
    for (ChannelOrigin& o : origin[kFusedColor]) o = {ChannelOrigin::kMixed};
  for (int i = 0; i < fused->stepCount; ++i) {
    const FusedStep& step = fused->steps[i];
    ChannelOrigin next[4];
    for (int c = 0; c < 4; ++c) {
      next[c] = origin[step.destination][c];
      if (!(step.mask & (1u << c))) continue;
      if (step.sample && !step.dependent) {
        next[c] = {ChannelOrigin::kTexel, step.sampler, uint8_t(c)};
      } else if (step.sample || step.coordinates || step.pixelOp != FusedOp::kChannels) {
        next[c] = {ChannelOrigin::kMixed};
      } else {
        ChannelOrigin joined;
        for (int k = 0; k < step.sourceCount; ++k)
          joined = Joined(joined, origin[step.source[k].reg][step.source[k].swizzle[c]]);
        next[c] = joined;
      }
    }
    std::copy(next, next + 4, origin[step.destination]);
  }
  fused->tabled = true;
  for (int c = 0; c < 4; ++c) {
    const ChannelOrigin& o = origin[kFusedTemp][c];
    fused->tabled = fused->tabled && o.kind != ChannelOrigin::kMixed;
    fused->resultSampler[c] = o.kind == ChannelOrigin::kTexel ? int8_t(o.sampler) : int8_t(-1);
    fused->resultChannel[c] = o.channel;
  }
}

// A step of a weighted sum into temporary `sum`: op sum, t, c (and sum as mad's third source),
// every channel, unscaled, unsaturated, its sources read as they stand.
bool IsTapStep(const FusedStep& step, ChannelOp op, uint8_t sum) {
  if (step.sample || step.coordinates || step.pixelOp != FusedOp::kChannels || step.op != op ||
      step.destination != sum || step.mask != 0xF || !step.wholeWrite || step.scale != 1.0f || step.saturate)
    return false;
  const FusedSource* s = step.source;
  const bool constant = s[1].reg >= kFusedConstant && s[1].reg < kFusedRegisters;
  const bool accumulates = op == ChannelOp::kMul || (s[2].reg == sum && s[2].plain);
  return s[0].plain && s[1].plain && constant && accumulates;
}

// Marks the program a weighted sum of texels (FusedProgram::tapCount) where it begins with one: its
// texture loads (at coordinate sets) first, then the taps into one temporary, each reading the
// register of the last load that wrote it whole and unscaled (not the sum's). The sum is r0 where
// the taps end the program; steps after them (no loads) need every load written whole, as their
// registers are filled from the loads' texels.
void FindTaps(FusedProgram* fused) {
  int8_t loadOf[kFusedRegisters];
  std::fill(std::begin(loadOf), std::end(loadOf), int8_t(-1));
  bool loadsWhole = true;
  int i = 0;
  for (; i < fused->stepCount && fused->steps[i].sample; ++i) {
    const FusedStep& load = fused->steps[i];
    const bool whole = load.mask == 0xF && load.scale == 1.0f && !load.dependent;
    loadsWhole = loadsWhole && whole;
    loadOf[load.destination] = whole ? int8_t(load.sampler) : int8_t(-1);
  }
  const int first = i;
  if (first == fused->stepCount || fused->steps[first].destination >= kFusedTexture) return;
  const uint8_t sum = fused->steps[first].destination;
  loadOf[sum] = -1;
  uint32_t tapLoads = 0;
  for (; i < fused->stepCount; ++i) {
    const FusedStep& step = fused->steps[i];
    const int load = loadOf[step.source[0].reg];
    if (load < 0 || !IsTapStep(step, i == first ? ChannelOp::kMul : ChannelOp::kMad, sum)) break;
    fused->tapSampler[i - first] = uint8_t(load);
    fused->tapConstant[i - first] = uint8_t(step.source[1].reg - kFusedConstant);
    tapLoads |= 1u << load;
  }
  const bool rest = i < fused->stepCount;
  if (i == first || (!rest && sum != kFusedTemp) || (rest && !loadsWhole)) return;
  uint32_t restReads = 0;  // bit n: register n
  for (int k = i; k < fused->stepCount; ++k) {
    const FusedStep& step = fused->steps[k];
    if (step.sample) return;
    for (int s = 0; s < step.sourceCount; ++s) restReads |= 1u << step.source[s].reg;
  }
  for (int k = 0; k < first; ++k)
    if ((restReads >> fused->steps[k].destination) & 1u) fused->restLoads |= 1u << fused->steps[k].sampler;
  fused->tapLoads = tapLoads;
  fused->tapCount = i - first;
  fused->tapStart = uint8_t(first);
  fused->tapSum = sum;
}

// The tear shader: texcrd and its noise, then the offset, the limits and the read at the result.
constexpr char kTearShader[] =
    "ps.1.4\ntexcrd r0.rgb, t0.xyz\ntexld r1, t1\nmad r1.rgb, c0, r1_bx2, r0\nsub r0.rgb, c1, r1\n"
    "sub r2.rgb, c1, c3\ncmp r1.rgb, r0, r1, r2\ncmp r1.rgb, r1, r1, c2\nphase\ntexld r0, r1\n";

// Whether `count` tokens (the end token included) are the tear shader's.
bool IsTearShader(const DWORD* tokens, size_t count) {
  static const std::vector<DWORD> kTear = [] {
    std::vector<DWORD> assembled;
    std::string error;
    AssembleShader(kTearShader, &assembled, &error);
    return assembled;
  }();
  return count == kTear.size() && std::equal(kTear.begin(), kTear.end(), tokens);
}

std::shared_ptr<const FusedProgram> FuseProgram(const ShaderProgram& program, bool tear) {
  auto fused = std::make_shared<FusedProgram>();
  const bool ps14 = program.MinorVersion() == 4;
  for (const ShaderProgram::Instruction& in : program.Code())
    if (!FuseInstruction(in, ps14, fused.get())) return nullptr;
  DropUnreadChannels(fused.get());
  // The tear loop takes its coordinates and noise from these steps.
  fused->tear = tear && fused->steps[kTearCoordinateStep].coordinates && fused->steps[kTearNoiseStep].sample &&
                !fused->steps[kTearNoiseStep].dependent;
  fused->zeroed = (program.TemporariesReadUnwritten() & 0x3Fu) << kFusedTemp |
                  (program.TexturesReadUnwritten() & 0xFFu) << kFusedTexture |
                  (program.ReadInputRegisters() & 2u) << kFusedColor;
  fused->readsDiffuse = (program.ReadInputRegisters() & 1u) != 0;
  fused->low = ps14 ? -8.0f : -1.0f;
  fused->high = ps14 ? 8.0f : 1.0f;
  FindResultOrigins(fused.get());
  FindTaps(fused.get());
  return fused;
}

}  // namespace

std::shared_ptr<const ShaderProgram> ShaderProgram::Decode(const DWORD* tokens, std::string* error) {
  auto fail = [&](const char* message) {
    if (error) *error = message;
    return std::shared_ptr<const ShaderProgram>();
  };
  if (!tokens) return fail("no shader tokens");
  auto program = std::make_shared<ShaderProgram>();
  program->m_Version = tokens[0];
  program->m_Pixel = IsPixelShaderVersion(tokens[0]);
  const DWORD major = (tokens[0] >> 8) & 0xFF, minor = tokens[0] & 0xFF;
  if (((tokens[0] & 0xFFFF0000u) != 0xFFFE0000u && !program->m_Pixel) || major != 1 || minor > 4)
    return fail("unsupported shader version");
  const bool ps14 = program->m_Pixel && minor == 4;
  uint32_t fullTemporaries = 0, fullTextures = 0;  // registers some instruction has written whole
  for (size_t at = 1; at < kMaxShaderTokens;) {
    const DWORD token = tokens[at++];
    const DWORD opcode = token & 0xFFFF;
    if (opcode == kOpEnd) {
      if (!(fullTemporaries & 1u)) program->m_ReadTemporaries |= 1u;  // r0 is the result
      if (program->m_Pixel) program->m_Fused = FuseProgram(*program, IsTearShader(tokens, at));
      return program;
    }
    if (opcode == kOpComment) {
      at += (token >> 16) & 0x7FFF;
      continue;
    }
    const OpcodeInfo* info = FindOpcode(opcode);
    if (!info) return fail("unknown shader instruction");
    Instruction in;
    in.opcode = opcode;
    if (info->hasDestination) in.destination = DecodeDestination(tokens[at++]);
    in.sourceCount = ps14 ? info->sourcesPs14 : info->sources;
    auto noteRead = [&](DWORD type, DWORD index) {
      const uint32_t bit = 1u << (index & 31);
      if (type == kRegTemp && !(fullTemporaries & bit)) program->m_ReadTemporaries |= bit;
      if (type == kRegTexture && !(fullTextures & bit)) program->m_ReadTextures |= bit;
      if (type == kRegInput) program->m_ReadInputs |= bit;
    };
    for (int i = 0; i < in.sourceCount; ++i) {
      in.source[i] = DecodeSource(tokens[at++]);
      noteRead(in.source[i].type, in.source[i].index);
    }
    if (opcode == kOpTexCoord || opcode == kOpTexKill) program->m_CoordinatesOnlySampled = false;
    // texkill tests the register it names (ps.1.4), so that one is read too.
    if (opcode == kOpTexKill) noteRead(in.destination.type, in.destination.index);
    // Texture registers name the coordinate sets the texture instructions read.
    if (program->m_Pixel && info->hasDestination && in.destination.type == kRegTexture)
      program->m_TexCoordSets = std::max(program->m_TexCoordSets, int(in.destination.index) + 1);
    for (int i = 0; i < in.sourceCount && program->m_Pixel; ++i)
      if (in.source[i].type == kRegTexture)
        program->m_TexCoordSets = std::max(program->m_TexCoordSets, int(in.source[i].index) + 1);
    if (program->m_Pixel && WritesWholeDestination(opcode) && in.destination.mask == 0xF) {
      const uint32_t bit = 1u << (in.destination.index & 31);
      if (in.destination.type == kRegTemp) fullTemporaries |= bit;
      if (in.destination.type == kRegTexture) fullTextures |= bit;
    }
    if (program->m_Pixel) {
      bool valid = !info->hasDestination || PixelRegisterInRange(in.destination.type, in.destination.index);
      for (int i = 0; i < in.sourceCount; ++i) valid = valid && PixelRegisterInRange(in.source[i].type, in.source[i].index);
      if (!valid) return fail("pixel shader register out of range");
    } else if (!VertexRegistersInRange(in, info->hasDestination)) {
      return fail("vertex shader register out of range");
    }
    program->m_Code.push_back(in);
  }
  return fail("shader without end token");
}

void RunVertexShader(const ShaderProgram& program, const Float4* inputs, const Float4* constants,
                     VertexShaderOutput* output) {
  Registers regs;
  std::fill(std::begin(regs.temp), std::end(regs.temp), Float4{});
  std::fill(std::begin(regs.texture), std::end(regs.texture), Float4{});
  std::fill(std::begin(regs.rasterOut), std::end(regs.rasterOut), Float4{});
  std::fill(std::begin(regs.attributeOut), std::end(regs.attributeOut), Float4{});
  std::fill(std::begin(regs.texCoordOut), std::end(regs.texCoordOut), Float4{});
  std::copy(inputs, inputs + kVertexInputs, regs.input);
  regs.constants = constants;
  regs.constantCount = kVertexConstants;
  regs.rasterOut[0] = {0, 0, 0, 1};
  regs.attributeOut[0] = {1, 1, 1, 1};
  for (const ShaderProgram::Instruction& in : program.Code()) VertexInstruction(regs, in);
  output->position = regs.rasterOut[0];
  output->diffuse = regs.attributeOut[0];
  std::copy(regs.texCoordOut, regs.texCoordOut + kVertexTexCoordOutputs, output->tex);
}

namespace {

// Pixel registers of a span, register-major so each instruction runs over all its pixels.
struct PixelSpanRegisters {
  Float4 temp[kPixelTemporaries][kPixelShaderSpan];
  Float4 texture[8][kPixelShaderSpan];
  Float4 color[2][kPixelShaderSpan];
};

// Where a source is read: one value per pixel (stride 1) or one for all (stride 0).
struct SourceRef {
  const Float4* base;
  int stride;
};

SourceRef Locate(PixelSpanRegisters& regs, const DrawState& state, const ShaderProgram::Source& s) {
  switch (s.type) {
    case kRegTemp: return {regs.temp[s.index], 1};
    case kRegInput: return {regs.color[s.index], 1};
    case kRegTexture: return {regs.texture[s.index], 1};
    default: return {&state.pixelConstants[s.index], 0};
  }
}

Float4* LocateDestination(PixelSpanRegisters& regs, const ShaderProgram::Destination& d) {
  return d.type == kRegTexture ? regs.texture[d.index] : regs.temp[d.index];
}

}  // namespace

namespace {

// What one span run reads besides its registers.
struct PixelRun {
  const DrawState& state;
  const double (*attributes)[kAttributeCount];
  const PixelSpanPlace* place;  // null: coordinates from `attributes`
  int count;
  bool* alive;
  bool ps14;
  float low, high;
};

PixelRun BeginPixelRun(const ShaderProgram& program, const DrawState& state,
                       const double (*attributes)[kAttributeCount], const PixelSpanPlace* place, int count, bool* alive,
                       PixelSpanRegisters& regs) {
  // Registers read before a whole write read as 0; the others need no clearing.
  for (DWORD r = 0; r < kPixelTemporaries; ++r)
    if (program.TemporariesReadUnwritten() & (1u << r)) std::fill(regs.temp[r], regs.temp[r] + count, Float4{});
  for (DWORD r = 0; r < 8; ++r)
    if (program.TexturesReadUnwritten() & (1u << r)) std::fill(regs.texture[r], regs.texture[r] + count, Float4{});
  // v0 (diffuse) and v1 (specular, not interpolated) only where the program reads them.
  if (program.ReadInputRegisters() & 1u)
    for (int p = 0; p < count; ++p) {
      const double* a = attributes[p];
      regs.color[0][p] = {float(a[2] / 255), float(a[1] / 255), float(a[0] / 255), float(a[3] / 255)};
    }
  if (program.ReadInputRegisters() & 2u) std::fill(regs.color[1], regs.color[1] + count, Float4{});
  std::fill(alive, alive + count, true);
  const bool ps14 = program.MinorVersion() == 4;
  return {state, attributes, place, count, alive, ps14, ps14 ? -8.0f : -1.0f, ps14 ? 8.0f : 1.0f};
}

void EndPixelRun(const PixelSpanRegisters& regs, int count, uint32_t* colors) {
  for (int p = 0; p < count; ++p) {
    const Float4& r0 = regs.temp[0][p];
    colors[p] = (ToByte(r0[3]) << 24) | (ToByte(r0[0]) << 16) | (ToByte(r0[1]) << 8) | ToByte(r0[2]);
  }
}

// The reference: one instruction over the span, pixel by pixel.
void RunPixelInstruction(const ShaderProgram::Instruction& in, const PixelRun& run, PixelSpanRegisters& regs) {
  const DWORD stage = in.destination.index;
  const bool ps14 = run.ps14;
  const int sets = run.state.texCoordSets, count = run.count;
  const float low = run.low, high = run.high;
  Float4* destination = LocateDestination(regs, in.destination);
  switch (in.opcode) {
    case kOpTex: {
      const bool dependent = ps14 && in.source[0].type == kRegTemp;
      const int set = int(ps14 ? in.source[0].index : stage);
      for (int p = 0; p < count; ++p) {
        const Float4 coordinate = dependent ? Registers::Swizzled(regs.temp[in.source[0].index][p], in.source[0])
                                            : TexCoordOf(run.attributes[p], set, sets);
        Registers::WriteMasked(in.destination, SampleStageColor(run.state, int(stage), coordinate[0], coordinate[1]),
                               &destination[p], low, high);
      }
      break;
    }
    case kOpTexCoord:
      for (int p = 0; p < count; ++p) {
        Float4 coordinate = TexCoordOf(run.attributes[p], int(ps14 ? in.source[0].index : stage), sets);
        if (ps14) {
          coordinate = Registers::Swizzled(coordinate, in.source[0]);
        } else {
          for (float& x : coordinate) x = std::clamp(x, 0.0f, 1.0f);
        }
        Registers::WriteMasked(in.destination, coordinate, &destination[p], low, high);
      }
      break;
    case kOpTexKill:
      for (int p = 0; p < count; ++p) {
        const Float4 c = ps14 ? destination[p] : TexCoordOf(run.attributes[p], int(stage), sets);
        if (c[0] < 0 || c[1] < 0 || c[2] < 0) run.alive[p] = false;
      }
      break;
    case kOpNop:
    case kOpPhase:
      break;
    default: {
      SourceRef refs[3];
      for (int i = 0; i < in.sourceCount; ++i) refs[i] = Locate(regs, run.state, in.source[i]);
      for (int p = 0; p < count; ++p) {
        Float4 s[3], r;
        for (int i = 0; i < in.sourceCount; ++i)
          s[i] = Registers::Swizzled(refs[i].base[p * refs[i].stride], in.source[i]);
        if (Compute(in.opcode, s, ps14, &r)) Registers::WriteMasked(in.destination, r, &destination[p], low, high);
      }
    }
  }
}

// ---- The fast path: the same arithmetic, with the per-pixel decisions taken once per span.

// WriteMasked over a span: the scale, clamps and mask in the kernels' vector loop.
void WriteSpan(const ShaderProgram::Destination& d, const Float4* values, Float4* target, int count,
               const PixelRun& run) {
  SpanKernelsFor(run.state.useAvx2)
      .channels(ChannelOp::kMov, values[0].data(), values[0].data(), values[0].data(), 0, 4 * count, d.scale, d.saturate,
                run.low, run.high, d.mask, target[0].data());
}

// Texel positions of coordinate set `set` over the run's pixels, as TexCoordOf and Sample take them.
void RunTexelPositions(const PixelRun& run, int set, const TexelView& view, const SpanKernels& kernels, int32_t* x,
                       int32_t* y) {
  if (!run.place) {
    kernels.texelPositions(run.attributes[0] + 4 + 4 * set, kAttributeCount, view.width, view.height, run.count, x, y);
    return;
  }
  const TriangleSetup& s = *run.place->setup;
  const int k = 4 + 4 * set;
  const double planes[6] = {s.base[k], s.dx[k], s.dy[k], s.base[k + 1], s.dx[k + 1], s.dy[k + 1]};
  const double w[3] = {s.wBase, s.wDx, s.wDy};
  kernels.rowTexelPositions(planes, s.perspective ? w : nullptr, s.x0, run.place->row - s.y0, run.place->left,
                            view.width, view.height, run.count, x, y);
}

// Samples of a stage at listed texel positions: in vectors where every texel a sample reads is
// inside, one at a time elsewhere.
void SampleListed(const StageState& stage, const int32_t* x, const int32_t* y, int count, const SpanKernels& kernels,
                  uint32_t* texels) {
  const TexelView& view = stage.texture;
  const bool linear = stage.Linear();
  const auto listed = linear ? kernels.bilinearListed : kernels.pointListed;
  const bool vectors = !linear || (view.width > 1 && view.height > 1);
  for (int p = 0; p < count;) {
    if (vectors)
      p += listed(view.texels, view.width, view.height, view.pitch, view.alphaOr, x + p, y + p, count - p, texels + p);
    for (const int stop = std::min(count, p + kernels.pixelsPerStep); p < stop; ++p) texels[p] = SampleAt(stage, x[p], y[p]);
  }
}

// Texture loads addressed by interpolated coordinates: the stage is looked up once per span.
bool FastTextureLoad(const ShaderProgram::Instruction& in, const PixelRun& run, PixelSpanRegisters& regs) {
  if (run.ps14 && in.source[0].type == kRegTemp) return false;
  const DWORD stage = in.destination.index;
  const StageState& stageState = run.state.stages[stage % kMaxStages];
  if (!stageState.texture.Valid()) return false;
  // Texels of the whole span first, then their conversion; coordinates as TexCoordOf gives them.
  // Without the coordinate set every pixel samples at (0, 0): one texel, converted once.
  const int set = int(run.ps14 ? in.source[0].index : stage);
  const SpanKernels& kernels = SpanKernelsFor(run.state.useAvx2);
  const ShaderProgram::Destination& d = in.destination;
  Float4* destination = LocateDestination(regs, d);
  // Texel values in [0, 1] pass any register range as they are.
  const bool plain = d.mask == 0xF && !d.saturate && d.scale == 1.0f;
  Float4 values[kPixelShaderSpan];
  Float4* converted = plain ? destination : values;
  if (set < run.state.texCoordSets) {
    uint32_t texels[kPixelShaderSpan];
    int32_t x[kPixelShaderSpan], y[kPixelShaderSpan];
    RunTexelPositions(run, set, stageState.texture, kernels, x, y);
    SampleListed(stageState, x, y, run.count, kernels, texels);
    kernels.texelsToFloats(texels, run.count, converted[0].data());
  } else {
    const TexelView& view = stageState.texture;
    const uint32_t texel = SampleAt(stageState, TexelPositionOf(0.0f, view.width), TexelPositionOf(0.0f, view.height));
    kernels.texelsToFloats(&texel, 1, converted[0].data());
    std::fill(converted + 1, converted + run.count, converted[0]);
  }
  if (!plain) WriteSpan(d, values, destination, run.count, run);
  return true;
}

// A source as a contiguous span: the register itself when read plainly, else a swizzled copy. With
// `repeated`, a constant is its one (swizzled) value, and *repeated says so.
const Float4* SourceSpan(const ShaderProgram::Source& s, PixelSpanRegisters& regs, const DrawState& state, int count,
                         Float4* scratch, bool* repeated) {
  const SourceRef ref = Locate(regs, state, s);
  const bool plain = s.modifier == kSrcNone && s.swizzle[0] == 0 && s.swizzle[1] == 1 && s.swizzle[2] == 2 &&
                     s.swizzle[3] == 3;
  if (repeated) *repeated = ref.stride == 0;
  if (plain && ref.stride == 1) return ref.base;
  if (ref.stride == 0) {
    scratch[0] = Registers::Swizzled(*ref.base, s);
    if (!repeated) std::fill(scratch + 1, scratch + count, scratch[0]);
  } else {
    for (int p = 0; p < count; ++p) scratch[p] = Registers::Swizzled(ref.base[p], s);
  }
  return scratch;
}

bool FastArithmetic(const ShaderProgram::Instruction& in, const PixelRun& run, PixelSpanRegisters& regs) {
  Float4 scratch[3][kPixelShaderSpan], result[kPixelShaderSpan];
  const Float4* s[3];
  const int n = run.count;
  const ShaderProgram::Destination& d = in.destination;
  // The operation, scale, clamps and write mask in one vector loop into the register; constants
  // stay one value.
  ChannelOp op;
  if (ChannelOpOf(in.opcode, &op)) {
    unsigned repeated = 0;
    for (int i = 0; i < 3; ++i) {
      bool one = false;
      s[i] = i < in.sourceCount ? SourceSpan(in.source[i], regs, run.state, n, scratch[i], &one) : s[0];
      if (i < in.sourceCount ? one : (repeated & 1u) != 0) repeated |= 1u << i;
    }
    SpanKernelsFor(run.state.useAvx2)
        .channels(op, s[0][0].data(), s[1][0].data(), s[2][0].data(), repeated, 4 * n, d.scale, d.saturate, run.low,
                  run.high, d.mask, LocateDestination(regs, d)[0].data());
    return true;
  }
  // The rest pixel by pixel through Compute.
  for (int i = 0; i < in.sourceCount; ++i) s[i] = SourceSpan(in.source[i], regs, run.state, n, scratch[i], nullptr);
  for (int i = in.sourceCount; i < 3; ++i) s[i] = s[0];
  for (int p = 0; p < n; ++p) {
    const Float4 sources[3] = {s[0][p], s[1][p], s[2][p]};
    if (!Compute(in.opcode, sources, run.ps14, &result[p])) return false;
  }
  WriteSpan(in.destination, result, LocateDestination(regs, in.destination), n, run);
  return true;
}

// EndPixelRun four channels at a time: the same float steps, then truncation and packing, four
// pixels a store.
void PackColors(const PixelSpanRegisters& regs, int count, uint32_t* colors) {
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), full = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
  auto channels = [&](int p) {  // b, g, r, a of pixel p as 32-bit integers
    const __m128 clamped = _mm_min_ps(one, _mm_max_ps(zero, _mm_loadu_ps(regs.temp[0][p].data())));
    return _mm_shuffle_epi32(_mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamped, full), half)), _MM_SHUFFLE(3, 0, 1, 2));
  };
  int p = 0;
  for (; p + 4 <= count; p += 4) {
    const __m128i low = _mm_packs_epi32(channels(p), channels(p + 1));
    const __m128i high = _mm_packs_epi32(channels(p + 2), channels(p + 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(colors + p), _mm_packus_epi16(low, high));
  }
  for (; p < count; ++p) {
    const __m128i words = _mm_packs_epi32(channels(p), channels(p));
    colors[p] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
  }
}

bool RunFastPixelInstruction(const ShaderProgram::Instruction& in, const PixelRun& run, PixelSpanRegisters& regs) {
  switch (in.opcode) {
    case kOpTex: return FastTextureLoad(in, run, regs);
    case kOpTexCoord:
    case kOpTexKill:
    case kOpNop:
    case kOpPhase: return false;
    default: return in.sourceCount > 0 && FastArithmetic(in, run, regs);
  }
}

// ---- The fused span loops: the program's steps per group of pixels.

uint32_t SampleTexelAt(const StageState& stage, int32_t x, int32_t y) { return SampleAt(stage, x, y); }

// A texture load's texels and coordinate planes for one triangle; a dependent read has no planes.
FusedSampler PrepareFusedSampler(const StageState& stage, int set, bool dependent, const DrawState& state,
                                 const TriangleSetup& setup) {
  FusedSampler sampler;
  const TexelView& view = stage.texture;
  const bool fixedSet = !dependent && set >= state.texCoordSets;
  sampler.uniform = !view.Valid() || fixedSet;
  if (!view.Valid()) {
    sampler.uniformTexel = 0xFFFFFFFFu;  // as Sample reads a stage without a texture
    return sampler;
  }
  if (fixedSet) {  // every pixel samples at (0, 0)
    sampler.uniformTexel = SampleAt(stage, TexelPositionOf(0.0f, view.width), TexelPositionOf(0.0f, view.height));
    return sampler;
  }
  sampler.texels = view.texels;
  sampler.width = view.width;
  sampler.height = view.height;
  sampler.pitch = view.pitch;
  sampler.alphaOr = view.alphaOr;
  sampler.linear = stage.Linear();
  const auto powerOfTwo = [](int side) { return (side & (side - 1)) == 0; };
  sampler.wrapsPowerOfTwo = !sampler.linear && stage.addressU == D3DTADDRESS_WRAP &&
                            stage.addressV == D3DTADDRESS_WRAP && powerOfTwo(view.width) && powerOfTwo(view.height);
  sampler.stage = &stage;
  if (dependent) return sampler;
  const int k = 4 + 4 * set;
  const double u[3] = {setup.base[k], setup.dx[k], setup.dy[k]}, v[3] = {setup.base[k + 1], setup.dx[k + 1], setup.dy[k + 1]};
  std::copy(u, u + 3, sampler.u);
  std::copy(v, v + 3, sampler.v);
  return sampler;
}

// The column table of an axis (`plane`, on a texture side of `size`) whose position is the same
// down an affine triangle (dy 0: base + dx * ox + 0 * oy is base + dx * ox for any row, but for
// the sign of a zero, which the snapping takes as any other zero), over columns left .. right - 1
// and one group beyond. False, with nothing written, where it does not apply.
bool PrepareColumns(const DrawState& state, const TriangleSetup& setup, const double* plane, int size, int left,
                    int right, int32_t* table) {
  if (setup.perspective || plane[2] != 0.0 || right <= left || right - left > kFusedAxisPixels) return false;
  const int count = right - left + (kFusedColumnsRead - kFusedAxisPixels);
  // The positions come in pairs of planes; the one plane twice fills the table and a scratch.
  const double planes[6] = {plane[0], plane[1], plane[2], plane[0], plane[1], plane[2]};
  const SpanKernels& kernels = SpanKernelsFor(state.useAvx2);
  int32_t scratch[256];
  for (int done = 0; done < count; done += int(std::size(scratch))) {
    const int n = std::min(count - done, int(std::size(scratch)));
    kernels.rowTexelPositions(planes, nullptr, setup.x0, 0.0, left + done, size, size, n, table + done, scratch);
  }
  return true;
}

// A load's column tables from the triangle's next free ones: u's, and v's where v is not flat along
// the rows (the row table serves that).
void PrepareSamplerColumns(const DrawState& state, const TriangleSetup& setup, int left, int right,
                           FusedTriangle* triangle, int* tables, FusedSampler* sampler) {
  if (sampler->uniform) return;
  const int count = right - left + (kFusedColumnsRead - kFusedAxisPixels);
  if (*tables < kFusedAxisTables &&
      PrepareColumns(state, setup, sampler->u, sampler->width, left, right, triangle->columns[*tables])) {
    sampler->columns = triangle->columns[(*tables)++];
    sampler->columnsStepOne = true;
    for (int i = 1; i < count && sampler->columnsStepOne; ++i)
      sampler->columnsStepOne = sampler->columns[i] == sampler->columns[i - 1] + 256;
  }
  if (*tables < kFusedAxisTables && sampler->v[1] != 0.0 &&
      PrepareColumns(state, setup, sampler->v, sampler->height, left, right, triangle->columns[*tables]))
    sampler->vColumns = triangle->columns[(*tables)++];
  sampler->columnsLeft = left;
}

// The row table of a load whose v is the same along each row of an affine triangle (dx 0: base +
// 0 * ox + dy * oy is base + dy * oy for any column), over rows top .. bottom - 1.
void PrepareRows(const DrawState& state, const TriangleSetup& setup, int left, int top, int bottom, int32_t* table,
                 FusedSampler* sampler) {
  if (setup.perspective || sampler->uniform || sampler->v[1] != 0.0 || bottom <= top || bottom - top > kFusedAxisPixels)
    return;
  const double planes[6] = {sampler->v[0], sampler->v[1], sampler->v[2], sampler->v[0], sampler->v[1], sampler->v[2]};
  const SpanKernels& kernels = SpanKernelsFor(state.useAvx2);
  for (int row = top; row < bottom; ++row) {
    int32_t scratch;
    kernels.rowTexelPositions(planes, nullptr, setup.x0, row - setup.y0, left, sampler->height, sampler->height, 1,
                              table + (row - top), &scratch);
  }
  sampler->rows = table;
  sampler->rowsTop = top;
}

static_assert(kFusedSpanPixels == kPixelShaderSpan && std::size(FusedTriangle{}.constants) == kPixelShaderConstants,
              "the fused loops take the interpreter's spans and constants");

void RunFusedSpan(const FusedTriangle& triangle, const DrawState& state, const double (*attributes)[kAttributeCount],
                  int count, uint32_t* colors, const PixelSpanPlace& place) {
  FusedSpan span;
  span.triangle = &triangle;
  span.oy = place.row - place.setup->y0;
  span.row = place.row;
  span.left = place.left;
  span.count = count;
  // v0 as BeginPixelRun converts it, one row a channel.
  float diffuse[4][kFusedSpanPixels];
  if (triangle.program->readsDiffuse) {
    for (float* channel : diffuse) std::fill(channel + count, channel + kFusedSpanPixels, 0.0f);
    for (int p = 0; p < count; ++p) {
      const double* a = attributes[p];
      diffuse[0][p] = float(a[2] / 255);
      diffuse[1][p] = float(a[1] / 255);
      diffuse[2][p] = float(a[0] / 255);
      diffuse[3][p] = float(a[3] / 255);
    }
  }
  span.diffuse = diffuse;
  span.colors = colors;
  FusedShaderFor(state.useAvx2)(span);
}

// The bits of each channel of r0 within the packed colour (red, green, blue, alpha).
constexpr int kChannelShift[4] = {16, 8, 0, 24};

// A tabled program's tables for the triangle's constants: the program run over 256 pixels whose
// every load reads texel byte p in every channel at pixel p, through the same loops as any span.
void MakeTables(bool avx2, FusedTriangle* triangle) {
  static const std::array<uint32_t, 256> kBytes = [] {
    std::array<uint32_t, 256> bytes{};
    for (uint32_t b = 0; b < 256; ++b) bytes[b] = b * 0x01010101u;
    return bytes;
  }();
  const FusedProgram& program = *triangle->program;
  auto pattern = std::make_unique<FusedTriangle>();
  pattern->program = &program;
  std::copy(&triangle->constants[0][0], &triangle->constants[0][0] + 8 * 4, &pattern->constants[0][0]);
  pattern->w[0] = 1.0;
  for (int i = 0; i < program.samplerCount; ++i) {
    FusedSampler& sampler = pattern->samplers[i];
    sampler.texels = kBytes.data();
    sampler.width = sampler.pitch = 256;
    sampler.height = 1;
    // Pixel p at texel p's centre, on row 0.
    sampler.u[0] = 0.5 / 256;
    sampler.u[1] = 1.0 / 256;
    sampler.v[0] = 0.5;
  }
  static const float kNoDiffuse[4][kFusedSpanPixels] = {};
  uint32_t colors[256];
  for (int left = 0; left < 256; left += kFusedSpanPixels) {
    FusedSpan span;
    span.triangle = pattern.get();
    span.diffuse = kNoDiffuse;
    span.left = left;
    span.count = kFusedSpanPixels;
    span.colors = colors + left;
    FusedShaderFor(avx2)(span);
  }
  triangle->fixedBits = 0;
  std::fill(std::begin(triangle->ownBits), std::end(triangle->ownBits), 0u);
  triangle->lookupCount = 0;
  for (int c = 0; c < 4; ++c) {
    const uint32_t bits = 0xFFu << kChannelShift[c];
    const int sampler = program.resultSampler[c];
    if (sampler < 0) {
      triangle->fixedBits |= colors[0] & bits;
      continue;
    }
    const int shift = kChannelShift[program.resultChannel[c]];
    bool own = shift == kChannelShift[c];
    for (uint32_t b = 0; b < 256 && own; ++b) own = (colors[b] & bits) == (b << shift);
    if (own) {
      triangle->ownBits[sampler] |= bits;
      continue;
    }
    const int k = triangle->lookupCount++;
    triangle->lookupSampler[k] = uint8_t(sampler);
    triangle->lookupShift[k] = uint8_t(shift);
    for (int b = 0; b < 256; ++b) triangle->lookup[k][b] = colors[b] & bits;
  }
  triangle->tabled = true;
}

}  // namespace

bool PrepareFusedTriangle(const ShaderProgram& program, const DrawState& state, const TriangleSetup& setup, int left,
                          int top, int right, int bottom, FusedTriangle* triangle) {
  const FusedProgram* fused = program.Fused();
  if (!fused) return false;
  triangle->program = fused;
  int columnTables = 0;
  for (int i = 0; i < fused->samplerCount; ++i) {
    triangle->samplers[i] = PrepareFusedSampler(state.stages[fused->samplerStage[i]], fused->samplerSet[i],
                                                fused->samplerDependent[i], state, setup);
    if (fused->samplerDependent[i]) continue;
    PrepareSamplerColumns(state, setup, left, right, triangle, &columnTables, &triangle->samplers[i]);
    if (i < kFusedAxisTables) PrepareRows(state, setup, left, top, bottom, triangle->rows[i], &triangle->samplers[i]);
  }
  triangle->perspective = setup.perspective;
  triangle->w[0] = setup.wBase;
  triangle->w[1] = setup.wDx;
  triangle->w[2] = setup.wDy;
  triangle->x0 = setup.x0;
  triangle->base = setup.base;
  triangle->dx = setup.dx;
  triangle->dy = setup.dy;
  triangle->attributeCount = setup.attributeCount;
  triangle->texCoordSets = state.texCoordSets;
  for (int c = 0; c < kPixelShaderConstants; ++c)
    std::copy(state.pixelConstants[c].begin(), state.pixelConstants[c].end(), triangle->constants[c]);
  triangle->sampleAt = SampleTexelAt;
  triangle->tabled = false;
  if (fused->tabled) MakeTables(state.useAvx2, triangle);
  return true;
}

void RunPixelShaderSpan(const ShaderProgram& program, const DrawState& state,
                        const double (*attributes)[kAttributeCount], int count, uint32_t* colors, bool* alive) {
  PixelSpanRegisters regs;
  const PixelRun run = BeginPixelRun(program, state, attributes, nullptr, count, alive, regs);
  for (const ShaderProgram::Instruction& in : program.Code()) RunPixelInstruction(in, run, regs);
  EndPixelRun(regs, count, colors);
}

void RunPixelShaderSpanFast(const ShaderProgram& program, const DrawState& state,
                            const double (*attributes)[kAttributeCount], int count, uint32_t* colors, bool* alive,
                            const PixelSpanPlace* place) {
  if (place && place->fused) {
    RunFusedSpan(*place->fused, state, attributes, count, colors, *place);
    std::fill(alive, alive + count, true);
    return;
  }
  PixelSpanRegisters regs;
  const PixelRun run = BeginPixelRun(program, state, attributes, place, count, alive, regs);
  for (const ShaderProgram::Instruction& in : program.Code())
    if (!RunFastPixelInstruction(in, run, regs)) RunPixelInstruction(in, run, regs);
  PackColors(regs, count, colors);
}

}  // namespace vost::d3d8
