// The rule-image fade: the old picture dissolves along a grey-scale rule image, dark parts
// first, with a soft edge. The rule image lives in the process's CBitmapFadeInfo (and, on cards
// with pixel shaders 1.2, in the rule texture); each frame the opacity comes from a pixel shader
// or from a half-size alpha texture written on the processor.
#pragma once

#include "platform/d3d8/D3D8.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/transition/ShaderPair.h"
#include "sdk/graphics3d/transition/Trans3DBase.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CD3DTexture;

// The vertex of the processor path: position, colour and two sets of texture coordinates.
struct BITMAP_FADE_VERTEX {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  float u0, v0;
  float u1, v1;
};

// Loads the rule image, tiled to width by height, and on capable cards the rule texture.
bool LoadBitmapFade(const char* fileName, int width, int height);
// Drops the rule image; the softness and the rule texture stay.
void ReleaseBitmapFade();
// The process's rule texture, made empty on first use.
CD3DTexture* GetBitmapFadeTexture();

// The opacity of each pixel of the rectangle from the rule image at twice its coordinates, for
// the level (0..1024) and the base value: 0 where the old picture is gone. Formats without alpha
// succeed unwritten; 28 and codes outside 20..30 fail, as does a missing rule image.
bool WriteBitmapFadeAlpha(BYTE* bits, LONG pitch, D3DFORMAT format, D3DFORMAT secondFormat, RECT clip, POINT dstPoint,
                          RECT srcRect, int level, int base);

class CTrans3DBitmapFade : public CTrans3DDrawModeOf<Trans3DDrawMode_Old> {
 public:
  bool DrawOld(CD3DDevice* device, ITexture* oldImage, int level) override;

  // The pixel-shader pair, assembled when the effect is made.
  class Shader : public CShaderPair {
   public:
    Shader();
  };
  Shader m_Shader;

 private:
  bool _DrawWithShader(CD3DDevice* device, ITexture* oldImage, int level);
  bool _DrawWithAlphaTexture(CD3DDevice* device, ITexture* oldImage, int level);

  // The opacity at half the picture's resolution, kept from frame to frame (made again for
  // another size): each frame writes the alpha of every texel it draws and nothing else, so the
  // colour bytes and the texels past the half picture stay as made, zero.
  CD3DTexture m_Alpha;
  SIZE m_AlphaSize{0, 0};
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
