/*
 * Fills one rectangle with a single colour at a position in screen pixels. Create stores size and
 * colour and allows drawing, which Release stops.
 */
#include "sdk/gamelibrary/cg/TalkCgImageColor.h"

#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Direct3D8.h"

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;

// The far edges are added in 64 bits: position 2147483000 plus width 1280 is 2147484280, past the
// int maximum of 2147483647.
void CTalkCgImageColor::Draw() {
  if (!m_IsCreated) return;
  // Positions and sizes come from save records: their sum may leave the int range.
  G3D::DrawFillRect(G3D::CD3DDeviceReference::GetDevice(), m_Color,
                    G3D::RECTF{float(m_PosX), float(m_PosY), float(int64_t(m_PosX) + m_Width),
                              float(int64_t(m_PosY) + m_Height)});
}

void CTalkCgImageColor::SetPosition(int x, int y) {
  m_PosX = x;
  m_PosY = y;
}

void CTalkCgImageColor::GetPosition(int* x, int* y) {
  *x = m_PosX;
  *y = m_PosY;
}

void CTalkCgImageColor::GetImageSize(int* width, int* height) {
  *width = m_Width;
  *height = m_Height;
}

bool CTalkCgImageColor::Create(int width, int height, D3DCOLOR color) {
  m_Color = color;
  m_Width = width;
  m_Height = height;
  // Position and depth go back to 0, so they must be set after Create.
  m_PosX = m_PosY = 0;
  m_PosZ = 0;
  m_IsCreated = true;
  return true;
}

}  // namespace VostGameSDK4th::GameLibrary
