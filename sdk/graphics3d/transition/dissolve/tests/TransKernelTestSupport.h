#pragma once

// Planes with guard bytes for the transition kernels, the arguments that draw one onto another, and
// an oracle: the pixels a walk should write, each through the independent pixel model, in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "sdk/graphics2d/kernels/tests/KernelTestSupport.h"
#include "sdk/graphics2d/kernels/tests/ReferenceModel.h"
#include "sdk/graphics3d/transition/dissolve/TransKernelFrame.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D::Testing {

namespace Reference = Graphics2D::Reference;
using Graphics2D::Testing::GuardedPlane;

// A surface: pixel plane and optional alpha plane.
struct TestSurface {
  uint32_t format;
  int width, height;
  GuardedPlane pixels;
  std::optional<GuardedPlane> alpha;

  TestSurface(uint32_t f, int w, int h, bool withAlpha = false)
      : format(f), width(w), height(h), pixels(w, h, Reference::BytesPerPixel(f)) {
    if (withAlpha) alpha.emplace(w, h, 1, 5);
  }
  uint32_t Pixel(int x, int y) { return Reference::ReadPixel(format, pixels.At(x, y)); }
  void SetPixel(int x, int y, uint32_t v) { Reference::WritePixel(format, pixels.At(x, y), v); }
  void Fill(uint32_t v) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) SetPixel(x, y, v);
  }
  // Every pixel a different value (a column-and-row code), guard and padding bytes a fixed pattern.
  void FillNumbered(uint32_t salt) {
    for (auto& b : pixels.Bytes()) b = 0xA5;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) SetPixel(x, y, (salt + uint32_t(x) * 0x1357 + uint32_t(y) * 0x2468ACE) * 0x9E3779B1u >> 7);
  }
  void Randomize(std::mt19937& random) {
    pixels.Randomize(random);
    if (alpha) {
      for (auto& b : alpha->Bytes()) b = uint8_t(Graphics2D::Testing::EdgyByte(random));
    }
  }
  int Plane(int x, int y) { return alpha ? *alpha->At(x, y) : -1; }
};

// The arguments that draw all of src at (x, y) of dst, clipped to the whole destination.
inline TransKernelArgs ArgsFor(TestSurface& dst, TestSurface& src, int32_t level, LONG x = 0, LONG y = 0) {
  return {dst.pixels.Bits(), src.pixels.Bits(), dst.alpha ? dst.alpha->Bits() : nullptr,
          src.alpha ? src.alpha->Bits() : nullptr, 0, 0, dst.pixels.Pitch(), src.pixels.Pitch(),
          dst.alpha ? dst.alpha->Pitch() : 0, src.alpha ? src.alpha->Pitch() : 0, level, dst.width, dst.height,
          src.width, src.height, x, y, RECT{0, 0, src.width, src.height}, RECT{0, 0, dst.width, dst.height}};
}

inline bool Call(TransKernel kernel, const TransKernelArgs& a) {
  return kernel(a.dstBits, a.srcBits, a.dstAlphaBits, a.srcAlphaBits, a.isColorKey, a.colorKey, a.dstPitch,
                a.srcPitch, a.dstAlphaPitch, a.srcAlphaPitch, a.level, a.dstWidth, a.dstHeight, a.srcWidth,
                a.srcHeight, a.x, a.y, a.srcRect, a.clipRect);
}

// The mode the planes and the key flag select.
inline int ModeOf(const TransKernelArgs& a) {
  if (a.dstAlphaBits) return a.srcAlphaBits ? 4 : 3;
  if (a.srcAlphaBits) return 2;
  return a.isColorKey ? 1 : 0;
}

struct PixelWrite {
  int dstX, dstY, srcX, srcY;
};

