#include "sdk/gamelibrary/cg/TalkCgImageText.h"

#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/TextureText.h"

namespace VostGameSDK4th::GameLibrary {

namespace {

namespace G3D = Base::Graphics::Graphics3D;

constexpr int kQuality = 2;  // four times the size, reduced: anti-aliased

}  // namespace

CTalkCgImageText::~CTalkCgImageText() { m_Inner.Release(); }

bool CTalkCgImageText::SetText(const std::string& text, D3DCOLOR color, D3DCOLOR effectColor, int effect,
                               int faceType, int fontWidth, int fontHeight) {
  Release();
  m_Inner.m_Config = m_Config;
  m_Inner.m_Manager = m_Manager;
  m_Text = text;
  m_Color = color;
  m_EffectColor = effectColor;
  m_Effect = effect;
  m_FaceType = faceType;
  m_FontWidth = fontWidth;
  m_FontHeight = fontHeight;
  G3D::CTextureText rendered;
  if (!_Render(rendered)) return false;
  const SIZE size = rendered.GetSize();
  if (!m_Inner.Create(size.cx, size.cy)) return false;
  _CopyIn(rendered);
  return true;
}

bool CTalkCgImageText::_Render(G3D::CTextureText& rendered) {
  rendered.SetColor(m_Color);
  // The text surface draws in its font's colour, so the font carries the text colour too.
  rendered.m_Font.m_TextColor = m_Color;
  rendered.SetEffectColor(m_EffectColor);
  rendered.m_Font.SetFaceType(m_FaceType >= 0 && m_FaceType <= 3 ? m_FaceType : 0);
  rendered.m_Font.m_Width = m_FontWidth;
  rendered.m_Font.m_Height = m_FontHeight;
  return rendered.SetText(m_Text, m_Effect, kQuality, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
}

void CTalkCgImageText::_CopyIn(G3D::CTextureText& rendered) {
  const SIZE size = rendered.GetSize();
  // A loader thread copies under the device lock, before the textures' own.
  G3D::CD3DDeviceScopedLock lock;
  m_Inner.Picture()->CopyFromTexture(&rendered, 0, 0, 0, 0, size.cx, size.cy);
}

void CTalkCgImageText::Restore() {
  if (!IsCreated()) return;
  G3D::CTextureText rendered;
  if (_Render(rendered)) _CopyIn(rendered);
}

}  // namespace VostGameSDK4th::GameLibrary
