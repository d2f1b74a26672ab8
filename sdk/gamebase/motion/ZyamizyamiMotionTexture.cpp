#include "sdk/gamebase/motion/ZyamizyamiMotionTexture.h"

#include "platform/d3d8/D3DX8.h"
#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/D3DVertexBuffer.h"
#include "sdk/graphics3d/Texture.h"
#include "sdk/graphics3d/transition/TransBltSurface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace VostGameSDK4th::GameBase {

namespace G3D = Base::Graphics::Graphics3D;
using Base::Graphics::Graphics3D::RECTF;

namespace {

constexpr int kNoiseRows = 256;
constexpr DWORD kNeutral = 0x80808080;
constexpr DWORD kVertexFvf = D3DFVF_XYZRHW | D3DFVF_TEX2;

struct TearVertex {
  float x, y, z, rhw, u0, v0, u1, v1;
};
static_assert(sizeof(TearVertex) == 32, "vertex size of the tear quad");

DWORD TearTexel(int j, bool columns) {
  const DWORD value = DWORD(j - 128) & 0xFF;
  return columns ? value << 8 | 0x80800080 : value << 16 | 0x80008080;
}

// The corner under the matrix with the depth step of the picture draws (a corner with z 0 stays
// where the matrix put it); false at or behind the eye.
bool Project(const D3DMATRIX& placed, float x, float y, const D3DXVECTOR3& center, float eye, TearVertex* out) {
  D3DXVECTOR3 corner, moved;
  corner.x = x;
  corner.y = y;
  corner.z = 0;
  const D3DXMATRIX m(placed);
  D3DXVec3TransformCoord(&moved, &corner, &m);
  if (eye + moved.z <= 0) return false;
  const float k = eye / (eye + moved.z);
  out->x = center.x + (moved.x - center.x) * k;
  out->y = center.y + (moved.y - center.y) * k;
  out->z = 1.0f / k;
  out->rhw = 1.0f;
  return true;
}

// Texels (x, y) of a `width` x `height` block at (y, x) of `to`, a square at a time, so that the
// rows of both stay in the caches.
void TurnTexels(const DWORD* from, ptrdiff_t fromPitch, DWORD* to, ptrdiff_t toPitch, int width, int height) {
  constexpr int kSquare = 16;
  for (int top = 0; top < height; top += kSquare)
    for (int left = 0; left < width; left += kSquare)
      for (int x = left; x < std::min(left + kSquare, width); ++x)
        for (int y = top; y < std::min(top + kSquare, height); ++y) to[x * toPitch + y] = from[y * fromPitch + x];
}

}  // namespace

void FillTurnedTearNoise(DWORD* texels, int pitch, int width, int rows, int amplitude, Base::Math::CRandom& random,
                         std::vector<DWORD>& scratch) {
  // A band of rows at a time, made as FillTearNoise makes them (the same numbers in the same
  // order) and turned.
  constexpr int kBand = 16;
  scratch.resize(size_t(kBand) * size_t(width));
  for (int top = 0; top < rows; top += kBand) {
    const int band = std::min(kBand, rows - top);
    FillTearNoise(scratch.data(), width, width, band, amplitude, true, random);
    TurnTexels(scratch.data(), width, texels + top, pitch, width, band);
  }
}

void FillTearNoise(DWORD* texels, int pitch, int width, int rows, int amplitude, bool columns,
                   Base::Math::CRandom& random) {
  // Along a ramp the texel falls by one in its channel (128 + j stays within 1..255).
  const DWORD step = columns ? 0x100u : 0x10000u;
  for (int y = 0; y < rows; ++y) {
    DWORD* row = texels + ptrdiff_t(y) * pitch;
    int skip = int(random.GetRandomRange(DWORD(amplitude)));
    int i = 0;
    while (i < width) {
      const int r = amplitude == 0 ? 0 : int(random.GetRandom() % DWORD(amplitude));
      if (r == 0) {
        row[i++] = kNeutral;
        continue;
      }
      // The ramp's skipped head, then as much of the rest as the row holds.
      const int skipped = std::min(skip, 2 * r + 1);
      skip -= skipped;
      const int written = std::min(2 * r + 1 - skipped, width - i);
      DWORD texel = TearTexel(r - skipped, columns);
      for (int k = 0; k < written; ++k, texel -= step) row[i + k] = texel;
      i += written;
    }
  }
}

