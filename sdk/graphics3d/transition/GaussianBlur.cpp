/*
 * Blurs a texture along one axis by drawing a full-target quad several times, with four weighted
 * samples of the source per draw, and summing the draws in the render target by additive blending.
 * The horizontal and vertical entry points share one pass and differ in the axis along which the
 * samples are spread. The stretching variant first scales its source into a pool texture of the
 * destination's size, then runs the horizontal blur on that. Objects on the stack save the
 * device's target and states and put them back when their scope ends.
 */
#include "sdk/graphics3d/transition/GaussianBlur.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/D3DVertexBuffer.h"
#include "sdk/graphics3d/Texture.h"
#include "sdk/graphics3d/transition/ClipSpaceQuad.h"
#include "sdk/graphics3d/transition/ShaderPair.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

// Position through; texture set k = the vertex's coordinates plus ck, clamped to c4..c5.
constexpr char kGaussianBlurVertexShader[] =
    "vs.1.0\t\t\t\t\nmov oPos, v0\t\t\nadd r0, v1, c0\t\t\nadd r1, v1, c1\t\t\nadd r2, v1, c2\t\t\n"
    "add r3, v1, c3\t\t\nmax r0, r0 , c4\t\nmax r1, r1 , c4\t\nmax r2, r2 , c4\t\nmax r3, r3 , c4\t\n"
    "min oT0, r0 , c5\t\nmin oT1, r1 , c5\t\nmin oT2, r2 , c5\t\nmin oT3, r3 , c5\t\n\n";
// t0 c0 + t1 c1 + t2 c2 + t3 c3.
constexpr char kGaussianBlurPixelShader[] =
    "ps.1.0\t\t\t\t\t\ntex t0\t\t\t\t\t\ntex t1\t\t\t\t\t\ntex t2\t\t\t\t\t\ntex t3\t\t\t\t\t\n"
    "mul r0 , t0 , c0\t\t\nmad r0 , t1 , c1 , r0\t\nmad r0 , t2 , c2 , r0\t\nmad r0 , t3 , c3 , r0\t\n\n";
// Both lengths leave out the terminating null, as do the lengths handed to the shader pair below.
static_assert(sizeof(kGaussianBlurVertexShader) - 1 == 235 && sizeof(kGaussianBlurPixelShader) - 1 == 149);

// The pass's shader pair; one for each direction, made on the pass's first call.
class GaussianBlurInfo : public CShaderPair {
 public:
  GaussianBlurInfo()
      : CShaderPair(kGaussianBlurVertexShader, sizeof(kGaussianBlurVertexShader) - 1, kClipSpaceVertexDeclaration,
                    kGaussianBlurPixelShader, sizeof(kGaussianBlurPixelShader) - 1) {}
};

// The pixel shader samples t0 to t3 in one draw, so four texture stages are a must.
bool MeetsRequirements(CD3DDevice* device) {
  CD3DDeviceCaps* caps = device->GetDeviceCaps();
  return caps && caps->m_Caps.MaxTextureBlendStages >= 4 && caps->IsPixelShaderVersion(0);
}

// w[i] = exp(-i^2 / 2 s^2) for i = 0..R with R = trunc(3 |sigma|), each over their two-sided sum.
std::vector<float> Weights(double sigma) {
  // The sign of sigma is dropped. For sigma 1 the radius is 3 and the weights come to about 0.399,
  // 0.242, 0.054 and 0.004; below 1/3 the radius is 0 and the single weight is 1, a plain copy.
  const double s = std::fabs(sigma);
  const int radius = static_cast<int>(s * 3.0);
  std::vector<float> weights(radius + 1);
  // Without this exit the exponent below would be 0/0 and the weight not a number.
  if (s == 0.0) {
    weights[0] = 1.0f;
    return weights;
  }
  float total = 0.0f;
  for (int i = 0; i <= radius; ++i) {
    weights[i] = static_cast<float>(std::exp(-(i * i) / (2.0 * s * s)));
    if (i > 0) total += weights[i];
  }
  // Weights beyond the centre serve both sides, so they count twice; after the division the whole
  // kernel sums to 1 and brightness is kept.
  total = 2.0f * total + weights[0];
  for (float& weight : weights) weight /= total;
  return weights;
}

