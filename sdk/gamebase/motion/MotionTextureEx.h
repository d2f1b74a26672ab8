// The two motions of the message window: a slide in from the right, and a cell animation
// through the columns of a divided texture.
#pragma once

#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/gamebase/motion/MotionTextureBase.h"

namespace VostGameSDK4th::GameBase {

// Slides from (a, b) pixels off its position (a, b = the motion parameter) at full opacity.
class CMotionTextureEx : public CCounterMotionTexture {
 public:
  CMotionTextureEx() { _Track(&m_Counter, 0, 0); }
  void DrawIn(const D3DMATRIX* matrix) override;

 protected:
  void _UpdateRanges() override { _SetRangeEnd(0, m_MotionParam[0]); }

 private:
  CLinearCounter m_Counter;
};

// Steps through cells 0 .. n - 1 of row 0: the first cell is held for the frame count, each
// later one for one update. Drawn in every state, under the caller's matrix only.
class CAnimeMotionTextureX : public CCounterMotionTexture {
 public:
  explicit CAnimeMotionTextureX(int cellCount);
  void SetDivideTexture(ITexture* source, int cols, int rows, int col, int row) override;
  bool UpdateIn() override { return _Step(); }
  bool UpdateOut() override { return _Step(); }
  void UpdateShow() override;
  void OnEndOut() override { SetPattern(0); }
  bool IsPatternEnd() override { return m_Pattern >= m_CellCount; }
  void DrawIn(const D3DMATRIX* matrix) override { _DrawCell(matrix); }
  void DrawOut(const D3DMATRIX* matrix) override { _DrawCell(matrix); }
  void DrawShow(const D3DMATRIX* matrix) override { _DrawCell(matrix); }
  void DrawHide(const D3DMATRIX* matrix) override { _DrawCell(matrix); }

 protected:
  void _UpdateRanges() override { _SetRangeEnd(0, m_MotionParam[0]); }

 private:
  bool _Step();
  void _DrawCell(const D3DMATRIX* matrix);

  CLinearCounter m_Counter;
  int32_t m_CellCount;
  CDivideTexture m_Divide;
};

}  // namespace VostGameSDK4th::GameBase
