// What the front scenes share: their pictures loaded as 32-bit managed textures without a colour
// key, and drawn on the 1280-wide design grid under a uniform scale.
#pragma once

#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/graphics3d/TextureMulti.h"

namespace Velmora {

using CScenePicture = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;

// A missing file leaves the picture empty; drawing it then draws nothing. Only drawn, so a
// picture another live scene holds (the frame over every menu) is shared, not decoded again.
inline bool LoadScenePicture(CScenePicture& picture, const char* file) {
  return picture.CreateSharedFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

inline D3DCOLOR AlphaColor(int alpha) { return D3DCOLOR(alpha & 0xFF) << 24 | 0xFFFFFF; }

// The picture's top-left corner at design (x, y), everything scaled by s.
inline void DrawScenePicture(CScenePicture& picture, float s, float x, float y, int alpha = 255) {
  const D3DMATRIX scale = VostGameSDK4th::GameBase::Scaling(s, s);
  picture.DrawTransform(&scale, x, y, AlphaColor(alpha));
}

// The scale s, then the design position (x, y) scaled: for cell draws, which take their
// position from the matrix.
inline D3DMATRIX PlacedScale(float s, float x, float y) {
  using namespace VostGameSDK4th::GameBase;
  return MatrixProduct(Scaling(s, s), Translation(x * s, y * s));
}

// Linear filtering while a scaled screen draws, point filtering again when it leaves.
class CLinearFilterScope {
 public:
  CLinearFilterScope() { VostGameSDK4th::GameBase::SetCurrentTextureFilter(2, 2); }
  ~CLinearFilterScope() { VostGameSDK4th::GameBase::SetCurrentTextureFilter(1, 1); }
  CLinearFilterScope(const CLinearFilterScope&) = delete;
  CLinearFilterScope& operator=(const CLinearFilterScope&) = delete;
};

// The band under the 720-pixel-high picture in a 4:3 window (aspect class 1).
inline void DrawLowerBand(CScenePicture& band, float s, int aspectClass) {
  if (aspectClass == 1) DrawScenePicture(band, s, 0, 720);
}

}  // namespace Velmora