CZyamizyamiMotionTexture::CZyamizyamiMotionTexture(bool columns) : m_Columns(columns) {
  _Track(&m_Counter, 0, 256);
}

void CZyamizyamiMotionTexture::DrawIn(const D3DMATRIX* matrix) {
  const int v = m_Counter.GetValue();
  if (!GetTexture() || v <= 0) return;
  const D3DMATRIX placed = _Placed(matrix);
  if (v >= 255) {
    _DrawRect(placed, D3DCOLOR(GetAlpha() * v / 256) << 24 | 0xFFFFFF);
    return;
  }
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  G3D::CD3DDeviceCaps* caps = G3D::CD3DDeviceReference::GetDeviceCaps();
  if (!device || !caps) return;
  if (caps->m_Caps.MaxTextureBlendStages >= 2 && caps->IsPixelShaderVersion(4))
    _DrawShaded(placed, v);
  else
    _DrawTorn(placed, v);
}

bool CZyamizyamiMotionTexture::_DrawShaded(const D3DMATRIX& placed, int v) {
  ShaderPair& shader = _Shader();
  Base::Math::CRandom& random = _Random();
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  ITexture* texture = GetTexture();
  const SIZE image = texture->GetSize();

  _ReadyShaderTextures(texture, image);
  G3D::CD3DTexture &picture = m_Picture, &noise = m_Noise;
  _CopyPicture(texture, image);
  // The noise is written in 32-bit texels: a card that gave another format tears in software.
  if (noise.IsCreated() && noise.GetFormat() != Base::Graphics::Graphics2D::PixelFormatCode_A8R8G8B8)
    return _DrawTorn(placed, v);
  if (noise.Lock()) {
    auto* texels = reinterpret_cast<DWORD*>(noise.GetBits());
    const int pitch = int(noise.GetPitch() / 4), amplitude = TearAmplitude(v, m_Columns);
    if (m_Columns)
      FillTurnedTearNoise(texels, pitch, image.cx, kNoiseRows, amplitude, random, m_NoiseRows);
    else
      FillTearNoise(texels, pitch, image.cx, kNoiseRows, amplitude, false, random);
    noise.Unlock();
  }

  const SIZE pictureTexture = picture.GetTextureSize(), noiseTexture = noise.GetTextureSize();
  const float uA = float(image.cx) / float(pictureTexture.cx), vA = float(image.cy) / float(pictureTexture.cy);
  // The noise's length along its rows: down a turned texture's columns.
  const float uN = float(image.cx) / float(std::max<LONG>(m_Columns ? noiseTexture.cy : noiseTexture.cx, 1));
  const float across = float(image.cx) / kNoiseRows, down = float(image.cy) / kNoiseRows;
  const RECT r = GetSrcRect();
  const float w = float(r.right - r.left), h = float(r.bottom - r.top);
  const float eye = 7.0f * float(std::max(image.cx, image.cy));
  D3DXVECTOR3 farCorner, center;
  farCorner.x = float(image.cx);
  farCorner.y = float(image.cy);
  farCorner.z = 0;
  const D3DXMATRIX m(placed);
  D3DXVec3TransformCoord(&center, &farCorner, &m);
  TearVertex quad[4];
  const float corners[4][2] = {{-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {-0.5f, h - 0.5f}, {w - 0.5f, h - 0.5f}};
  for (int i = 0; i < 4; ++i)
    if (!Project(placed, corners[i][0], corners[i][1], center, eye, &quad[i])) return false;
  const float pictureUV[4][2] = {{0, 0}, {uA, 0}, {0, vA}, {uA, vA}};
  // Rows: noise row = screen row, noise column along x. Columns: the noise laid sideways, read
  // from its turned texture with the two coordinates swapped.
  const float noiseUV[2][4][2] = {{{0, 0}, {uN, 0}, {0, down}, {uN, down}}, {{0, 0}, {0, across}, {uN, 0}, {uN, across}}};
  for (int i = 0; i < 4; ++i) {
    quad[i].u0 = pictureUV[i][0];
    quad[i].v0 = pictureUV[i][1];
    quad[i].u1 = noiseUV[m_Columns][i][m_Columns];
    quad[i].v1 = noiseUV[m_Columns][i][!m_Columns];
  }

  // The quad's buffer is kept from frame to frame and filled each frame; made again only where a
  // reset or the device's end took it.
  if (!m_Quad.m_D3DVertexBuffer) m_Quad.Create(D3DPOOL_DEFAULT, sizeof(TearVertex), kVertexFvf, 4, true, false);
  if (m_Quad.Lock()) {
    std::memcpy(m_Quad.m_LockedData, quad, sizeof quad);
    m_Quad.Unlock();
  }
  device->SetRenderState(D3DCULL_NONE);
  device->SetTextureAddressMode(0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
  device->SetTextureAddressMode(1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
  device->SetTexture(0, &picture);
  device->SetTexture(1, &noise);
  device->SetVertexShader(kVertexFvf);
  // Made again where a reset or another window's device took it.
  shader.Ready();
  device->SetPixelShader(shader.m_PixelShader.GetShader());
  device->SetVertexBuffer(&m_Quad);
  G3D::DrawNoiseQuad(device, 100.0f / float(m_Columns ? image.cy : image.cx), image, pictureTexture);
  return true;
}

// Made again only for another picture size or format, or where a reset or an unload took one: each
// frame made, zero-filled and freed a texture of the picture's size and one of the noise's. Each
// frame writes the picture's part of the copy and every noise texel the draw reads; the texels
// past them stay as made, as in fresh textures. The column tear's noise is kept turned a quarter
// (noise row y in texel column y): read as laid sideways, each pixel of a group took its noise
// from a row of its own, all at one column, where rows a power of two apart share the caches'
// few places; turned, a group reads texels side by side. Its coordinates' two channels are swapped
// to match, so every pixel reads the texel it read before.
void CZyamizyamiMotionTexture::_ReadyShaderTextures(ITexture* texture, SIZE image) {
  const auto format = texture->GetFormat();
  if (m_Picture.IsCreated() && m_Noise.IsCreated() && m_ShadedSize.cx == image.cx && m_ShadedSize.cy == image.cy &&
      m_ShadedFormat == format)
    return;
  m_Picture.Release();
  m_Noise.Release();
  m_Picture.Create(image.cx, image.cy, format, D3DPOOL_DEFAULT, false);
  if (m_Columns)
    m_Noise.Create(kNoiseRows, image.cx, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  else
    m_Noise.Create(image.cx, kNoiseRows, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  m_ShadedSize = image;
  m_ShadedFormat = format;
}

// The copy holds the picture's pixels for as long as neither the picture nor the copy has changed
// since it was made: both stamps as they were after it (the copy's lock of the picture moves the
// picture's stamp as well). A picture whose changes cannot be told (stamp 0) is copied every frame.
void CZyamizyamiMotionTexture::_CopyPicture(ITexture* texture, SIZE image) {
  const uint64_t pictureStamp = G3D::ContentStamp(texture);
  if (pictureStamp != 0 && pictureStamp == m_CopiedStamps[0] && m_Picture.GetContentStamp() == m_CopiedStamps[1])
    return;
  m_CopiedStamps[0] = m_CopiedStamps[1] = 0;
  if (!G3D::CopyTextureToD3DTexture(&m_Picture, texture, 0, 0, 0, 0, image.cx, image.cy)) return;
  m_CopiedStamps[0] = G3D::ContentStamp(texture);
  m_CopiedStamps[1] = m_Picture.GetContentStamp();
}

bool CZyamizyamiMotionTexture::_DrawTorn(const D3DMATRIX& placed, int v) {
  ITexture* texture = GetTexture();
  const SIZE image = texture->GetSize();
  G3D::CD3DSurface copy;
  G3D::CD3DTexture torn;
  if (!copy.Create(texture->GetFormat(), image.cx, image.cy) ||
      !torn.Create(image.cx, image.cy, texture->GetFormat(), D3DPOOL_MANAGED, false))
    return false;
  if (!G3D::CopyTextureToSurface(&copy, texture, 0, 0, 0, 0, image.cx, image.cy) || !torn.Clear()) return false;
  const auto tear = m_Columns ? &G3D::TransZyamiZyami2BltSurfaceAt : &G3D::TransZyamiZyami1BltSurfaceAt;
  if (!tear(&copy, &torn, false, v + 768, 0, 0)) return false;
  const RECT r = GetSrcRect();
  return torn.DrawTransformRect(&placed, RECTF{0, 0, float(r.right - r.left), float(r.bottom - r.top)},
                                RECTF{float(r.left), float(r.top), float(r.right), float(r.bottom)}, 0xFFFFFFFF);
}

}  // namespace VostGameSDK4th::GameBase
