// Alpha test, blending with the source and destination factors and the blend operation,
// and the colour write mask. BlendPixel is the reference; BlendSpan gives the same bits for
// a run of pixels with SSE2.
#pragma once

#include <cstdint>

#include "platform/d3d8/DrawState.h"

namespace vost::d3d8 {

bool PassesAlphaTest(const DrawState& state, uint32_t alpha);

// The value written to a pixel that held `destination`.
uint32_t BlendPixel(const DrawState& state, uint32_t source, uint32_t destination);

// Whether the state blends plain source-over: source alpha and its complement added, every channel
// written, no alpha test.
bool BlendsSourceOver(const DrawState& state);

// Blends `count` source pixels into `destination` (no alpha test); plain source-over in the span
// kernels' vector loop.
void BlendSpan(const DrawState& state, const uint32_t* source, uint32_t* destination, int count);

}  // namespace vost::d3d8
