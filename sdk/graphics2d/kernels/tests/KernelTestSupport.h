#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "sdk/base/math/BlendTables.h"
#include "sdk/base/system/CPUID.h"
#include "sdk/graphics2d/kernels/tests/ReferenceModel.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {

// Replaces the processor's feature bits (1 MMX, 2 SSE, 4 SSE2) that choose the kernels' paths, so
// that every path runs on any machine.
inline void OverrideKernelFeatureBits(DWORD bits) { Auxiliary::CCPUID::GetInstance()->m_Feature = bits; }

// Builds the blend tables and leaves the processor bits as found.
class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildBlendTables();
    m_Features = Auxiliary::CCPUID::GetInstance()->m_Feature;
  }
  void TearDown() override { OverrideKernelFeatureBits(m_Features); }

 private:
  DWORD m_Features = 0;
};

// A pixel or alpha plane with guard bytes before and after it and padding after each row.
class GuardedPlane {
 public:
  static constexpr int kGuard = 16;
  GuardedPlane(int width, int height, int bytesPerPixel, int padding = 3)
      : m_Width(width), m_Height(height), m_Bpp(bytesPerPixel), m_Pitch(width * bytesPerPixel + padding),
        m_Bytes(size_t(m_Pitch) * height + 2 * kGuard) {}
  uint8_t* Bits() { return m_Bytes.data() + kGuard; }
  int Pitch() const { return m_Pitch; }
  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  uint8_t* At(int x, int y) { return Bits() + y * m_Pitch + x * m_Bpp; }
  std::vector<uint8_t>& Bytes() { return m_Bytes; }
  void Randomize(std::mt19937& random) {
    for (auto& b : m_Bytes) b = uint8_t(random());
  }

 private:
  int m_Width, m_Height, m_Bpp, m_Pitch;
  std::vector<uint8_t> m_Bytes;
};

// A random byte that is 0 or 255 a quarter of the time each, so that the edge branches are hit.
inline int EdgyByte(std::mt19937& random) {
  const unsigned pick = random() % 8;
  return pick < 2 ? 0 : pick < 4 ? 255 : int(random() % 256);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
