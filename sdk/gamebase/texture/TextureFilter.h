// Two small draw helpers of the game layer: the stage-0 filter of the current window's device,
// and the matrix comparison that lets an identity placement take the plain rectangle draw.
#pragma once

#include "platform/d3d8/D3D8Types.h"

namespace VostGameSDK4th::GameBase {

// Min and mag filter of stage 0 (1 point, 2 linear); nothing without a device.
void SetCurrentTextureFilter(int minFilter, int magFilter);
bool IsEqualMatrix(const float a[16], const float b[16]);

// Matrix helpers of the motions and buttons (row vectors: in a x b, a acts first).
D3DMATRIX MatrixProduct(const D3DMATRIX& a, const D3DMATRIX& b);
D3DMATRIX Translation(float x, float y);
D3DMATRIX Identity();
D3DMATRIX Scaling(float sx, float sy);
// Scaling by (sx, sy) about the point (px, py).
D3DMATRIX ScalingAbout(float sx, float sy, float px, float py);

}  // namespace VostGameSDK4th::GameBase
