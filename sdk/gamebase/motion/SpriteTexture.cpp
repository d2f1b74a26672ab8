/*
 * Loads one image and draws its source rectangle into a destination rectangle, stretching it when
 * their sizes differ. Load must come before SetPosition, which takes both rectangles from the
 * image size.
 */
#include "sdk/gamebase/motion/SpriteTexture.h"

#include <algorithm>

namespace VostGameSDK4th::GameBase {

using Base::Graphics::Graphics3D::RECTF;

// The old image is released first, so a failed load leaves empty rectangles and alpha 0.
bool CSpriteTexture::Load(const std::string& fileName) {
  Release();
  if (!m_Texture.CreateFromFile(fileName, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) return false;
  SetPosition(0, 0);
  m_Alpha = 255;
  return true;
}

void CSpriteTexture::Release() {
  m_Texture.Release();
  m_DestRect = m_SrcRect = RECT{0, 0, 0, 0};
  m_Alpha = 0;
}

// Resets both rectangles, so custom ones must be set afterwards.
void CSpriteTexture::SetPosition(int x, int y) {
  const SIZE size = m_Texture.GetSize();
  m_DestRect = RECT{x, y, x + size.cx, y + size.cy};
  m_SrcRect = RECT{0, 0, size.cx, size.cy};
}

void CSpriteTexture::SetDestRect(int left, int top, int right, int bottom) {
  m_DestRect = RECT{left, top, right, bottom};
}

void CSpriteTexture::SetSrcRect(int left, int top, int right, int bottom) {
  m_SrcRect = RECT{left, top, right, bottom};
}

void CSpriteTexture::SetAlpha(int alpha) { m_Alpha = std::clamp(alpha, 0, 255); }

// The offset is scaled too: left 5 with offset 3, scale 2 and placement left 10 gives 26.
void CSpriteTexture::DrawPlaced(const SPRITE_PLACEMENT& placement) {
  const RECTF dst = placement.Place(float(m_DestRect.left + m_OffsetX), float(m_DestRect.top + m_OffsetY),
                                    float(m_DestRect.right + m_OffsetX), float(m_DestRect.bottom + m_OffsetY));
  const RECTF src{float(m_SrcRect.left), float(m_SrcRect.top), float(m_SrcRect.right), float(m_SrcRect.bottom)};
  m_Texture.DrawRect(dst, src, D3DCOLOR(m_Alpha) << 24 | 0xFFFFFF);
}

}  // namespace VostGameSDK4th::GameBase
