/*
 * Paints pictures in memory as 32-bit pixels, alpha in the top byte, and turns them into BMP
 * files. Shapes overwrite pixels through a clipped Set, while text goes through Blot, which mixes
 * by glyph coverage. Text first settles height and squeeze with FittingFont, then reads the
 * coverage of the drawn line and lays it down pixel by pixel. SaveBmp stores colour only, so a
 * picture with alpha also needs AlphaBytes written beside it, and IsOpaque tells when.
 */
#include "tools/demodata/DemoImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/Surface.h"
#include "sdk/graphics2d/font/TextSurface.h"

namespace DemoData {

namespace {

// Linear mix per channel, t steps out of `range`, with the result forced opaque whatever alpha the
// inputs had. A range of 0 counts as 1 so the division holds.
uint32_t Blend(uint32_t a, uint32_t b, int t, int range) {
  uint32_t out = 0xFF000000;
  for (int shift : {0, 8, 16}) {
    const int ca = int(a >> shift & 0xFF), cb = int(b >> shift & 0xFF);
    out |= uint32_t(ca + (cb - ca) * t / std::max(range, 1)) << shift;
  }
  return out;
}

// Low byte first by shifting, as BMP fields need, whatever the byte order of the machine.
void Put16(std::vector<char>& out, size_t at, uint16_t v) {
  out[at] = char(v & 0xFF), out[at + 1] = char(v >> 8);
}
void Put32(std::vector<char>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char(v >> (8 * i) & 0xFF);
}

namespace G2D = VostGameSDK4th::Base::Graphics::Graphics2D;

// `source` of coverage `alpha` laid over `under`, both with straight alpha.
uint32_t Over(uint32_t source, int alpha, uint32_t under) {
  // The result is opaque whenever `under` is: coverage 128 over alpha 255 gives 128 + 255 * 127 /
  // 255 = 255.
  const int underAlpha = int(under >> 24), outAlpha = alpha + underAlpha * (255 - alpha) / 255;
  // Nothing visible on either side; returning here also avoids dividing by zero below.
  if (outAlpha == 0) return under;
  uint32_t out = uint32_t(outAlpha) << 24;
  for (int shift : {0, 8, 16}) {
    const int s = int(source >> shift & 0xFF), u = int(under >> shift & 0xFF);
    // Each side weighs in by the alpha it contributes: 200 at coverage 128 over an opaque 100
    // gives (25600 + 12700) / 255 = 150. The source's own alpha byte is not used.
    out |= uint32_t((s * alpha + u * underAlpha * (255 - alpha) / 255) / outAlpha) << shift;
  }
  return out;
}

// The largest font of the style no larger than the box, or false. A narrow style's line too
// wide at a height is squeezed across to the box (`squeeze` below 1, down to the narrowest
// glyphs) before a smaller height is tried.
bool FittingFont(const std::string& shiftJis, const TextStyle& style, int width, int height, G2D::CFont& font,
                 double& squeeze) {
  // An outline takes one pixel on each side, so the line must be two pixels smaller than the box
  // both ways.
  const int border = style.outline >> 24 ? 2 : 0;
  font.SetFaceType(style.face == TextStyle::kMincho ? 3 : 1);  // the proportional faces
  squeeze = 1.0;
  // Tries heights from the style's downwards and leaves the fitting one in `font`, where the
  // callers read it. A style height below kSmallestTextHeight never enters the loop and so fits
  // nowhere.
  for (int size = style.height; size >= kSmallestTextHeight; --size) {
    font.m_Height = size;
    const SIZE extent = font.GetTextExtent(shiftJis);
    if (extent.cx <= 0 || extent.cy + border > height) continue;
    if (extent.cx + border <= width) return true;
    squeeze = double(width - border) / double(extent.cx);
    if (style.narrow && squeeze >= kNarrowestGlyphs) return true;
  }
  squeeze = 1.0;
  return false;
}

// A row of coverage squeezed across by `squeeze`: each new column the mean of the old columns it
// covers, in proportion.
std::vector<int> Squeezed(const BYTE* row, int width, double squeeze, int squeezedWidth) {
  std::vector<int> out(size_t(squeezedWidth), 0);
  for (int x = 0; x < squeezedWidth; ++x) {
    // New column x covers the old columns from x / squeeze to (x + 1) / squeeze, cut at the row's
    // end. At 0.8 column 0 takes all of old column 0 and a quarter of column 1.
    const double from = double(x) / squeeze, to = std::min(double(x + 1) / squeeze, double(width));
    double sum = 0;
    for (int source = int(from); source < width && double(source) < to; ++source)
      sum += row[source] * (std::min(to, double(source + 1)) - std::max(from, double(source)));
    // Multiplying by `squeeze` divides by the span's width, 1 / squeeze: at 0.5, coverages 100 and
    // 200 become 300 * 0.5 = 150.
    out[size_t(x)] = int(sum * squeeze + 0.5);
  }
  return out;
}

}  // namespace

// The pixel count uses the clamped members, so m_Width and m_Height must stay declared before
// m_Pixels. A size of 0 or less becomes 1.
CDemoImage::CDemoImage(int width, int height, uint32_t color)
    : m_Width(std::max(width, 1)), m_Height(std::max(height, 1)), m_Pixels(size_t(m_Width) * size_t(m_Height), color) {}

// Replaces the whole pixel, alpha included, without blending; places outside the picture are
// ignored, which lets the shapes below run over the edges.
void CDemoImage::Set(int x, int y, uint32_t color) {
  if (x >= 0 && y >= 0 && x < m_Width && y < m_Height) m_Pixels[size_t(y) * size_t(m_Width) + size_t(x)] = color;
}

void CDemoImage::FillRect(int left, int top, int right, int bottom, uint32_t color) {
  for (int y = std::max(top, 0); y < std::min(bottom, m_Height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, m_Width); ++x) Set(x, y, color);
}

void CDemoImage::FillRoundRect(int left, int top, int right, int bottom, int radius, uint32_t color) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      // Distance into the corner zone, 0 along the straight middle. With left 0 and radius 8, x 0
      // gives 7 and x 7 gives 0; the corner pixel has 49 + 49 = 98 > 64 and is left as it was.
      const int dx = std::max({left + radius - x - 1, x - (right - radius), 0});
      const int dy = std::max({top + radius - y - 1, y - (bottom - radius), 0});
      if (dx * dx + dy * dy <= radius * radius) Set(x, y, color);
    }
}

