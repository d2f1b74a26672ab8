/*
 * Builds the matrices that place a layer's picture, as chains of simple row-vector steps. Product
 * multiplies the steps from the identity, so an empty chain leaves a picture where it is.
 * PlacementMatrix joins the turn, the scaling, the layer's own matrix and the position into one
 * such chain.
 */
#include "sdk/gamelibrary/cg/LayerPlacement.h"

#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/graphics3d/D3DMatrix.h"

#include <algorithm>

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;

D3DMATRIX Translation3(float x, float y, float z) {
  D3DMATRIX out;
  G3D::MatrixTranslation(&out, x, y, z);
  return out;
}

D3DMATRIX Scaling3(float x, float y, float z) {
  D3DMATRIX out;
  G3D::MatrixScaling(&out, x, y, z);
  return out;
}

D3DMATRIX FromFloats(const float* values) {
  D3DMATRIX out;
  std::copy(values, values + 16, &out.m[0][0]);
  return out;
}

D3DMATRIX Product(std::initializer_list<D3DMATRIX> chain) {
  D3DMATRIX out = FromFloats(kIdentityMatrix);
  for (const D3DMATRIX& m : chain) out = Base::Math::MatrixProduct(out, m);
  return out;
}

bool IsZeroMatrix(const float* matrix) {
  return std::all_of(matrix, matrix + 16, [](float v) { return v == 0.0f; });
}

D3DMATRIX PlacementMatrix(int angle, float rotateX, float rotateY, float scaleX, float scaleY, float centerX,
                          float centerY, const float* matrix, const D3DMATRIX& position) {
  // Only the low nine bits count; masked first so that any stored angle is safe to offset.
  const int turn = angle & 511;
  // The table holds 65536 for 1.0. Angle 128 is a quarter turn, c = 0 and s = 1, which takes (1,
  // 0) to (0, 1).
  const float c = float(Base::Math::CSinTable::Cos(turn)) / 65536.0f;
  const float s = float(Base::Math::CSinTable::Sin(turn)) / 65536.0f;
  const float rotation[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Each centre is moved to the origin and back, so it stays fixed: with centerX 4 and scaleX 2, x
  // = 10 becomes (10 - 4) * 2 + 4 = 16.
  return Product({Translation3(-rotateX, -rotateY, 0), FromFloats(rotation), Translation3(rotateX, rotateY, 0),
                  Translation3(-centerX, -centerY, 0), Scaling3(scaleX, scaleY, 1), Translation3(centerX, centerY, 0),
                  FromFloats(matrix), position});
}

}  // namespace VostGameSDK4th::GameLibrary
