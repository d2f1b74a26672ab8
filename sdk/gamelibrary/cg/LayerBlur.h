// The blurred picture of a still layer, kept from one draw to the next. The two Gaussian passes
// run again only when something that shapes their result changed: the picture (its pixels, its
// size or the picture itself), the blur amount, the device, or a device state the passes read
// without setting it. The vertical pass renders into a half-size target of the layer's own,
// which a device loss empties and a reset remakes like every render target; its content stamp
// then changes, so the passes run again.
#pragma once

#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DTexture.h"

#include <cstdint>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
class ITexture;
}

namespace VostGameSDK4th::GameLibrary {

class CLayerBlur {
 public:
  using CD3DDevice = Base::Graphics::Graphics3D::CD3DDevice;
  using CD3DTexture = Base::Graphics::Graphics3D::CD3DTexture;
  using ITexture = Base::Graphics::Graphics3D::ITexture;

  CLayerBlur() = default;
  CLayerBlur(const CLayerBlur&) = delete;
  CLayerBlur& operator=(const CLayerBlur&) = delete;

  // `picture` blurred by `blur` (1..255, sigma blur / 256 x 48) at half its size: stretched into
  // a pool texture and blurred along the width into a second, then along the height into the
  // target. The kept target when nothing that shapes it changed since the passes last ran; null
  // when they cannot run (a pool texture or the target refused, a pass failed).
  CD3DTexture* Blurred(CD3DDevice* device, ITexture* picture, int blur);
  // Gives the target up; the next Blurred runs the passes.
  void Release();

 private:
  // Everything the passes' result depends on besides their own calls.
  struct Inputs {
    CD3DDevice* device = nullptr;
    ITexture* picture = nullptr;
    uint64_t pictureStamp = 0;
    int blur = 0;
    CD3DDevice::PixelStates states{};
    bool operator==(const Inputs&) const = default;
  };

  bool _RunPasses(CD3DDevice* device, ITexture* picture, int blur);
  // The target made or kept at that size.
  bool _TargetOfSize(SIZE size);

  CD3DTexture m_Target;
  // What the target holds: valid while `m_TargetStamp` is the target's content stamp.
  Inputs m_Made;
  uint64_t m_TargetStamp = 0;
};

}  // namespace VostGameSDK4th::GameLibrary