void CDemoImage::Ring(float cx, float cy, float inner, float outer, uint32_t color, int gaps) {
  const float pi = 3.14159265f;
  for (int y = int(cy - outer) - 1; y <= int(cy + outer) + 1; ++y)
    for (int x = int(cx - outer) - 1; x <= int(cx + outer) + 1; ++x) {
      // Measured from the pixel's centre, hence the half.
      const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
      const float r = std::sqrt(dx * dx + dy * dy);
      if (r > outer || r < inner) continue;
      if (gaps > 0) {
        // The angle as a count of sectors, starting at the ring's left side; the first 12% of each
        // sector is the notch. Four gaps make sectors of 90 degrees with notches of about 11.
        const float turn = (std::atan2(dy, dx) + pi) / (2 * pi) * float(gaps);
        if (turn - std::floor(turn) < 0.12f) continue;
      }
      Set(x, y, color);
    }
}

void CDemoImage::Gradient(int left, int top, int right, int bottom, uint32_t topColor, uint32_t bottomColor) {
  // The last row is one step short of `bottomColor`: 0 to 255 over four rows gives 0, 63, 127,
  // 191.
  for (int y = top; y < bottom; ++y) FillRect(left, y, right, y + 1, Blend(topColor, bottomColor, y - top, bottom - top));
}

void CDemoImage::Arrow(int left, int top, int right, int bottom, uint32_t color) {
  const int height = bottom - top;
  for (int y = top; y < bottom; ++y) {
    // Rows from the nearer end, so the shape is symmetric: a height of 5 gives 0, 1, 2, 1, 0 and
    // widths of 1/5, 3/5 and the full box. An even height has no middle row and its tip stops
    // short of the right edge.
    const int half = std::min(y - top, bottom - 1 - y);
    FillRect(left, y, left + (right - left) * (2 * half + 1) / std::max(height, 1), y + 1, color);
  }
}

int FittingTextHeight(const std::string& shiftJis, const TextStyle& style, int width, int height) {
  G2D::CFont font;
  double squeeze = 1.0;
  // Uses the same search as Text, so a layout can learn the height beforehand without drawing.
  return FittingFont(shiftJis, style, width, height, font, squeeze) ? font.m_Height : 0;
}

