/*
 * Steps a fractional counter through a strip of cells and draws the cell named by its whole part.
 * SetImage has to load the strip first, and Update and Draw do nothing until active is set.
 */
#include "sdk/gamelibrary/talk/TalkMsgWaitMarkTask.h"

#include "sdk/base/math/Matrix2D.h"

namespace VostGameSDK4th::GameLibrary {

using Base::Math::MatrixProduct;

void CTalkMsgWaitMarkTask::ReleaseImage() {
  // The cells point at m_Image, so they are dropped before the image is released.
  m_Cells = GameBase::CDivideTexture{};
  m_Image.Release();
}

bool CTalkMsgWaitMarkTask::SetImage(const std::string& file, int pattern, float speed) {
  ReleaseImage();
  if (!m_Image.CreateFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true)) return false;
  m_Cells = GameBase::CDivideTexture(&m_Image, pattern, 1);
  m_Pattern = pattern;
  m_Speed = speed;
  return true;
}

void CTalkMsgWaitMarkTask::Update() {
  if (!active) return;
  // A strip of no cells (missing settings) is one cell, as its grid is.
  const float cells = float(m_Pattern < 1 ? 1 : m_Pattern);
  m_Counter += m_Speed;
  // With 4 cells and speed 0.25 a cell lasts 4 updates, and 3.75 + 0.25 wraps to 0. Subtracting
  // instead of zeroing keeps the remainder, so the pace stays even.
  if (m_Counter >= cells) m_Counter -= cells;
}

void CTalkMsgWaitMarkTask::Draw() {
  if (!active || !HasCells()) return;
  constexpr float kScales[] = {1.0f, 0.8f, 0.625f};
  const int index = m_pConfig->ConfigData[CONFIG_SIZE_CLASS];
  if (index == 0) {
    m_Cells.Draw(float(x), float(y), 0xFFFFFFFF, GetCell(), 0);
  } else if (index == 1 || index == 2) {
    const float k = kScales[index];
    const D3DMATRIX placed = MatrixProduct(Base::Math::Scaling(k, k), Base::Math::Translation(float(x), float(y)));
    m_Cells.DrawTransform(placed, 0, 0, 0xFFFFFFFF, GetCell(), 0);
  }
}

}  // namespace VostGameSDK4th::GameLibrary
