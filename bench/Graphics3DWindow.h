// A window of the benchmark's own thread with the draw frame's Direct3D device, for the
// benchmarks of the graphics layer.
#pragma once

#include <memory>

#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/tests/WindowApp.h"

namespace Graphics3DBench {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

// The device of one window of the given client size, made once for the whole program.
inline G3D::CD3DDevice* Device(int width = 320, int height = 240) {
  struct Setup {
    Setup(int width, int height) {
      // Below the vertical-sync figure, so Present does not wait for the display.
      VostSetTextureMemoryBytes(64u << 20);
      app.Open("Graphics3DBench", width, height);
      frame = std::make_unique<G3D::CDirect3DDrawFrame>();
    }
    Graphics3DTesting::WindowApp app;
    std::unique_ptr<G3D::CDirect3DDrawFrame> frame;
  };
  static Setup* setup = new Setup(width, height);
  (void)setup;
  return G3D::CD3DDeviceReference::GetDevice();
}

}  // namespace Graphics3DBench
