// One answer to whether the device is valid for a run of device operations.
#pragma once

#include "sdk/graphics3d/D3DDevice.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// Holds the device lock for its scope and asks once whether the device is valid: the device's
// operations on this thread inside (the setters and the draw of one primitive) answer with that
// instead of asking Direct3D before each of them. Nothing inside may create, lose, reset or
// restore the device.
class CD3DDeviceValidityScope {
 public:
  explicit CD3DDeviceValidityScope(CD3DDevice* device);
  ~CD3DDeviceValidityScope();
  CD3DDeviceValidityScope(const CD3DDeviceValidityScope&) = delete;
  CD3DDeviceValidityScope& operator=(const CD3DDeviceValidityScope&) = delete;

  // The answer of the innermost scope of `device` open on this thread; null when none is.
  static const bool* ScopedValidity(const CD3DDevice* device);

 private:
  CD3DDevice* m_Device;
  bool m_Valid;
  const CD3DDeviceValidityScope* m_Outer;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
