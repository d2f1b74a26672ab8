/*
 * Builds a four-vertex strip covering clip space and copies it into a vertex buffer, mapping the
 * top to v = 0 and the bottom to vs.
 */
#include "sdk/graphics3d/transition/ClipSpaceQuad.h"

#include <cstring>

#include "sdk/graphics3d/D3DVertexBuffer.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

static_assert(sizeof(ClipSpaceVertex) == 20);

bool CreateClipSpaceQuad(CD3DVertexBuffer* buffer, float us, float vs, SIZE texelOf) {
  // 1/cx is half of a texel's clip-space width 2/cx: for cx = 100, x runs from -1.01 to 0.99.
  const float x0 = -1.0f / float(texelOf.cx) - 1.0f, x1 = 1.0f - 1.0f / float(texelOf.cx);
  const float y0 = 1.0f / float(texelOf.cy) - 1.0f, y1 = 1.0f / float(texelOf.cy) + 1.0f;
  const ClipSpaceVertex quad[4] = {{x0, y0, 0, 0, vs}, {x0, y1, 0, 0, 0}, {x1, y0, 0, us, vs}, {x1, y1, 0, us, 0}};
  if (!buffer->Create(D3DPOOL_DEFAULT, sizeof(ClipSpaceVertex), kClipSpaceVertexFvf, 4, true, false) ||
      !buffer->Lock())
    return false;
  std::memcpy(buffer->m_LockedData, quad, sizeof quad);
  buffer->Unlock();
  return true;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
