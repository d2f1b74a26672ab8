// What the harnesses that draw share: the window and the software device on SDL's dummy drivers,
// made once before the first input, scenes to draw into, and the small picture their inputs name.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/graphics2d/tests/BmpFixture.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/tests/WindowApp.h"

namespace fuzzing {

class HeadlessDevice {
 public:
  explicit HeadlessDevice(const char* name) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    m_App.Open(name, 64, 48);
    m_Frame = std::make_unique<VostGameSDK4th::Base::Graphics::Graphics3D::CDirect3DDrawFrame>();
  }

  // draw(i) inside scene i of count.
  template <class Draw>
  void Frames(int count, Draw draw) {
    auto* device = VostGameSDK4th::Base::Graphics::Graphics3D::CD3DDeviceReference::GetDevice();
    for (int i = 0; i < count; ++i) {
      device->BeginScene();
      draw(i);
      device->EndScene();
    }
  }

 private:
  Graphics3DTesting::WindowApp m_App;
  std::unique_ptr<VostGameSDK4th::Base::Graphics::Graphics3D::CDirect3DDrawFrame> m_Frame;
};

// A 16 x 8 24-bit picture, its folders made.
inline void WriteSmallPicture(const std::filesystem::path& file) {
  const std::vector<std::vector<bmpfixture::Pixel>> rows(8, std::vector<bmpfixture::Pixel>(16, {10, 20, 30, 0}));
  const std::vector<BYTE> bmp = bmpfixture::MakeBmp(rows, 24);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size());
}

}  // namespace fuzzing

// The font library loses a little of its configuration once, when the window's stock font is made.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libexpat\n"; }
