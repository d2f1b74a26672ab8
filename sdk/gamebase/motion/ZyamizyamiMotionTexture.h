// The tearing motions (kinds 42 and 43): random shifts along the rows (42) or the columns (43)
// that die down as the motion ends, through a displacement pixel shader where the card has one,
// else through the software noise kernels.
#pragma once

#include <cstdint>
#include <vector>

#include "sdk/base/math/Random.h"
#include "sdk/gamebase/motion/MotionTextureBase.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/D3DVertexBuffer.h"
#include "sdk/graphics3d/transition/Trans3DZyamiZyami.h"

namespace VostGameSDK4th::GameBase {

// The displacement amplitude of the noise at counter value v (0..256).
constexpr int TearAmplitude(int v, bool columns) { return (256 - v) * 127 / (columns ? 512 : 256); }

// `rows` rows of `width` noise texels (`pitch` texels apart): per row a random count of leading
// ramp entries skipped, then ramps r, r - 1, ..., -r (r drawn modulo the amplitude; 0 gives one
// neutral texel), displacement j stored as 128 + j in red (rows) or green (columns).
void FillTearNoise(DWORD* texels, int pitch, int width, int rows, int amplitude, bool columns,
                   Base::Math::CRandom& random);
// The column noise (FillTearNoise's, the same numbers drawn) turned a quarter: noise row y in texel
// column y, a row's texels `pitch` apart; `scratch` holds a band of rows on the way.
void FillTurnedTearNoise(DWORD* texels, int pitch, int width, int rows, int amplitude, Base::Math::CRandom& random,
                         std::vector<DWORD>& scratch);

class CZyamizyamiMotionTexture : public CCounterMotionTexture {
 public:
  explicit CZyamizyamiMotionTexture(bool columns);
  void DrawIn(const D3DMATRIX* matrix) override;

 protected:
  using ShaderPair = Base::Graphics::Graphics3D::ShaderZyami;
  // The class's own shader pair and generator, made on its first shader-path draw.
  virtual ShaderPair& _Shader() = 0;
  virtual Base::Math::CRandom& _Random() = 0;

 private:
  bool _DrawShaded(const D3DMATRIX& placed, int v);
  bool _DrawTorn(const D3DMATRIX& placed, int v);
  void _ReadyShaderTextures(ITexture* texture, SIZE image);
  void _CopyPicture(ITexture* texture, SIZE image);

  const bool m_Columns;
  CLinearCounter m_Counter;
  // The shader path's copy of the picture and its noise, kept from frame to frame (see
  // _ReadyShaderTextures).
  Base::Graphics::Graphics3D::CD3DTexture m_Picture, m_Noise;
  Base::Graphics::Graphics3D::CD3DVertexBuffer m_Quad;
  SIZE m_ShadedSize{0, 0};
  D3DFORMAT m_ShadedFormat = D3DFMT_UNKNOWN;
  // The content stamps of the picture and of its copy when the copy was last made (see
  // _CopyPicture); 0 when there is none to trust.
  uint64_t m_CopiedStamps[2] = {0, 0};
  std::vector<DWORD> m_NoiseRows;  // FillTurnedTearNoise's band
};

template <bool kColumns>
class CZyamizyamiMotionTextureOf : public CZyamizyamiMotionTexture {
 public:
  CZyamizyamiMotionTextureOf() : CZyamizyamiMotionTexture(kColumns) {}

 protected:
  ShaderPair& _Shader() override {
    static ShaderPair shader;
    return shader;
  }
  Base::Math::CRandom& _Random() override {
    static Base::Math::CRandom random;
    return random;
  }
};

using CZyamizyami1MotionTexture = CZyamizyamiMotionTextureOf<false>;
using CZyamizyami2MotionTexture = CZyamizyamiMotionTextureOf<true>;

}  // namespace VostGameSDK4th::GameBase
