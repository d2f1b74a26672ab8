// A separable Gaussian blur on the card: one pass along the width, one along the height, each a
// full-target quad per four taps with a four-tap pixel shader, the groups added by blending.
// Needs four texture blend stages and pixel shaders 1.0.
#pragma once

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CD3DDevice;
class ID3DTexture;
class ITexture;

// Draws `source` blurred along its width into the render-target texture `destination`.
bool GaussianBlurHorizontal(CD3DDevice* device, ID3DTexture* destination, ID3DTexture* source, double sigma);
// The same along the height.
bool GaussianBlurVertical(CD3DDevice* device, ID3DTexture* destination, ID3DTexture* source, double sigma);
// Any picture, tiled or not, stretched to the destination's size and blurred along its width.
bool GaussianBlurHorizontalStretch(CD3DDevice* device, ID3DTexture* destination, ITexture* source, double sigma);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
