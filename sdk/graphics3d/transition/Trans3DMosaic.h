// The mosaic transitions: the old picture coarsens into blocks that grow until the middle of the
// transition, then the new picture resolves from equally coarse blocks; the Fade members coarsen
// both pictures and cross-fade them.
#pragma once

#include "sdk/graphics3d/transition/Trans3DBase.h"
#include "sdk/graphics3d/transition/Trans3DSqueeze.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// One frame; false for a null argument or when the render target cannot be had.
bool DrawMosaic(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level, SqueezeAxes axes, bool fading);

template <SqueezeAxes Axes, bool Fading>
class CTrans3DMosaicOf : public CTrans3DDrawModeOf<Trans3DDrawMode_Both> {
 public:
  bool DrawBoth(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level) override {
    return DrawMosaic(device, oldImage, newImage, level, Axes, Fading);
  }
};

class CTrans3DMosaic1 : public CTrans3DMosaicOf<SqueezeAxes::kWidth, false> {};
class CTrans3DMosaicFade1 : public CTrans3DMosaicOf<SqueezeAxes::kWidth, true> {};
class CTrans3DMosaic2 : public CTrans3DMosaicOf<SqueezeAxes::kHeight, false> {};
class CTrans3DMosaicFade2 : public CTrans3DMosaicOf<SqueezeAxes::kHeight, true> {};
class CTrans3DMosaic3 : public CTrans3DMosaicOf<SqueezeAxes::kBoth, false> {};
class CTrans3DMosaicFade3 : public CTrans3DMosaicOf<SqueezeAxes::kBoth, true> {};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
