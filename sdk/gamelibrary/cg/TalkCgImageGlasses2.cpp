/*
 * Draws a picture layer only where it falls inside a square window that hangs up and to the left
 * of the mouse pointer. Draw has GetWindow compute that rectangle into m_Window, then either makes
 * one clipped call for the wave effect or goes through _DrawShown; the _DrawSharp override clips
 * to the same m_Window, so the rectangle must be refreshed before anything is drawn.
 */
#include "sdk/gamelibrary/cg/TalkCgImageGlasses2.h"

#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DMatrix.h"

#include <algorithm>

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;

namespace {

using GameBase::kLinearFilter;
using GameBase::kPointFilter;
// Configuration ints: the glasses are on; the 4:3 window types, whose picture fills the top
// three quarters of the screen. Global int 6 bit 0: the glasses content is installed.

}  // namespace

bool CTalkCgImageGlasses2::GetWindow(RECT* window) {
  if (!m_Config || !IsCreated()) return false;
  const float k = _ScreenFactor();
  const bool shaken = _IsScreenEffect();
  const int x = m_PosX + (shaken ? m_OffsetX : 0), y = m_PosY + (shaken ? m_OffsetY : 0);
  const SIZE size = m_Texture->GetSize();
  const int px = m_PointerPos[0], py = m_PointerPos[1];
  // With k = 1 and the pointer at (500, 300) the window runs from (392, 192) to (500, 300).
  RECT w{int(float(px) - float(kWindowSize) * k), int(float(py) - float(kWindowSize) * k), px, py};
  // The overlap is tested on the window before it is cut to the screen, and edges that merely
  // touch do not count.
  const bool overlaps = w.bottom > y && w.right > x && w.left < x + size.cx && w.top < y + size.cy;
  const int screenWidth = m_Config->m_ScreenWidth, screenHeight = m_Config->m_ScreenHeight;
  const int pictureBottom = m_Config->ConfigData[CONFIG_ASPECT_CLASS] ? int(double(screenHeight) * 0.75) : screenHeight;
  // Top is cut as well as bottom, so a pointer far below the picture area leaves an empty window
  // and the result is false: with a picture bottom of 720, a window from 792 to 900 becomes 720 to
  // 720.
  w.top = std::min<LONG>(w.top, pictureBottom);
  w.bottom = std::min<LONG>(w.bottom, pictureBottom);
  w.left = std::max<LONG>(w.left, 0);
  w.right = std::min<LONG>(w.right, screenWidth);
  w.top = std::max<LONG>(w.top, 0);
  w.bottom = std::min<LONG>(w.bottom, screenHeight);
  *window = w;
  return overlaps && w.left < w.right && w.top < w.bottom;
}

void CTalkCgImageGlasses2::Draw() {
  if (!IsCreated() || !m_Config || !(m_Config->GlobalData[GLOBAL_CONTENT_FLAGS] & 1)) return;
  if (!GetWindow(&m_Window) || !m_Config->ConfigData[CONFIG_GLASSES_FRAME]) return;
  const float k = _ScreenFactor();
  const D3DMATRIX world = _Placement(k);
  const D3DCOLOR color = LayerColor(m_Bright, m_Alpha);
  // The wave flag selects one clipped draw of the whole picture here, whatever the state.
  if (m_IsWave && G3D::CD3DDeviceReference::GetDevice() && _IsScreenEffect()) {
    D3DMATRIX scaling;
    G3D::MatrixScaling(&scaling, k, k, 1);
    const D3DMATRIX matrix = Base::Math::MatrixProduct(scaling, world);
    GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
    m_Texture->DrawTransformClip(&matrix, 0.0f, 0.0f, m_Window, color);
    // The filter is shared drawing state, so it goes back to point sampling before returning.
    GameBase::SetCurrentTextureFilter(kPointFilter, kPointFilter);
    return;
  }
  _DrawShown(world, color);
}

void CTalkCgImageGlasses2::_DrawSharp(const D3DMATRIX& screen, D3DCOLOR color) {
  if (m_DrawMode == 0)
    m_Texture->DrawTransformClip(&screen, 0.0f, 0.0f, m_Window, color);
  else
    CTalkCgImage::_DrawSharp(screen, color);
}

}  // namespace VostGameSDK4th::GameLibrary
