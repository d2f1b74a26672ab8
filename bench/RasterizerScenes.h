// The scenes of the rasterizer benchmarks, drawn by the software Direct3D device: full-screen
// textured layers (texture times diffuse, source-alpha blending), the same layer rotated and
// scaled, and full-screen four-tap pixel shader passes. The peer benchmark draws the same
// geometry and texels with OpenGL.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3DX8.h"
#include "platform/d3d8/DeviceProfile.h"

namespace rasterizer_scenes {

constexpr uint32_t kTextureWidth = 2048, kTextureHeight = 1024;
constexpr D3DCOLOR kLayerColor = 0xC0FFFFFFu;
constexpr float kRotation = 0.3f, kScale = 0.8f;

// A texel of the layer texture (A8R8G8B8): alpha in stripes, colours scattered.
inline uint32_t LayerTexel(uint32_t x, uint32_t y) { return ((x ^ y) & 0xFF) << 24 | (x * 2654435761u >> 8); }

// The corners (left-top, right-top, left-bottom, right-bottom) of a full-screen quad in pixel
// edges, rotated by `angle` and scaled by `scale` around the centre; `tex` their texture
// coordinates, mapping the texture 1:1 before the rotation.
inline void LayerCorners(float width, float height, float angle, float scale, float position[4][2], float tex[4][2]) {
  const float cx = width * 0.5f, cy = height * 0.5f;
  const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
  const float corners[4][2] = {{0, 0}, {width, 0}, {0, height}, {width, height}};
  for (int i = 0; i < 4; ++i) {
    const float dx = corners[i][0] - cx, dy = corners[i][1] - cy;
    position[i][0] = angle == 0 ? corners[i][0] : cx + dx * c - dy * s;
    position[i][1] = angle == 0 ? corners[i][1] : cy + dx * s + dy * c;
    tex[i][0] = corners[i][0] / float(kTextureWidth);
    tex[i][1] = corners[i][1] / float(kTextureHeight);
  }
}

// Four taps weighted 0.4, 0.2, 0.2, 0.2. With one coordinate set (the pass as the benchmark
// has always drawn it) taps 1-3 read the texture's corner; with four sets, a real blur of the
// pixel's left, right, upper and lower neighbours.
constexpr char kFourTapPixelShader[] =
    "ps.1.0\ntex t0\ntex t1\ntex t2\ntex t3\nmul r0, t0, c0\nmad r0, t1, c1, r0\nmad r0, t2, c2, r0\n"
    "mad r0, t3, c3, r0\n";
constexpr float kTapWeights[4] = {0.4f, 0.2f, 0.2f, 0.2f};

// The passes' programs: the four-tap sum, and two that go on with operations beyond the channel
// by channel ones: the sum in grey (a dot product with the luminance weights of c4), and a choice
// per pixel between the first tap and the others' sum (cnd on the first tap's alpha less c5's).
enum TapProgram { kTapSum, kTapGrey, kTapChoice, kTapPrograms };
constexpr const char* kTapPixelShaders[kTapPrograms] = {
    kFourTapPixelShader,
    "ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\nmul r0, t0, c0\nmad r0, t1, c1, r0\nmad r0, t2, c2, r0\n"
    "mad r0, t3, c3, r0\ndp3 r0.rgb, r0, c4\n",
    "ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\nmul r1, t1, c1\nmad r1, t2, c2, r1\nmad r1, t3, c3, r1\n"
    "sub r0.a, t0, c5\ncnd r0, r0.a, t0, r1\n"};
constexpr float kGreyWeights[4] = {0.299f, 0.587f, 0.114f, 0};
constexpr float kChoiceLevel = 0.25f;  // in c5's alpha
constexpr float kBlurOffsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};  // in texels

