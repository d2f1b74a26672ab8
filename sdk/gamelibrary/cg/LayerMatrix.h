// Row-vector 4x4 matrices of the effect layers, applied left to right: a chain of translations,
// scalings and turns by the sine table.
#pragma once

#include "sdk/base/math/SinTable.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/graphics3d/D3DMatrix.h"

#include <initializer_list>

namespace VostGameSDK4th::GameLibrary::LayerMatrix {

inline D3DMATRIX Translation(float x, float y, float z = 0.0f) {
  D3DMATRIX out;
  Base::Graphics::Graphics3D::MatrixTranslation(&out, x, y, z);
  return out;
}

inline D3DMATRIX Scaling(float x, float y, float z) {
  D3DMATRIX out;
  Base::Graphics::Graphics3D::MatrixScaling(&out, x, y, z);
  return out;
}

// Rows (c, s, 0, 0), (-s, c, 0, 0) with c = T(angle + 128) and s = T(angle) over 65536: a turn by
// angle / 512 of a full turn.
inline D3DMATRIX RotationZ(int angle) {
  const float c = Base::Math::GetSinTable16(angle + 128), s = Base::Math::GetSinTable16(angle);
  D3DMATRIX out = GameBase::Identity();
  out.m[0][0] = c;
  out.m[0][1] = s;
  out.m[1][0] = -s;
  out.m[1][1] = c;
  return out;
}

// The product of the chain, the first acting first.
inline D3DMATRIX Product(std::initializer_list<D3DMATRIX> chain) {
  D3DMATRIX out = GameBase::Identity();
  for (const D3DMATRIX& m : chain) out = GameBase::MatrixProduct(out, m);
  return out;
}

}  // namespace VostGameSDK4th::GameLibrary::LayerMatrix