int CDemoImage::Text(const std::string& shiftJis, int left, int top, int right, int bottom, const TextStyle& style) {
  G2D::CTextSurface text;
  double squeeze = 1.0;
  if (!FittingFont(shiftJis, style, right - left, bottom - top, text.m_Font, squeeze)) return 0;
  // The coverage of the 4 x 4 supersampled glyphs; the colour is the style's own.
  if (!text.DrawText(shiftJis, 0, 2, G2D::PixelFormatCode_A8R8G8B8, false)) return 0;
  G2D::CSurfaceLocker lock(&text);
  const BYTE* alphas = text.GetAlphaBits();
  if (!alphas) return 0;
  const SIZE size = text.GetSize();
  const int drawnWidth = int(size.cx), height = int(size.cy), pitch = int(text.GetAlphaPitch());
  // Squeezed, the drawn line (which can be a little wider than measured) fills the box.
  if (squeeze < 1.0) squeeze = std::min(squeeze, double(right - left - (style.outline >> 24 ? 2 : 0)) / drawnWidth);
  // Rounded down, so the squeezed line cannot exceed its box.
  const int width = squeeze < 1.0 ? int(drawnWidth * squeeze) : drawnWidth;
  std::vector<int> rows;
  for (int y = 0; y < height; ++y) {
    const BYTE* row = alphas + size_t(y) * size_t(pitch);
    // Rows are repacked without the surface's pitch, so `rows` is indexed by `width` alone.
    const std::vector<int> line = squeeze < 1.0 ? Squeezed(row, drawnWidth, squeeze, width) : std::vector<int>(row, row + width);
    rows.insert(rows.end(), line.begin(), line.end());
  }
  // Zero outside the line, because the outline pass asks for neighbours beyond its edges.
  const auto coverage = [&](int x, int y) {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : rows[size_t(y) * size_t(width) + size_t(x)];
  };
  // The outline first, a pixel around the strokes inside the box; then the strokes over it.
  const bool outlined = style.outline >> 24 != 0;
  const int margin = outlined ? 1 : 0;
  const int x0 = style.align == TextStyle::kLeft    ? left + margin
                 : style.align == TextStyle::kRight ? right - margin - width
                                                    : left + (right - left - width) / 2;
  const int y0 = top + (bottom - top - height) / 2;
  // Pass 0 lays the outline, pass 1 the strokes. The order matters over the colour key: the
  // outline makes those pixels opaque first, so the strokes' soft edges blend into it instead of
  // being cut hard.
  for (int pass = outlined ? 0 : 1; pass < 2; ++pass) {
    const int grow = pass == 0 ? 1 : 0;
    for (int y = -grow; y < height + grow; ++y)
      for (int x = -grow; x < width + grow; ++x) {
        int alpha = coverage(x, y);
        // The largest coverage among the pixel and its eight neighbours thickens the strokes by
        // one pixel all round.
        if (grow)
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) alpha = std::max(alpha, coverage(x + dx, y + dy));
        Blot(x0 + x, y0 + y, grow ? style.outline : style.ink, alpha);
      }
  }
  return int(text.m_Font.m_Height);
}