// The render target, its depth surface and the viewport, put back when it ends.
class SavedTarget {
 public:
  explicit SavedTarget(CD3DDevice* device) : m_Device(device) {
    m_Target.Attach(device->GetRenderTargetSurface());
    m_Depth.Attach(device->GetRenderZBufferSurface());
    device->GetViewport(&m_Viewport);
  }
  ~SavedTarget() {
    // A target without a depth surface is put back by the call that takes the colour surface
    // alone. The viewport follows last, because Direct3D 8 resets it to the full surface whenever
    // the render target changes.
    if (m_Depth.m_D3DSurface) m_Device->SetRenderTargetAndZBuffer(&m_Target, &m_Depth);
    else m_Device->SetRenderTarget(&m_Target);
    m_Device->SetViewport(&m_Viewport);
  }

 private:
  CD3DDevice* m_Device;
  CD3DSurface m_Target, m_Depth;
  CD3DViewport m_Viewport;
};

// The device states a pass changes, put back when it ends (blend factors and filters stay).
class SavedPassState {
 public:
  explicit SavedPassState(CD3DDevice* device)
      : m_Device(device), m_ZEnable(device->IsZBuffer()), m_ZWrite(device->IsZBufferWrite()),
        m_Light(device->IsLight()), m_AlphaBlend(device->IsAlphaBlend()), m_Cull(device->GetRenderState()),
        m_Target(device) {}
  // The states go back first; m_Target is destroyed after this body and then restores the target
  // and viewport.
  ~SavedPassState() {
    m_Device->EnableZBuffer(m_ZEnable, m_ZWrite);
    m_Device->EnableLight(m_Light);
    m_Device->EnableAlphaBlend(m_AlphaBlend);
    m_Device->SetRenderState(m_Cull);
  }

 private:
  CD3DDevice* m_Device;
  bool m_ZEnable, m_ZWrite, m_Light, m_AlphaBlend;
  D3DCULL m_Cull;
  SavedTarget m_Target;
};

CD3DViewport ViewportOf(SIZE size) {
  CD3DViewport viewport;
  viewport.Width = static_cast<DWORD>(size.cx);
  viewport.Height = static_cast<DWORD>(size.cy);
  return viewport;
}

// The viewport covers the destination's image size, which can be smaller than its texture, and is
// set after the target, whose change would reset it.
bool TargetTexture(CD3DDevice* device, ID3DTexture* destination) {
  if (!destination->BeginSurface()) return false;
  const bool set = device->SetRenderTarget(destination->GetD3DSurface());
  destination->EndSurface();
  const CD3DViewport viewport = ViewportOf(destination->GetSize());
  return set && device->SetViewport(&viewport);
}

