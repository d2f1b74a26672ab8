// The wave transitions: a picture cut into strips four pixels thick, each pushed sideways (rows)
// or up and down (columns) along a sine wave that travels with the level while the picture fades.
#pragma once

#include "sdk/graphics3d/transition/Trans3DBase.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

enum class WavePictures {
  kOld,   // the old picture waving out over the new scene
  kNew,   // the new picture waving in over the old scene
  kBoth,  // both, cross-faded over black at twice the spatial frequency
};

// One frame; `oldImage` or `newImage` may be null where the pictures leave it out.
bool DrawWave(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level, WavePictures pictures,
              bool columns);

template <bool Columns>
class CTrans3DWaveOld : public CTrans3DDrawModeOf<Trans3DDrawMode_Old> {
 public:
  bool DrawOld(CD3DDevice* device, ITexture* oldImage, int level) override {
    return oldImage && DrawWave(device, oldImage, nullptr, level, WavePictures::kOld, Columns);
  }
};

template <bool Columns>
class CTrans3DWaveNew : public CTrans3DDrawModeOf<Trans3DDrawMode_New> {
 public:
  bool DrawNew(CD3DDevice* device, ITexture* newImage, int level) override {
    return newImage && DrawWave(device, nullptr, newImage, level, WavePictures::kNew, Columns);
  }
};

template <bool Columns>
class CTrans3DWaveBoth : public CTrans3DDrawModeOf<Trans3DDrawMode_Both> {
 public:
  bool DrawBoth(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level) override {
    return oldImage && newImage && DrawWave(device, oldImage, newImage, level, WavePictures::kBoth, Columns);
  }
};

class CTrans3DWave1 : public CTrans3DWaveOld<false> {};
class CTrans3DWave2 : public CTrans3DWaveNew<false> {};
class CTrans3DWave3 : public CTrans3DWaveBoth<false> {};
class CTrans3DWave4 : public CTrans3DWaveOld<true> {};
class CTrans3DWave5 : public CTrans3DWaveNew<true> {};
class CTrans3DWave6 : public CTrans3DWaveBoth<true> {};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
