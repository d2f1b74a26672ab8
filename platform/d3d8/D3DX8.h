// The D3DX8 helpers: shader assembly, error names and the vector and matrix functions.
#pragma once

#include "platform/d3d8/D3D8Types.h"

struct ID3DXBuffer : IUnknown {
  virtual void* STDMETHODCALLTYPE GetBufferPointer() = 0;
  virtual DWORD STDMETHODCALLTYPE GetBufferSize() = 0;
 protected:
  ~ID3DXBuffer() = default;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

struct D3DXVECTOR3 : D3DVECTOR {
  D3DXVECTOR3() = default;
  D3DXVECTOR3(float ax, float ay, float az) : D3DVECTOR{ax, ay, az} {}
};

struct D3DXMATRIX : D3DMATRIX {
  D3DXMATRIX() = default;
  D3DXMATRIX(const D3DMATRIX& other) : D3DMATRIX(other) {}
  // The sixteen elements in row order.
  D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
             float m32, float m33, float m34, float m41, float m42, float m43, float m44)
      : D3DMATRIX{{{m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44}}} {}
};

// Assembles vs.1.x / ps.1.x text into a token stream. Errors come back as text lines
// "(line): error: ..." in `errors` when asked for.
HRESULT WINAPI D3DXAssembleShader(LPCVOID source, UINT length, DWORD flags, LPD3DXBUFFER* constants,
                                  LPD3DXBUFFER* shader, LPD3DXBUFFER* errors);
// Writes the symbolic name of `hr` (at most `size` - 1 characters and a terminator).
HRESULT WINAPI D3DXGetErrorStringA(HRESULT hr, LPSTR buffer, UINT size);
// (x, y, z, 1) times `m`, divided by the resulting w.
D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// Roll about z, then pitch about x, then yaw about y.
D3DXMATRIX* WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);
