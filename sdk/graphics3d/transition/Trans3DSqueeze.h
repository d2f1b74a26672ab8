// Coarsening a captured picture through the render target: the picture drawn reduced into the
// target's top-left corner, that corner copied back into the picture, and the reduced corner drawn
// enlarged over the whole target. With point sampling the enlargement gives blocks (the mosaics),
// with linear sampling a smear (the blur transitions' stretch path). The captured picture loses
// its corner; the driver captures it afresh every frame.
#pragma once

#include <algorithm>

#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/Texture.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

enum class SqueezeAxes { kWidth, kHeight, kBoth };

// A factor of 0 or less acts as 1.
constexpr int SqueezeFactor(int factor) { return std::max(factor, 1); }

inline SIZE SqueezedSize(SIZE size, int factor, SqueezeAxes axes) {
  return {axes == SqueezeAxes::kHeight ? size.cx : size.cx / factor,
          axes == SqueezeAxes::kWidth ? size.cy : size.cy / factor};
}

inline RECTF RectOfSize(SIZE size) { return RECTF{0.0f, 0.0f, float(size.cx), float(size.cy)}; }

// Draws `picture` (of size `full`) reduced to `squeezed` into the target's corner and copies that
// corner back into the picture.
inline void SqueezeIntoCorner(ITexture* picture, CD3DSurface* target, SIZE full, SIZE squeezed) {
  picture->DrawRect(RectOfSize(squeezed), RectOfSize(full), 0xFFFFFFFF);
  picture->CopyFromD3DSurface(target, 0, 0, 0, 0, squeezed.cx, squeezed.cy);
}

// Draws the squeezed corner of `picture` enlarged over `full`.
inline void StretchCorner(ITexture* picture, SIZE full, SIZE squeezed, D3DCOLOR color) {
  picture->DrawRect(RectOfSize(full), RectOfSize(squeezed), color);
}

// Both pictures squeezed, then the old one stretched back opaque and the new one over it in
// `newColor`.
inline void SqueezeAndCrossFade(ITexture* oldImage, ITexture* newImage, CD3DSurface* target, SIZE full,
                                SIZE oldSqueezed, SIZE newSqueezed, D3DCOLOR newColor) {
  SqueezeIntoCorner(oldImage, target, full, oldSqueezed);
  SqueezeIntoCorner(newImage, target, full, newSqueezed);
  StretchCorner(oldImage, full, oldSqueezed, 0xFFFFFFFF);
  StretchCorner(newImage, full, newSqueezed, newColor);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
