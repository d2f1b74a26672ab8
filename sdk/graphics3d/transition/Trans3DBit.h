// The dissolve transitions: the old picture vanishes over the new scene in 4x4-pixel patterns,
// drawn in software each frame (ordered dither, spiral, or random blocks drawn afresh every frame).
#pragma once

#include "sdk/graphics3d/transition/Trans3DBase.h"
#include "sdk/graphics3d/transition/TransBltSurface.h"
#include "sdk/graphics3d/transition/TransScratch.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

using TransBltSurfaceAtEntry = bool (*)(Graphics2D::ISurface* src, Graphics2D::ISurface* dst, bool flag,
                                        int32_t level, LONG x, LONG y);

// One frame: the old picture copied into the scratch's lockable surface, its still visible cells
// transferred into the scratch's texture, cleared first, through `entry`, and that texture drawn
// over the new scene. False, with nothing drawn, when a buffer cannot be made or the transfer fails.
bool DrawDissolve(CD3DDevice* device, ITexture* oldImage, int level, TransBltSurfaceAtEntry entry,
                  CTransScratch& scratch);

template <TransBltSurfaceAtEntry Entry>
class CTrans3DBitOf : public CTrans3DDrawModeOf<Trans3DDrawMode_Old> {
 public:
  bool DrawOld(CD3DDevice* device, ITexture* oldImage, int level) override {
    return DrawDissolve(device, oldImage, level, Entry, m_Scratch);
  }

 private:
  CTransScratch m_Scratch;
};

class CTrans3DBit1 : public CTrans3DBitOf<&TransBit1BltSurfaceAt> {};
class CTrans3DBit2 : public CTrans3DBitOf<&TransBit2BltSurfaceAt> {};
class CTrans3DBit3 : public CTrans3DBitOf<&TransBit3BltSurfaceAt> {};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
