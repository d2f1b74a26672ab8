// How tall the light text of a demo picture stands, and how tall it must stand to read once the
// game draws the picture in its smallest window.
#pragma once

#include "sdk/graphics2d/image/ImageFileBMP.h"

#include <algorithm>

namespace DemoData::Readable {

using Bmp = VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP;

// The smallest window the game offers is 800 pixels wide: pictures drawn at 800 / 1280, where a
// label's glyphs stand about 12 pixels high (19 rows of the picture).
constexpr double kSmallestScale = 800.0 / 1280.0, kReadableHeight = 11.5;
// Digits of the same font stand about a sixth lower than kanji.
constexpr double kReadableDigits = 10.0;

// The pixels of a box (rows counted from the top) whose three channels are all at least
// `least`: light ink on the pictures' dark grounds.
inline int LightPixels(Bmp& picture, RECT box, int least = 0xA0) {
  const LONG height = picture.GetSize().cy;
  int count = 0;
  for (LONG y = std::max(LONG{0}, box.top); y < std::min(box.bottom, height); ++y)
    for (LONG x = std::max(LONG{0}, box.left); x < std::min(box.right, picture.GetSize().cx); ++x) {
      // The rows lie bottom-up.
      const BYTE* bgr = picture.GetBits() + size_t(height - 1 - y) * picture.GetPitch() + size_t(x) * 3;
      count += bgr[0] >= least && bgr[1] >= least && bgr[2] >= least;
    }
  return count;
}

// The colour of a pixel as 0xRRGGBB, rows counted from the top.
inline uint32_t ColourAt(Bmp& picture, LONG x, LONG y) {
  const BYTE* bgr = picture.GetBits() + size_t(picture.GetSize().cy - 1 - y) * picture.GetPitch() + size_t(x) * 3;
  return uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
}

// The rows of a box holding light ink: the text's height in the picture.
inline int InkedHeight(Bmp& picture, RECT box) {
  int first = -1, last = -1;
  for (LONG y = box.top; y < box.bottom; ++y)
    if (LightPixels(picture, RECT{box.left, y, box.right, y + 1}) > 0) {
      if (first < 0) first = int(y);
      last = int(y);
    }
  return first < 0 ? 0 : last - first + 1;
}

}  // namespace DemoData::Readable
