// The state calls of 1,000 textured quads as the texture draws make them (the eleven setter
// calls around each DrawPrimitiveUP, 16 Direct3D calls), through the device wrapper (lock, loss
// test, cache, log on failure) beside the same Direct3D calls made straight on the device.
// Goal: the wrapper's calls of one frame under 10 % of a 60 FPS frame (1.67 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/win32/Windows.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/window/Window.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"

namespace {

namespace AppFrame = VostGameSDK4th::Base::AppFrame;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

constexpr int kQuads = 1000;
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class BenchApp : public AppFrame::IAppBase {
 public:
  void Main() override {}
  bool Run() override { return true; }
  void Close() override {}
  void ForceClose() override {}
  bool PumpMessage() override { return true; }
  void RequestQuit() override {}
  AppFrame::IWindow* GetWindow() override { return &window; }
  HWND GetHWnd() override { return window.GetHWnd(); }
  VostGameSDK4th::Base::Timer::CIntervalTimer* GetIntervalTimer() override { return nullptr; }
  AppFrame::CWindow window;
};

// One window with its draw frame for the whole program.
struct Setup {
  Setup() {
    AppFrame::CWindowInfo info;
    info.m_WndClass.lpszClassName = "Graphics3DBench";
    info.m_Width = 320;
    info.m_Height = 240;
    info.m_Style = WS_POPUP | WS_VISIBLE;
    app.window.Create(&info);
    AppFrame::CAppManager::GetInstance()->RegisterAppBase(&app);
    frame = std::make_unique<G3D::CDirect3DDrawFrame>();
  }
  BenchApp app;
  std::unique_ptr<G3D::CDirect3DDrawFrame> frame;
};

G3D::CD3DDevice* Device() {
  static Setup* setup = new Setup;
  (void)setup;
  return G3D::CD3DDeviceReference::GetDevice();
}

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

}  // namespace
