// From three screen vertices to what the pixel loops need: edge functions in 1/256-pixel
// fixed point with Direct3D's top-left fill rule (pixel centres at integer coordinates), and
// attribute planes for perspective-correct interpolation.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/d3d8/DrawState.h"

namespace vost::d3d8 {

struct ScreenVertex {
  float x, y, z, rhw;
  float diffuse[4];  // blue, green, red, alpha in 0..255
  float tex[kMaxTexCoords][4];
};

constexpr int kAttributeCount = 4 + 4 * kMaxTexCoords;
constexpr int kSubPixelBits = 8;

// A screen coordinate in 1/256 pixel, rounded half away from zero. Clamped at 2^21 pixels (far
// beyond any target), so that the edge sums and products of vertices anywhere stay inside 64 bits.
int64_t ToFixed(float v);

struct Edge {
  int64_t a, b, c;  // a * x + b * y + c over positions in 1/256 pixel; inside when >= 0
  int64_t At(int64_t x, int64_t y) const { return a * x + b * y + c; }
};

// Texel positions of an affine triangle (in 1/256 texel, snapped as SnapTexelPosition does) as
// 32.32 fixed-point planes: exact integer arithmetic, so every path computes the same values.
struct TexelPlane {
  static constexpr int64_t kSnapOffset = (int64_t(1) << 31) + 429497;  // + 0.5 + 1e-4
  bool exact = false;
  int64_t origin = 0, perX = 0, perY = 0;
  int32_t At(int px, int py) const { return int32_t((origin + perX * px + perY * py + kSnapOffset) >> 32); }
};

struct TriangleSetup {
  Edge edges[3];
  PixelRect bounds;  // pixels whose centres may be inside
  bool perspective;
  double x0, y0;
  // attribute k = (base + dx * (x - x0) + dy * (y - y0)) / w-plane when perspective
  double base[kAttributeCount], dx[kAttributeCount], dy[kAttributeCount];
  double wBase, wDx, wDy;  // the 1/w plane
  int attributeCount;

  bool Covers(int px, int py) const;
  // Interpolated attributes at the centre of pixel (px, py).
  void Interpolate(int px, int py, double* out) const;
  // The same for one attribute; every path computes attributes through these two.
  double InverseW(double ox, double oy) const { return perspective ? 1.0 / (wBase + wDx * ox + wDy * oy) : 1.0; }
  double Attribute(int k, double ox, double oy, double inverseW) const {
    return (base[k] + dx[k] * ox + dy[k] * oy) * inverseW;
  }
  // The texel positions of attribute k on a texture side of `size`; not exact (use the
  // interpolated attribute) for perspective triangles and far-out coordinates.
  TexelPlane MakeTexelPlane(int k, int size) const;
  // Pixels [*left, *right) of row py whose centres are inside.
  void RowSpan(int py, int* left, int* right) const;
};

// Narrows the inclusive columns `from` .. `to` of a row by one edge, whose `term` is floor(k / |a|)
// (k the edge's value at the row's start), or k itself when a is 0; `a` counts by its sign.
inline void NarrowByEdge(int64_t a, int64_t term, int64_t* from, int64_t* to) {
  if (a > 0) *from = std::max(*from, -term);
  else if (a < 0) *to = std::min(*to, term);
  else if (term < 0) *to = *from - 1;
}

// Pixels [*left, *right) from the inclusive columns `from` .. `to`.
inline void SpanFromBounds(int64_t from, int64_t to, int* left, int* right) {
  *left = int(std::max<int64_t>(from, INT32_MIN));
  *right = int(std::min<int64_t>(to, INT32_MAX - 1) + 1);
}

// RowSpan of one row after another, from a first row down: each edge's bound is stepped from row to
// row as a whole quotient and its remainder, exact integer steps that give RowSpan's columns
// without its divisions.
class RowSpanWalker {
 public:
  RowSpanWalker(const TriangleSetup& setup, int firstRow);
  // The current row's pixels, as RowSpan gives them; then on to the next row. Inline and without a
  // data-dependent branch: thin streaks call it for every row of a pixel or two.
  void Next(int* left, int* right) {
    int64_t from = INT32_MIN, to = INT32_MAX;  // inclusive, bounded in RowSpan's order
    for (EdgeStep& e : m_Edges) {
      NarrowByEdge(e.sign, e.quotient, &from, &to);
      e.quotient += e.stepQuotient;
      e.remainder += e.stepRemainder;
      const int64_t carry = -int64_t(e.remainder >= e.divisor);  // all ones or zero
      e.quotient -= carry;
      e.remainder -= carry & e.divisor;
    }
    SpanFromBounds(from, to, left, right);
  }

 private:
  // An edge's term of row y: floor(k / divisor) and k mod divisor (0 <= remainder < divisor), with
  // k = b * (y << kSubPixelBits) + c; for a horizontal edge, k itself in `quotient`, its remainder
  // 0 and its divisor the largest value, so that it never carries.
  struct EdgeStep {
    int sign;  // of the edge's a: > 0 bounds the left end, < 0 the right end
    int64_t quotient, remainder, divisor;
    int64_t stepQuotient, stepRemainder;  // one row's change of k, divided likewise
  };
  EdgeStep m_Edges[3];
};

// False when the triangle is culled or covers no pixel centre.
bool SetUpTriangle(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2, DWORD cullMode,
                   int texCoordSets, TriangleSetup* setup);

}  // namespace vost::d3d8
