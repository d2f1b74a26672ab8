/*
 * Turns three screen vertices into what the rasterizer needs: edge functions in fixed point to
 * decide which pixels are covered, and attribute planes in double to colour them. Coverage is
 * integer arithmetic throughout, so the per-pixel test and the row spans can agree exactly.
 * SetUpTriangle must succeed before the other methods are used, as they read the edges and planes
 * it stores.
 */
#include "platform/d3d8/TriangleSetup.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vost::d3d8 {

int64_t ToFixed(float v) {
  // Positions are held to 2^21 pixels either way, which bounds the edge products, and NaN, the one
  // value unequal to itself, becomes 0 before rounding.
  constexpr double kLimit = double(int64_t(1) << (21 + kSubPixelBits));
  const double fixed = double(v) * (1 << kSubPixelBits);
  return std::llround(fixed != fixed ? 0.0 : std::clamp(fixed, -kLimit, kLimit));
}

namespace {

// Inside is on the right of v0 -> v1 for clockwise triangles on the screen (y down).
Edge MakeEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const int64_t dx = x1 - x0, dy = y1 - y0;
  Edge e{-dy, dx, dy * x0 - dx * y0};
  // Top-left rule: centres exactly on a top or left edge are inside, others outside.
  const bool topOrLeft = (dy == 0 && dx > 0) || dy < 0;
  // Values are integers, so lowering c by one turns the test for >= 0 into one for > 0.
  if (!topOrLeft) e.c -= 1;
  return e;
}

// Diffuse fills slots 0 to 3 and each texture set the next four, so component 2 of set 1 is slot
// 10.
void Attributes(const ScreenVertex& v, int texCoordSets, double* out) {
  for (int i = 0; i < 4; ++i) out[i] = v.diffuse[i];
  for (int set = 0; set < texCoordSets; ++set)
    for (int i = 0; i < 4; ++i) out[4 + 4 * set + i] = v.tex[set][i];
}

}  // namespace

bool TriangleSetup::Covers(int px, int py) const {
  // Pixel centres lie at whole coordinates, so no half pixel is added.
  const int64_t x = int64_t(px) << kSubPixelBits, y = int64_t(py) << kSubPixelBits;
  return edges[0].At(x, y) >= 0 && edges[1].At(x, y) >= 0 && edges[2].At(x, y) >= 0;
}

void TriangleSetup::Interpolate(int px, int py, double* out) const {
  const double ox = px - x0, oy = py - y0;
  const double inverseW = InverseW(ox, oy);
  for (int k = 0; k < attributeCount; ++k) out[k] = Attribute(k, ox, oy, inverseW);
}

TexelPlane TriangleSetup::MakeTexelPlane(int k, int size) const {
  TexelPlane plane;
  if (perspective) return plane;
  const double scale = double(size) * 256.0;
  // Moves the plane's origin to pixel (0, 0) and converts to 1/256 texels, less half a texel: with
  // size 64, a coordinate of 0.5 becomes 31.5 * 256 = 8064. The scaling by 2^32 below adds the
  // fraction bits for stepping.
  const double origin = ((base[k] - dx[k] * x0 - dy[k] * y0) * size - 0.5) * 256.0;
  const double perX = dx[k] * scale, perY = dy[k] * scale;
  // Bounds that keep origin + perX * px + perY * py inside 64 bits for any pixel of a target.
  if (!(std::fabs(origin) < 0x1p28 && std::fabs(perX) < 0x1p15 && std::fabs(perY) < 0x1p15)) return plane;
  plane.exact = true;
  plane.origin = std::llround(origin * 0x1p32);
  plane.perX = std::llround(perX * 0x1p32);
  plane.perY = std::llround(perY * 0x1p32);
  return plane;
}

namespace {

// Plain division truncates toward zero, which would shift spans at negative values: -7 / 2 gives
// -3, here -4.
int64_t FloorDiv(int64_t n, int64_t d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0)) ? 1 : 0); }

}  // namespace

void TriangleSetup::RowSpan(int py, int* left, int* right) const {
  int64_t from = INT32_MIN, to = INT32_MAX;  // inclusive
  for (const Edge& e : edges) {
    // The edge's value at column 0. Column x is inside where a * x + k >= 0: from -floor(k / a) on
    // for positive a, up to floor(k / -a) for negative a. A horizontal edge has no crossing, so k
    // itself is passed and its sign decides the whole row.
    const int64_t k = e.b * (int64_t(py) << kSubPixelBits) + e.c;
    const int64_t a = e.a << kSubPixelBits;
    NarrowByEdge(a, a == 0 ? k : FloorDiv(k, a > 0 ? a : -a), &from, &to);
  }
  SpanFromBounds(from, to, left, right);
}

