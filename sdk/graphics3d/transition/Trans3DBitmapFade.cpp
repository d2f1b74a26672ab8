/*
 * Dissolves the old picture over the new scene by giving each pixel an opacity made from the rule
 * image and the level. LoadBitmapFade fills the shared CBitmapFadeInfo and, where the card can use
 * it, the shared rule texture; DrawOld then picks a path for each frame. One path works the
 * opacity out in a pixel shader, the other writes it into m_Alpha on the processor and lets two
 * texture stages join it to the picture. Without a rule image, or with a tiled picture,
 * CTrans3DFade draws instead.
 */
#include "sdk/graphics3d/transition/Trans3DBitmapFade.h"

#include <algorithm>
#include <cstdint>

#include "sdk/graphics2d/kernels/PixelOpContext.h"
#include "sdk/graphics2d/surface/BitmapFadeInfo.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/D3DVertexBuffer.h"
#include "sdk/graphics3d/Texture.h"
#include "sdk/graphics3d/transition/ClipSpaceQuad.h"
#include "sdk/graphics3d/transition/Trans3DFade.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

using Graphics2D::CBitmapFadeInfo;

// Position through; both texture sets take the vertex's coordinates.
constexpr char kBitmapFadeVertexShader[] =
    "vs.1.0\t\t\t\t\t\t\nmov\toPos, v0\t\t\t\nmov\toT0 , v1\t\t\t\nmov\toT1 , v1\t\t\t\n\n";
// The picture's colour with the opacity 1 - sat(2f - m): f the level in c0, m the rule value.
constexpr char kBitmapFadePixelShader[] =
    "ps.1.0\t\t\t\t\t\t\t\ntex\t\tt0\t\t\t\t\t\ntex\t\tt1\t\t\t\t\t\nsub\t\tr1.a , c0 , t1\t\t\n"
    "add_sat\tr1.a , r1 , c0\t\t\nmov\t\tr0.rgb , t0\t\t\t\n+ mov\t\tr0.a , 1-r1\t\t\t\n\n";
static_assert(sizeof(kBitmapFadeVertexShader) - 1 == 62 && sizeof(kBitmapFadePixelShader) - 1 == 130);
constexpr DWORD kBitmapFadeVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;
// Four floats, a colour and four floats: 16 + 4 + 16 bytes. The layout has to follow the FVF
// above, since the card steps through the vertices by this size.
static_assert(sizeof(BITMAP_FADE_VERTEX) == 36);

// The pixel-shader path wants version 1.2 and two blend stages.
bool CanUseRuleTexture(CD3DDeviceCaps* caps) {
  return caps && caps->m_Caps.MaxTextureBlendStages >= 2 && caps->IsPixelShaderVersion(2);
}

bool IsFormatCode(D3DFORMAT format) { return format >= 20 && format <= 30 && format != 28; }

// Writes the table value of the rule image under each pixel of the rectangle through `put`.
template <class Pixel, class Put>
bool WriteAlphaOf(BYTE* bits, LONG pitch, RECT clip, POINT dstPoint, RECT srcRect, int level, int base, Put put) {
  const CBitmapFadeInfo* info = CBitmapFadeInfo::GetInstance();
  if (!info->m_Mask || info->m_Width <= 0 || info->m_Height <= 0) return false;
  // A rectangle clipped away to nothing counts as success, with no pixel touched.
  if (!Graphics2D::ClipBltRect(&srcRect, &dstPoint, clip, clip.right, clip.bottom, srcRect.right, srcRect.bottom))
    return true;
  const int value = std::clamp(base, 0, 255), softness = info->m_VagueValue;
  // k runs from 0 to softness + 256, so the edge crosses the whole table. With base 255 and
  // softness 255, level 0 gives 255 everywhere, level 512 gives k = 255 and table[i] = i, and
  // level 1024 gives k = 511 and 0 everywhere. Softness 0 leaves a hard edge: 255 from i = k up, 0
  // below.
  const int k = (softness + 256) * std::clamp(level, 0, 1024) / 1024;
  BYTE table[256];
  for (int i = 0; i < 256; ++i) table[i] = BYTE(std::clamp(256 * (i - k) / (softness + 1) - value + 510, 0, 255));
  // The rule image has twice the resolution; nothing ties its size to the picture's, so the
  // reads stay inside it.
  const int width = srcRect.right - srcRect.left, height = srcRect.bottom - srcRect.top;
  for (int y = 0; y < height; ++y) {
    const BYTE* maskRow = info->m_Mask + std::min(2 * (srcRect.top + y), info->m_Height - 1) * info->m_Pitch;
    // The pitch is in bytes, so the row is found before the cast; dstPoint.x then counts pixels.
    Pixel* row = reinterpret_cast<Pixel*>(bits + (dstPoint.y + y) * pitch) + dstPoint.x;
    for (int x = 0; x < width; ++x) put(row[x], table[maskRow[std::min(2 * (srcRect.left + x), info->m_Width - 1)]]);
  }
  return true;
}

}  // namespace