// Applies the writes to copies of the destination planes through the pixel model, at opacity 255.
inline void ApplyModel(const std::vector<PixelWrite>& writes, const TransKernelArgs& a, TestSurface& src,
                       TestSurface& expected) {
  const int mode = ModeOf(a);
  for (const PixelWrite& w : writes) {
    uint32_t pixel = expected.Pixel(w.dstX, w.dstY);
    int plane = expected.Plane(w.dstX, w.dstY);
    const int mask = src.Plane(w.srcX, w.srcY);
    Reference::BlendInMode(mode, expected.format, src.format, 255, a.colorKey, src.Pixel(w.srcX, w.srcY), mask,
                           &pixel, &plane);
    expected.SetPixel(w.dstX, w.dstY, pixel);
    if (expected.alpha) *expected.alpha->At(w.dstX, w.dstY) = uint8_t(plane);
  }
}

inline void ExpectSameBytes(TestSurface& actual, TestSurface& expected) {
  EXPECT_EQ(actual.pixels.Bytes(), expected.pixels.Bytes());
  if (actual.alpha) {
    EXPECT_EQ(actual.alpha->Bytes(), expected.alpha->Bytes());
  }
}

// The destination pixels whose value differs from before, as (column, row).
inline std::set<std::pair<int, int>> ChangedPixels(TestSurface& before, TestSurface& after) {
  std::set<std::pair<int, int>> changed;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x)
      if (before.Pixel(x, y) != after.Pixel(x, y)) changed.insert({x, y});
  return changed;
}

// Draws handed out from a list one at a time, counting how many were taken; past its end it fails the
// test.
class ScriptedDraws final : public TransDraws {
 public:
  explicit ScriptedDraws(std::vector<uint32_t> values) : m_Values(values.begin(), values.end()) {}
  int Taken() const { return m_Taken; }

 private:
  void Refill() override {
    if (size_t(m_Taken) < m_Values.size()) {
      m_Next = &m_Values[size_t(m_Taken)];
    } else {
      ADD_FAILURE() << "more draws taken than scripted";
      m_Next = &kPastTheEnd;
    }
    m_End = m_Next + 1;
    ++m_Taken;
  }

  static constexpr DWORD kPastTheEnd = 0;
  std::vector<DWORD> m_Values;
  int m_Taken = 0;
};

// The standard library's MT19937 started from the state the 1998 reference code's seeding gives.
inline std::mt19937 ReferenceTwister(uint32_t seed) {
  std::ostringstream state;
  for (int i = 0; i < 624; ++i) {
    uint32_t word = seed & 0xFFFF0000u;
    seed = 69069 * seed + 1;
    word |= (seed & 0xFFFF0000u) >> 16;
    seed = 69069 * seed + 1;
    state << word << ' ';
  }
  state << 624;  // the position: every word used, so the first output regenerates them
  std::mt19937 twister;
  std::istringstream(state.str()) >> twister;
  return twister;
}

// The white and black of a format as a whole pixel.
inline uint32_t White(uint32_t f) { return Reference::Pack(f, {255, 255, 255, 255}); }
inline uint32_t Black(uint32_t f) { return Reference::Pack(f, {0, 0, 0, 255}); }

// A random drawing: sizes, position, source and clip rectangles that may reach past the surfaces,
// alpha planes or a colour key as the mode asks, random pixels and a random level.
struct RandomDrawing {
  TestSurface dst, src;
  TransKernelArgs args;