RowSpanWalker::RowSpanWalker(const TriangleSetup& setup, int firstRow) {
  for (int i = 0; i < 3; ++i) {
    const Edge& e = setup.edges[i];
    EdgeStep& step = m_Edges[i];
    const int64_t k = e.b * (int64_t(firstRow) << kSubPixelBits) + e.c;
    const int64_t perRow = e.b << kSubPixelBits;
    const int64_t a = e.a << kSubPixelBits;
    step.sign = a > 0 ? 1 : a < 0 ? -1 : 0;
    step.divisor = a > 0 ? a : -a;
    if (step.sign == 0) {
      // A horizontal edge keeps its plain value as quotient, and zero remainders mean that it
      // never carries.
      step.quotient = k;
      step.remainder = 0;
      step.divisor = INT64_MAX;
      step.stepQuotient = perRow;
      step.stepRemainder = 0;
      continue;
    }
    step.quotient = FloorDiv(k, step.divisor);
    step.remainder = k - step.quotient * step.divisor;
    // Splitting the change per row like the start lets a row advance by additions and a carry.
    // With divisor 4, 7 is 1 rest 3 and -3 is -1 rest 1; their sum, 0 rest 4, carries to 1 rest 0,
    // which is 4.
    step.stepQuotient = FloorDiv(perRow, step.divisor);
    step.stepRemainder = perRow - step.stepQuotient * step.divisor;
  }
}

bool SetUpTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, DWORD cullMode,
                   int texCoordSets, TriangleSetup* setup) {
  const ScreenVertex* v[3] = {&a, &b, &c};
  int64_t fx[3], fy[3];
  for (int i = 0; i < 3; ++i) {
    fx[i] = ToFixed(v[i]->x);
    fy[i] = ToFixed(v[i]->y);
  }
  // Twice the signed area, positive for clockwise on a screen with y down.
  const int64_t area = (fx[1] - fx[0]) * (fy[2] - fy[0]) - (fy[1] - fy[0]) * (fx[2] - fx[0]);
  if (area == 0) return false;
  const bool clockwise = area > 0;
  if ((cullMode == D3DCULL_CCW && !clockwise) || (cullMode == D3DCULL_CW && clockwise)) return false;
  if (!clockwise) {
    // Culling has already used the winding; from here on vertices and fixed positions must be
    // swapped together, so that MakeEdge finds the inside on the right.
    std::swap(v[1], v[2]);
    std::swap(fx[1], fx[2]);
    std::swap(fy[1], fy[2]);
  }
  for (int i = 0; i < 3; ++i) setup->edges[i] = MakeEdge(fx[i], fy[i], fx[(i + 1) % 3], fy[(i + 1) % 3]);

  const int64_t minX = std::min({fx[0], fx[1], fx[2]}), maxX = std::max({fx[0], fx[1], fx[2]});
  const int64_t minY = std::min({fy[0], fy[1], fy[2]}), maxY = std::max({fy[0], fy[1], fy[2]});
  const int64_t one = 1 << kSubPixelBits;
  auto ceilDiv = [&](int64_t value) { return int((value + one - 1) >> kSubPixelBits); };
  // Right and bottom are exclusive: x from 2.25 to 5.5 gives 3 to 6, covering columns 3, 4 and 5.
  setup->bounds = {ceilDiv(minX), ceilDiv(minY), int(maxX >> kSubPixelBits) + 1, int(maxY >> kSubPixelBits) + 1};

  // Attribute planes in double, from the float positions.
  const double x0 = v[0]->x, y0 = v[0]->y;
  const double e1x = v[1]->x - x0, e1y = v[1]->y - y0, e2x = v[2]->x - x0, e2y = v[2]->y - y0;
  const double det = e1x * e2y - e2x * e1y;
  // Rounding to fixed point can give area to a triangle whose float positions have none, and the
  // planes divide by det.
  if (det == 0) return false;
  setup->x0 = x0;
  setup->y0 = y0;
  setup->perspective = !(v[0]->rhw == v[1]->rhw && v[1]->rhw == v[2]->rhw);
  setup->attributeCount = 4 + 4 * texCoordSets;
  auto plane = [&](double p0, double p1, double p2, double* base, double* dx, double* dy) {
    // Solves for the slopes that meet all three corners: edges (4, 0) and (0, 2) with values 0, 8
    // and 6 give dx 2 and dy 3.
    const double d1 = p1 - p0, d2 = p2 - p0;
    *base = p0;
    *dx = (d1 * e2y - d2 * e1y) / det;
    *dy = (d2 * e1x - d1 * e2x) / det;
  };
  double attributes[3][kAttributeCount];
  double weight[3];
  for (int i = 0; i < 3; ++i) {
    Attributes(*v[i], texCoordSets, attributes[i]);
    weight[i] = setup->perspective ? v[i]->rhw : 1.0;
  }
  plane(weight[0], weight[1], weight[2], &setup->wBase, &setup->wDx, &setup->wDy);
  // Attributes times rhw are linear on the screen, so they get planes, and dividing by the
  // interpolated weight restores them. Without perspective that weight is 1 everywhere.
  for (int k = 0; k < setup->attributeCount; ++k)
    plane(attributes[0][k] * weight[0], attributes[1][k] * weight[1], attributes[2][k] * weight[2],
          &setup->base[k], &setup->dx[k], &setup->dy[k]);
  return true;
}

}  // namespace vost::d3d8
