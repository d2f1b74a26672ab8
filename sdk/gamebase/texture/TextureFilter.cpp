/*
 * Sets the stage-0 filters of the current device and compares two matrices element by element.
 */
#include "sdk/gamebase/texture/TextureFilter.h"

#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/Direct3D8.h"

namespace VostGameSDK4th::GameBase {

namespace G3D = Base::Graphics::Graphics3D;

void SetCurrentTextureFilter(int minFilter, int magFilter) {
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  if (device)
    device->SetTextureFilter(0, D3DTEXTUREFILTERTYPE(minFilter), D3DTEXTUREFILTERTYPE(magFilter));
}

// Exact comparison without a tolerance: a matrix one rounding step away from identity counts as
// different.
bool IsEqualMatrix(const float a[16], const float b[16]) {
  for (int i = 0; i < 16; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace VostGameSDK4th::GameBase
