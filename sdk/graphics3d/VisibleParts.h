// The parts of a picture that are not wholly clear: rectangles of texels outside which every texel
// has alpha 0. A picture blended by its alpha leaves the target as it was where its texels are
// clear, so an unscaled draw of such a picture (a menu's frame or overlay, mostly see-through) can
// draw its visible parts alone and spare the blend of the clear rest.
#pragma once

#include "platform/d3d8/D3D8.h"

#include <vector>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// The visible parts of `width` x `height` A8R8G8B8 texels (rows `pitch` bytes apart), disjoint and
// row band by row band: a clear gap narrower than 64 texels is drawn through, and when the parts
// are many or spare too little to pay for their draws, one rectangle holds them all. Empty when
// every texel is clear.
std::vector<RECT> FindVisibleParts(const BYTE* texels, LONG pitch, int width, int height);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
