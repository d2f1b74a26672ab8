/*
 * Builds one matrix per draw from a sprite's form and position and hands it, with a colour whose
 * alpha is the brightness, to the texture or to its grid of cells. A load takes a texture from the
 * pool, which gets it back on the next load, on release or on destruction. A successful load also
 * resets form, position and filter, so callers set these after loading, not before. Until a load
 * has succeeded, drawing does nothing.
 */
#include "sdk/gameframewithscript/GameScript_SpriteTask.h"

#include "platform/d3d8/D3DX8.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/graphics3d/D3DMatrix.h"

#include <algorithm>

namespace VostGameSDK4th::GameFrameWithScript {

namespace G3D = Base::Graphics::Graphics3D;
using Base::Math::MatrixProduct;
using Base::Math::Translation;

namespace {

// Radians per rotation step: 1024 steps make a full turn, so a rotation of 256 is a quarter turn.
constexpr float kTurnPerStep = 2.0f * 3.14159265358979f / 1024.0f;
constexpr int kLinear = 2, kPoint = 1;

// The filter is linear for the draw only when the sprite asks for it.
template <class Draw>
void WithFilter(bool linear, Draw draw) {
  if (linear) GameBase::SetCurrentTextureFilter(kLinear, kLinear);
  draw();
  // Point filtering is set whatever was in force before, so a linear draw does not bring back an
  // earlier choice.
  if (linear) GameBase::SetCurrentTextureFilter(kPoint, kPoint);
}

}  // namespace

void SCRIPT_SPRITE_FORM::Reset(int width, int height) {
  *this = SCRIPT_SPRITE_FORM();
  // Integer halves: a sprite 101 pixels wide gets its centres at 50.
  scaleCenterX = rotateCenterX = width / 2;
  scaleCenterY = rotateCenterY = height / 2;
}

D3DMATRIX SCRIPT_SPRITE_FORM::ScaleRotateMatrix() const {
  D3DMATRIX scale;
  G3D::MatrixScaling(&scale, scaleX, scaleY, 0.0f);
  const float sx = float(scaleCenterX), sy = float(scaleCenterY);
  // Moving the centre to the origin and back keeps that point in place: with centre 50 and scaleX
  // 2, x = 60 becomes (60 - 50) * 2 + 50 = 70.
  const D3DMATRIX scalePart = MatrixProduct(MatrixProduct(Translation(-sx, -sy), scale), Translation(sx, sy));
  D3DXMATRIX rotation;
  D3DXMatrixRotationYawPitchRoll(&rotation, float(rotateY) * kTurnPerStep, float(rotateX) * kTurnPerStep,
                                 float(rotateZ) * kTurnPerStep);
  const float rx = float(rotateCenterX), ry = float(rotateCenterY);
  const D3DMATRIX rotatePart = MatrixProduct(MatrixProduct(Translation(-rx, -ry), rotation), Translation(rx, ry));
  // The rotation acts on the already scaled picture, so its centre is not moved by the scale.
  return MatrixProduct(scalePart, rotatePart);
}

// The alpha has eight bits: unclamped, 256 would be shifted out of the colour and give alpha 0.
int ClampBright(int bright) { return std::clamp(bright, 0, 255); }

CGameScript_SpriteTask::~CGameScript_SpriteTask() {
  if (m_Texture) m_Pool->ReleaseTexture(m_Texture);
}

bool CGameScript_SpriteTask::Load(const std::string& fileName, bool colorKey) {
  if (m_Texture) m_Pool->ReleaseTexture(m_Texture);
  m_Loaded = false;
  // The old texture is already back in the pool, so a null result must overwrite the pointer or it
  // would be released twice.
  m_Texture = m_Pool->GetTexture(fileName, colorKey);
  if (!m_Texture) return false;
  m_Loaded = true;
  m_Linear = true;
  m_X = m_Y = 0;
  const SIZE size = GetSize();
  m_Form.Reset(size.cx, size.cy);
  return true;
}

SIZE CGameScript_SpriteTask::GetSize() { return m_Texture ? m_Texture->GetSize() : SIZE{0, 0}; }

void CGameScript_SpriteTask::Draw() {
  if (!m_Loaded) return;
  const D3DMATRIX matrix = MatrixProduct(m_Form.ScaleRotateMatrix(), Translation(float(m_X), float(m_Y)));
  WithFilter(m_Linear, [&] { m_Texture->DrawTransform(&matrix, 0.0f, 0.0f, m_Form.Color()); });
}

bool CGameScript_DivideSpriteTask::Load(const std::string& fileName, bool colorKey, int columns, int rows) {
  Release();
  m_Texture = m_Pool->GetTexture(fileName, colorKey);
  if (!m_Texture) return false;
  // The grid must exist before GetSize() below, which asks it for the cell size that centres the
  // form.
  m_Cells = GameBase::CDivideTexture(m_Texture, columns, rows);
  m_Loaded = true;
  m_Linear = true;
  m_X = m_Y = 0;
  m_CellColumn = m_CellRow = 0;
  const SIZE cell = GetSize();
  m_Form.Reset(cell.cx, cell.cy);
  return true;
}

void CGameScript_DivideSpriteTask::Release() {
  m_Cells = GameBase::CDivideTexture();
  if (m_Texture) m_Pool->ReleaseTexture(m_Texture);
  // Cleared so that a second Release(), from a load or the destructor, gives nothing back twice.
  m_Texture = nullptr;
  m_Loaded = false;
}

SIZE CGameScript_DivideSpriteTask::GetSize() {
  int size[2];
  m_Cells.GetCellSize(size);
  return SIZE{size[0], size[1]};
}

void CGameScript_DivideSpriteTask::Draw() {
  const D3DMATRIX matrix = MatrixProduct(m_Form.ScaleRotateMatrix(), Translation(float(m_X), float(m_Y)));
  _Draw(matrix, m_Form.Color());
}

void CGameScript_DivideSpriteTask::DrawWithParent(int alpha, const D3DMATRIX& parent) {
  const D3DMATRIX own = MatrixProduct(m_Form.ScaleRotateMatrix(), Translation(float(m_X), float(m_Y)));
  // Both factors run to 255: brightness 128 under a parent alpha of 128 gives 16384 / 255 = 64.
  _Draw(MatrixProduct(own, parent), DWORD(m_Form.bright * alpha / 255) << 24 | 0xFFFFFF);
}

void CGameScript_DivideSpriteTask::_Draw(const D3DMATRIX& matrix, DWORD color) {
  // A brightness of -1 would otherwise be shifted into a full alpha of 255.
  if (!m_Loaded || m_Form.bright <= 0) return;
  WithFilter(m_Linear, [&] { m_Cells.DrawTransform(matrix, 0.0f, 0.0f, color, m_CellColumn, m_CellRow); });
}

}  // namespace VostGameSDK4th::GameFrameWithScript
