// What one draw reaches and covers of its target, measured once as it is recorded: the command
// queue runs it in the bands of rows it reaches, hands it to the raster threads by the pixels it
// covers, and leaves out what later opaque draws hide of the commands before them.
#pragma once

#include <cstddef>
#include <span>

#include "platform/d3d8/DrawState.h"
#include "platform/d3d8/TriangleSetup.h"

namespace vost::d3d8 {

struct DrawCover {
  // Draws smaller than this are not asked whether they hide what lies under them: a thousand
  // particles would pay for covering nothing worth leaving out. A menu's narrow column or a
  // strip's end piece is worth asking: it hides the side of a background picture.
  static constexpr size_t kOpaqueWorthPixels = 64 * 128;

  static DrawCover Of(const DrawState& state, std::span<const ScreenVertex> triangles);

  // The pixels of the scissor that the triangles' bounding box may touch, a pixel wider on every
  // side than their corners (pixel centres lie at whole coordinates); the whole scissor when a
  // coordinate is not a finite number. Empty when the draw changes nothing.
  PixelRect reached;
  // About the pixels the triangles cover, at most those reached: a thin diagonal streak reaches a
  // wide box but covers a few pixels of each of its rows.
  size_t coveredPixels = 0;
  // Of those reached, the pixels it sets whatever the target held (OpaqueCover); empty for draws
  // of fewer than kOpaqueWorthPixels reached.
  PixelRect opaque;
  // It only makes the target's pixels opaque (LeavesTargetAsItWas).
  bool keepsTarget = false;
  // It leaves the target as it was, which has no alpha bits to make opaque: nothing to run.
  bool changesNothing = false;
};

// The pixels of the state's scissor whose values a draw of `triangles` sets whatever the target
// held there: those of one screen-aligned quad in opaque colours (a texture whose texels are all
// opaque, times a constant diffuse of full alpha, or one untextured colour), written whole (no
// alpha test, every channel), not blended or blended source-over. Empty for any other draw.
PixelRect OpaqueCover(const DrawState& state, std::span<const ScreenVertex> triangles);

// Whether a draw of `triangles` leaves the target's pixels as they were, made opaque by the
// target's alphaOr: blended source-over in colours of alpha 0 (every vertex's diffuse alpha 0, and
// every stage's alpha kept to it: a layer before its fade-in).
bool LeavesTargetAsItWas(const DrawState& state, std::span<const ScreenVertex> triangles);

}  // namespace vost::d3d8
