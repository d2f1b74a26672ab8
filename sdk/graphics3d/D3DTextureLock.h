#pragma once

#include "sdk/base/thread/CriticalSection.h"
#include "sdk/graphics3d/D3DDevice.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// The device's lock, then the texture's. A restore holds the device lock while it rebuilds every
// texture, so a texture call that may reach the device has to hold the device lock before its own;
// otherwise a worker filling a texture and a restore deadlock on the two locks.
class CD3DTextureLock {
 public:
  explicit CD3DTextureLock(Thread::ICriticalSection* texture) : m_Texture(texture) {}

 private:
  CD3DDeviceScopedLock m_Device;
  Thread::CCriticalLock m_Texture;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
