// The blur transitions: the old picture blurs more and more while the new picture, blurred at
// first, sharpens and fades in over it; along the rows, the columns or both. Cards that run the
// Gaussian passes blur quarter-size copies of the pictures; the others smear the pictures by
// squeezing and stretching them with linear filtering.
#pragma once

#include "sdk/graphics3d/transition/Trans3DBase.h"
#include "sdk/graphics3d/transition/Trans3DSqueeze.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// One frame; false for a null argument or when the stretch path cannot have the render target.
// Without room in the texture pool for the blur's scratch textures the frame is a plain
// cross-fade, and the next frame tries the blur again.
bool DrawBlur(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level, SqueezeAxes axes);

template <SqueezeAxes Axes>
class CTrans3DBlurOf : public CTrans3DDrawModeOf<Trans3DDrawMode_Both> {
 public:
  bool DrawBoth(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level) override {
    return DrawBlur(device, oldImage, newImage, level, Axes);
  }
};

class CTrans3DBlur1 : public CTrans3DBlurOf<SqueezeAxes::kWidth> {};
class CTrans3DBlur2 : public CTrans3DBlurOf<SqueezeAxes::kHeight> {};
class CTrans3DBlur3 : public CTrans3DBlurOf<SqueezeAxes::kBoth> {};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
