// The blind transitions: the new picture uncovered over the old scene in strips, either in strips
// of 32 pixels that all open at once or in sixteen slats that open one after another from one edge.
#pragma once

#include "sdk/graphics3d/transition/Trans3DBase.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

enum class BlindKind {
  kRows,              // 32-row strips, each opening downward
  kColumns,           // 32-column strips, each opening rightward
  kSlatsFromTop,      // sixteen slats, each opening downward
  kSlatsFromLeft,     // each opening rightward
  kSlatsFromBottom,   // each opening upward
  kSlatsFromRight,    // each opening leftward
};

// One frame: false for a null argument or, for the slats, a picture under 16 pixels across them.
bool DrawBlind(CD3DDevice* device, ITexture* newImage, int level, BlindKind kind, bool fading);

template <BlindKind Kind, bool Fading>
class CTrans3DBlindOf : public CTrans3DDrawModeOf<Trans3DDrawMode_New> {
 public:
  bool DrawNew(CD3DDevice* device, ITexture* newImage, int level) override {
    return DrawBlind(device, newImage, level, Kind, Fading);
  }
};

class CTrans3DBlind1 : public CTrans3DBlindOf<BlindKind::kRows, false> {};
class CTrans3DBlindFade1 : public CTrans3DBlindOf<BlindKind::kRows, true> {};
class CTrans3DBlind2 : public CTrans3DBlindOf<BlindKind::kColumns, false> {};
class CTrans3DBlindFade2 : public CTrans3DBlindOf<BlindKind::kColumns, true> {};
class CTrans3DBlind3 : public CTrans3DBlindOf<BlindKind::kSlatsFromTop, false> {};
class CTrans3DBlindFade3 : public CTrans3DBlindOf<BlindKind::kSlatsFromTop, true> {};
class CTrans3DBlind4 : public CTrans3DBlindOf<BlindKind::kSlatsFromLeft, false> {};
class CTrans3DBlindFade4 : public CTrans3DBlindOf<BlindKind::kSlatsFromLeft, true> {};
class CTrans3DBlind5 : public CTrans3DBlindOf<BlindKind::kSlatsFromBottom, false> {};
class CTrans3DBlindFade5 : public CTrans3DBlindOf<BlindKind::kSlatsFromBottom, true> {};
class CTrans3DBlind6 : public CTrans3DBlindOf<BlindKind::kSlatsFromRight, false> {};
class CTrans3DBlindFade6 : public CTrans3DBlindOf<BlindKind::kSlatsFromRight, true> {};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
