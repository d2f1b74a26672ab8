// The fade, zoom and rotate motions (kinds 1 to 25 and 38 to 41). The zooms differ only in
// their counter range, pivot and scale curves, which a table row gives; each zoom and rotation
// comes plain and with a fade.
#pragma once

#include "sdk/gamebase/motion/MotionTextureBase.h"

namespace VostGameSDK4th::GameBase {

// Opacity 0 to alpha.
class CFadeMotionTexture : public CCounterMotionTexture {
 public:
  CFadeMotionTexture() { _Track(&m_Counter, 0, 256); }
  void DrawIn(const D3DMATRIX* matrix) override;

 private:
  CLinearCounter m_Counter;
};

// One zoom: the counter range, the pivot as fractions of the width and height, and the scale
// factors as functions of the counter value.
struct ZoomCurve {
  int start, end;
  float pivotX, pivotY;
  float (*scaleX)(int v);
  float (*scaleY)(int v);
};
extern const ZoomCurve kZoomCurves[12];

class CZoomMotionTexture : public CCounterMotionTexture {
 public:
  CZoomMotionTexture(const ZoomCurve& curve, bool fade);
  void DrawIn(const D3DMATRIX* matrix) override;

 private:
  const ZoomCurve& m_Curve;
  const bool m_Fade;
  CLinearCounter m_Counter;
  CLinearCounter m_FadeCounter;
};

template <int kNumber, bool kFade>
class CZoomMotionTextureOf : public CZoomMotionTexture {
 public:
  CZoomMotionTextureOf() : CZoomMotionTexture(kZoomCurves[kNumber - 1], kFade) {}
};

using CZoom1MotionTexture = CZoomMotionTextureOf<1, false>;
using CZoomFade1MotionTexture = CZoomMotionTextureOf<1, true>;
using CZoom2MotionTexture = CZoomMotionTextureOf<2, false>;
using CZoomFade2MotionTexture = CZoomMotionTextureOf<2, true>;
using CZoom3MotionTexture = CZoomMotionTextureOf<3, false>;
using CZoomFade3MotionTexture = CZoomMotionTextureOf<3, true>;
using CZoom4MotionTexture = CZoomMotionTextureOf<4, false>;
using CZoomFade4MotionTexture = CZoomMotionTextureOf<4, true>;
using CZoom5MotionTexture = CZoomMotionTextureOf<5, false>;
using CZoomFade5MotionTexture = CZoomMotionTextureOf<5, true>;
using CZoom6MotionTexture = CZoomMotionTextureOf<6, false>;
using CZoomFade6MotionTexture = CZoomMotionTextureOf<6, true>;
using CZoom7MotionTexture = CZoomMotionTextureOf<7, false>;
using CZoomFade7MotionTexture = CZoomMotionTextureOf<7, true>;
using CZoom8MotionTexture = CZoomMotionTextureOf<8, false>;
using CZoomFade8MotionTexture = CZoomMotionTextureOf<8, true>;
using CZoom9MotionTexture = CZoomMotionTextureOf<9, false>;
using CZoomFade9MotionTexture = CZoomMotionTextureOf<9, true>;
using CZoom10MotionTexture = CZoomMotionTextureOf<10, false>;
using CZoomFade10MotionTexture = CZoomMotionTextureOf<10, true>;
using CZoom11MotionTexture = CZoomMotionTextureOf<11, false>;
using CZoomFade11MotionTexture = CZoomMotionTextureOf<11, true>;
using CZoom12MotionTexture = CZoomMotionTextureOf<12, false>;
using CZoomFade12MotionTexture = CZoomMotionTextureOf<12, true>;

// Two turns about the centre, slowing to upright, while the scale runs from 0 (kind 1) or
// 2 (kind 2) to 1.
class CRotateMotionTexture : public CCounterMotionTexture {
 public:
  CRotateMotionTexture(bool fromDouble, bool fade);
  void DrawIn(const D3DMATRIX* matrix) override;

 private:
  const bool m_FromDouble;
  const bool m_Fade;
  CLinearCounter m_Counter;
  CLinearCounter m_ScaleCounter;
  CLinearCounter m_FadeCounter;
};

template <bool kFromDouble, bool kFade>
class CRotateMotionTextureOf : public CRotateMotionTexture {
 public:
  CRotateMotionTextureOf() : CRotateMotionTexture(kFromDouble, kFade) {}
};

using CRotate1MotionTexture = CRotateMotionTextureOf<false, false>;
using CRotateFade1MotionTexture = CRotateMotionTextureOf<false, true>;
using CRotate2MotionTexture = CRotateMotionTextureOf<true, false>;
using CRotateFade2MotionTexture = CRotateMotionTextureOf<true, true>;

}  // namespace VostGameSDK4th::GameBase
