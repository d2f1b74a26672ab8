// Screen-aligned quads (two triangles of one axis-aligned rectangle with constant colour and
// texture coordinates that follow x and y separately): blits and stretches, drawn row by row
// with precomputed texel columns and SIMD blending. Bit-identical to the reference path.
#pragma once

#include "platform/d3d8/DrawState.h"
#include "platform/d3d8/TriangleSetup.h"

namespace vost::d3d8 {

// Draws the two triangles at `vertices` (six vertices) inside `clip` and returns true when
// they form such a quad; false (nothing drawn) otherwise.
bool DrawQuadFast(const DrawState& state, const ScreenVertex* vertices, const PixelRect& clip);

// Any triangle, span by span; false (nothing drawn) for pixel shaders and several textures.
bool DrawTriangleFast(const DrawState& state, const TriangleSetup& setup, const PixelRect& area);

}  // namespace vost::d3d8
