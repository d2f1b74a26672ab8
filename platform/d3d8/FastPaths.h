// Screen-aligned quads (two triangles of one axis-aligned rectangle with constant colour and
// texture coordinates that follow x and y separately): blits and stretches, drawn row by row
// with precomputed texel columns and SIMD blending. Bit-identical to the reference path.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/d3d8/DrawState.h"
#include "platform/d3d8/SpanKernels.h"
#include "platform/d3d8/TriangleSetup.h"

namespace vost::d3d8 {

// Draws the two triangles at `vertices` (six vertices) inside `clip` and returns true when
// they form such a quad; false (nothing drawn) otherwise.
bool DrawQuadFast(const DrawState& state, const ScreenVertex* vertices, const PixelRect& clip);

// The pixels of the state's scissor whose centres `triangles` cover when they are one such quad
// with one texture at most (neither triangle culled); with `opaqueColours`, only when every colour
// it gives there is of full alpha (an opaque texture's texels where it reads them, times a
// constant diffuse of full alpha, or one untextured colour). Empty otherwise.
PixelRect QuadPixels(const DrawState& state, std::span<const ScreenVertex> triangles, bool opaqueColours);

// A draw of one such quad over the whole of its target that blends each row in one pass of a
// kernel that reads the target's row once: an opaque picture drawn texel for pixel at one alpha
// (a transition's fade). Its rows can be blended on their way elsewhere instead, the target left
// as it was; the texture's pixels it reads must not change meanwhile.
class WholeTargetBlend {
 public:
  // Empty when the draw is not one.
  static std::optional<WholeTargetBlend> Find(const DrawState& state, std::span<const ScreenVertex> triangles);

  const DrawState& State() const { return m_State; }
  std::span<const ScreenVertex> Triangles() const { return m_Triangles; }
  // The texels it reads (TexelView::texels), and the texture's row under the target's row `y`.
  const uint32_t* Texels() const { return m_State.stages[size_t(m_TextureStage)].texture.texels; }
  int TextureRowOf(int y) const {
    return int((m_RowTexels[size_t(y)] - Texels()) / m_State.stages[size_t(m_TextureStage)].texture.pitch);
  }
  // Pixels [left, left + count) of the target's row `y` as the draw leaves them, from `under` (the
  // row's pixels before it) into `out`: the bits drawing it gives.
  void BlendRow(int y, int left, int count, const uint32_t* under, uint32_t* out) const {
    m_Kernel(m_RowTexels[size_t(y)] + left, m_Diffuse, m_State.target.alphaOr, under, out, count);
  }

 private:
  WholeTargetBlend() = default;

  DrawState m_State;
  std::array<ScreenVertex, 6> m_Triangles;
  std::vector<const uint32_t*> m_RowTexels;  // a row's texel under its first pixel
  uint32_t m_Diffuse = 0;
  int m_TextureStage = 0;
  decltype(SpanKernels::opaqueSourceOverCopy) m_Kernel = nullptr;
};

// Any triangle, span by span; false (nothing drawn) for pixel shaders and several textures.
bool DrawTriangleFast(const DrawState& state, const TriangleSetup& setup, const PixelRect& area);

}  // namespace vost::d3d8
