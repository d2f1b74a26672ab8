/*
 * Builds matrices for flat pictures by value, leaving z unchanged, and chains them with
 * MatrixProduct.
 */
#include "sdk/base/math/Matrix2D.h"

#include "sdk/base/math/Matrix.h"

namespace VostGameSDK4th::Base::Math {

D3DMATRIX MatrixProduct(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX out;
  MatrixMultiply(&out.m[0][0], &a.m[0][0], &b.m[0][0]);
  return out;
}

D3DMATRIX Translation(float x, float y) {
  D3DMATRIX out = Identity();
  out._41 = x;
  out._42 = y;
  return out;
}

D3DMATRIX Identity() { return Scaling(1.0f, 1.0f); }

D3DMATRIX Scaling(float sx, float sy) {
  D3DMATRIX out{};
  out._11 = sx;
  out._22 = sy;
  out._33 = 1.0f;
  out._44 = 1.0f;
  return out;
}

D3DMATRIX ScalingAbout(float sx, float sy, float px, float py) {
  // Moves the point to the origin, scales, and moves it back: with px = 10 and sx = 2, x = 12
  // becomes 2, 4, then 14.
  return MatrixProduct(MatrixProduct(Translation(-px, -py), Scaling(sx, sy)), Translation(px, py));
}

}  // namespace VostGameSDK4th::Base::Math
