/*
 * Builds the matrices that place, turn and view geometry, using D3DX only for the combined yaw,
 * pitch and roll turn. Identity and translation start from MatrixScaling, which writes all sixteen
 * elements, so `out` may come in uninitialised. The centred forms wrap their matrix in two
 * translations.
 */
#include "sdk/graphics3d/D3DMatrix.h"

#include "platform/d3d8/D3DX8.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/SinTable.h"

#include <cmath>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

// T(-w/2, -h/2) * middle * T(w/2, h/2): `middle` about the screen centre.
D3DMATRIX* AboutCenter(D3DMATRIX* out, const D3DMATRIX& middle, int width, int height) {
  // On a 640x480 screen the point (320, 240) moves to (0, 0), is left there by a scaling or
  // rotation, and moves back to (320, 240).
  D3DMATRIX toOrigin, back;
  MatrixTranslation(&toOrigin, -width / 2.0f, -height / 2.0f, 0.0f);
  MatrixTranslation(&back, width / 2.0f, height / 2.0f, 0.0f);
  *out = Math::MatrixProduct(Math::MatrixProduct(toOrigin, middle), back);
  return out;
}

CVector3 Normalize(const CVector3& v) {
  const float length = Vector3Length(v.x, v.y, v.z);
  // A zero vector stays zero instead of dividing by zero; MatrixLookAt meets this when `eye`
  // equals `at` or when `up` is parallel to the view.
  if (length == 0.0f) return CVector3{};
  return CVector3{v.x / length, v.y / length, v.z / length};
}

CVector3 Cross(const CVector3& a, const CVector3& b) {
  return CVector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const CVector3& a, const CVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The turn by `angle` steps of the sine table in the plane of axes `from` and `to`: `from` turns
// towards `to`.
D3DMATRIX SinTableTurn(int angle, int from, int to) {
  // With 512 steps a turn, 128 steps are a quarter turn, and the sine taken there is the cosine of
  // `angle`.
  const float c = Math::GetSinTable16(angle + 128), s = Math::GetSinTable16(angle);
  D3DMATRIX out;
  MatrixIdentity(&out);
  out.m[from][from] = c;
  out.m[from][to] = s;
  out.m[to][from] = -s;
  out.m[to][to] = c;
  return out;
}

}  // namespace

float Vector3Length(float x, float y, float z) {
  const float s = x * x + y * y + z * z;
  return s == 0.0f ? 0.0f : std::sqrt(s);
}

D3DMATRIX* MatrixIdentity(D3DMATRIX* out) { return MatrixScaling(out, 1.0f, 1.0f, 1.0f); }

D3DMATRIX* MatrixTranslation(D3DMATRIX* out, float x, float y, float z) {
  MatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DMATRIX* MatrixScaling(D3DMATRIX* out, float x, float y, float z) {
  *out = D3DMATRIX{};
  out->_11 = x;
  out->_22 = y;
  out->_33 = z;
  out->_44 = 1.0f;
  return out;
}

D3DMATRIX* MatrixScalingCenter(D3DMATRIX* out, float sx, float sy, float sz, int width, int height) {
  D3DMATRIX scaling;
  MatrixScaling(&scaling, sx, sy, sz);
  return AboutCenter(out, scaling, width, height);
}

D3DMATRIX* MatrixRotationCenter(D3DMATRIX* out, float x, float y, float z, int width, int height) {
  D3DXMATRIX rotation;
  // D3DX takes yaw, pitch and roll in that order, which are the turns about y, x and z.
  D3DXMatrixRotationYawPitchRoll(&rotation, y, x, z);
  return AboutCenter(out, rotation, width, height);
}

D3DMATRIX* MatrixLookAt(D3DMATRIX* out, const CVector3& eye, const CVector3& at, const CVector3& up) {
  const CVector3 z = Normalize(CVector3{at.x - eye.x, at.y - eye.y, at.z - eye.z});
  // x comes from up and z, then y from z and x, so `up` needs neither unit length nor a right
  // angle to the view.
  const CVector3 x = Normalize(Cross(up, z));
  const CVector3 y = Cross(z, x);
  *out = D3DMATRIX{};
  out->_11 = x.x; out->_12 = y.x; out->_13 = z.x;
  out->_21 = x.y; out->_22 = y.y; out->_23 = z.y;
  out->_31 = x.z; out->_32 = y.z; out->_33 = z.z;
  out->_41 = -Dot(x, eye);
  out->_42 = -Dot(y, eye);
  out->_43 = -Dot(z, eye);
  out->_44 = 1.0f;
  return out;
}

D3DMATRIX* MatrixPerspective(D3DMATRIX* out, float nearZ, float farZ, float fov, int width, int height) {
  const float h = 1.0f / std::tan(fov / 2.0f);
  const float q = farZ / (farZ - nearZ);
  *out = D3DMATRIX{};
  out->_11 = h * (float(width) / float(height));
  out->_22 = h;
  out->_33 = q;
  out->_34 = 1.0f;
  // After the divide by w, which is z, depth runs from 0 to 1: with nearZ 1 and farZ 101, q is
  // 1.01, z = 1 gives 0 and z = 101 gives (102.01 - 1.01) / 101 = 1.
  out->_43 = -nearZ * q;
  return out;
}

D3DMATRIX SinTableRotationX(int angle) { return SinTableTurn(angle, 1, 2); }
D3DMATRIX SinTableRotationY(int angle) { return SinTableTurn(angle, 2, 0); }
D3DMATRIX SinTableRotationZ(int angle) { return SinTableTurn(angle, 0, 1); }

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
