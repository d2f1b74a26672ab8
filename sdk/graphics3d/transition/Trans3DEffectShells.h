// The effect classes whose draws come with the break, blind, mosaic, wave, blur, dissolve and
// noise transitions. Until then each reports its draw mode and its draw
// is the base's (false, nothing drawn).
#pragma once

#include "sdk/graphics3d/transition/Trans3DBase.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

#define VOST_TRANS3D_SHELLS(X)                                                                              \
  X(Bit1, 1) X(Bit2, 1) X(Bit3, 1) X(Mosaic1, 3) X(MosaicFade1, 3) X(Mosaic2, 3)           \
  X(MosaicFade2, 3) X(Mosaic3, 3) X(MosaicFade3, 3) X(Wave1, 1) X(Wave2, 2) X(Wave3, 3) X(Wave4, 1)         \
  X(Wave5, 2) X(Wave6, 3) X(TriangleBreak1, 1) X(TriangleBreakFade1, 1) X(TriangleBreak2, 2)                \
  X(TriangleBreakFade2, 2) X(TriangleBreak3, 1) X(TriangleBreakFade3, 1) X(TriangleBreak4, 2)               \
  X(TriangleBreakFade4, 2) X(Blur1, 3) X(Blur2, 3) X(Blur3, 3) X(Blind1, 2) X(BlindFade1, 2) X(Blind2, 2)   \
  X(BlindFade2, 2) X(Blind3, 2) X(BlindFade3, 2) X(Blind4, 2) X(BlindFade4, 2) X(Blind5, 2)                 \
  X(BlindFade5, 2) X(Blind6, 2) X(BlindFade6, 2) X(ZyamiZyami1, 3) X(ZyamiZyami2, 3)

#define VOST_TRANS3D_SHELL_CLASS(name, mode) \
  class CTrans3D##name : public CTrans3DDrawModeOf<mode> {};
VOST_TRANS3D_SHELLS(VOST_TRANS3D_SHELL_CLASS)
#undef VOST_TRANS3D_SHELL_CLASS

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
