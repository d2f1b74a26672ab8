// The rectangles and vertices of the textured-quad draws.
#pragma once

#include "platform/d3d8/D3D8Types.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// Left, top, right, bottom as floats: source and destination rectangles of the quad draws.
struct RECTF {
  float left, top, right, bottom;
};

// Pre-transformed vertex of a textured quad: D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct DRAW_VERTEX {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  float u, v;
};
inline constexpr DWORD kDrawVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Pre-transformed vertex of an untextured quad: D3DFVF_XYZRHW | D3DFVF_DIFFUSE.
struct COLOR_VERTEX {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
};
inline constexpr DWORD kColorVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

static_assert(sizeof(DRAW_VERTEX) == 28 && sizeof(COLOR_VERTEX) == 20, "vertex strides of the quad draws");

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