bool WriteBitmapFadeAlpha(BYTE* bits, LONG pitch, D3DFORMAT format, D3DFORMAT secondFormat, RECT clip, POINT dstPoint,
                          RECT srcRect, int level, int base) {
  if (!IsFormatCode(format) || !IsFormatCode(secondFormat)) return false;
  // The first argument carries just the pixel type; its value is not used.
  const auto write = [&](auto pixel, auto put) {
    return WriteAlphaOf<decltype(pixel)>(bits, pitch, clip, dstPoint, srcRect, level, base, put);
  };
  switch (format) {
    case D3DFMT_A8R8G8B8:
      return write(uint32_t(), [](uint32_t& p, BYTE a) { p = (p & 0x00FFFFFFu) | (uint32_t(a) << 24); });
    case D3DFMT_A1R5G5B5:
      // A single alpha bit: any opacity above 0 sets it, so a soft edge turns hard.
      return write(uint16_t(), [](uint16_t& p, BYTE a) { p = uint16_t((p & 0x7FFF) | (a ? 0x8000 : 0)); });
    case D3DFMT_A4R4G4B4:
      // The top four bits survive: 0xAB is stored as 0xA000.
      return write(uint16_t(), [](uint16_t& p, BYTE a) { p = uint16_t((p & 0x0FFF) | ((a >> 4) << 12)); });
    case D3DFMT_A8R3G3B2:
      return write(uint16_t(), [](uint16_t& p, BYTE a) { p = uint16_t((p & 0x00FF) | (a << 8)); });
    default:
      return true;  // no alpha to write
  }
}

CD3DTexture* GetBitmapFadeTexture() {
  static CD3DTexture texture;
  return &texture;
}

void ReleaseBitmapFade() { CBitmapFadeInfo::GetInstance()->Release(); }

// Succeeds with both the rule image and, where it is wanted, the rule texture. If the texture
// fails the image is released too, so the two never stand for different files after a failure.
bool LoadBitmapFade(const char* fileName, int width, int height) {
  CBitmapFadeInfo* info = CBitmapFadeInfo::GetInstance();
  if (!fileName || !info->Load(fileName, width, height)) {
    info->Release();
    return false;
  }
  if (CD3DDeviceReference::GetDevice() && CanUseRuleTexture(CD3DDeviceReference::GetDeviceCaps()) &&
      !GetBitmapFadeTexture()->CreateAlphaFromFile(fileName, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)) {
    ReleaseBitmapFade();
    return false;
  }
  return true;
}

CTrans3DBitmapFade::Shader::Shader()
    : CShaderPair(kBitmapFadeVertexShader, sizeof(kBitmapFadeVertexShader) - 1, kClipSpaceVertexDeclaration,
                  kBitmapFadePixelShader, sizeof(kBitmapFadePixelShader) - 1) {}

// The shader has no input for the softness: its formula equals the processor's table at softness
// 255, so other values take the alpha texture.
bool CTrans3DBitmapFade::DrawOld(CD3DDevice* device, ITexture* oldImage, int level) {
  CD3DDeviceCaps* caps = device ? device->GetDeviceCaps() : nullptr;
  if (!oldImage || !caps) return false;
  if (level < 1) return oldImage->Draw(0.0f, 0.0f, 0xFFFFFFFF);
  // Nothing to draw: the new scene is already on the target, and 1023 counts as finished.
  if (level > 1022) return true;
  const SIZE tiles = oldImage->GetTileNum();
  // Without a rule image there is nothing to dissolve along: the frame fades plainly.
  if (caps->m_Caps.MaxTextureBlendStages < 2 || tiles.cx != 1 || tiles.cy != 1 ||
      !CBitmapFadeInfo::GetInstance()->m_Mask)
    return CTrans3DFade().DrawOld(device, oldImage, level);
  // Shaders that could not be assembled leave the frame to the processor.
  if (caps->IsPixelShaderVersion(2) && CBitmapFadeInfo::GetInstance()->m_VagueValue == 255 && m_Shader.Ready())
    return _DrawWithShader(device, oldImage, level);
  return _DrawWithAlphaTexture(device, oldImage, level);
}

