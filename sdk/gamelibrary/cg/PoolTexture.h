// A render texture borrowed from the device's pool for one draw and returned at the end of the
// scope.
#pragma once

#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DTexture.h"

namespace VostGameSDK4th::GameLibrary {

class CPoolTexture {
 public:
  CPoolTexture(Base::Graphics::Graphics3D::CD3DDevice* device, D3DFORMAT format, SIZE size)
      : m_Device(device), m_Texture(device->CreatePoolTexture(format, int(size.cx), int(size.cy))) {}
  ~CPoolTexture() {
    if (m_Texture) m_Device->ReleasePoolTexture(m_Texture);
  }
  CPoolTexture(const CPoolTexture&) = delete;
  CPoolTexture& operator=(const CPoolTexture&) = delete;
  Base::Graphics::Graphics3D::CD3DTexture* operator->() { return m_Texture; }
  // Null when the pool refused.
  Base::Graphics::Graphics3D::CD3DTexture* Get() { return m_Texture; }

 private:
  Base::Graphics::Graphics3D::CD3DDevice* m_Device;
  Base::Graphics::Graphics3D::CD3DTexture* m_Texture;
};

}  // namespace VostGameSDK4th::GameLibrary
