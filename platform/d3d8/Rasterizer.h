// Runs recorded draws on the pixels of a target: the reference path (every pixel the plain
// way) and, for screen-aligned quads, the fast path that gives the same bits.
#pragma once

#include <span>

#include "platform/d3d8/DrawState.h"
#include "platform/d3d8/TriangleSetup.h"

namespace vost::d3d8 {

enum class RasterPath { kFastWhereAble, kReferenceOnly };

// Draws the pixels of `triangles` (three vertices each) that lie in `band` (and in the state's
// scissor).
void ExecuteDraw(const DrawState& state, std::span<const ScreenVertex> triangles, const PixelRect& band,
                 RasterPath path);

void FillRect(const TargetView& target, const PixelRect& rect, uint32_t color);


}  // namespace vost::d3d8
