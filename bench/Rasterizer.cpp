// Frames per second of the software Direct3D device on full-screen textured, alpha-blended
// layers (plus one rotated, scaled layer), against a memcpy of one frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3DX8.h"
#include "platform/d3d8/DeviceProfile.h"

namespace {

struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class Scene {
 public:
  Scene(UINT width, UINT height, unsigned threads) : m_Width(width), m_Height(height) {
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
      for (UINT x = 0; x < kTextureWidth; ++x) row[x] = ((x ^ y) & 0xFF) << 24 | (x * 2654435761u >> 8);
    }
    m_Texture->UnlockRect(0);
  }

  ~Scene() {
    for (DWORD stage = 0; stage < 4; ++stage) m_Device->SetTexture(stage, nullptr);
    if (m_PixelShader) m_Device->DeletePixelShader(m_PixelShader);
    m_Texture->Release();
    m_Device->Release();
    m_D3d->Release();
  }

  void Frame(int layers, bool rotatedLayer) {
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    m_Device->BeginScene();
    m_Device->SetTexture(0, m_Texture);
    m_Device->SetVertexShader(kFvf);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    m_Device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    m_Device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    for (int layer = 0; layer < layers; ++layer) Quad(0, 1, 0xC0FFFFFF);
    if (rotatedLayer) Quad(0.3f, 0.8f, 0xFFFFFFFF);
    m_Device->EndScene();
    m_Device->Present(nullptr, nullptr, nullptr, nullptr);
  }

 private:
  static constexpr UINT kTextureWidth = 2048, kTextureHeight = 1024;

 public:
  void ShaderFrame(const char* pixelShaderText) {
    if (!m_PixelShader) {
      ID3DXBuffer* tokens = nullptr;
      D3DXAssembleShader(pixelShaderText, UINT(strlen(pixelShaderText)), 0, nullptr, &tokens, nullptr);
      m_Device->CreatePixelShader(static_cast<const DWORD*>(tokens->GetBufferPointer()), &m_PixelShader);
      tokens->Release();
    }
    const float weights[4][4] = {{0.4f, 0.4f, 0.4f, 0.4f}, {0.2f, 0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f, 0.2f},
                                 {0.2f, 0.2f, 0.2f, 0.2f}};
    m_Device->BeginScene();
    for (DWORD stage = 0; stage < 4; ++stage) m_Device->SetTexture(stage, m_Texture);
    m_Device->SetPixelShader(m_PixelShader);
    m_Device->SetPixelShaderConstant(0, weights, 4);
    m_Device->SetVertexShader(kFvf);
    Quad(0, 1, 0xFFFFFFFF);
    m_Device->SetPixelShader(0);
    m_Device->EndScene();
    m_Device->Present(nullptr, nullptr, nullptr, nullptr);
  }

 private:
  DWORD m_PixelShader = 0;

  // A full-screen quad mapping the texture 1:1, rotated by `angle` and scaled by `scale` around
  // the centre when asked.
  void Quad(float angle, float scale, D3DCOLOR color) {
    const float cx = m_Width * 0.5f, cy = m_Height * 0.5f;
    const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    const float corners[4][2] = {{0, 0}, {float(m_Width), 0}, {0, float(m_Height)}, {float(m_Width), float(m_Height)}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
      const float dx = corners[i][0] - cx, dy = corners[i][1] - cy;
      const float x = angle == 0 ? corners[i][0] : cx + dx * c - dy * s;
      const float y = angle == 0 ? corners[i][1] : cy + dx * s + dy * c;
      v[i] = {x - 0.5f, y - 0.5f, 0, 1, color, corners[i][0] / kTextureWidth, corners[i][1] / kTextureHeight};
    }
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
  }

  UINT m_Width, m_Height;
  IDirect3D8* m_D3d = nullptr;
  IDirect3DDevice8* m_Device = nullptr;
  IDirect3DTexture8* m_Texture = nullptr;
};

void BM_Scene(benchmark::State& state) {
  const UINT width = UINT(state.range(0)), height = UINT(state.range(1));
  const int layers = int(state.range(2));
  const bool rotated = state.range(3) != 0;
  const unsigned threads = state.range(4) ? unsigned(state.range(4)) : std::thread::hardware_concurrency();
  Scene scene(width, height, threads);
  for (auto _ : state) scene.Frame(layers, rotated);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["layers_per_s"] =
      benchmark::Counter(double(state.iterations()) * (layers + (rotated ? 1 : 0)), benchmark::Counter::kIsRate);
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(layers) + " layers" +
                 (rotated ? " + rotated" : "") + ", " + std::to_string(threads) + " threads");
}

void SceneArguments(benchmark::internal::Benchmark* b) {
  for (int threads : {0, 2, 1})
    for (auto size : {std::pair{800, 600}, std::pair{1280, 960}})
      for (int layers : {3, 6}) b->Args({size.first, size.second, layers, 1, threads});
  b->Args({1280, 960, 1, 0, 0});
  b->Args({1280, 960, 1, 0, 1});
}
BENCHMARK(BM_Scene)->Apply(SceneArguments)->Unit(benchmark::kMillisecond)->UseRealTime();

// One full-screen pass of a four-tap pixel shader (the blur transitions' shape).
void BM_BlurShaderPass(benchmark::State& state) {
  const unsigned threads = state.range(0) ? unsigned(state.range(0)) : std::thread::hardware_concurrency();
  Scene scene(1280, 960, threads);
  static const char kPixel[] =
      "ps.1.0\ntex t0\ntex t1\ntex t2\ntex t3\nmul r0, t0, c0\nmad r0, t1, c1, r0\nmad r0, t2, c2, r0\n"
      "mad r0, t3, c3, r0\n";
  for (auto _ : state) scene.ShaderFrame(kPixel);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel("1280x960, " + std::to_string(threads) + " threads");
}
BENCHMARK(BM_BlurShaderPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyFrame(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * 4;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpyFrame)->Args({800, 600})->Args({1280, 960})->Unit(benchmark::kMillisecond);

}  // namespace
