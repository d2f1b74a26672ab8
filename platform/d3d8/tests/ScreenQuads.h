// Screen-space quads and draw states for the rasterizer's and the command queue's tests.
#pragma once

#include <vector>

#include "platform/d3d8/DrawState.h"
#include "platform/d3d8/TriangleSetup.h"

namespace vost::d3d8::screen_quads {

inline ScreenVertex Corner(float x, float y, float u, float v, const float diffuse[4]) {
  ScreenVertex s{};
  s.x = x;
  s.y = y;
  s.rhw = 1.0f;
  for (int i = 0; i < 4; ++i) s.diffuse[i] = diffuse[i];
  s.tex[0][0] = u;
  s.tex[0][1] = v;
  return s;
}

// Two strip triangles of an axis-aligned quad, as DrawPrimitiveUP makes them.
inline std::vector<ScreenVertex> Quad(float left, float top, float right, float bottom, float u0, float v0, float u1,
                                      float v1, const float diffuse[4]) {
  const ScreenVertex lt = Corner(left, top, u0, v0, diffuse), rt = Corner(right, top, u1, v0, diffuse);
  const ScreenVertex lb = Corner(left, bottom, u0, v1, diffuse), rb = Corner(right, bottom, u1, v1, diffuse);
  return {lt, rt, lb, lb, rt, rb};
}

// Draws of the vertices' colour blended by their alpha over a square target of `side` pixels.
inline DrawState TranslucentDiffuse(std::vector<uint32_t>& pixels, int side) {
  DrawState state;
  state.target = {pixels.data(), side, side, side, 0xFF000000u};
  state.scissor = {0, 0, side, side};
  state.blend = true;
  state.srcBlend = D3DBLEND_SRCALPHA;
  state.destBlend = D3DBLEND_INVSRCALPHA;
  state.texCoordSets = 1;
  StageState& stage = state.stages[0];
  stage.colorOp = stage.alphaOp = D3DTOP_MODULATE;
  stage.colorArg2 = stage.alphaArg2 = D3DTA_DIFFUSE;
  return state;
}

}  // namespace vost::d3d8::screen_quads
