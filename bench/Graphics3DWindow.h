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

// One window of the given client size with its draw frame, made once for the whole program.
struct BenchWindow {
  BenchWindow(int width, int height) {
    // Below the vertical-sync figure, so Present does not wait for the display.
    VostSetTextureMemoryBytes(64u << 20);
    app.Open("Graphics3DBench", width, height);
    frame = std::make_unique<G3D::CDirect3DDrawFrame>();
  }
  Graphics3DTesting::WindowApp app;
  std::unique_ptr<G3D::CDirect3DDrawFrame> frame;
};
inline BenchWindow& Window(int width, int height) {
  static BenchWindow& window = *new BenchWindow(width, height);
  return window;
}

// The device of that window.
inline G3D::CD3DDevice* Device(int width = 320, int height = 240) {
  Window(width, height);
  return G3D::CD3DDeviceReference::GetDevice();
}
// Its draw frame: the only one a window can have.
inline G3D::CDirect3DDrawFrame* DrawFrame(int width = 320, int height = 240) { return Window(width, height).frame.get(); }

}  // namespace Graphics3DBench
