// Screen-aligned quads (two triangles of one axis-aligned rectangle with constant colour and
// texture coordinates that follow x and y separately): blits and stretches, drawn row by row
// with precomputed texel columns and SIMD blending. Bit-identical to the reference path.
#pragma once

#include <span>

#include "platform/d3d8/DrawState.h"
#include "platform/d3d8/TriangleSetup.h"

namespace vost::d3d8 {

// Draws the two triangles at `vertices` (six vertices) inside `clip` and returns true when
// they form such a quad; false (nothing drawn) otherwise.
bool DrawQuadFast(const DrawState& state, const ScreenVertex* vertices, const PixelRect& clip);

// The pixels of the state's scissor whose values a draw of `triangles` sets whatever the target
// held there: those of one such quad in opaque colours (a texture whose texels are all opaque,
// times a constant diffuse of full alpha, or one untextured colour), written whole (no alpha
// test, every channel), not blended or blended source-over. Empty for any other draw.
PixelRect OpaqueCover(const DrawState& state, std::span<const ScreenVertex> triangles);

// Whether a draw of `triangles` leaves the target's pixels as they were, made opaque by the
// target's alphaOr: blended source-over in colours of alpha 0 (every vertex's diffuse alpha 0, and
// every stage's alpha kept to it: a layer before its fade-in).
bool LeavesTargetAsItWas(const DrawState& state, std::span<const ScreenVertex> triangles);

// Any triangle, span by span; false (nothing drawn) for pixel shaders and several textures.
bool DrawTriangleFast(const DrawState& state, const TriangleSetup& setup, const PixelRect& area);

}  // namespace vost::d3d8
