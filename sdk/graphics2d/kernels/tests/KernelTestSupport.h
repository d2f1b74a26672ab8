#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "sdk/base/math/BlendTables.h"
#include "sdk/graphics2d/kernels/KernelFeatures.h"
#include "sdk/graphics2d/kernels/tests/ReferenceModel.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {

// Builds the blend tables and leaves the processor bits as found.
class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildBlendTables(); }
  void TearDown() override { ClearKernelFeatureOverride(); }
};

// A pixel or alpha plane with guard bytes before and after it and padding after each row.
class GuardedPlane {
 public:
  static constexpr int kGuard = 16;
  GuardedPlane(int width, int height, int bytesPerPixel, int padding = 3)
      : width_(width), height_(height), bpp_(bytesPerPixel), pitch_(width * bytesPerPixel + padding),
        bytes_(size_t(pitch_) * height + 2 * kGuard) {}
  uint8_t* Bits() { return bytes_.data() + kGuard; }
  int Pitch() const { return pitch_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  uint8_t* At(int x, int y) { return Bits() + y * pitch_ + x * bpp_; }
  std::vector<uint8_t>& Bytes() { return bytes_; }
  void Randomize(std::mt19937& random) {
    for (auto& b : bytes_) b = uint8_t(random());
  }

 private:
  int width_, height_, bpp_, pitch_;
  std::vector<uint8_t> bytes_;
};

// A random byte that is 0 or 255 a quarter of the time each, so that the edge branches are hit.
inline int EdgyByte(std::mt19937& random) {
  const unsigned pick = random() % 8;
  return pick < 2 ? 0 : pick < 4 ? 255 : int(random() % 256);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