// How each of the four taps' stages samples: its filter and its addressing (on both axes).
struct TapSampling {
  DWORD filter[4];
  DWORD address[4];
};
constexpr TapSampling kTapsBilinear = {{D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
                                       {D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP}};
constexpr TapSampling kTapsPoint = {{D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT},
                                    {D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP}};
// The first tap bilinear, the others point-sampled.
constexpr TapSampling kTapsFirstBilinear = {{D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT},
                                            {D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP}};
// Filters alternating, and every addressing mode but the border's.
constexpr TapSampling kTapsMixed = {{D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_LINEAR},
                                    {D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP}};

class D3DScene {
 public:
  D3DScene(UINT width, UINT height, unsigned threads) : m_Width(width), m_Height(height) {
    vost::d3d8::DeviceProfile profile = vost::d3d8::DefaultProfile();
    profile.rasterThreads = threads;
    vost::d3d8::SetProfile(&profile);
    m_D3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    m_D3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_Device);
    vost::d3d8::SetProfile(nullptr);
    m_Device->CreateTexture(kTextureWidth, kTextureHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_Texture);
    D3DLOCKED_RECT locked;
    m_Texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < kTextureHeight; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < kTextureWidth; ++x) row[x] = LayerTexel(x, y);
    }
    m_Texture->UnlockRect(0);
  }

  ~D3DScene() {
    for (DWORD stage = 0; stage < 4; ++stage) m_Device->SetTexture(stage, nullptr);
    for (DWORD shader : m_PixelShaders)
      if (shader) m_Device->DeletePixelShader(shader);
    if (m_Probe) m_Probe->Release();
    m_Texture->Release();
    m_Device->Release();
    m_D3d->Release();
  }

  // How a frame ends: presented (a copy into the front buffer), or only finished (every draw
  // done, as glFinish leaves an OpenGL frame).
  enum class Ending { kPresent, kFinish };

  // Cleared, then `layers` 1:1 layers and optionally the rotated one.
  void Frame(int layers, bool rotatedLayer, Ending ending = Ending::kPresent) {
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    m_Device->BeginScene();
    SetLayerState();
    for (int layer = 0; layer < layers; ++layer) Quad(0, 1, kLayerColor, 1);
    if (rotatedLayer) Quad(kRotation, kScale, 0xFFFFFFFFu, 1);
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_Device->EndScene();
    End(ending);
  }

  // Cleared, then `count` small squares of `size` pixels in the layers' state, one draw each,
  // spread over the screen (the shape of a particle effect's frame).
  void SmallQuadFrame(int count, float size) {
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    m_Device->BeginScene();
    SetLayerState();
    for (int i = 0; i < count; ++i) {
      const float left = float(uint32_t(i) * 97u % (m_Width - uint32_t(size)));
      const float top = float(uint32_t(i) * 61u % (m_Height - uint32_t(size)));
      Vertex v[4];
      for (int k = 0; k < 4; ++k) {
        const float x = left + (k & 1 ? size : 0), y = top + (k & 2 ? size : 0);
        v[k] = {x - 0.5f, y - 0.5f, 0, 1, kLayerColor, {{x / float(kTextureWidth), y / float(kTextureHeight)}}};
      }
      m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    }
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_Device->EndScene();
    End(Ending::kPresent);
  }

  // Texture times diffuse, bilinear, source-alpha blending.
  void SetLayerState() {
    m_Device->SetTexture(0, m_Texture);
    m_Device->SetVertexShader(kFvf1);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    m_Device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    m_Device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  }

  // One full-screen pass of the four-tap shader with one or four coordinate sets, its stages
  // sampling as `sampling` says.
  void ShaderFrame(int coordinateSets, Ending ending = Ending::kPresent, const TapSampling& sampling = kTapsBilinear,
                   TapProgram program = kTapSum) {
    DWORD& shader = m_PixelShaders[program];
    if (!shader) {
      const char* source = kTapPixelShaders[program];
      ID3DXBuffer* tokens = nullptr;
      D3DXAssembleShader(source, UINT(std::strlen(source)), 0, nullptr, &tokens, nullptr);
      m_Device->CreatePixelShader(static_cast<const DWORD*>(tokens->GetBufferPointer()), &shader);
      tokens->Release();
    }
    float weights[6][4] = {};
    for (int i = 0; i < 4; ++i)
      for (float& w : weights[i]) w = kTapWeights[i];
    std::memcpy(weights[4], kGreyWeights, sizeof kGreyWeights);
    weights[5][3] = kChoiceLevel;
    m_Device->BeginScene();
    for (DWORD stage = 0; stage < 4; ++stage) {  // sampled as the peer samples them
      m_Device->SetTexture(stage, m_Texture);
      m_Device->SetTextureStageState(stage, D3DTSS_MAGFILTER, sampling.filter[stage]);
      m_Device->SetTextureStageState(stage, D3DTSS_MINFILTER, sampling.filter[stage]);
      m_Device->SetTextureStageState(stage, D3DTSS_ADDRESSU, sampling.address[stage]);
      m_Device->SetTextureStageState(stage, D3DTSS_ADDRESSV, sampling.address[stage]);
    }
    m_Device->SetPixelShader(shader);
    m_Device->SetPixelShaderConstant(0, weights, 6);
    m_Device->SetVertexShader(coordinateSets == 4 ? kFvf4 : kFvf1);
    Quad(0, 1, 0xFFFFFFFFu, coordinateSets);
    m_Device->SetPixelShader(0);
    m_Device->EndScene();
    End(ending);
  }

 private:
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float tex[4][2];
  };
  static constexpr DWORD kFvf1 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  static constexpr DWORD kFvf4 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX4;

  void End(Ending ending) {
    if (ending == Ending::kPresent) {
      m_Device->Present(nullptr, nullptr, nullptr, nullptr);
      return;
    }
    // Copying one pixel out of the back buffer runs every recorded draw.
    if (!m_Probe) m_Device->CreateImageSurface(1, 1, D3DFMT_X8R8G8B8, &m_Probe);
    IDirect3DSurface8* backBuffer = nullptr;
    m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    const RECT pixel{0, 0, 1, 1};
    const POINT origin{0, 0};
    m_Device->CopyRects(backBuffer, &pixel, 1, m_Probe, &origin);
    backBuffer->Release();
  }

  void Quad(float angle, float scale, D3DCOLOR color, int coordinateSets) {
    float position[4][2], tex[4][2];
    LayerCorners(float(m_Width), float(m_Height), angle, scale, position, tex);
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
      v[i] = {position[i][0] - 0.5f, position[i][1] - 0.5f, 0, 1, color, {}};
      for (int set = 0; set < 4; ++set) {
        const bool offset = coordinateSets == 4;
        v[i].tex[set][0] = tex[i][0] + (offset ? kBlurOffsets[set][0] / float(kTextureWidth) : 0);
        v[i].tex[set][1] = tex[i][1] + (offset ? kBlurOffsets[set][1] / float(kTextureHeight) : 0);
      }
    }
    // With one coordinate set the vertex is read as far as its first pair.
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
  }

  UINT m_Width, m_Height;
  IDirect3D8* m_D3d = nullptr;
  IDirect3DDevice8* m_Device = nullptr;
  IDirect3DTexture8* m_Texture = nullptr;
  IDirect3DSurface8* m_Probe = nullptr;
  DWORD m_PixelShaders[kTapPrograms] = {};
};

}  // namespace rasterizer_scenes
