/*
 * Takes vertex buffers, shaders and surfaces through creation, locking, copying and release, and
 * checks that buffers and shaders are usable again after the device is lost. Each test calls
 * StartFrame before creating anything, because the wrappers find the device themselves instead of
 * being handed one. The loss tests then call LoseDevice followed by RestoreDevice on the frame,
 * and look at what the same wrapper objects hold afterwards. Releasing an object that is still
 * bound must also clear the device's record of it.
 */
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include "platform/d3d8/tests/GameShaderTexts.h"

#include "sdk/graphics3d/D3DShader.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DVertexBuffer.h"

#include <cstring>

namespace Graphics3DTesting {
namespace {

// CreateShader is given no token count, so the closing 0xFFFFFFFF has to stay last to end the
// declaration.
const DWORD kTwoSetDeclaration[] = {0x20000000, 0x40020000, 0x40010001, 0xFFFFFFFF};
const DWORD kThreeSetDeclaration[] = {0x20000000, 0x40020000, 0x40010001, 0x40010002, 0xFFFFFFFF};

class ResourceTest : public GraphicsFixture {};

TEST_F(ResourceTest, DynamicVertexBufferComesBackWithItsDescription) {
  StartFrame();
  G3D::CD3DVertexBuffer buffer;
  ASSERT_TRUE(buffer.Create(D3DPOOL_DEFAULT, 20, 0x102, 4, true, true));
  EXPECT_EQ(D3DUSAGE_DYNAMIC, buffer.m_Usage);
  ASSERT_TRUE(buffer.Lock());
  // Locks do not nest: a second Lock is refused until Unlock.
  EXPECT_FALSE(buffer.Lock());
  buffer.Unlock();
  ASSERT_TRUE(Device()->SetVertexBuffer(&buffer));
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  ASSERT_NE(nullptr, buffer.m_D3DVertexBuffer);
  D3DVERTEXBUFFER_DESC desc;
  // The description is read from the new Direct3D object, not the wrapper's fields, so it shows
  // what was really rebuilt: 20 vertices of 4 bytes give 80.
  ASSERT_EQ(S_OK, buffer.m_D3DVertexBuffer->GetDesc(&desc));
  EXPECT_EQ(80u, desc.Size);
  EXPECT_EQ(D3DUSAGE_DYNAMIC, desc.Usage);
  EXPECT_EQ(0x102u, desc.FVF);
  EXPECT_EQ(D3DPOOL_DEFAULT, desc.Pool);
  // Bound again by its owner before it draws.
  ASSERT_TRUE(Device()->SetVertexBuffer(&buffer));
  // Releasing the bound buffer also empties the device's binding, which would otherwise point at a
  // released buffer.
  buffer.Release();
  EXPECT_EQ(nullptr, Device()->GetVertexBuffer());
  EXPECT_FALSE(buffer.Lock());
}

TEST_F(ResourceTest, TheSixShaderTextsAreAssembledAgainAfterAReset) {
  StartFrame();
  G3D::CD3DVertexShader ruleVertex, blurVertex, noiseVertex;
  G3D::CD3DPixelShader rulePixel, blurPixel, noisePixel;
  // The "- 1" leaves the terminating NUL out of the length handed to the assembler.
  ASSERT_TRUE(ruleVertex.CreateShader(kRuleVertex, sizeof kRuleVertex - 1, kTwoSetDeclaration));
  ASSERT_TRUE(blurVertex.CreateShader(kBlurVertex, sizeof kBlurVertex - 1, kTwoSetDeclaration));
  ASSERT_TRUE(noiseVertex.CreateShader(kNoiseVertex, sizeof kNoiseVertex - 1, kThreeSetDeclaration));
  ASSERT_TRUE(rulePixel.CreateShader(kRulePixel, sizeof kRulePixel - 1));
  ASSERT_TRUE(blurPixel.CreateShader(kBlurPixel, sizeof kBlurPixel - 1));
  ASSERT_TRUE(noisePixel.CreateShader(kNoisePixel, sizeof kNoisePixel - 1));
  EXPECT_EQ(62u, sizeof kRuleVertex - 1);
  EXPECT_EQ(242u, sizeof kNoisePixel - 1);
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  for (G3D::CD3DShaderBase* shader : std::initializer_list<G3D::CD3DShaderBase*>{
           &ruleVertex, &blurVertex, &noiseVertex, &rulePixel, &blurPixel, &noisePixel})
    EXPECT_NE(0u, shader->GetShader());
  // A shader set on the device is unset before it is deleted.
  ASSERT_TRUE(Device()->SetPixelShader(noisePixel.GetShader()));
  // Recording starts after the shader is set, so the first recorded call must come from Release:
  // SetPixelShader with 0.
  StartRecording();
  noisePixel.Release();
  const auto calls = Recorded();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("SetPixelShader", calls[0].name);
  EXPECT_EQ(std::vector<DWORD>{0}, calls[0].args);
  EXPECT_EQ(0u, Device()->GetPixelShader());
  EXPECT_EQ(0u, noisePixel.GetShader());
}

TEST_F(ResourceTest, BrokenShaderTextIsLoggedAndWithoutADeviceNothingIs) {
  StartFrame();
  G3D::CD3DPixelShader shader;
  // Drops the lines logged during start-up, so that the count of one below belongs to the failed
  // assembly.
  m_Log.lines.clear();
  const char broken[] = "ps.1.0\nfrobnicate r0, t0\n";
  EXPECT_FALSE(shader.CreateShader(broken, sizeof broken - 1));
  ASSERT_EQ(1u, m_Log.lines.size());
  // rfind with position 0 is a prefix test; the error code after the colon is left open.
  EXPECT_EQ(0u, m_Log.lines[0].rfind("CD3DPixelShader::CreateShader() D3DXAssembleShader()に失敗[APIReturnValue:", 0));
  m_Log.lines.clear();
  // Starts as true so that a false can only come from the thread's CreateShader.
  bool created = true;
  std::thread([&] {
    G3D::CD3DPixelShader elsewhere;
    created = elsewhere.CreateShader(kRulePixel, sizeof kRulePixel - 1);
  }).join();
  EXPECT_FALSE(created);
  EXPECT_TRUE(m_Log.lines.empty());
}

TEST_F(ResourceTest, SurfaceFormatsAndFallbacks) {
  StartFrame();
  G3D::CD3DSurface surface;
  EXPECT_EQ(0, surface.GetSize().cx);
  // A format that cannot be used as asked is replaced, so callers must read GetFormat instead of
  // assuming their request was met.
  ASSERT_TRUE(surface.Create(D3DFORMAT(103), 10, 6));
  EXPECT_EQ(DWORD(D3DFMT_X8R8G8B8), surface.GetFormat());
  EXPECT_EQ(10, surface.GetSize().cx);
  EXPECT_TRUE(surface.Lock());
  EXPECT_FALSE(surface.Lock());
  EXPECT_TRUE(surface.IsLocked());
  surface.Unlock();
  EXPECT_FALSE(surface.IsLocked());
  // A format without a known size gives 0, so a caller must check before dividing by the result.
  EXPECT_EQ(0, G3D::GetD3DFormatBitCount(D3DFORMAT(103)));
  EXPECT_EQ(0, G3D::GetD3DFormatBitCount(D3DFORMAT(31)));
  EXPECT_EQ(24, G3D::GetD3DFormatBitCount(D3DFMT_R8G8B8));
  EXPECT_EQ(16, G3D::GetD3DFormatBitCount(D3DFMT_D16));
  EXPECT_EQ(8, G3D::GetD3DFormatBitCount(D3DFMT_A8));
}

TEST_F(ResourceTest, RefusedSurfaceFormats) {
  Machine machine;
  // Bit n refuses format 20 + n: X8R8G8B8 is 22 and R5G6B5 is 23, so bits 2 and 3 are set.
  machine.refusedTextureFormats = (1u << (D3DFMT_X8R8G8B8 - 20)) | (1u << (D3DFMT_R5G6B5 - 20));
  StartFrame(machine);
  G3D::CD3DSurface refused;
  ASSERT_TRUE(refused.Create(D3DFMT_X8R8G8B8, 10, 6));
  EXPECT_EQ(DWORD(D3DFMT_A4R4G4B4), refused.GetFormat());
  // R5G6B5 finds no substitute here, and the failed Create also leaves the earlier 10 by 6 surface
  // gone.
  EXPECT_FALSE(refused.Create(D3DFMT_R5G6B5, 10, 6));
  EXPECT_FALSE(refused.IsCreated());
}

TEST_F(ResourceTest, SurfaceCopiesThroughTheDevice) {
  StartFrame();
  G3D::CD3DSurface source, destination, other;
  ASSERT_TRUE(source.Create(D3DFMT_X8R8G8B8, 4, 4));
  ASSERT_TRUE(destination.Create(D3DFMT_X8R8G8B8, 4, 4));
  ASSERT_TRUE(other.Create(D3DFMT_R5G6B5, 4, 4));
  ASSERT_TRUE(source.Fill(0xFF336699));
  ASSERT_TRUE(destination.Fill(0xFF000000));
  // The destination corner comes first, then the source corner and the size: a 2 by 2 block at (1,
  // 1) covers pixels 1 to 2, leaving (0, 0) and (3, 3) black.
  EXPECT_TRUE(G3D::CopyD3DSurface(1, 1, 0, 0, 2, 2, &source, &destination));
  ASSERT_TRUE(destination.Lock());
  EXPECT_EQ(0x000000u, destination.GetPixel(0, 0) & 0xFFFFFF);
  EXPECT_EQ(0x336699u, destination.GetPixel(1, 1) & 0xFFFFFF);
  EXPECT_EQ(0x336699u, destination.GetPixel(2, 2) & 0xFFFFFF);
  EXPECT_EQ(0x000000u, destination.GetPixel(3, 3) & 0xFFFFFF);
  destination.Unlock();
  // Copying does not convert: differing formats are refused, as is a null surface.
  EXPECT_FALSE(G3D::CopyD3DSurface(0, 0, 0, 0, 2, 2, &source, &other));
  EXPECT_FALSE(G3D::CopyD3DSurface(0, 0, 0, 0, 2, 2, nullptr, &other));
  IDirect3DSurface8* back = Device()->GetBackBuffer();
  G3D::CD3DSurface backBuffer;
  ASSERT_TRUE(backBuffer.Attach(back));
  EXPECT_EQ(kClientWidth, backBuffer.GetSize().cx);
  EXPECT_TRUE(Device()->SetRenderTarget(&backBuffer));
  // Puts the device back on its own targets before backBuffer goes out of scope.
  EXPECT_TRUE(Device()->DefaultRenderTargetAndZBuffer());
}

}  // namespace
}  // namespace Graphics3DTesting