  RandomDrawing(uint32_t dstFormat, uint32_t srcFormat, int mode, std::mt19937& random, int maxWidth = 13,
                int maxHeight = 11, int minWidth = 1, int minHeight = 1)
      : dst(dstFormat, Between(random, minWidth, maxWidth), Between(random, minHeight, maxHeight), mode >= 3),
        src(srcFormat, Between(random, minWidth, maxWidth), Between(random, minHeight, maxHeight),
            mode == 2 || mode == 4) {
    dst.Randomize(random);
    src.Randomize(random);
    if (Between(random, 0, 2) == 0) ShareColours(random);
    const int pick = Between(random, 0, 5);
    const int32_t level = pick == 0 ? Between(random, -40, 0) : pick == 1 ? Between(random, 1000, 1100)
                                                               : Between(random, 0, 1024);
    args = ArgsFor(dst, src, level, Between(random, -6, dst.width + 2), Between(random, -6, dst.height + 2));
    args.srcRect = RandomRect(random, src.width, src.height);
    if (Between(random, 0, 2) == 0) args.clipRect = RandomRect(random, dst.width, dst.height);
    if (mode == 1) {
      args.isColorKey = 1;
      const Reference::Bgra key = Reference::Expand(srcFormat, src.Pixel(0, 0));
      args.colorKey = uint32_t(key.b) | uint32_t(key.g) << 8 | uint32_t(key.r) << 16 | uint32_t(key.a) << 24;
      // A few more pixels in the key's colour, so that skips happen.
      for (int i = 0; i < 4; ++i) src.SetPixel(Between(random, 0, src.width - 1), Between(random, 0, src.height - 1), src.Pixel(0, 0));
    }
  }
  // Source pixels from three values, destination pixels of the same colours with random unused
  // bits, so that pixels already of the source's colour are met.
  void ShareColours(std::mt19937& random) {
    const uint32_t palette[3] = {uint32_t(random()), uint32_t(random()), uint32_t(random())};
    for (int y = 0; y < src.height; ++y)
      for (int x = 0; x < src.width; ++x) src.SetPixel(x, y, palette[random() % 3]);
    for (int y = 0; y < dst.height; ++y) {
      for (int x = 0; x < dst.width; ++x) {
        const Reference::Bgra c = Reference::Expand(src.format, src.Pixel(x % src.width, y % src.height));
        dst.SetPixel(x, y, Reference::Pack(dst.format, c) | (uint32_t(random()) & Reference::KeptBits(dst.format)));
      }
    }
  }
  static int Between(std::mt19937& random, int low, int high) { return low + int(random() % uint32_t(high - low + 1)); }
  static RECT RandomRect(std::mt19937& random, int width, int height) {
    const int left = Between(random, -3, width), top = Between(random, -3, height);
    return {left, top, left + Between(random, -1, width + 3), top + Between(random, -1, height + 3)};
  }
  // The visible part, or nothing.
  bool Clip(RECT* srcRect, POINT* point) const {
    *srcRect = args.srcRect;
    *point = {args.x, args.y};
    return Graphics2D::ClipBltRect(srcRect, point, args.clipRect, args.dstWidth, args.dstHeight, args.srcWidth,
                                   args.srcHeight);
  }
};

// Pairs that cover each kind of row: same-format word copies, byte formats, alpha sources and
// destinations, the narrow formats.
inline const std::vector<std::pair<uint32_t, uint32_t>> kModelPairs = {
    {22, 22}, {23, 23}, {24, 24}, {30, 30}, {22, 21}, {23, 21}, {21, 22}, {20, 27}, {26, 25}, {27, 29}, {29, 20}, {25, 30}, {21, 21}};

// Every tenth drawing is wide, so that long rows and runs are met; every other one runs with the
// processor's vector rows switched off.
inline int WidthForCase(int i) { return i % 10 == 9 ? 300 : 13; }
inline void ChooseRowsForCase(int i, DWORD features) {
  Graphics2D::Testing::OverrideKernelFeatureBits(i % 2 ? features : 0);
}

inline int MemberOf(uint32_t dstFormat, uint32_t srcFormat) {
  return Graphics2D::ColorFormatIndex(dstFormat) * 10 + Graphics2D::ColorFormatIndex(srcFormat);
}

// Runs the checks in a fresh process of this test program: each member seeds its generator once
// per process, from the clock of its first visible call.
inline void RunInFreshProcess(void (*checks)()) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Graphics2D::BuildBlendTables();
        checks();
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D::Testing
