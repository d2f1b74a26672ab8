// The empty transition, the cross-fade, the colour flash and its fade, and the zoom and
// rotate-zoom families.
#pragma once

#include <cstdint>

#include "sdk/graphics3d/transition/Trans3DBase.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// The colours of the flash, written by the talk player's flush command before it starts one.
struct FlushColorDataRecord {
  uint32_t Color = 0xFFFFFFFF;      // what CTrans3DFlush clears to
  uint32_t FadeColor = 0xFFFFFFFF;  // what CTrans3DFlushFade drew last
  int32_t Red = 255, Green = 255, Blue = 255;  // CTrans3DFlushFade's colour; low bytes only
};
extern FlushColorDataRecord FlushColorData;

// Nothing drawn: the new scene shows at once.
class CTrans3DNone : public CTrans3DDrawModeOf<Trans3DDrawMode_Direct> {
 public:
  bool DrawDirect(CD3DDevice* device, int level) override;
};

// The whole target cleared to the flush colour, whatever the level.
class CTrans3DFlush : public CTrans3DDrawModeOf<Trans3DDrawMode_Direct> {
 public:
  bool DrawDirect(CD3DDevice* device, int level) override;
};

// The new scene under a full-screen rectangle of the flush colour; the level is its opacity
// (0..255, the fade transition's counter).
class CTrans3DFlushFade : public CTrans3DDrawModeOf<Trans3DDrawMode_Direct> {
 public:
  bool DrawDirect(CD3DDevice* device, int level) override;
};

// The old picture over the new one, fading out. Its draw needs the picture interface.
class CTrans3DFade : public CTrans3DDrawModeOf<Trans3DDrawMode_Old> {};

// The zoom and rotate-zoom families: a whole picture scaled (and turned) about its centre.
// Their draws need the picture interface.
class CTrans3DZoom1 : public CTrans3DDrawModeOf<Trans3DDrawMode_New> {};
class CTrans3DZoomFade1 : public CTrans3DDrawModeOf<Trans3DDrawMode_New> {};
class CTrans3DZoom2 : public CTrans3DDrawModeOf<Trans3DDrawMode_Old> {};
class CTrans3DZoomFade2 : public CTrans3DDrawModeOf<Trans3DDrawMode_Old> {};
class CTrans3DZoom3 : public CTrans3DDrawModeOf<Trans3DDrawMode_Both> {};
class CTrans3DRotateZoom1 : public CTrans3DDrawModeOf<Trans3DDrawMode_New> {};
class CTrans3DRotateZoomFade1 : public CTrans3DDrawModeOf<Trans3DDrawMode_New> {};
class CTrans3DRotateZoom2 : public CTrans3DDrawModeOf<Trans3DDrawMode_Old> {};
class CTrans3DRotateZoomFade2 : public CTrans3DDrawModeOf<Trans3DDrawMode_Old> {};
class CTrans3DRotateZoom3 : public CTrans3DDrawModeOf<Trans3DDrawMode_New> {};
class CTrans3DRotateZoomFade3 : public CTrans3DDrawModeOf<Trans3DDrawMode_New> {};
class CTrans3DRotateZoom4 : public CTrans3DDrawModeOf<Trans3DDrawMode_Old> {};
class CTrans3DRotateZoomFade4 : public CTrans3DDrawModeOf<Trans3DDrawMode_Old> {};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
