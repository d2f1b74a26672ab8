/*
 * Draws a complete transfer from a random generator and works out what it should leave behind. The
 * constructor fills the planes, then picks opacity, position, rectangles and key, and last adjusts
 * some pixels so that key matches and equal pixels are common. A test calls Expected with a rule
 * for one pixel, runs the kernel on the same object, and compares the buffers. Expected has to
 * come first, because it starts from the destination as it stands.
 */
#pragma once

// Random transfers between two guarded buffers, with the expected result computed pixel by pixel.
#include <functional>
#include <optional>

#include "sdk/graphics2d/kernels/PixelOpContext.h"
#include "sdk/graphics2d/kernels/tests/KernelTestSupport.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {

struct RandomTransfer {
  uint32_t dstFormat, srcFormat;
  GuardedPlane dst, src;
  std::optional<GuardedPlane> dstAlpha, srcAlpha;
  bool colorKeyFlag;
  uint32_t colorKey;
  int opacity;
  POINT point;
  RECT srcRect, clip;

  RandomTransfer(uint32_t d, uint32_t s, int mode, std::mt19937& random)
      : dstFormat(d), srcFormat(s), dst(13, 5, Reference::BytesPerPixel(d)), src(11, 6, Reference::BytesPerPixel(s)) {
    dst.Randomize(random);
    src.Randomize(random);
    // Modes 3 and 4 have a destination plane, modes 2 and 4 a source plane; modes 0 and 1 have
    // neither.
    if (mode >= 3) dstAlpha.emplace(13, 5, 1), dstAlpha->Randomize(random);
    if (mode == 2 || mode == 4) srcAlpha.emplace(11, 6, 1), srcAlpha->Randomize(random);
    for (int y = 0; y < src.Height(); ++y) {
      for (int x = 0; x < src.Width(); ++x) {
        if (srcAlpha) *srcAlpha->At(x, y) = uint8_t(EdgyByte(random));
        if (s == 21) src.At(x, y)[3] = uint8_t(EdgyByte(random));
      }
    }
    for (int y = 0; y < dst.Height(); ++y) {
      for (int x = 0; x < dst.Width(); ++x) {
        if (dstAlpha) *dstAlpha->At(x, y) = uint8_t(EdgyByte(random));
      }
    }
    // With a plane present the flag is still set in a quarter of the cases, to show that the plane
    // takes precedence.
    colorKeyFlag = mode == 1 || (mode != 0 && random() % 4 == 0);
    // One draw in five ranges from -300 to 299, so values that need clamping occur on both sides.
    opacity = random() % 5 == 0 ? int(random() % 600) - 300 : EdgyByte(random);
    point = {LONG(random() % 9) - 3, LONG(random() % 6) - 2};
    // The edges can lie outside the 11x6 source, and the rectangle can be empty or inverted, such
    // as left 2 with right 0. Such a transfer must change nothing.
    srcRect = {LONG(random() % 5) - 2, LONG(random() % 4) - 1, LONG(random() % 14), LONG(random() % 8)};
    clip = random() % 3 ? RECT{-5, -5, 40, 40} : RECT{1, 1, 11, 4};
    const int kx = int(random() % 11), ky = int(random() % 6);
    // The key is the expanded pixel in 32-bit form, whatever the source format: an R5G6B5 pixel
    // 0xFFFF gives 0xFFF8FCF8.
    colorKey = Reference::Pack(21, ExpandedSource(kx, ky));
    RepeatSourcePixel(kx, ky, random);
    // This must stay last, since it reads the final source pixels as well as point and srcRect.
    MakeSomeDestinationsEqual(random);
  }

  Reference::Bgra ExpandedSource(int x, int y) {
    return Reference::Expand(srcFormat, Reference::ReadPixel(srcFormat, src.At(x, y)));
  }

  // A quarter of the source pixels repeat the keyed one, so that keys match often.
  void RepeatSourcePixel(int kx, int ky, std::mt19937& random) {
    for (int y = 0; y < src.Height(); ++y) {
      for (int x = 0; x < src.Width(); ++x) {
        if (random() % 4 == 0) std::memcpy(src.At(x, y), src.At(kx, ky), Reference::BytesPerPixel(srcFormat));
      }
    }
  }

  // A quarter of the destination pixels hold the source pixel that lands on them, as near as the
  // destination format can, so that the skip tests are reached.
  void MakeSomeDestinationsEqual(std::mt19937& random) {
    for (int y = 0; y < dst.Height(); ++y) {
      for (int x = 0; x < dst.Width(); ++x) {
        // Inverts the transfer's mapping: with point.x 3 and srcRect.left 1, destination column 5
        // receives source column 3.
        const int sx = x - point.x + srcRect.left, sy = y - point.y + srcRect.top;
        if (sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height() || random() % 4) continue;
        Reference::WritePixel(dstFormat, dst.At(x, y), Reference::Pack(dstFormat, ExpandedSource(sx, sy)));
      }
    }
  }

  int Mode() const {
    return int(ChoosePixelOpMode(dstAlpha.has_value(), srcAlpha.has_value(), colorKeyFlag));
  }
  uint8_t* DstAlphaBits() { return dstAlpha ? dstAlpha->Bits() : nullptr; }
  const uint8_t* SrcAlphaBits() { return srcAlpha ? srcAlpha->Bits() : nullptr; }
  int DstAlphaPitch() const { return dstAlpha ? dstAlpha->Pitch() : 0; }
  int SrcAlphaPitch() const { return srcAlpha ? srcAlpha->Pitch() : 0; }
  // The model needs an opacity from 0 to 255, while the kernel is given the raw value and has to
  // clamp it itself.
  int ClampedOpacity() const { return opacity < 0 ? 0 : opacity > 255 ? 255 : opacity; }

  // Applies rule(dstPixel, dstPlaneByte, srcPixel, srcPlaneByte) to every pixel of the clipped
  // transfer, on copies of the planes; returns the expected destination and destination plane.
  using PixelRule = std::function<void(uint8_t* d, uint8_t* dA, const uint8_t* s, int m)>;
  std::pair<std::vector<uint8_t>, std::vector<uint8_t>> Expected(const PixelRule& rule) {
    // The copies include guard bytes and row padding, so comparing whole buffers also catches a
    // write outside the clipped rectangle.
    GuardedPlane expectedDst = dst;
    std::optional<GuardedPlane> expectedAlpha = dstAlpha;
    RECT r = srcRect;
    POINT p = point;
    if (ClipBltRect(&r, &p, clip, dst.Width(), dst.Height(), src.Width(), src.Height())) {
      for (int y = 0; y < r.bottom - r.top; ++y) {
        for (int x = 0; x < r.right - r.left; ++x) {
          uint8_t* dA = expectedAlpha ? expectedAlpha->At(p.x + x, p.y + y) : nullptr;
          // 255 is the neutral mask: x * 255 / 255 is x, and o + 255 - 255 is o.
          const int m = srcAlpha ? *srcAlpha->At(r.left + x, r.top + y) : 255;
          rule(expectedDst.At(p.x + x, p.y + y), dA, src.At(r.left + x, r.top + y), m);
        }
      }
    }
    return {expectedDst.Bytes(), expectedAlpha ? expectedAlpha->Bytes() : std::vector<uint8_t>{}};
  }
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