void CDemoImage::Blot(int x, int y, uint32_t color, int alpha) {
  if (alpha == 0 || x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
  uint32_t& pixel = m_Pixels[size_t(y) * size_t(m_Width) + size_t(x)];
  // The key is matched on the whole value, alpha included. There a coverage of 100 leaves the key
  // and 128 sets the full colour; mixing would give a green that no longer equals the key.
  if (pixel == kClear)
    pixel = alpha >= 128 ? (color | 0xFF000000) : pixel;
  else
    pixel = Over(color, alpha, pixel);
}

void CDemoImage::Digit(int left, int top, int right, int bottom, int digit, int stroke, uint32_t color) {
  // Segments a (top), b, c (right), d (bottom), e, f (left), g (middle), as bits 0 to 6.
  static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  // Wraps any number into 0 to 9, negatives too: 13 shows 3 and -3 shows 7. Unlit segments are not
  // painted, so an earlier digit must be cleared first.
  const int bits = kSegments[((digit % 10) + 10) % 10];
  const int middle = (top + bottom) / 2;
  if (bits & 0x01) FillRect(left, top, right, top + stroke, color);
  if (bits & 0x02) FillRect(right - stroke, top, right, middle, color);
  if (bits & 0x04) FillRect(right - stroke, middle, right, bottom, color);
  if (bits & 0x08) FillRect(left, bottom - stroke, right, bottom, color);
  if (bits & 0x10) FillRect(left, middle, left + stroke, bottom, color);
  if (bits & 0x20) FillRect(left, top, left + stroke, middle, color);
  if (bits & 0x40) FillRect(left, middle - stroke / 2, right, middle - stroke / 2 + stroke, color);
}

void CDemoImage::FillEllipse(int cx, int cy, int radiusX, int radiusY, uint32_t color) {
  // Both radii are divisors below. The shape spans 2 * radius + 1 pixels each way, its centre
  // pixel included.
  if (radiusX <= 0 || radiusY <= 0) return;
  for (int y = cy - radiusY; y <= cy + radiusY; ++y)
    for (int x = cx - radiusX; x <= cx + radiusX; ++x) {
      const double dx = double(x - cx) / radiusX, dy = double(y - cy) / radiusY;
      if (dx * dx + dy * dy <= 1.0) Set(x, y, color);
    }
}

CDemoImage CDemoImage::Shrunk(int divisor) const {
  divisor = std::max(divisor, 1);
  // Rounded up so no edge pixels are lost: 100 by 8 gives 13 columns, the last from 4 source
  // columns. Every block therefore holds at least one pixel, and `count` is never 0.
  CDemoImage small((m_Width + divisor - 1) / divisor, (m_Height + divisor - 1) / divisor);
  for (int sy = 0; sy < small.m_Height; ++sy)
    for (int sx = 0; sx < small.m_Width; ++sx) {
      uint32_t sums[4] = {}, count = 0;
      for (int y = sy * divisor; y < std::min(m_Height, (sy + 1) * divisor); ++y)
        for (int x = sx * divisor; x < std::min(m_Width, (sx + 1) * divisor); ++x, ++count)
          for (int c = 0; c < 4; ++c) sums[c] += At(x, y) >> (8 * c) & 0xFF;
      uint32_t mean = 0;
      // Adding half the count rounds to the nearest value.
      for (int c = 0; c < 4; ++c) mean |= (sums[c] + count / 2) / count << (8 * c);
      small.Set(sx, sy, mean);
    }
  return small;
}

// The colour key has alpha 0xFF, so a picture that is transparent only through the key counts as
// opaque.
bool CDemoImage::IsOpaque() const {
  return std::all_of(m_Pixels.begin(), m_Pixels.end(), [](uint32_t p) { return p >> 24 == 0xFF; });
}

std::vector<uint8_t> CDemoImage::AlphaBytes() const {
  std::vector<uint8_t> alpha(m_Pixels.size());
  std::transform(m_Pixels.begin(), m_Pixels.end(), alpha.begin(), [](uint32_t p) { return uint8_t(p >> 24); });
  return alpha;
}

bool CDemoImage::SaveBmp(const std::string& path) const {
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as 16.
  const size_t pitch = (size_t(m_Width) * 3 + 3) & ~size_t(3);
  const size_t header = 54, size = header + pitch * size_t(m_Height);
  std::vector<char> out(size, 0);
  out[0] = 'B', out[1] = 'M';
  Put32(out, 2, uint32_t(size));
  Put32(out, 10, uint32_t(header));
  Put32(out, 14, 40);
  Put32(out, 18, uint32_t(m_Width));
  Put32(out, 22, uint32_t(m_Height));
  Put16(out, 26, 1);
  Put16(out, 28, 24);
  Put32(out, 34, uint32_t(pitch * size_t(m_Height)));
  for (int y = 0; y < m_Height; ++y) {
    // A positive height in the header means rows run bottom up, so the top row goes last in the
    // file.
    char* row = out.data() + header + pitch * size_t(m_Height - 1 - y);
    for (int x = 0; x < m_Width; ++x) {
      const uint32_t c = At(x, y);
      row[3 * x] = char(c & 0xFF), row[3 * x + 1] = char(c >> 8 & 0xFF), row[3 * x + 2] = char(c >> 16 & 0xFF);
    }
  }
  // The stream creates no folders; if the file cannot be opened, the stream stays failed and the
  // result is false.
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), std::streamsize(out.size()));
  file.close();  // a full disk may show only here
  return bool(file);
}

}  // namespace DemoData
