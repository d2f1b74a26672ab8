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

// The old picture over the new one, fading out.
class CTrans3DFade : public CTrans3DDrawModeOf<Trans3DDrawMode_Old> {
 public:
  bool DrawOld(CD3DDevice* device, ITexture* oldImage, int level) override;
};

// How a whole picture moves about its centre: scaled, scaled and spun, or scaled, spun and
// tumbled about the horizontal and vertical axes.
enum class PictureMotion { kZoom, kRotateZoom, kTumbleZoom };

// One frame of a picture moving about its centre: the new picture appearing (over the old scene)
// or the old one vanishing (over the new scene), optionally fading with the level.
bool DrawPictureMotion(CD3DDevice* device, ITexture* picture, int level, bool appears, PictureMotion motion,
                       bool fades);

// The zoom and rotate-zoom families: the new-picture members draw in DrawNew, the old-picture
// members in DrawOld.
template <int Mode, PictureMotion Motion, bool Fades>
class CTrans3DPictureMotion : public CTrans3DDrawModeOf<Mode> {
  static_assert(Mode == Trans3DDrawMode_New || Mode == Trans3DDrawMode_Old);

 public:
  bool DrawNew(CD3DDevice* device, ITexture* newImage, int level) override {
    return Mode == Trans3DDrawMode_New && DrawPictureMotion(device, newImage, level, true, Motion, Fades);
  }
  bool DrawOld(CD3DDevice* device, ITexture* oldImage, int level) override {
    return Mode == Trans3DDrawMode_Old && DrawPictureMotion(device, oldImage, level, false, Motion, Fades);
  }
};

#define VOST_TRANS3D_MOTION(name, mode, motion, fades) \
  class CTrans3D##name : public CTrans3DPictureMotion<Trans3DDrawMode_##mode, PictureMotion::motion, fades> {};
VOST_TRANS3D_MOTION(Zoom1, New, kZoom, false)
VOST_TRANS3D_MOTION(ZoomFade1, New, kZoom, true)
VOST_TRANS3D_MOTION(Zoom2, Old, kZoom, false)
VOST_TRANS3D_MOTION(ZoomFade2, Old, kZoom, true)
VOST_TRANS3D_MOTION(RotateZoom1, New, kRotateZoom, false)
VOST_TRANS3D_MOTION(RotateZoomFade1, New, kRotateZoom, true)
VOST_TRANS3D_MOTION(RotateZoom2, Old, kRotateZoom, false)
VOST_TRANS3D_MOTION(RotateZoomFade2, Old, kRotateZoom, true)
VOST_TRANS3D_MOTION(RotateZoom3, New, kTumbleZoom, false)
VOST_TRANS3D_MOTION(RotateZoomFade3, New, kTumbleZoom, true)
VOST_TRANS3D_MOTION(RotateZoom4, Old, kTumbleZoom, false)
VOST_TRANS3D_MOTION(RotateZoomFade4, Old, kTumbleZoom, true)
#undef VOST_TRANS3D_MOTION

// The old picture zooms in while the new one shrinks from half again its size and fades in.
class CTrans3DZoom3 : public CTrans3DDrawModeOf<Trans3DDrawMode_Both> {
 public:
  bool DrawBoth(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level) override;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