bool CTrans3DBitmapFade::_DrawWithShader(CD3DDevice* device, ITexture* oldImage, int level) {
  // The picture may fill just part of its texture: 800 pixels in 1024 texels end at u = 0.78125.
  const SIZE size = oldImage->GetSize(), textureSize = oldImage->GetTextureSize();
  CD3DVertexBuffer buffer;
  if (!CreateClipSpaceQuad(&buffer, float(size.cx) / float(textureSize.cx), float(size.cy) / float(textureSize.cy),
                           textureSize))
    return false;
  // The level over 1024, so 512 becomes 0.5.
  const float f = float(level) * 0.0009765625f;
  const float fraction[4] = {f, f, f, f};
  // The stage order is fixed by the shader: t0 gives the colour, t1 the rule value.
  device->SetTexture(0, oldImage->GetTexture(0, 0));
  device->SetTexture(1, GetBitmapFadeTexture());
  device->SetVertexShader(m_Shader.m_VertexShader.GetShader());
  device->SetPixelShader(m_Shader.m_PixelShader.GetShader());
  device->SetVertexBuffer(&buffer);
  device->SetPixelShaderConstant(fraction, 1);
  // Switched on here rather than trusted to earlier draws: a reset leaves it off.
  device->EnableAlphaBlend(true);
  device->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  device->DrawPrimitive();
  EndShaderPass(device, 2);
  return true;
}

bool CTrans3DBitmapFade::_DrawWithAlphaTexture(CD3DDevice* device, ITexture* oldImage, int level) {
  const SIZE size = oldImage->GetSize(), textureSize = oldImage->GetTextureSize();
  const LONG halfWidth = size.cx / 2, halfHeight = size.cy / 2;
  // The opacity at half the resolution: a quarter of the pixels to write.
  CD3DTexture& alpha = m_Alpha;
  if (!alpha.IsCreated() || m_AlphaSize.cx != halfWidth || m_AlphaSize.cy != halfHeight) {
    // Zeroed before the texture is made, so a failed Create or Clear is tried again next frame
    // instead of passing for a finished texture.
    m_AlphaSize = SIZE{0, 0};
    if (!alpha.Create(halfWidth, halfHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false) || !alpha.Clear()) return false;
    m_AlphaSize = SIZE{halfWidth, halfHeight};
  }
  if (!alpha.Lock()) return false;
  D3DSURFACE_DESC desc;
  alpha.GetDesc(&desc);
  const RECT half{0, 0, halfWidth, halfHeight};
  // The rule image is read at twice these half-size coordinates, which brings it back to picture
  // pixels: texel 100 takes rule column 200 and is drawn around picture column 200.
  const bool written = WriteBitmapFadeAlpha(alpha.GetBits(), alpha.GetPitch(), desc.Format, D3DFMT_A8R8G8B8, half,
                                            POINT{0, 0}, half, level, 255);
  // Unlocked before the result is looked at, so a failed write leaves no lock behind.
  alpha.Unlock();
  // Nothing written: none of the picture shows, as from a texture made for the frame.
  if (!written && !alpha.Clear()) return false;

  const SIZE alphaSize = alpha.GetTextureSize();
  const float u0 = float(halfWidth) / float(alphaSize.cx), v0 = float(halfHeight) / float(alphaSize.cy);
  const float u1 = float(size.cx) / float(textureSize.cx), v1 = float(size.cy) / float(textureSize.cy);
  // Direct3D 8 puts pixel centres on whole coordinates and texel centres on halves; the half-pixel
  // shift lines the picture's texels up with the screen's pixels.
  const float left = -0.5f, top = -0.5f, right = float(size.cx) - 0.5f, bottom = float(size.cy) - 0.5f;
  const BITMAP_FADE_VERTEX quad[4] = {
      {left, top, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0},
      {right, top, 0, 1, 0xFFFFFFFF, u0, 0, u1, 0},
      {left, bottom, 0, 1, 0xFFFFFFFF, 0, v0, 0, v1},
      {right, bottom, 0, 1, 0xFFFFFFFF, u0, v0, u1, v1},
  };
  // Stage 0 gives the opacity, stage 1 the picture's colours.
  device->SetTexture(0, &alpha);
  device->SetTexture(1, oldImage->GetTexture(0, 0));
  device->SetVertexShader(kBitmapFadeVertexFvf);
  device->EnableAlphaBlend(true);
  // Clamping keeps a filtered read at the border from wrapping to the opposite edge.
  device->SetTextureAddressMode(0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
  device->SetRenderState(D3DCULL_CCW);
  device->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  // The white vertex colour goes through stage 0, because the alpha texture's own colour bytes are
  // zero and would turn the picture black.
  device->SetTextureColorBlendMode(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
  device->SetTextureColorBlendMode(1, D3DTOP_MODULATE, D3DTA_TEXTURE);
  device->SetTextureAlphaBlendMode(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  // Passes on the opacity from stage 0; the picture's own alpha is left out.
  device->SetTextureAlphaBlendMode(1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(BITMAP_FADE_VERTEX));
  device->SetVertexShader(0);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  return true;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
