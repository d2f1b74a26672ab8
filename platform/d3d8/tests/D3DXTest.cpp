/*
 * Checks the D3DX helpers for error text, matrix layout, point transforms and Euler rotations
 * against names and numbers worked out in the tests. Matrices follow the row-vector convention
 * throughout: a vector multiplies from the left. The rotation test builds its reference with a
 * plain local product, so it doesn't rest on the library's own multiplication.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3d8/D3DX8.h"

namespace {

TEST(D3DX, ErrorNamesAreDirect3DsSymbols) {
  const struct { HRESULT code; const char* name; } cases[] = {
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},         {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},       {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"}, {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},     {S_OK, "S_OK"},
  };
  char text[2048];
  for (const auto& c : cases) {
    ASSERT_EQ(S_OK, D3DXGetErrorStringA(c.code, text, 2047));
    EXPECT_STREQ(c.name, text);
  }
  EXPECT_EQ(HRESULT(0x88760868u), D3DERR_DEVICELOST);
  ASSERT_EQ(S_OK, D3DXGetErrorStringA(HRESULT(0x80001234u), text, sizeof text));
  EXPECT_STREQ("Unknown error 0x80001234", text);
  char small[8];
  // Eight bytes hold seven characters and the terminator, so the name is cut after its underscore
  // and the call still succeeds.
  ASSERT_EQ(S_OK, D3DXGetErrorStringA(D3DERR_DEVICELOST, small, sizeof small));
  EXPECT_STREQ("D3DERR_", small);  // cut to the buffer, terminated
}

TEST(D3DX, TransformCoordDividesByW) {
  // The zero in _44 makes w equal z alone: for (1, 2, 4) w is 4, giving x = 12/4 = 3, y = 6/4 =
  // 1.5 and z = 4/4 = 1.
  D3DXMATRIX m{};
  m._11 = 2;
  m._22 = 3;
  m._33 = 1;
  m._34 = 1;  // w = z
  m._41 = 10;
  m._44 = 0;
  const D3DXVECTOR3 v(1, 2, 4);
  D3DXVECTOR3 out;
  EXPECT_EQ(&out, D3DXVec3TransformCoord(&out, &v, &m));
  EXPECT_FLOAT_EQ((2 * 1 + 10) / 4.0f, out.x);
  EXPECT_FLOAT_EQ(3 * 2 / 4.0f, out.y);
  EXPECT_FLOAT_EQ(1.0f, out.z);
}

TEST(D3DX, SixteenValuesFillTheMatrixRowByRow) {
  const D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) EXPECT_EQ(float(row * 4 + column + 1), m.m[row][column]);
  EXPECT_EQ(13.0f, m._41);  // translation sits in the fourth row
}

D3DXMATRIX Multiply(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  // Must start zeroed, since the loops add into it.
  D3DXMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

TEST(D3DX, YawPitchRollIsRollThenPitchThenYaw) {
  const float yaw = 0.3f, pitch = -0.7f, roll = 1.1f;
  D3DXMATRIX rz{}, rx{}, ry{};  // row-vector rotations about z, x and y
  rz._11 = std::cos(roll); rz._12 = std::sin(roll); rz._21 = -std::sin(roll); rz._22 = std::cos(roll);
  rz._33 = rz._44 = 1;
  rx._22 = std::cos(pitch); rx._23 = std::sin(pitch); rx._32 = -std::sin(pitch); rx._33 = std::cos(pitch);
  rx._11 = rx._44 = 1;
  ry._11 = std::cos(yaw); ry._13 = -std::sin(yaw); ry._31 = std::sin(yaw); ry._33 = std::cos(yaw);
  ry._22 = ry._44 = 1;
  // With row vectors the leftmost factor acts first, so roll comes before pitch and yaw; swapping
  // factors changes the result.
  const D3DXMATRIX expected = Multiply(Multiply(rz, rx), ry);
  D3DXMATRIX m;
  D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(expected.m[i][j], m.m[i][j], 1e-6f) << i << "," << j;
}

}  // namespace
