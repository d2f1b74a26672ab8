/*
 * Measures a draw from its state and screen vertices, without touching any pixels. DrawCover::Of
 * first asks whether the draw changes anything and stops if not. Otherwise it finds the reached
 * rectangle, which then bounds both the estimate of covered pixels and the opaque rectangle.
 */
#include "platform/d3d8/DrawCover.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d8/Blender.h"
#include "platform/d3d8/FastPaths.h"
#include "platform/d3d8/Rasterizer.h"
#include "platform/d3d8/TextureStages.h"

namespace vost::d3d8 {
namespace {

// The empty test keeps a negative width or height from turning into a huge size_t.
size_t PixelCount(const PixelRect& r) { return r.Empty() ? 0 : size_t(r.right - r.left) * size_t(r.bottom - r.top); }

PixelRect ReachedArea(const PixelRect& scissor, std::span<const ScreenVertex> triangles) {
  float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const ScreenVertex& v : triangles) {
    left = std::min(left, v.x);
    right = std::max(right, v.x);
    top = std::min(top, v.y);
    bottom = std::max(bottom, v.y);
  }
  // An empty triangle list also ends here, since the bounds are still infinite.
  if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) return scissor;
  // Clamping keeps the conversion within int, with room for the margins added below.
  const auto floorToInt = [](float v) { return int(std::clamp(std::floor(double(v)), -1e9, 1e9)); };
  // The right and bottom edges are exclusive: x from 10.2 to 20.5 gives 9 to 22, which is pixels 9
  // to 21.
  return Intersect(scissor, {floorToInt(left) - 1, floorToInt(top) - 1, floorToInt(right) + 2, floorToInt(bottom) + 2});
}

size_t CoveredPixels(std::span<const ScreenVertex> triangles, const PixelRect& reached) {
  double twiceArea = 0;
  for (size_t i = 0; i + 3 <= triangles.size(); i += 3) {
    const ScreenVertex &a = triangles[i], &b = triangles[i + 1], &c = triangles[i + 2];
    // The cross product is twice the area, and fabs makes the winding irrelevant: legs of 4 and 3
    // give 12, halved to 6 below. Overlapping triangles count twice, hence the cap at the reached
    // pixels.
    twiceArea += std::fabs(double(b.x - a.x) * double(c.y - a.y) - double(c.x - a.x) * double(b.y - a.y));
  }
  const double reachedPixels = double(PixelCount(reached));
  return size_t(std::isfinite(twiceArea) ? std::min(twiceArea / 2, reachedPixels) : reachedPixels);
}

}  // namespace

DrawCover DrawCover::Of(const DrawState& state, std::span<const ScreenVertex> triangles) {
  DrawCover cover;
  cover.keepsTarget = LeavesTargetAsItWas(state, triangles);
  cover.changesNothing = cover.keepsTarget && !state.target.alphaOr;
  // Returns with `reached` empty and no covered pixels. With alphaOr set the draw goes on, because
  // it still has alpha bits to write.
  if (cover.changesNothing) return cover;
  cover.reached = ReachedArea(state.scissor, triangles);
  cover.coveredPixels = CoveredPixels(triangles, cover.reached);
  // The threshold is 8192 pixels: a reached box of 100 by 80 is skipped, one of 128 by 64 is
  // asked.
  if (PixelCount(cover.reached) >= kOpaqueWorthPixels) cover.opaque = Intersect(OpaqueCover(state, triangles), cover.reached);
  return cover;
}

PixelRect OpaqueCover(const DrawState& state, std::span<const ScreenVertex> triangles) {
  if (triangles.size() != 6 || state.pixelShader || state.alphaTest || (state.colorWriteMask & 0xF) != 0xF) return {};
  if (state.blend && !BlendsSourceOver(state)) return {};
  // Source-over of an opaque colour gives the colour (c * 255 / 255 + d * 0 / 255).
  return QuadPixels(state, triangles, state.blend);
}

bool LeavesTargetAsItWas(const DrawState& state, std::span<const ScreenVertex> triangles) {
  if (!BlendsSourceOver(state) || state.pixelShader) return false;
  for (const ScreenVertex& v : triangles)
    if (v.diffuse[3] != 0.0f) return false;
  // With the diffuse and the current alpha 0, each stage's alpha stays 0 (x * 0 / 255 = 0).
  const auto clear = [](DWORD arg) { return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; };
  for (int i = 0; i < EnabledStageCount(state); ++i) {
    const StageState& s = state.stages[i];
    // Operations not listed count as changing the alpha, so a doubtful draw is run. An argument
    // with D3DTA_COMPLEMENT matches neither plain one, as it would turn alpha 0 into full alpha.
    const bool keepsClear = s.alphaOp == D3DTOP_DISABLE ||
                            (s.alphaOp == D3DTOP_MODULATE && (clear(s.alphaArg1) || clear(s.alphaArg2))) ||
                            (s.alphaOp == D3DTOP_SELECTARG1 && clear(s.alphaArg1)) ||
                            (s.alphaOp == D3DTOP_SELECTARG2 && clear(s.alphaArg2));
    if (!keepsClear) return false;
  }
  return true;
}

}  // namespace vost::d3d8
