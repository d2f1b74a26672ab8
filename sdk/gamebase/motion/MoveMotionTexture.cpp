/*
 * Draws the hop by turning the counter value into a sine table entry, scaled by half the height of
 * the source rectangle.
 */
#include "sdk/gamebase/motion/MoveMotionTexture.h"

#include "sdk/base/math/SinTable.h"

#include <cstdint>

namespace VostGameSDK4th::GameBase {

// Shift and phase set the entries covered: 1024 >> 2 spans 0 to 256, and the last row spans 384 to
// 512.
const MoveCurve kMoveCurves[6] = {
    {1024, 2, 0, -1}, {1024, 2, 0, 1}, {1024, 1, 0, -1}, {1024, 1, 0, 1}, {128, 0, 128, 1}, {128, 0, 384, 1},
};

CMoveMotionTexture::CMoveMotionTexture(const MoveCurve& curve, bool fade) : m_Curve(curve), m_Fade(fade) {
  _Track(&m_Counter, 0, curve.end);
  // The end of 256 matches the divisor in _FadeColor, so the fade finishes at exactly m_Alpha.
  if (fade) _Track(&m_FadeCounter, 0, 256);
}

void CMoveMotionTexture::DrawIn(const D3DMATRIX* matrix) {
  if (!GetTexture()) return;
  const RECT r = GetSrcRect();
  const int half = (r.bottom - r.top) / 2;
  const int entry = Base::Math::CSinTable::Sin((m_Counter.GetValue() >> m_Curve.shift) + m_Curve.phase);
  // Shifted arithmetically: rounds toward minus infinity.
  const int dy = int((int64_t(m_Curve.sign * half) * entry) >> 16);
  _DrawRect(_Placed(matrix, dy), m_Fade ? _FadeColor(m_FadeCounter.GetValue()) : _Color());
}

}  // namespace VostGameSDK4th::GameBase
