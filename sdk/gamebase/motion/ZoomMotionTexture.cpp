/*
 * Draws a picture part-way through a fade, zoom or rotation. Each draw reads counters that the
 * constructors set up with _Track, turns their values into an opacity, scale factors or a table
 * angle, puts any zoom or turn in front of the placement from _Placed, and hands the result to
 * _DrawRect. Zooms and rotations take their opacity from a second counter, 0 to 256, when built
 * with a fade. Sine table positions run 512 to a turn, so adding 128 gives the cosine.
 */
#include "sdk/gamebase/motion/ZoomMotionTexture.h"

#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/gamebase/texture/TextureFilter.h"

namespace VostGameSDK4th::GameBase {

using Base::Math::Identity;
using Base::Math::MatrixProduct;
using Base::Math::Scaling;
using Base::Math::ScalingAbout;
using Base::Math::Translation;
using Base::Math::CSinTable;
using Base::Math::GetSinTable16;

namespace {

constexpr int kFadeEnd = 256;

float S(int i) { return GetSinTable16(i); }
float One(int) { return 1.0f; }
float Grow(int v) { return float(v) / 1024.0f; }
float Shrink(int v) { return float(1024 - v) / 1024.0f + 1.0f; }
float Pulse7Cos(int v) { return 1.0f + 0.7f * S(v + 128); }
float Swing6Sin(int v) { return 1.0f + 0.6f * S(v); }
float Swing6Neg(int v) { return 1.0f + 0.6f * S(v + 256); }
float FullCos(int v) { return 1.0f + S(v + 128); }
float FullNegCos(int v) { return 1.0f + S(v + 384); }
float Sine(int v) { return S(v); }

}  // namespace

// Zoom n uses row n - 1. Every row's two functions reach 1 at its end value, so the motion
// finishes at the plain size; a row that did not would make the picture jump there. Pulse7Cos over
// 0..384 gives 1.7, 1, 0.3 and 1 at v 0, 128, 256 and 384; over 256..640 it starts at 0.3 and
// peaks at 1.7 at v 512.
const ZoomCurve kZoomCurves[12] = {
    {0, 1024, 0.5f, 0.5f, Grow, Grow},           {0, 1024, 0.5f, 0.5f, Shrink, Shrink},
    {0, 384, 0.5f, 0.5f, Pulse7Cos, Pulse7Cos},  {256, 640, 0.5f, 0.5f, Pulse7Cos, Pulse7Cos},
    {0, 512, 0.5f, 0.5f, Swing6Sin, Swing6Neg},  {0, 512, 0.5f, 0.5f, Swing6Neg, Swing6Sin},
    {0, 128, 0.5f, 0.5f, FullCos, FullNegCos},   {0, 128, 0.5f, 0.5f, FullNegCos, FullCos},
    {0, 128, 0.5f, 0.0f, One, Sine},             {0, 128, 0.5f, 1.0f, One, Sine},
    {0, 128, 0.0f, 0.5f, Sine, One},             {0, 128, 1.0f, 0.5f, Sine, One},
};

void CFadeMotionTexture::DrawIn(const D3DMATRIX* matrix) {
  if (!GetTexture()) return;
  const D3DMATRIX placed = _Placed(matrix);
  SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  _DrawRect(placed, _FadeColor(m_Counter.GetValue()));
  // Left linear: callers reset it.
  SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
}

// The curve is kept by reference and must outlive the motion, as the rows of kZoomCurves do.
CZoomMotionTexture::CZoomMotionTexture(const ZoomCurve& curve, bool fade) : m_Curve(curve), m_Fade(fade) {
  _Track(&m_Counter, curve.start, curve.end);
  if (fade) _Track(&m_FadeCounter, 0, kFadeEnd);
}

void CZoomMotionTexture::DrawIn(const D3DMATRIX* matrix) {
  if (!GetTexture()) return;
  const RECT r = GetSrcRect();
  const int v = m_Counter.GetValue();
  const D3DMATRIX zoom = ScalingAbout(m_Curve.scaleX(v), m_Curve.scaleY(v), float(r.right - r.left) * m_Curve.pivotX,
                                      float(r.bottom - r.top) * m_Curve.pivotY);
  // The zoom goes first because its pivot is in the picture's own pixels; after the placement it
  // would scale the position too.
  const D3DMATRIX placed = MatrixProduct(zoom, _Placed(matrix));
  SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  _DrawRect(placed, m_Fade ? _FadeColor(m_FadeCounter.GetValue()) : _Color());
  SetCurrentTextureFilter(kPointFilter, kPointFilter);
}

CRotateMotionTexture::CRotateMotionTexture(bool fromDouble, bool fade) : m_FromDouble(fromDouble), m_Fade(fade) {
  _Track(&m_Counter, 0, 1024);
  _Track(&m_ScaleCounter, 0, 1024);
  if (fade) _Track(&m_FadeCounter, 0, kFadeEnd);
}

void CRotateMotionTexture::DrawIn(const D3DMATRIX* matrix) {
  if (!GetTexture()) return;
  const RECT r = GetSrcRect();
  const float px = float(r.right - r.left) * 0.5f, py = float(r.bottom - r.top) * 0.5f;
  // A quarter sine of the progress, in whole table units: 0 .. 1024 (two turns).
  const int angle = (CSinTable::Sin(m_Counter.GetValue() / 8) << 10) >> 16;
  // Halfway, counter 512 gives angle 724: one full turn and about 149 degrees.
  const float c = S(angle + 128), s = S(angle);
  D3DMATRIX rotation = Identity();
  rotation._11 = c;
  rotation._12 = s;
  rotation._21 = -s;
  rotation._22 = c;
  // The scale runs evenly while the turn slows: at 512 it is 0.5 or 1.5.
  const int u = m_ScaleCounter.GetValue();
  const float scale = m_FromDouble ? Shrink(u) : Grow(u);
  // Pivot out, turn, scale, pivot back; then the placement.
  const D3DMATRIX turn = MatrixProduct(
      MatrixProduct(MatrixProduct(Translation(-px, -py), rotation), Scaling(scale, scale)), Translation(px, py));
  const D3DMATRIX placed = MatrixProduct(turn, _Placed(matrix));
  SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  _DrawRect(placed, m_Fade ? _FadeColor(m_FadeCounter.GetValue()) : _Color());
  SetCurrentTextureFilter(kPointFilter, kPointFilter);
}

}  // namespace VostGameSDK4th::GameBase
