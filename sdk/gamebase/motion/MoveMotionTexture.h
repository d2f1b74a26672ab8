// The move motions (kinds 26 to 37): the texture hops vertically by up to half its height along
// a stretch of the sine table while it comes in, plain or with a fade. A table row gives each
// member's counter range and offset curve.
#pragma once

#include "sdk/gamebase/motion/MotionTextureBase.h"

namespace VostGameSDK4th::GameBase {

// dy = (sign x half x T((v >> shift) + phase)) >> 16, with T the integer sine table.
struct MoveCurve {
  int end;
  int shift;
  int phase;
  int sign;
};
extern const MoveCurve kMoveCurves[6];

class CMoveMotionTexture : public CCounterMotionTexture {
 public:
  CMoveMotionTexture(const MoveCurve& curve, bool fade);
  void DrawIn(const D3DMATRIX* matrix) override;

 private:
  const MoveCurve& m_Curve;
  const bool m_Fade;
  CLinearCounter m_Counter;
  CLinearCounter m_FadeCounter;
};

template <int kNumber, bool kFade>
class CMoveMotionTextureOf : public CMoveMotionTexture {
 public:
  CMoveMotionTextureOf() : CMoveMotionTexture(kMoveCurves[kNumber - 1], kFade) {}
};

using CMove1MotionTexture = CMoveMotionTextureOf<1, false>;
using CMoveFade1MotionTexture = CMoveMotionTextureOf<1, true>;
using CMove2MotionTexture = CMoveMotionTextureOf<2, false>;
using CMoveFade2MotionTexture = CMoveMotionTextureOf<2, true>;
using CMove3MotionTexture = CMoveMotionTextureOf<3, false>;
using CMoveFade3MotionTexture = CMoveMotionTextureOf<3, true>;
using CMove4MotionTexture = CMoveMotionTextureOf<4, false>;
using CMoveFade4MotionTexture = CMoveMotionTextureOf<4, true>;
using CMove5MotionTexture = CMoveMotionTextureOf<5, false>;
using CMoveFade5MotionTexture = CMoveMotionTextureOf<5, true>;
using CMove6MotionTexture = CMoveMotionTextureOf<6, false>;
using CMoveFade6MotionTexture = CMoveMotionTextureOf<6, true>;

}  // namespace VostGameSDK4th::GameBase
