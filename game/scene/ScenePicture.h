// What the front scenes share: their pictures loaded as 32-bit managed textures without a colour
// key, and drawn on the 1280-wide design grid under a uniform scale.
#pragma once

#include "game/widget/ScenePictureFiles.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/graphics3d/TextureMulti.h"

namespace Velmora {

using CScenePicture = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;

// The menus' way of loading a picture (a missing file leaves it empty; drawing it then draws
// nothing; shared with another live scene's picture of the same file).
using ::LoadScenePicture;

inline D3DCOLOR AlphaColor(int alpha) { return D3DCOLOR(alpha & 0xFF) << 24 | 0xFFFFFF; }

// The picture's top-left corner at design (x, y), everything scaled by s.
inline void DrawScenePicture(CScenePicture& picture, float s, float x, float y, int alpha = 255) {
  const D3DMATRIX scale = VostGameSDK4th::Base::Math::Scaling(s, s);
  picture.DrawTransform(&scale, x, y, AlphaColor(alpha));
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
