// A small device rendering into memory, and helpers to draw quads and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/DeviceProfile.h"

struct TexturedVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ColorVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE
  float x, y, z, rhw;
  D3DCOLOR color;
};
constexpr DWORD kColorFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

class DeviceFixture : public ::testing::Test {
 protected:
  static constexpr UINT kWidth = 16, kHeight = 16;

  void SetUp() override { CreateWith(VostD3D8DefaultProfile()); }

  void CreateWith(VostD3D8Profile profile) {
    Destroy();
    profile.windowWidth = kWidth;
    profile.windowHeight = kHeight;
    VostD3D8SetProfile(&profile);
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, d3d_);
    D3DPRESENT_PARAMETERS pp = Parameters();
    ASSERT_EQ(S_OK, d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_));
  }

  void TearDown() override {
    Destroy();
    VostD3D8SetProfile(nullptr);
  }

  void Destroy() {
    if (device_) {
      EXPECT_EQ(0u, device_->Release());
    }
    if (d3d_) d3d_->Release();
    device_ = nullptr;
    d3d_ = nullptr;
  }

  static D3DPRESENT_PARAMETERS Parameters() {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    return pp;
  }

  // The current render target's pixels (copied into an image surface and locked).
  std::vector<uint32_t> ReadTarget() {
    IDirect3DSurface8* target = nullptr;
    EXPECT_EQ(S_OK, device_->GetRenderTarget(&target));
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    std::vector<uint32_t> pixels = ReadSurface(target, desc);
    target->Release();
    return pixels;
  }

  std::vector<uint32_t> ReadSurface(IDirect3DSurface8* surface, const D3DSURFACE_DESC& desc) {
    IDirect3DSurface8* copy = nullptr;
    EXPECT_EQ(S_OK, device_->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy));
    EXPECT_EQ(S_OK, device_->CopyRects(surface, nullptr, 0, copy, nullptr));
    D3DLOCKED_RECT locked;
    EXPECT_EQ(S_OK, copy->LockRect(&locked, nullptr, 0));
    std::vector<uint32_t> pixels(size_t(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&pixels[y * desc.Width], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
    copy->UnlockRect();
    copy->Release();
    return pixels;
  }

  IDirect3DTexture8* MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& texels,
                                 D3DFORMAT format = D3DFMT_A8R8G8B8) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(S_OK, device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture));
    D3DLOCKED_RECT locked;
    EXPECT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, 0));
    for (UINT y = 0; y < height; ++y)
      std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &texels[y * width], width * 4);
    texture->UnlockRect(0);
    return texture;
  }

  // A screen quad with the -0.5 shift: covers pixels [left, right) x [top, bottom).
  void DrawTexturedQuad(float left, float top, float right, float bottom, D3DCOLOR color, float u0 = 0,
                        float v0 = 0, float u1 = 1, float v1 = 1, float z = 0, float rhw = 1) {
    const TexturedVertex quad[4] = {{left - 0.5f, top - 0.5f, z, rhw, color, u0, v0},
                                    {right - 0.5f, top - 0.5f, z, rhw, color, u1, v0},
                                    {left - 0.5f, bottom - 0.5f, z, rhw, color, u0, v1},
                                    {right - 0.5f, bottom - 0.5f, z, rhw, color, u1, v1}};
    device_->SetVertexShader(kTexturedFvf);
    ASSERT_EQ(S_OK, device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)));
  }

  void DrawColorQuad(float left, float top, float right, float bottom, D3DCOLOR color) {
    const ColorVertex quad[4] = {{left - 0.5f, top - 0.5f, 0, 1, color},
                                 {right - 0.5f, top - 0.5f, 0, 1, color},
                                 {left - 0.5f, bottom - 0.5f, 0, 1, color},
                                 {right - 0.5f, bottom - 0.5f, 0, 1, color}};
    device_->SetVertexShader(kColorFvf);
    ASSERT_EQ(S_OK, device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex)));
  }

  // Stage 0 modulates texture and diffuse, as the game's texture draws set it.
  void ModulateStage0() {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  }

  void Blend(DWORD source, DWORD destination, DWORD op = D3DBLENDOP_ADD) {
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, source);
    device_->SetRenderState(D3DRS_DESTBLEND, destination);
    device_->SetRenderState(D3DRS_BLENDOP, op);
  }

  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};
