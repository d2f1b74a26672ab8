/*
 * Evaluates the fixed-function texture stages for one pixel, and works out beforehand which stages
 * matter. A colour enters as the diffuse value and passes through the enabled stages in order,
 * each result becoming the next stage's current colour. Stages count as enabled up to the first
 * one whose colour operation is disabled, so trimming idle stages must go from the end backwards.
 * Colours are packed 32-bit values with alpha in the top byte, and the operations work on one
 * 8-bit channel at a time.
 */
#include "platform/d3d8/TextureStages.h"

#include "platform/d3d8/Color8.h"

namespace vost::d3d8 {
namespace {

// The select operations look at one argument only, so a texture named in the other does not count.
// Blending by texture alpha needs the texel even when neither argument names it.
bool UsesTexture(DWORD op, DWORD arg1, DWORD arg2) {
  if (op == D3DTOP_DISABLE) return false;
  const bool one = (arg1 & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
  const bool two = (arg2 & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
  if (op == D3DTOP_SELECTARG1) return one;
  if (op == D3DTOP_SELECTARG2) return two;
  return one || two || op == D3DTOP_BLENDTEXTUREALPHA;
}

struct StageInputs {
  uint32_t diffuse, current, texture, factor;
};

uint32_t Argument(DWORD arg, const StageInputs& in) {
  uint32_t value;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: value = in.diffuse; break;
    case D3DTA_CURRENT: value = in.current; break;
    case D3DTA_TEXTURE: value = in.texture; break;
    case D3DTA_TFACTOR: value = in.factor; break;
    default: value = 0; break;  // no specular colour and no temporary register here
  }
  // The complement must come before the alpha replication: with both set, an alpha of 0x40 becomes
  // 0xBF and then 0xBFBFBFBF.
  if (arg & D3DTA_COMPLEMENT) value = ~value;
  if (arg & D3DTA_ALPHAREPLICATE) value = (value >> 24) * 0x01010101u;
  return value;
}

// True when the operation gives the current value, the texture reading white. Arguments are
// compared whole: a complement or alpha-replicate modifier changes the value.
bool PassesCurrentThrough(DWORD op, DWORD arg1, DWORD arg2) {
  switch (op) {
    case D3DTOP_SELECTARG1: return arg1 == D3DTA_CURRENT;
    case D3DTOP_SELECTARG2: return arg2 == D3DTA_CURRENT;
    case D3DTOP_MODULATE:  // white times c is c exactly (Mul255)
      return (arg1 == D3DTA_CURRENT && arg2 == D3DTA_TEXTURE) || (arg1 == D3DTA_TEXTURE && arg2 == D3DTA_CURRENT);
    default: return false;
  }
}

// A disabled alpha operation also qualifies, because CombineStages then keeps the current alpha.
bool IsPassThroughStage(const StageState& stage) {
  return !stage.texture.Valid() && PassesCurrentThrough(stage.colorOp, stage.colorArg1, stage.colorArg2) &&
         (stage.alphaOp == D3DTOP_DISABLE || PassesCurrentThrough(stage.alphaOp, stage.alphaArg1, stage.alphaArg2));
}

}  // namespace

uint32_t StageOperation(DWORD op, uint32_t a, uint32_t b, uint32_t diffuseAlpha, uint32_t textureAlpha,
                        uint32_t factorAlpha, uint32_t currentAlpha) {
  // Weights a by alpha and b by the remainder: 255 gives a alone, 0 gives b alone.
  auto mix = [&](uint32_t alpha) { return Mul255(a, alpha) + Mul255(b, 255 - alpha); };
  switch (op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_SELECTARG2: return b;
    case D3DTOP_MODULATE: return Mul255(a, b);
    case D3DTOP_MODULATE2X: return Saturate255(int(Mul255(a, b)) * 2);
    case D3DTOP_MODULATE4X: return Saturate255(int(Mul255(a, b)) * 4);
    case D3DTOP_ADD: return Saturate255(int(a + b));
    // The sum goes negative or past 255 before saturation, hence the signed int: 200 and 100 give
    // 172, while 20 and 30 give -78, which saturates to 0.
    case D3DTOP_ADDSIGNED: return Saturate255(int(a + b) - 128);
    case D3DTOP_ADDSIGNED2X: return Saturate255((int(a + b) - 128) * 2);
    case D3DTOP_SUBTRACT: return Saturate255(int(a) - int(b));
    case D3DTOP_ADDSMOOTH: return Saturate255(int(a + b - Mul255(a, b)));
    case D3DTOP_BLENDDIFFUSEALPHA: return mix(diffuseAlpha);
    case D3DTOP_BLENDTEXTUREALPHA: return mix(textureAlpha);
    case D3DTOP_BLENDFACTORALPHA: return mix(factorAlpha);
    case D3DTOP_BLENDCURRENTALPHA: return mix(currentAlpha);
    // An operation not listed above acts like selecting the first argument.
    default: return a;
  }
}

bool StageReadsTexture(const StageState& stage) {
  return UsesTexture(stage.colorOp, stage.colorArg1, stage.colorArg2) ||
         UsesTexture(stage.alphaOp, stage.alphaArg1, stage.alphaArg2);
}

int EnabledStageCount(const DrawState& state) {
  int count = 0;
  while (count < kMaxStages && state.stages[count].colorOp != D3DTOP_DISABLE) ++count;
  return count;
}

void DisableTrailingPassThroughStages(DrawState& state) {
  // Stage 0 is kept even if it passes its input through. The loop stops at the first stage that
  // does real work, since disabling one in the middle would cut off those after it.
  for (int last = EnabledStageCount(state) - 1; last > 0 && IsPassThroughStage(state.stages[last]); --last)
    state.stages[last].colorOp = D3DTOP_DISABLE;
}

uint32_t CombineStages(const DrawState& state, int enabledStages, uint32_t diffuse, const StageTexels& texels) {
  uint32_t current = diffuse;
  for (int i = 0; i < enabledStages; ++i) {
    const StageState& stage = state.stages[i];
    const StageInputs in{diffuse, current, texels.texel[i], state.textureFactor};
    // The blend alphas come from the raw colours, untouched by the complement or replicate
    // modifiers of this stage's arguments.
    const uint32_t textureAlpha = texels.texel[i] >> 24;
    const uint32_t diffuseAlpha = diffuse >> 24, factorAlpha = state.textureFactor >> 24;
    const uint32_t currentAlpha = current >> 24;
    const uint32_t c1 = Argument(stage.colorArg1, in), c2 = Argument(stage.colorArg2, in);
    uint32_t result = 0;
    // Blue, green and red only; alpha has its own operation and arguments.
    for (int channel = 0; channel < 3; ++channel)
      result |= StageOperation(stage.colorOp, Channel(c1, channel), Channel(c2, channel), diffuseAlpha,
                               textureAlpha, factorAlpha, currentAlpha)
                << (8 * channel);
    uint32_t alpha = currentAlpha;
    if (stage.alphaOp != D3DTOP_DISABLE)
      alpha = StageOperation(stage.alphaOp, Argument(stage.alphaArg1, in) >> 24,
                             Argument(stage.alphaArg2, in) >> 24, diffuseAlpha, textureAlpha, factorAlpha,
                             currentAlpha);
    // Updated only after both operations are done, so the alpha operation still sees the previous
    // stage's colour.
    current = result | (alpha << 24);
  }
  return current;
}

}  // namespace vost::d3d8
