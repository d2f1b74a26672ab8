// The full-target quad of the shader passes: given in clip space, so it covers whatever the
// viewport is, with the image part of a texture mapped onto it.
#pragma once

#include "platform/d3d8/D3D8.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CD3DVertexBuffer;

struct ClipSpaceVertex {
  float x, y, z, u, v;
};
inline constexpr DWORD kClipSpaceVertexFvf = D3DFVF_XYZ | D3DFVF_TEX1;
// The same layout for a vertex shader: stream 0, the position in v0, the coordinates in v1.
inline constexpr DWORD kClipSpaceVertexDeclaration[] = {0x20000000, 0x40020000, 0x40010001, 0xFFFFFFFF};

// A dynamic buffer of the four vertices (a strip): the texture coordinates run to (us, vs), the
// positions are moved by half a texel of a texture of `texelOf` texels. False when the buffer
// cannot be made or filled.
bool CreateClipSpaceQuad(CD3DVertexBuffer* buffer, float us, float vs, SIZE texelOf);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
