// A small device rendering into memory, and helpers to draw quads and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/DeviceProfile.h"

using vost::d3d8::DefaultProfile;
using vost::d3d8::DeviceProfile;
using vost::d3d8::GetProfile;
using vost::d3d8::SetProfile;

// The members must keep the order the FVF prescribes (position, diffuse, texture coordinates)
// without gaps, because the struct's size is passed as the stride.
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

  void SetUp() override { CreateWith(DefaultProfile()); }

  // The back buffer takes the window's size.
  void CreateWith(DeviceProfile profile, UINT width = kWidth, UINT height = kHeight) {
    // Lets a test call this again after SetUp to swap the device for one with another profile or
    // size.
    Destroy();
    profile.windowWidth = width;
    profile.windowHeight = height;
    // The profile has to be in force before the device is created, as it supplies the window size
    // that the back buffer takes.
    SetProfile(&profile);
    m_D3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, m_D3d);
    D3DPRESENT_PARAMETERS pp = Parameters();
    ASSERT_EQ(S_OK, m_D3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_Device));
  }

  void TearDown() override {
    Destroy();
    SetProfile(nullptr);
  }

  // The device goes before the Direct3D object, and its count must reach zero, so a leftover
  // device reference fails the test. Clearing both pointers makes a second call harmless, as when
  // CreateWith runs before any device exists.
  void Destroy() {
    if (m_Device) {
      EXPECT_EQ(0u, m_Device->Release());
    }
    if (m_D3d) m_D3d->Release();
    m_Device = nullptr;
    m_D3d = nullptr;
  }

  static D3DPRESENT_PARAMETERS Parameters() {
    // Width and height stay zero, which in windowed mode means the window's size; tests wanting
    // another size fill them in before Reset.
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    // The copy effect permits presenting a part of the back buffer and keeps its contents after
    // Present.
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    return pp;
  }

  // The current render target's pixels (copied into an image surface and locked).
  std::vector<uint32_t> ReadTarget() {
    IDirect3DSurface8* target = nullptr;
    EXPECT_EQ(S_OK, m_Device->GetRenderTarget(&target));
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    std::vector<uint32_t> pixels = ReadSurface(target, desc);
    // GetRenderTarget added a reference; a back buffer still held would make a later Reset fail.
    target->Release();
    return pixels;
  }

  std::vector<uint32_t> ReadSurface(IDirect3DSurface8* surface, const D3DSURFACE_DESC& desc) {
    IDirect3DSurface8* copy = nullptr;
    // The copy takes the source's format because CopyRects doesn't convert between formats. That
    // format must have 32 bits per pixel, since rows are read as four bytes a pixel.
    EXPECT_EQ(S_OK, m_Device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy));
    EXPECT_EQ(S_OK, m_Device->CopyRects(surface, nullptr, 0, copy, nullptr));
    D3DLOCKED_RECT locked;
    EXPECT_EQ(S_OK, copy->LockRect(&locked, nullptr, 0));
    std::vector<uint32_t> pixels(size_t(desc.Width) * desc.Height);
    // Rows are copied singly because the pitch may exceed the row's bytes; the returned vector is
    // packed, with pixel (x, y) at y * Width + x.
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&pixels[y * desc.Width], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
    copy->UnlockRect();
    copy->Release();
    return pixels;
  }

  // The front buffer's pixels, the back buffer being `width` x `height`.
  std::vector<uint32_t> ReadFront(UINT width = kWidth, UINT height = kHeight) {
    IDirect3DSurface8* front = nullptr;
    // GetFrontBuffer delivers A8R8G8B8 whatever the back buffer's format, so the pixels compared
    // carry an alpha byte.
    EXPECT_EQ(S_OK, m_Device->CreateImageSurface(width, height, D3DFMT_A8R8G8B8, &front));
    EXPECT_EQ(S_OK, m_Device->GetFrontBuffer(front));
    D3DSURFACE_DESC desc;
    front->GetDesc(&desc);
    std::vector<uint32_t> pixels = ReadSurface(front, desc);
    front->Release();
    return pixels;
  }

  IDirect3DTexture8* MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& texels,
                                 D3DFORMAT format = D3DFMT_A8R8G8B8) {
    // `texels` is packed row by row and needs at least width * height entries; extra ones are
    // ignored. The format must be 32-bit. The caller owns the returned reference and must release
    // it.
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(S_OK, m_Device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture));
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
    // Pixel centres lie at whole coordinates, so left 3 and right 11 become 2.5 and 10.5 and cover
    // columns 3 to 10. When the quad is as large as its texture, the shift also puts each pixel on
    // a texel's centre. The corner order makes the first triangle clockwise, which the default
    // culling keeps.
    const TexturedVertex quad[4] = {{left - 0.5f, top - 0.5f, z, rhw, color, u0, v0},
                                    {right - 0.5f, top - 0.5f, z, rhw, color, u1, v0},
                                    {left - 0.5f, bottom - 0.5f, z, rhw, color, u0, v1},
                                    {right - 0.5f, bottom - 0.5f, z, rhw, color, u1, v1}};
    m_Device->SetVertexShader(kTexturedFvf);
    ASSERT_EQ(S_OK, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)));
  }

  void DrawColorQuad(float left, float top, float right, float bottom, D3DCOLOR color) {
    const ColorVertex quad[4] = {{left - 0.5f, top - 0.5f, 0, 1, color},
                                 {right - 0.5f, top - 0.5f, 0, 1, color},
                                 {left - 0.5f, bottom - 0.5f, 0, 1, color},
                                 {right - 0.5f, bottom - 0.5f, 0, 1, color}};
    // Only the vertex format is set here: texture, stage and blend states remain as the caller
    // left them.
    m_Device->SetVertexShader(kColorFvf);
    ASSERT_EQ(S_OK, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex)));
  }

  // Stage 0 modulates texture and diffuse, as the game's texture draws set it.
  void ModulateStage0() {
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // In stage 0 the current colour is the diffuse one, so this multiplies texel by vertex colour.
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // The default alpha operation takes the first argument alone; without modulation the diffuse
    // alpha could not fade a texture. An opaque texel with diffuse alpha 0x80 yields 0x80.
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  }

  // The states last until changed or until a Reset restores the defaults. With SRCALPHA and
  // INVSRCALPHA, a source alpha of 0x40 weighs the new colour by 64/255 and the old by 191/255.
  void Blend(DWORD source, DWORD destination, DWORD op = D3DBLENDOP_ADD) {
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_Device->SetRenderState(D3DRS_SRCBLEND, source);
    m_Device->SetRenderState(D3DRS_DESTBLEND, destination);
    m_Device->SetRenderState(D3DRS_BLENDOP, op);
  }

  IDirect3D8* m_D3d = nullptr;
  IDirect3DDevice8* m_Device = nullptr;
};
