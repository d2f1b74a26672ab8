// The fixed-function texture stages: each stage combines its two arguments with its colour
// and alpha operations; the result of the last enabled stage is the pixel's colour.
#pragma once

#include <cstdint>

#include "platform/d3d8/DrawState.h"

namespace vost::d3d8 {

// Texels of the stages that read their texture (index = stage).
struct StageTexels {
  uint32_t texel[kMaxStages];
};

// True when stage `stage` reads D3DTA_TEXTURE in an argument of an enabled operation.
bool StageReadsTexture(const StageState& stage);
// Number of leading stages whose colour operation is enabled.
int EnabledStageCount(const DrawState& state);
// Switches off the last enabled stages while they pass the current colour through unchanged (no
// texture bound, so its texel is white, and only modulating by it or selecting the current colour):
// a stage left on by an earlier draw then costs nothing and the fast paths still apply.
void DisableTrailingPassThroughStages(DrawState& state);

uint32_t CombineStages(const DrawState& state, int enabledStages, uint32_t diffuse, const StageTexels& texels);

// One stage operation on one 8-bit channel (the `*Alpha` arguments serve the blend operations).
uint32_t StageOperation(DWORD op, uint32_t arg1, uint32_t arg2, uint32_t diffuseAlpha, uint32_t textureAlpha,
                        uint32_t factorAlpha, uint32_t currentAlpha);

}  // namespace vost::d3d8
