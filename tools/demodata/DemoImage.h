// Pictures of the demo game drawn by code: a colour buffer with a few painting operations and
// text drawn through the game's own text layer, saved as a 24-bit BMP. Pure green (0xFF00FF00) is the colour key of the pictures that have
// transparent parts; pictures drawn with alpha below 0xFF get an ".alp" companion instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DemoData {

constexpr uint32_t kClear = 0xFF00FF00;

// How a text is written into a box: the face (IPA Gothic or Mincho), its largest height in
// pixels, where it stands across the box, and an outline of one pixel in `outline` (alpha 0: none).
struct TextStyle {
  enum Face { kGothic, kMincho };
  enum Align { kLeft, kCentre, kRight };
  uint32_t ink;
  int height;
  Face face = kGothic;
  Align align = kCentre;
  uint32_t outline = 0;
  // A line too wide for its box is first squeezed across (down to kNarrowestGlyphs of its
  // width) before it is drawn smaller: labels in fixed small cells keep their height.
  bool narrow = false;
};
constexpr double kNarrowestGlyphs = 0.6;
// The smallest font height a text shrinks to: smaller reads badly once the game scales the
// picture down to an 800-pixel-wide window.
constexpr int kSmallestTextHeight = 14;
// The height at which a text of the style fits a box, as `CDemoImage::Text` writes it there; 0
// when it fits at no height.
int FittingTextHeight(const std::string& shiftJis, const TextStyle& style, int width, int height);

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
  // Shift-JIS text (as the program's string literals are compiled) drawn inside the rectangle, centred top to bottom, at the style's height or the
  // largest smaller one (down to kSmallestTextHeight) whose line fits the rectangle's width
  // (narrowed first for a narrow style).
  // Returns the height used; 0 when nothing fits or no font draws it, the picture untouched.
  // Over the colour key only pixels mostly covered are inked, so no keyed fringe shows.
  int Text(const std::string& shiftJis, int left, int top, int right, int bottom, const TextStyle& style);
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
  // `color` of coverage `alpha` laid over the pixel; over the colour key, all or nothing.
  void Blot(int x, int y, uint32_t color, int alpha);

  int m_Width, m_Height;
  std::vector<uint32_t> m_Pixels;
};

}  // namespace DemoData
