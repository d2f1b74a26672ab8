// The ends of a transition as the effects that draw captured pictures share them: at a level of 0
// or below only the old picture shows, at 1023 or above only the new one; and the colours of a
// picture that fades out or in with the level.
#pragma once

#include <optional>

#include "platform/d3d8/D3D8Types.h"
#include "sdk/graphics3d/Texture.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

inline constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFF;

// White at the opacity `alpha`, so that a picture keeps its colours.
constexpr D3DCOLOR WhiteWithAlpha(int alpha) { return (static_cast<D3DCOLOR>(alpha) << 24) | 0x00FFFFFF; }
// A picture leaving: opaque at level 0, clear at 1020..1023.
constexpr D3DCOLOR FadeOutColor(int level) { return WhiteWithAlpha(255 - (level >> 2)); }
// A picture arriving: clear at level 0, opaque at 1020..1023.
constexpr D3DCOLOR FadeInColor(int level) { return WhiteWithAlpha(level >> 2); }

inline bool DrawWhole(ITexture* picture) { return picture->Draw(0.0f, 0.0f, kOpaqueWhite); }

// The frame at the ends for an effect that draws the leaving old picture: the result of the frame,
// or nothing when the level lies between the ends and the effect draws it.
inline std::optional<bool> LeavingPictureEnds(ITexture* oldImage, int level) {
  if (level <= 0) return DrawWhole(oldImage);
  if (level >= 1023) return true;
  return std::nullopt;
}

// The same for an effect that draws the arriving new picture over the old scene.
inline std::optional<bool> ArrivingPictureEnds(ITexture* newImage, int level) {
  if (level <= 0) return true;
  if (level >= 1023) return DrawWhole(newImage);
  return std::nullopt;
}

// The plain cross-fade: the old picture whole, the new one over it at the level's opacity.
inline bool DrawCrossFade(ITexture* oldImage, ITexture* newImage, int level) {
  const bool drawnOld = DrawWhole(oldImage);
  return newImage->Draw(0.0f, 0.0f, FadeInColor(level)) && drawnOld;
}

// The same for an effect that draws both pictures.
inline std::optional<bool> BothPictureEnds(ITexture* oldImage, ITexture* newImage, int level) {
  if (level <= 0) return DrawWhole(oldImage);
  if (level >= 1023) return DrawWhole(newImage);
  return std::nullopt;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
