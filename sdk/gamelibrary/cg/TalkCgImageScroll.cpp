/*
 * Moves a position along one axis each frame and draws four copies of a picture around it, so that
 * a wrap by one picture length shows no jump. The scroll progress is m_PosX or m_PosY itself,
 * which means SetPosition moves the scroll too. Create loads the picture and sets the speed,
 * Update advances and wraps, and each Draw picks the scale and step for the shared _DrawCopies.
 */
#include "sdk/gamelibrary/cg/TalkCgImageScroll.h"

#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/SaturatedInt.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/gamelibrary/cg/LayerPlacement.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics3d/Direct3D8.h"

#include <cmath>

namespace VostGameSDK4th::GameLibrary {

namespace {

using Base::Math::SaturatedInt;
using GameBase::kLinearFilter;
using GameBase::kPointFilter;

}  // namespace

bool CTalkCgImageScrollBase::Create(const std::string& fileName, float speed) {
  m_Picture.Release();
  // Only the attributes set here start afresh; the shake offset and the draw mode carry over from
  // earlier use.
  SetPosition(0, 0);
  SetScale(1.0f, 1.0f, 0, 0);
  SetRotate(0, 0, 0);
  SetBright(256);
  // A record's NaN or infinite speed stands still.
  m_Speed = std::isfinite(speed) ? speed : 0.0f;
  return m_Picture.CreateFromFile(fileName, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

void CTalkCgImageScrollBase::Update() {
  const SIZE size = m_Picture.GetSize();
  float& scroll = m_IsVertical ? m_PosY : m_PosX;
  const float length = float(m_IsVertical ? size.cy : size.cx);
  scroll += m_Speed;
  // At most one wrap a frame, so a far start comes back a length at a time. A record's huge speed
  // leaves the place past the int range, where it saturates.
  if (m_Speed > 0.0f) {
    // With length 1280 and speed 3, a scroll of 1278 goes to 1281 and wraps to 1.
    if (SaturatedInt(scroll) >= int(length)) scroll -= length;
  } else if (SaturatedInt(scroll) <= 0) {
    // With speed -3, a scroll of 2 goes to -1 and wraps to 1279. Speed 0 lands here too: a scroll
    // of 0 becomes 1280 once and stays, which looks the same because the copies lie one length
    // apart.
    scroll += length;
  }
}

void CTalkCgImageScrollBase::_DrawCopies(const D3DMATRIX& before, float stepX, float stepY, float scale,
                                         bool effects) {
  if (!Base::Graphics::Graphics3D::CD3DDeviceReference::GetDevice()) return;
  const float cx = scale * float(m_RotateCenterX), cy = scale * float(m_RotateCenterY);
  const D3DMATRIX shake =
      effects ? Translation3(scale * float(m_OffsetX), scale * float(m_OffsetY)) : Base::Math::Identity();
  // The horizontal scroll counts picture pixels, so it takes the same scale as the copies: at 0.8
  // a scroll of 100 is 80 on the screen.
  const float x = m_IsVertical ? m_PosX : scale * m_PosX;
  // The turn follows the move, so its centre is a fixed screen point that does not travel with the
  // scroll. The mask makes angles repeat every 512 units; -1 reads as 511.
  const D3DMATRIX placement = Product({Translation3(x, m_PosY), Translation3(-cx, -cy), SinTableRotationZ(m_Angle & 511),
                                       Translation3(cx, cy), shake});
  // Opacity from the low 8 bits of the bright: 256 shows nothing.
  const D3DCOLOR color = (DWORD(m_Bright) << 24) | 0x00FFFFFF;
  GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  // Before any turn or shake, a scroll between 0 and one length leaves at least the stretch from 0
  // to two lengths covered.
  for (int k = 1; k >= -2; --k) {
    const D3DMATRIX matrix = Product({before, Translation3(float(k) * stepX, float(k) * stepY), placement});
    switch (m_DrawMode) {
      case 0: m_Picture.DrawTransform(&matrix, 0, 0, color); break;
      case 1: m_Picture.DrawAddTransform(&matrix, 0, 0, color); break;
      case 2: m_Picture.DrawSubTransform(&matrix, 0, 0, color); break;
      default: break;
    }
  }
  GameBase::SetCurrentTextureFilter(kPointFilter, kPointFilter);
}

void CTalkCgImageScrollBase::SetPosition(int x, int y) {
  m_PosX = float(x);
  m_PosY = float(y);
}

void CTalkCgImageScrollBase::GetPosition(int* x, int* y) {
  *x = SaturatedInt(m_PosX);
  *y = SaturatedInt(m_PosY);
}

void CTalkCgImageScrollBase::SetOffset(int x, int y) {
  m_OffsetX = x;
  m_OffsetY = y;
}

void CTalkCgImageScrollBase::GetOffset(int* x, int* y) {
  *x = m_OffsetX;
  *y = m_OffsetY;
}

void CTalkCgImageScrollBase::SetRotate(int angle, int centerX, int centerY) {
  m_Angle = angle;
  m_RotateCenterX = centerX;
  m_RotateCenterY = centerY;
}

void CTalkCgImageScrollBase::GetRotate(int* angle, int* center) {
  *angle = m_Angle;
  center[0] = m_RotateCenterX;
  center[1] = m_RotateCenterY;
}

void CTalkCgImageScrollBase::GetImageSize(int* width, int* height) {
  const SIZE size = m_Picture.GetSize();
  *width = size.cx;
  *height = size.cy;
}

void CTalkCgImageScrollX::Draw() {
  const bool effects = m_ScrollConfig && m_ScrollConfig->ConfigData[CONFIG_EFFECTS] != 0;
  // A screen 1024 wide gives 0.8. The picture and the step must share this factor, or the copies
  // would overlap or leave gaps.
  const float s = m_ScrollConfig && m_ScrollConfig->m_ScreenWidth > 0 ? float(m_ScrollConfig->m_ScreenWidth) / 1280.0f
                                                                        : 1.0f;
  int width = 0, height = 0;
  GetImageSize(&width, &height);
  _DrawCopies(Scaling3(s, s, 1), float(width) * s, 0.0f, s, effects);
}

void CTalkCgImageScrollY::Draw() {
  int width = 0, height = 0;
  GetImageSize(&width, &height);
  _DrawCopies(Base::Math::Identity(), 0.0f, float(height), 1.0f, _IsScreenEffect());
}

}  // namespace VostGameSDK4th::GameLibrary
