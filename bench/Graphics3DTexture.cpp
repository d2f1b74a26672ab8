// (a) One Draw of a 1280x960 texture with alpha, through CD3DTexture, beside the same quad with
// the same states sent straight to the device; both presented so the rasterizer runs. Goal: under
// 5 % added. (b) CreateFromFile of a 1024x1024 24-bit BMP into a managed X8R8G8B8 texture beside
// loading the same file into a memory surface of that format. Goal: at most 1.5 times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Graphics3DWindow.h"
#include "sdk/graphics2d/surface/Surface.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "testsupport/ScratchFolder.h"

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;
namespace Graphics2D = VostGameSDK4th::Base::Graphics::Graphics2D;

constexpr int kWidth = 1280, kHeight = 960;

// As the first Device call fixes the window size for the whole program, this comes before any
// texture is made or drawn.
G3D::CD3DDevice* BigDevice() { return Device(kWidth, kHeight); }

// A translucent picture: every texel has its own colour and alpha.
G3D::CD3DTexture* Picture() {
  static G3D::CD3DTexture& picture = *[] {
    BigDevice();
    G3D::CD3DTexture& texture = *new G3D::CD3DTexture;
    texture.Create(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    // The lock lasts until the lambda returns, which covers all the writes through GetBits.
    Graphics2D::CSurfaceLocker lock(&texture);
    for (int y = 0; y < kHeight; ++y) {
      // Rows are stepped by the pitch, which may be larger than 1280 x 4 bytes.
      auto* row = reinterpret_cast<DWORD*>(texture.GetBits() + y * texture.GetPitch());
      // At x = 3, y = 1 the alpha is 3 ^ 1 = 2 and the colour 21 + 13 = 34, giving 0x02000022. The
      // largest colour sum is 8953 + 12467 = 21420, so red stays 0.
      for (int x = 0; x < kWidth; ++x) row[x] = (DWORD((x ^ y) & 0xFF) << 24) | (DWORD(x * 7 + y * 13) & 0xFFFFFF);
    }
    return &texture;
  }();
  return &picture;
}

void BM_DrawThroughTexture(benchmark::State& state) {
  G3D::CD3DDevice* device = BigDevice();
  G3D::CD3DTexture* picture = Picture();
  for (auto _ : state) {
    device->BeginScene();
    picture->Draw(0, 0, 0xFFFFFFFF);
    device->EndScene();
    device->Present();
  }
}
BENCHMARK(BM_DrawThroughTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The states have to stay the same as those CD3DTexture::Draw sets; otherwise the difference
// between the two figures is more than the cost of the wrapper.
void BM_DrawStraightOnTheDevice(benchmark::State& state) {
  G3D::CD3DDevice* device = BigDevice();
  IDirect3DDevice8* raw = device->GetDirect3DDevice();
  IDirect3DTexture8* texture = Picture()->GetD3DTexture();
  // Direct3D 8 has pixel centres at whole coordinates, so edges at -0.5 and 1279.5 put one texel
  // on each pixel. The picture fills only part of a 2048x1024 texture: u = 0.625, v = 0.9375.
  const float r = kWidth - 0.5f, b = kHeight - 0.5f, u = kWidth / 2048.0f, v = kHeight / 1024.0f;
  // Strip order: top left, top right, bottom left, bottom right, which makes two triangles sharing
  // a diagonal.
  const G3D::DRAW_VERTEX quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                                    {r, -0.5f, 0, 1, 0xFFFFFFFF, u, 0},
                                    {-0.5f, b, 0, 1, 0xFFFFFFFF, 0, v},
                                    {r, b, 0, 1, 0xFFFFFFFF, u, v}};
  for (auto _ : state) {
    raw->BeginScene();
    raw->SetTexture(0, texture);
    raw->SetVertexShader(G3D::kDrawVertexFvf);
    raw->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    raw->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    raw->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    raw->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    raw->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    raw->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    raw->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    raw->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // In stage 0 the current colour is the vertex colour, here white, so modulating leaves the
    // texture's colour as it is.
    raw->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    raw->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    raw->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    raw->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    raw->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(G3D::DRAW_VERTEX));
    raw->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // The device holds a reference to a bound texture; unbinding it lets that go.
    raw->SetTexture(0, nullptr);
    raw->EndScene();
    raw->Present(nullptr, nullptr, nullptr, nullptr);
  }
}
BENCHMARK(BM_DrawStraightOnTheDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1024x1024 24-bit BMP written once into a folder of this run.
const std::string& BmpFile() {
  static const std::filesystem::path folder = vost::test::MakeScratchFolder("vost-bench-texture");
  static const std::string path = [] {
    const std::string file = (folder / "texture.bmp").string();
    constexpr int kSide = 1024, kPitch = kSide * 3;
    // 54 is the 14-byte file header plus the 40-byte info header. A row of 3072 bytes is already a
    // multiple of 4, as BMP needs, so no padding is added.
    std::vector<unsigned char> bytes(54 + kPitch * kSide);
    // Six 4-byte fields from offset 2: file size, reserved, offset of the pixels, info header
    // size, width and height.
    const unsigned header[] = {unsigned(bytes.size()), 0, 54, 40, kSide, kSide};
    bytes[0] = 'B', bytes[1] = 'M';
    std::memcpy(&bytes[2], header, sizeof header);
    // One plane and 24 bits a pixel. The other header bytes stay zero, which for the compression
    // field means uncompressed.
    bytes[26] = 1, bytes[28] = 24;
    // The first pixel byte is 54 * 31 >> 3 = 209; larger results keep their low 8 bits.
    for (size_t i = 54; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 31 >> 3);
    FILE* out = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    // Registered after folder was constructed, so it runs before folder is destroyed at exit.
    std::atexit([] { std::filesystem::remove_all(folder); });
    return file;
  }();
  return path;
}

void BM_CreateTextureFromFile(benchmark::State& state) {
  BigDevice();
  // One texture object takes every load, so from the second pass on it already holds a picture
  // when the load starts.
  G3D::CD3DTexture texture;
  for (auto _ : state) benchmark::DoNotOptimize(texture.CreateFromFile(BmpFile(), D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
}
BENCHMARK(BM_CreateTextureFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadMemorySurfaceFromFile(benchmark::State& state) {
  BigDevice();
  Graphics2D::CSurface surface;
  // Same file and pixel format as the texture benchmark, and likewise one object reused, so the
  // two times can be set against each other.
  for (auto _ : state) benchmark::DoNotOptimize(surface.Load(BmpFile(), false, D3DFMT_X8R8G8B8, 0));
}
BENCHMARK(BM_LoadMemorySurfaceFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
