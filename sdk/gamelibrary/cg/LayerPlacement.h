// The matrices the picture and effect layers place their pictures with (row vectors, applied left
// to right): translations, scalings, turns by the sine table and their chains; the placement
// chain the picture layers share (rotation about a centre, scaling about a centre, the layer's
// free matrix, then the position); and the draw by a layer's draw mode.
#pragma once

#include "platform/d3d8/D3D8Types.h"
#include "sdk/graphics3d/D3DMatrix.h"

#include <initializer_list>

namespace VostGameSDK4th::GameLibrary {

// The design space the layers' positions are given in.
inline constexpr int kDesignWidth = 1280, kDesignHeight = 720;
// The identity as the layers keep their free matrix: 16 floats, row by row.
inline constexpr float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

D3DMATRIX Translation3(float x, float y, float z = 0.0f);
D3DMATRIX Scaling3(float x, float y, float z);
// A turn by angle / 512 of a full turn, by the sine table.
using Base::Graphics::Graphics3D::SinTableRotationZ;
D3DMATRIX FromFloats(const float* values);
// The chain multiplied in order (row vectors: the first factor acts first).
D3DMATRIX Product(std::initializer_list<D3DMATRIX> chain);
bool IsZeroMatrix(const float* matrix);

// translation(-r) x rotation(angle, 512ths of a turn) x translation(r) x translation(-c) x
// scaling(sx, sy) x translation(c) x matrix x position.
D3DMATRIX PlacementMatrix(int angle, float rotateX, float rotateY, float scaleX, float scaleY, float centerX,
                          float centerY, const float* matrix, const D3DMATRIX& position);

// Draws with the stem of the draw mode at (0, 0); modes outside 0..2 draw nothing.
template <class Picture>
void DrawByMode(Picture* picture, int mode, const D3DMATRIX& matrix, D3DCOLOR color) {
  switch (mode) {
    case 0: picture->DrawTransform(&matrix, 0.0f, 0.0f, color); break;
    case 1: picture->DrawAddTransform(&matrix, 0.0f, 0.0f, color); break;
    case 2: picture->DrawSubTransform(&matrix, 0.0f, 0.0f, color); break;
    default: break;
  }
}

}  // namespace VostGameSDK4th::GameLibrary
