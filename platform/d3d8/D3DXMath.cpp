/*
 * Row-vector matrix helpers: one transforms a point and divides by w, the other builds a rotation
 * directly from three angles in radians; both write through `out` and return it.
 */
#include "platform/d3d8/D3DX8.h"

#include <cmath>

D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  // Copied first, so that `out` may be the same vector as `v`.
  const float x = v->x, y = v->y, z = v->z;
  float r[4];
  for (int c = 0; c < 4; ++c) r[c] = x * m->m[0][c] + y * m->m[1][c] + z * m->m[2][c] + m->m[3][c];
  // A resulting w of 0 gives the point (0, 0, 0) instead of a division by zero.
  const float inverseW = r[3] != 0.0f ? 1.0f / r[3] : 0.0f;
  out->x = r[0] * inverseW;
  out->y = r[1] * inverseW;
  out->z = r[2] * inverseW;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  const float sy = std::sin(yaw), cy = std::cos(yaw);
  const float sp = std::sin(pitch), cp = std::cos(pitch);
  const float sr = std::sin(roll), cr = std::cos(roll);
  // Rows of Rz(roll) * Rx(pitch) * Ry(yaw) for row vectors.
  out->_11 = cr * cy + sr * sp * sy;  out->_12 = sr * cp;  out->_13 = sr * sp * cy - cr * sy;  out->_14 = 0;
  out->_21 = cr * sp * sy - sr * cy;  out->_22 = cr * cp;  out->_23 = sr * sy + cr * sp * cy;  out->_24 = 0;
  out->_31 = cp * sy;                 out->_32 = -sp;      out->_33 = cp * cy;                 out->_34 = 0;
  out->_41 = 0;                       out->_42 = 0;        out->_43 = 0;                       out->_44 = 1;
  return out;
}