bool GaussianBlurPass(GaussianBlurInfo& info, bool vertical, CD3DDevice* device, ID3DTexture* destination,
                      ID3DTexture* source, double sigma) {
  // The order matters: the device's abilities are checked before Ready() is asked for the shaders.
  // Source and destination must be different textures, since the pass samples one while drawing
  // into the other.
  if (!device || !destination || !source || !MeetsRequirements(device) || !info.Ready()) return false;
  const SIZE size = source->GetSize(), textureSize = source->GetTextureSize();
  const SIZE targetSize = destination->GetTextureSize();
  const float us = float(size.cx) / float(textureSize.cx), vs = float(size.cy) / float(textureSize.cy);
  // Moved by half a destination texel.
  CD3DVertexBuffer buffer;
  if (!CreateClipSpaceQuad(&buffer, us, vs, targetSize)) return false;

  // Taken only once nothing can return early; from here the destructor undoes the state changes on
  // return.
  SavedPassState saved(device);
  TargetTexture(device, destination);
  device->EnableZBuffer(false, false);
  device->EnableLight(false);
  device->EnableAlphaBlend(true);
  device->SetRenderState(D3DCULL_NONE);
  // The same source sits on all four stages, because each texture register of the shader samples
  // its own stage.
  for (DWORD stage = 0; stage < 4; ++stage) device->SetTexture(stage, source);
  device->SetVertexShader(info.m_VertexShader.GetShader());
  device->SetPixelShader(info.m_PixelShader.GetShader());
  device->SetVertexBuffer(&buffer);

  // One source texel in texture coordinates, measured on the whole texture and not on its image
  // part.
  const float step = 1.0f / float(vertical ? textureSize.cy : textureSize.cx);
  const std::vector<float> weights = Weights(sigma);
  const int radius = static_cast<int>(weights.size()) - 1;
  // Covers the 2 * radius + 1 samples in groups of four. With radius 3 the offsets are -3 and 1:
  // the first draw takes samples -3 to 0, the second 1 to 4, where 4 lies past the radius and gets
  // weight 0.
  for (int offset = -radius; offset <= radius; offset += 4) {
    float vertexConstants[6][4] = {};
    float pixelConstants[4][4] = {};
    for (int k = 0; k < 4; ++k) {
      vertexConstants[k][vertical ? 1 : 0] = step * float(offset + k);
      const int tap = std::abs(offset + k);
      const float weight = tap <= radius ? weights[tap] : 0.0f;
      for (float& channel : pixelConstants[k]) channel = weight;
    }
    // The clamp acts on each vertex of the one full-target quad: a tap past an edge is pulled
    // back there, which squeezes that tap's coordinates across the whole quad.
    vertexConstants[5][0] = us;
    vertexConstants[5][1] = vs;
    device->SetVertexShaderConstant(vertexConstants);
    device->SetPixelShaderConstant(pixelConstants, 4);
    // The first group replaces the target, the later ones add to it.
    device->SetAlphaBlendMode(D3DBLEND_ONE, offset == -radius ? D3DBLEND_ZERO : D3DBLEND_ONE);
    device->DrawPrimitive();
  }
  EndShaderPass(device, 4);
  return true;
}

}  // namespace

bool GaussianBlurHorizontal(CD3DDevice* device, ID3DTexture* destination, ID3DTexture* source, double sigma) {
  static GaussianBlurInfo info;
  return GaussianBlurPass(info, false, device, destination, source, sigma);
}

// A Gaussian is separable, so running this on the horizontal pass's result gives the full
// two-dimensional blur.
bool GaussianBlurVertical(CD3DDevice* device, ID3DTexture* destination, ID3DTexture* source, double sigma) {
  static GaussianBlurInfo info;
  return GaussianBlurPass(info, true, device, destination, source, sigma);
}

bool GaussianBlurHorizontalStretch(CD3DDevice* device, ID3DTexture* destination, ITexture* source, double sigma) {
  if (!device || !destination || !source) return false;
  const SIZE size = destination->GetSize(), sourceSize = source->GetSize();
  CD3DTexture* stretched = device->CreatePoolTexture(source->GetFormat(), size.cx, size.cy);
  if (!stretched) return false;
  bool blurred;
  {
    // This scope ends before the pool texture is released, so the texture is no longer the render
    // target by then. The blur's own saved state nests inside: it returns to the stretched
    // texture, and this one then returns to the caller's target.
    SavedTarget saved(device);
    device->SetRenderTargetTexture(stretched);
    const CD3DViewport viewport = ViewportOf(size);
    device->SetViewport(&viewport);
    device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
    source->DrawCopyRect(RECTF{0, 0, float(size.cx), float(size.cy)},
                         RECTF{0, 0, float(sourceSize.cx), float(sourceSize.cy)}, 0xFFFFFFFF);
    // Linear filtering serves only the scaling; stage 0 is left on point filtering afterwards.
    device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
    blurred = GaussianBlurHorizontal(device, destination, stretched, sigma);
  }
  // Reached whether or not the blur succeeded, so the texture goes back to the pool either way.
  device->ReleasePoolTexture(stretched);
  return blurred;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
