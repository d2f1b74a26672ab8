#include "sdk/gamebase/texture/TextureFilter.h"

#include "sdk/base/math/Matrix.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DMatrix.h"
#include "sdk/graphics3d/Direct3D8.h"

namespace VostGameSDK4th::GameBase {

namespace G3D = Base::Graphics::Graphics3D;

void SetCurrentTextureFilter(int minFilter, int magFilter) {
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  if (device)
    device->SetTextureFilter(0, D3DTEXTUREFILTERTYPE(minFilter), D3DTEXTUREFILTERTYPE(magFilter));
}

bool IsEqualMatrix(const float a[16], const float b[16]) {
  for (int i = 0; i < 16; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

D3DMATRIX MatrixProduct(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX out;
  Base::Math::MatrixMultiply(&out.m[0][0], &a.m[0][0], &b.m[0][0]);
  return out;
}

D3DMATRIX Translation(float x, float y) {
  D3DMATRIX out;
  G3D::MatrixTranslation(&out, x, y, 0.0f);
  return out;
}

D3DMATRIX Identity() {
  D3DMATRIX out;
  G3D::MatrixIdentity(&out);
  return out;
}

D3DMATRIX Scaling(float sx, float sy) {
  D3DMATRIX out;
  G3D::MatrixScaling(&out, sx, sy, 1.0f);
  return out;
}

D3DMATRIX ScalingAbout(float sx, float sy, float px, float py) {
  return MatrixProduct(MatrixProduct(Translation(-px, -py), Scaling(sx, sy)), Translation(px, py));
}

}  // namespace VostGameSDK4th::GameBase
