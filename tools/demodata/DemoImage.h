// Pictures of the demo game drawn by code: a colour buffer with a few painting operations,
// saved as a 24-bit BMP. Pure green (0xFF00FF00) is the colour key of the pictures that have
// transparent parts; pictures drawn with alpha below 0xFF get an ".alp" companion instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DemoData {

constexpr uint32_t kClear = 0xFF00FF00;

class CDemoImage {
 public:
  CDemoImage(int width, int height, uint32_t color = kClear);

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  uint32_t At(int x, int y) const { return m_Pixels[size_t(y) * size_t(m_Width) + size_t(x)]; }
  void Set(int x, int y, uint32_t color);
  // Clipped to the picture.
  void FillRect(int left, int top, int right, int bottom, uint32_t color);
  // A rectangle with corners rounded by `radius`, outside them left as it is.
  void FillRoundRect(int left, int top, int right, int bottom, int radius, uint32_t color);
  // The ring between two radii about (cx, cy); `gaps` notches cut into it at equal angles.
  void Ring(float cx, float cy, float inner, float outer, uint32_t color, int gaps = 0);
  void FillCircle(float cx, float cy, float radius, uint32_t color) { Ring(cx, cy, -1.0f, radius, color); }
  // Rows blended from `top` to `bottom` colour inside the rectangle.
  void Gradient(int left, int top, int right, int bottom, uint32_t topColor, uint32_t bottomColor);
  // A triangle pointing right inside the rectangle.
  void Arrow(int left, int top, int right, int bottom, uint32_t color);
  // A mark of 18 x 20 pixels at (x, y) that reads as a written character; `shape` picks its
  // strokes.
  void Glyph(int x, int y, int shape, uint32_t color);
  // A digit 0-9 of seven segments filling the rectangle, strokes `stroke` pixels wide.
  void Digit(int left, int top, int right, int bottom, int digit, int stroke, uint32_t color);
  // An ellipse about (cx, cy) of the given half axes.
  void FillEllipse(int cx, int cy, int radiusX, int radiusY, uint32_t color);
  // One pixel for every `divisor` x `divisor` block (the last ones cut at the edges), each the
  // mean of its block, alpha included: the thumbnail copies of layer pictures.
  CDemoImage Shrunk(int divisor) const;
  bool IsOpaque() const;
  // One alpha byte a pixel, rows top down: the ".alp" companion of a picture that is not opaque.
  std::vector<uint8_t> AlphaBytes() const;
  bool SaveBmp(const std::string& path) const;

 private:
  int m_Width, m_Height;
  std::vector<uint32_t> m_Pixels;
};

}  // namespace DemoData
