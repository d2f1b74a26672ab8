// The state calls of 1,000 textured quads as the texture draws make them (the eleven setter
// calls around each DrawPrimitiveUP, 16 Direct3D calls), through the device wrapper (lock, loss
// test, cache, log on failure) beside the same Direct3D calls made straight on the device.
// Goal: the wrapper's calls of one frame under 10 % of a 60 FPS frame (1.67 ms).
// Then the draw calls of a menu frame as a scene issues them: 300 pieces of a tiled picture, each
// a 32x32 part drawn through CTextureMulti (one tile a piece: its walk, the texture's draw, its
// states and the recorded draw), presented outside the timing.
#include <benchmark/benchmark.h>

#include "bench/Graphics3DWindow.h"
#include "sdk/graphics3d/TextureMulti.h"

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;

constexpr int kQuads = 1000;
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

void BM_WrapperStatesOf1000Quads(benchmark::State& state) {
  G3D::CD3DDevice* device = Device();
  for (auto _ : state) {
    for (int quad = 0; quad < kQuads; ++quad) {
      device->SetTexture(0, nullptr);
      device->SetVertexShader(kFvf);
      device->EnableAlphaBlend(true);
      device->SetTextureAddressMode(0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
      device->SetRenderState(D3DCULL_NONE);
      device->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
      device->SetTextureColorBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE);
      device->SetTextureAlphaBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      device->SetRenderState(D3DCULL_CCW);
      device->SetVertexShader(0);
      device->SetTexture(0, nullptr);
    }
  }
}
BENCHMARK(BM_WrapperStatesOf1000Quads)->Unit(benchmark::kMicrosecond);

void BM_DirectStatesOf1000Quads(benchmark::State& state) {
  IDirect3DDevice8* device = Device()->GetDirect3DDevice();
  for (auto _ : state) {
    for (int quad = 0; quad < kQuads; ++quad) {
      device->SetTexture(0, nullptr);
      device->SetVertexShader(kFvf);
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
      device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
      device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
      device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
      device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
      device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
      device->SetTexture(0, nullptr);
    }
  }
}
BENCHMARK(BM_DirectStatesOf1000Quads)->Unit(benchmark::kMicrosecond);

void BM_PictureDrawCallsOf300Pieces(benchmark::State& state) {
  G3D::CD3DDevice* device = Device();
  static G3D::CTextureMulti& picture = *[] {
    G3D::CTextureMulti& made = *new G3D::CTextureMulti;
    made.Create(800, 600, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    return &made;
  }();
  constexpr int kPieces = 300, kSide = 32;
  for (auto _ : state) {
    device->BeginScene();
    for (int piece = 0; piece < kPieces; ++piece) {
      const float x = float(piece % 10 * kSide), y = float(piece / 10 % 7 * kSide);
      const float u = float(piece * 37 % (800 - kSide)), v = float(piece * 53 % (600 - kSide));
      picture.DrawSrc(x, y, G3D::RECTF{u, v, u + kSide, v + kSide}, 0xFFFFFFFF);
    }
    device->EndScene();
    state.PauseTiming();
    device->Present();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PictureDrawCallsOf300Pieces)->Unit(benchmark::kMicrosecond);

}  // namespace
