// The noise transitions: the picture torn apart by random displacement noise that grows over the
// first half (the old picture) and settles over the second (the new picture), along the rows or
// along the columns. Cards with pixel shaders 1.4 and two blend stages displace a single-texture
// picture through a noise texture written each frame; the others tear a copy of the picture with the
// software noise kernels.
#pragma once

#include "sdk/base/math/Random.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/D3DVertexBuffer.h"
#include "sdk/graphics3d/transition/ShaderPair.h"
#include "sdk/graphics3d/transition/Trans3DBase.h"
#include "sdk/graphics3d/transition/TransScratch.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

enum class NoiseAxis {
  kRows,     // displacement along each row
  kColumns,  // displacement along each column
};

// The shader pair of the noise: the picture sampled at its coordinate moved by the noise texel,
// clamped into the picture. Assembled when the effect is made.
class ShaderZyami : public CShaderPair {
 public:
  ShaderZyami();
};

// What the shader path keeps from frame to frame: the shader pair, the noise texture (made again
// when the picture's length along the axis changes) and the quad's vertex buffer. A frame writes
// only their contents.
struct NoiseShading {
  ShaderZyami shader;
  CD3DTexture noise;
  CD3DVertexBuffer quad;
};

// The largest displacement of the shader path at a level: rising from 0 to largest - 1 over the
// first half, falling from largest to 1 over the second.
constexpr int NoiseAmplitude(int level, int largest) {
  return level < 512 ? level * largest / 512 : (512 - level) * largest / 512 + largest;
}
// The level handed to the software kernels: their amplitude 1024 - K rises from 0 to 255, then falls
// from 256 to 1.
constexpr int NoiseKernelLevel(int level) { return level < 512 ? 1024 - level / 2 : (level - 512) / 2 + 768; }
// The software way's margin at its largest (kernel level 768): half the noise range and one.
inline constexpr int kLargestTornMargin = (1024 - 768) / 2 + 1;

inline constexpr DWORD kNeutralNoiseTexel = 0x80808080;

// One row of the noise texture: ramps of displacements n, n - 1, ..., -n with n drawn below the
// amplitude (for columns, centred on zero: draws below zero give nothing), the first ramp entries
// skipped by a random count; displacement j is 128 + j in red (rows) or green (columns).
void WriteNoiseRow(DWORD* row, int length, int amplitude, NoiseAxis axis, Math::CRandom& random);

// The quad in the bound vertex buffer through the bound noise shader: constants c0 = `scale`,
// c1 = the picture's share of its texture, c2 = 0, c3 = one texel; alpha blended; then the
// shaders, the buffer and both textures are unbound.
void DrawNoiseQuad(CD3DDevice* device, float scale, SIZE size, SIZE textureSize);

// The software way's copy: `picture` copied into the scratch's copy `margin` pixels in along the
// noise's axis, its edge pixels repeated over the margin on both sides (a run whose middle lies past
// the picture takes the edge, as the shader's clamped read does). The margins hold what copying
// the picture's edge there would give, once the copy is cleared (CTransScratch::ClearCopy).
bool CopyWithEdgeMargin(ITexture* picture, CTransScratch& scratch, SIZE size, int margin, NoiseAxis axis);

// The software way tears the picture in the scratch's buffers, kept by the effect.
bool DrawNoise(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level, NoiseAxis axis,
               NoiseShading& shading, CTransScratch& scratch, Math::CRandom& (*generator)());

template <NoiseAxis Axis>
class CTrans3DNoiseOf : public CTrans3DDrawModeOf<Trans3DDrawMode_Both> {
 public:
  bool DrawBoth(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level) override {
    return DrawNoise(device, oldImage, newImage, level, Axis, m_Shading, m_Scratch, &ClassGenerator);
  }

 private:
  // One per class, seeded from the clock on its first shader-path draw and kept for the process.
  static Math::CRandom& ClassGenerator() {
    static Math::CRandom generator;
    return generator;
  }

  NoiseShading m_Shading;
  CTransScratch m_Scratch;
};

class CTrans3DZyamiZyami1 : public CTrans3DNoiseOf<NoiseAxis::kRows> {};
class CTrans3DZyamiZyami2 : public CTrans3DNoiseOf<NoiseAxis::kColumns> {};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
