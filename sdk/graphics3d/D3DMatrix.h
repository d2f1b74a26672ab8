// Small 4x4 matrix helpers of the layer: row-major, row vectors (a point times the matrix),
// translation in the fourth row. Each writes `out` and returns it.
#pragma once

#include "platform/d3d8/D3D8Types.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// A three-float vector; starts at (0, 0, 0).
struct CVector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

float Vector3Length(float x, float y, float z);

D3DMATRIX* MatrixIdentity(D3DMATRIX* out);
D3DMATRIX* MatrixTranslation(D3DMATRIX* out, float x, float y, float z);
D3DMATRIX* MatrixScaling(D3DMATRIX* out, float x, float y, float z);
// Scaling and rotation about the centre of a width x height screen.
D3DMATRIX* MatrixScalingCenter(D3DMATRIX* out, float sx, float sy, float sz, int width, int height);
D3DMATRIX* MatrixRotationCenter(D3DMATRIX* out, float x, float y, float z, int width, int height);
D3DMATRIX* MatrixLookAt(D3DMATRIX* out, const CVector3& eye, const CVector3& at, const CVector3& up);
// The width-to-height factor multiplies the horizontal scale.
D3DMATRIX* MatrixPerspective(D3DMATRIX* out, float nearZ, float farZ, float fov, int width, int height);

// Turns about one axis by `angle` steps of the sine table (512 a turn), by value for chains of
// products. About y, x turns towards -z.
D3DMATRIX SinTableRotationX(int angle);
D3DMATRIX SinTableRotationY(int angle);
D3DMATRIX SinTableRotationZ(int angle);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
