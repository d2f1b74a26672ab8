// Pixel shader programs translated once into steps the vector loops run per group of pixels (8
// with AVX2, 4 with SSE2): texel positions, samples, their conversion to floats, the channel
// operations and the packing of r0 stay within one group instead of passing through span-long
// arrays. Plain data only: the AVX2 translation unit reads it without any shared inline code.
#pragma once

#include <cstdint>

#include "platform/d3d8/SpanKernels.h"

namespace vost::d3d8 {

struct StageState;

// One register file for the steps: r0-r5, t0-t7, v0-v1, c0-c7.
enum FusedRegister : uint8_t {
  kFusedTemp = 0,
  kFusedTexture = 6,
  kFusedColor = 14,
  kFusedConstant = 16,
  kFusedRegisters = 24,
};

// Source modifiers, in the interpreter's arithmetic.
enum class FusedModifier : uint8_t { kNone, kNegate, kBias, kBiasNegate, kSign, kSignNegate, kComplement, kTimes2, kTimes2Negate };

struct FusedSource {
  uint8_t reg = 0;
  FusedModifier modifier = FusedModifier::kNone;
  uint8_t swizzle[4] = {0, 1, 2, 3};
  bool plain = true;  // read as it stands: no modifier, channels in order
};

// The operations a step runs beyond the channel operations: those that read across a pixel's
// channels (dot products, ps.1.0-1.3's cnd on alpha, rcp and rsq on w) and the remaining
// channel-by-channel ones (ps.1.4's cnd, min, max, slt, sge, frc).
enum class FusedOp : uint8_t { kChannels, kDp3, kDp4, kCnd, kCndOnAlpha, kMin, kMax, kSlt, kSge, kFrc, kRcp, kRsq };

// A texture load (from sampler `sampler` of the span; with `dependent`, at the coordinates
// source[0] holds, ps.1.4's read at computed coordinates), a texture coordinate set's values
// (texcrd, texcoord: set `sampler`, `clampCoordinates` for the older versions' clamp to [0, 1]) or
// an operation (`op` unless `pixelOp` names another), then the write: times `scale`, saturated
// when asked, clamped to the program's range, channels of `mask` only. `mask` holds just the
// channels a later step or the result reads (the others are never computed); `wholeWrite` says
// whether the instruction replaces the whole register.
struct FusedStep {
  bool sample = false, dependent = false;
  bool coordinates = false, clampCoordinates = false;
  ChannelOp op = ChannelOp::kMov;
  FusedOp pixelOp = FusedOp::kChannels;
  uint8_t destination = 0, mask = 0xF, sampler = 0;
  bool saturate = false, wholeWrite = true;
  float scale = 1.0f;
  FusedSource source[3];
  uint8_t sourceMask[3] = {0xF, 0xF, 0xF};  // the channels of each source the operation reads
  int sourceCount = 0;  // the sources an operation reads
};

constexpr int kMaxFusedSteps = 32;
constexpr int kMaxFusedSamplers = 8;

struct FusedProgram {
  FusedStep steps[kMaxFusedSteps];
  int stepCount = 0;
  // Per texture load: its stage and coordinate set.
  uint8_t samplerStage[kMaxFusedSamplers] = {}, samplerSet[kMaxFusedSamplers] = {};
  bool samplerDependent[kMaxFusedSamplers] = {};
  int samplerCount = 0;
  uint32_t zeroed = 0;  // bit n: register n starts every pixel at 0
  bool readsDiffuse = false;
  float low = -1.0f, high = 1.0f;
  // The tear shader's program, known by its tokens: it runs in a loop of its own, which takes its
  // coordinates and its noise from the steps kTearCoordinateStep and kTearNoiseStep.
  bool tear = false;
  // Each channel of r0 is one value for every pixel or a function of one channel of one texture
  // load (texel channel resultChannel[c], 0 red .. 3 alpha, of load resultSampler[c], -1 for one
  // value): such a program runs through tables of r0's bits for the 256 texel bytes.
  bool tabled = false;
  int8_t resultSampler[4] = {-1, -1, -1, -1};
  uint8_t resultChannel[4] = {};
  // A weighted sum of texels, the blur's shape: texture loads (steps before tapStart), then mul s,
  // t, c and mad s, t, c, s for each further tap into one temporary s (tapSum), every channel,
  // unscaled and unsaturated: it runs in a loop of its own over the taps' loads (tapSampler) and
  // constants (tapConstant), and the steps after the taps, if any, run over its result and the
  // loads' texels. 0 taps: any other program.
  int tapCount = 0;
  uint8_t tapStart = 0, tapSum = kFusedTemp;
  // Bit n: load n is read by a tap; its register by a step after the taps.
  uint32_t tapLoads = 0, restLoads = 0;
  uint8_t tapSampler[kMaxFusedSteps] = {}, tapConstant[kMaxFusedSteps] = {};
};
constexpr int kTearCoordinateStep = 0, kTearNoiseStep = 1;

// A texture load of one span: its texels and the planes of its coordinates.
struct FusedSampler {
  const uint32_t* texels = nullptr;
  int width = 0, height = 0, pitch = 0;
  uint32_t alphaOr = 0;
  bool linear = false;
  bool wrapsPowerOfTwo = false;  // point samples wrapped on both axes, whose sides are powers of two
  bool uniform = false;  // every pixel reads `uniformTexel`
  uint32_t uniformTexel = 0;
  double u[3] = {}, v[3] = {};  // base, dx, dy
  const StageState* stage = nullptr;  // for texels the vector loops leave to `sampleAt`
  // Where u is the same down an affine triangle (dy 0): the texel column position of each pixel
  // column from `columnsLeft` on, computed once for the triangle; `columnsStepOne` when each is
  // the one before plus one texel. `vColumns` likewise holds the texel row positions where v is
  // the same down the triangle but not along its rows: a texture laid sideways.
  const int32_t* columns = nullptr;
  const int32_t* vColumns = nullptr;
  int columnsLeft = 0;
  bool columnsStepOne = false;
  // Where v is the same along each row of an affine triangle (dx 0): the texel row position of
  // each pixel row from `rowsTop` on.
  const int32_t* rows = nullptr;
  int rowsTop = 0;
};

// The triangle's column tables (the first kFusedAxisTables axes that take one) and the row
// positions of its first kFusedAxisTables loads, over at most kFusedAxisPixels pixel columns (and
// one group beyond, which the vector loops read) or rows.
constexpr int kFusedAxisTables = 4, kFusedAxisPixels = 2048, kFusedColumnsRead = kFusedAxisPixels + 8;

constexpr int kFusedSpanPixels = 32;

// What the spans of one triangle share: the program, its texture loads, the 1/w plane, constants.
struct FusedTriangle {
  const FusedProgram* program = nullptr;
  FusedSampler samplers[kMaxFusedSamplers];
  bool perspective = false;
  double w[3] = {};  // base, dx, dy of the 1/w plane
  double x0 = 0;     // the planes' origin column
  // The attribute planes (base, dx, dy), for coordinate steps; attributes past `attributeCount`
  // read as 0, and sets past `texCoordSets` as (0, 0, 0, 1).
  const double* base = nullptr;
  const double* dx = nullptr;
  const double* dy = nullptr;
  int attributeCount = 0, texCoordSets = 0;
  float constants[8][4] = {};  // c0-c7
  uint32_t (*sampleAt)(const StageState& stage, int32_t x, int32_t y) = nullptr;
  int32_t columns[kFusedAxisTables][kFusedColumnsRead];  // the samplers' `columns` and `vColumns`
  int32_t rows[kFusedAxisTables][kFusedAxisPixels];  // the samplers' `rows`
  // A tabled program's tables, made for the triangle's constants (`tabled` once made): r0's bits
  // of one value; per load the bits that are its texels' own bits; and per remaining channel its
  // load, the texel byte's shift and r0's bits for each byte.
  bool tabled = false;
  uint32_t fixedBits = 0;
  uint32_t ownBits[kMaxFusedSamplers] = {};
  int lookupCount = 0;
  uint8_t lookupSampler[4] = {}, lookupShift[4] = {};
  uint32_t lookup[4][256];
};

// One span of a row: pixels left .. left + count - 1 (count at most kFusedSpanPixels).
struct FusedSpan {
  const FusedTriangle* triangle = nullptr;
  double oy = 0;  // the row's offset from the planes' origin row
  int row = 0, left = 0, count = 0;
  const float (*diffuse)[kFusedSpanPixels] = nullptr;  // r, g, b, a rows of v0, when read
  uint32_t* colors = nullptr;  // A8R8G8B8 of r0
};

using FusedShaderKernel = void (*)(const FusedSpan& span);
FusedShaderKernel Sse2FusedShader();
FusedShaderKernel Avx2FusedShader();
inline FusedShaderKernel FusedShaderFor(bool avx2) { return avx2 ? Avx2FusedShader() : Sse2FusedShader(); }

}  // namespace vost::d3d8
