// Runs recorded draws on the pixels of a target: the reference path (every pixel the plain
// way) and, for screen-aligned quads, the fast path that gives the same bits.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d8/DrawState.h"
#include "platform/d3d8/TriangleSetup.h"

namespace vost::d3d8 {

struct DrawCommand {
  std::shared_ptr<const DrawState> state;
  std::vector<ScreenVertex> triangles;  // three vertices each
};

enum class RasterPath { kFastWhereAble, kReferenceOnly };

// Draws the pixels of `command` that lie in `band` (and in the state's scissor).
void ExecuteDraw(const DrawCommand& command, const PixelRect& band, RasterPath path);

void FillRect(const TargetView& target, const PixelRect& rect, uint32_t color);

PixelRect Intersect(const PixelRect& a, const PixelRect& b);

// The colour a pixel gets before blending; false when the pixel is discarded.
bool ShadePixel(const DrawState& state, int enabledStages, const double* attributes, uint32_t* color);

uint32_t DiffuseFromAttributes(const double* attributes);

}  // namespace vost::d3d8
