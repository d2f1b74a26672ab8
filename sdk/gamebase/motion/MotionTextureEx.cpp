/*
 * Two counter-driven motions that use the first motion parameter differently: the slide takes it
 * as a distance in pixels, the cell animation as the end of the counter range that times its first
 * cell. The animation also keeps stepping while shown.
 */
#include "sdk/gamebase/motion/MotionTextureEx.h"

#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/texture/TextureFilter.h"

#include <algorithm>

namespace VostGameSDK4th::GameBase {

using Base::Math::MatrixProduct;
using Base::Math::Translation;

void CMotionTextureEx::DrawIn(const D3DMATRIX* matrix) {
  if (!GetTexture()) return;
  SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  const int a = m_MotionParam[0], b = m_MotionParam[1];
  // With m_PosX 100 and a 200, a counter value of 50 draws at x = 250, and 200 lands on 100. The
  // counter range takes a at re-arm, so set the parameter before StartIn; b is added unchanged
  // throughout.
  const D3DMATRIX placed =
      MatrixProduct(*matrix, Translation(float(m_PosX + a - m_Counter.GetValue()), float(m_PosY + b)));
  _DrawRect(placed, 0xFFFFFFFF);
  // Left linear, as the other slides and fades leave it; callers reset it.
  SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
}

CAnimeMotionTextureX::CAnimeMotionTextureX(int cellCount) : m_CellCount(cellCount) {
  _Track(&m_Counter, 0, 0);
  m_Pattern = 0;
}

void CAnimeMotionTextureX::SetDivideTexture(ITexture* source, int cols, int rows, int col, int row) {
  CCounterMotionTexture::SetDivideTexture(source, cols, rows, col, row);
  // Drawing picks cells from the whole source by m_Pattern, so the single cell copied by the base
  // class is not enough.
  m_Divide.texture = source;
  m_Divide.cols = cols;
  m_Divide.rows = rows;
}

bool CAnimeMotionTextureX::_Step() {
  if (m_Pattern >= m_CellCount) return true;
  m_Counter.Increment();
  if (!m_Counter.IsEnd()) return false;
  const bool last = m_Pattern + 1 >= m_CellCount;
  SetPattern(last ? m_CellCount : m_Pattern + 1);
  // Re-arming at the end lets the next update step again at once. With 4 cells, m_Pattern goes 0,
  // 1, 2, 3 and then 4, which marks the finish.
  OnShow();
  return last;
}

void CAnimeMotionTextureX::UpdateShow() {
  m_Counter.Increment();
  if (!m_Counter.IsEnd()) return;
  SetPattern(std::min(m_Pattern + 1, m_CellCount));
  OnShow();
}

void CAnimeMotionTextureX::_DrawCell(const D3DMATRIX* matrix) {
  m_Divide.DrawTransform(*matrix, 0, 0, _Color(), m_Pattern, 0);
}

}  // namespace VostGameSDK4th::GameBase
