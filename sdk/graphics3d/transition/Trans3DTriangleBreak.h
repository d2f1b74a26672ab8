// The triangle-break transitions: a picture cut into 64-pixel squares, each halved along its
// diagonal, whose triangles spin and fly apart (the old picture leaving) or fly in and settle (the
// new picture arriving, the same motion played backwards).
#pragma once

#include "sdk/graphics3d/transition/Trans3DBase.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

enum class TriangleBreakMotion {
  kRadialBurst,    // every square straight away from the screen centre
  kRandomScatter,  // every triangle in a random direction of its own
};

struct TriangleBreakStyle {
  bool arriving;  // the new picture (DrawNew) rather than the old one (DrawOld)
  TriangleBreakMotion motion;
  bool fading;
};

// One frame of a triangle break. Every frame follows from the level alone: the generator is
// seeded afresh on each draw, so each triangle keeps its spin and direction.
bool DrawTriangleBreak(CD3DDevice* device, ITexture* picture, int level, const TriangleBreakStyle& style);

template <TriangleBreakMotion Motion, bool Fading>
class CTrans3DTriangleBreakLeaving : public CTrans3DDrawModeOf<Trans3DDrawMode_Old> {
 public:
  bool DrawOld(CD3DDevice* device, ITexture* oldImage, int level) override {
    return DrawTriangleBreak(device, oldImage, level, {false, Motion, Fading});
  }
};

template <TriangleBreakMotion Motion, bool Fading>
class CTrans3DTriangleBreakArriving : public CTrans3DDrawModeOf<Trans3DDrawMode_New> {
 public:
  bool DrawNew(CD3DDevice* device, ITexture* newImage, int level) override {
    return DrawTriangleBreak(device, newImage, level, {true, Motion, Fading});
  }
};

class CTrans3DTriangleBreak1 : public CTrans3DTriangleBreakLeaving<TriangleBreakMotion::kRadialBurst, false> {};
class CTrans3DTriangleBreakFade1 : public CTrans3DTriangleBreakLeaving<TriangleBreakMotion::kRadialBurst, true> {};
class CTrans3DTriangleBreak2 : public CTrans3DTriangleBreakArriving<TriangleBreakMotion::kRadialBurst, false> {};
class CTrans3DTriangleBreakFade2 : public CTrans3DTriangleBreakArriving<TriangleBreakMotion::kRadialBurst, true> {};
class CTrans3DTriangleBreak3 : public CTrans3DTriangleBreakLeaving<TriangleBreakMotion::kRandomScatter, false> {};
class CTrans3DTriangleBreakFade3 : public CTrans3DTriangleBreakLeaving<TriangleBreakMotion::kRandomScatter, true> {};
class CTrans3DTriangleBreak4 : public CTrans3DTriangleBreakArriving<TriangleBreakMotion::kRandomScatter, false> {};
class CTrans3DTriangleBreakFade4 : public CTrans3DTriangleBreakArriving<TriangleBreakMotion::kRandomScatter, true> {};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
