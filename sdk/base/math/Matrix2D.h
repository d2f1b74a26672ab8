// The placements of flat pictures as Direct3D matrices (row vectors: in a x b, a acts first):
// the motions', buttons' and scenes' scalings and moves in the screen's plane.
#pragma once

#include "platform/d3d8/D3D8Types.h"

namespace VostGameSDK4th::Base::Math {

D3DMATRIX MatrixProduct(const D3DMATRIX& a, const D3DMATRIX& b);
D3DMATRIX Translation(float x, float y);
D3DMATRIX Identity();
D3DMATRIX Scaling(float sx, float sy);
// Scaling by (sx, sy) about the point (px, py).
D3DMATRIX ScalingAbout(float sx, float sy, float px, float py);

}  // namespace VostGameSDK4th::Base::Math
