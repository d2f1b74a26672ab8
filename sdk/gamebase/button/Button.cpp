/*
 * Works out how a clickable image button reacts and which picture it shows. UpdateCursor turns one
 * frame's cursor and click into flags that last until its next call; Update then advances the
 * self-release and the animations, and drawing picks a cell from the same flags. The flags,
 * position and hit rectangle live in CButtonCore, while the kinds add their textures and motion.
 * Create starts with a release and ends at the origin, so a position or hit rectangle has to be
 * set after it; Recreate saves and restores both around that call.
 */
#include "sdk/gamebase/button/Button.h"

#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/SaturatedInt.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/gamebase/texture/TextureFilter.h"

#include <algorithm>

namespace VostGameSDK4th::GameBase {

using Base::Math::Identity;
using Base::Math::MatrixProduct;
using Base::Math::ScalingAbout;
using Base::Math::Translation;

namespace {
constexpr int kDisabledState = 4;

// A disabled button's label: half opaque.
constexpr DWORD kDisabledMark = 0x7FFFFFFF;

// The owner's colour with the button's own opacity scaled by the owner's: a dimmed (disabled)
// label stays dimmer than the others while they fade.
DWORD FadedBy(DWORD own, DWORD owner) {
  // Only the alphas are combined, and the colour comes wholly from the owner: 0x7F under 0x80
  // gives 127 * 128 / 255 = 63, so 0x3F.
  return DWORD((own >> 24) * (owner >> 24) / 255) << 24 | (owner & 0x00FFFFFF);
}
}  // namespace

// --- shared rules ---

void CButtonCore::SetPosition(int x, int y) {
  m_PosX = x;
  m_PosY = y;
  int width, height;
  GetSize(&width, &height);
  using Base::Math::SaturatedInt;
  // Moving the button rebuilds the hit rectangle, so one given to SetHitRect has to be set again
  // afterwards. The sums are made in 64 bits and clamped, since a position near the largest int
  // would otherwise wrap.
  m_HitRect = RECT{x, y, SaturatedInt(int64_t(x) + width), SaturatedInt(int64_t(y) + height)};
}

void CButtonCore::GetPosition(int* x, int* y) {
  *x = m_PosX;
  *y = m_PosY;
}

void CButtonCore::SetHitRect(int left, int top, int right, int bottom) { m_HitRect = RECT{left, top, right, bottom}; }

bool CButtonCore::_CanReact() {
  if (!IsCreate() || m_Disable) return false;
  // A checked button reacts only when the user may uncheck it; one that releases itself ignores
  // the cursor until _AutoUncheckStep has run out.
  if (m_Check && (!m_EnableUncheck || m_AutoUncheck)) return false;
  return m_Check || m_EnableCheck;
}

int CButtonCore::_StateShown() {
  if (m_Disable) return kDisabledState;
  const bool over = IsOver();
  if (m_Check) return over ? 3 : 2;
  return over ? 1 : 0;
}

bool CButtonCore::_HitTest(int x, int y) {
  if (!IsCreate()) return false;
  if (x < m_HitRect.left || x >= m_HitRect.right || y < m_HitRect.top || y >= m_HitRect.bottom) return false;
  return !m_PixelHitTest || _PixelHitTest(x, y);
}

bool CButtonCore::_PixelHitTest(int x, int y) {
  const int32_t* cell = m_StateCells[_StateShown()];
  // The point is taken relative to the position, not to the hit rectangle, and looked up in the
  // cell now shown; an alpha of 1 already counts as a hit.
  return (_Cells().GetCellPixel(cell[0], cell[1], x - m_PosX, y - m_PosY) >> 24) != 0;
}

bool CButtonCore::UpdateCursor(int x, int y, bool click) {
  if (!IsCreate()) return false;
  // Has to be read before the flags are cleared, because m_Enter below depends on the previous
  // frame.
  const bool wasOver = IsOver();
  m_Over = m_Enter = m_OnCheck = m_OnUncheck = false;
  if (m_Disable) return false;
  bool clicked = false;
  if (click && IsActiveHit(x, y)) {
    m_Check = !m_Check;
    (m_Check ? m_OnCheck : m_OnUncheck) = true;
    clicked = true;
  }
  // Tested after the click, so m_Enter sees the new check state: a click that checks a check-only
  // button raises m_OnCheck but not m_Enter. m_Over is the bare hit, which IsOver narrows by
  // _CanReact.
  m_Over = _HitTest(x, y);
  m_Enter = IsActiveHit(x, y) && !wasOver;
  return clicked;
}

bool CButtonCore::_AutoUncheckStep() {
  if (!(m_AutoUncheck && m_Check)) {
    m_AutoUncheckCount = 0;
    return false;
  }
  // The update in the frame of the click counts as the first, so 7 frames release the button in
  // the seventh update.
  if (++m_AutoUncheckCount < m_AutoUncheckFrame) return false;
  Uncheck();
  // Set by hand because Uncheck raises no event; it stays readable until the next UpdateCursor
  // clears it.
  m_OnUncheck = true;
  return true;
}

void CButtonCore::Draw(DWORD color) {
  if (IsCreate()) DrawTransform(color, Identity());
}

void CButtonCore::Check() {
  if (!IsCreate()) return;
  m_Check = true;
  m_Disable = false;
  m_AutoUncheckCount = 0;
}

void CButtonCore::Uncheck() {
  if (!IsCreate()) return;
  m_Check = false;
  m_Disable = false;
  m_AutoUncheckCount = 0;
}

void CButtonCore::Disable() {
  if (!IsCreate()) return;
  m_Disable = true;
  m_AutoUncheckCount = 0;
}

void CButtonCore::_ReleaseState() {
  m_Over = m_Enter = m_Check = m_OnCheck = m_OnUncheck = m_Disable = false;
  m_AutoUncheckCount = 0;
  m_HitRect = RECT{kNoHitRect, kNoHitRect, kNoHitRect, kNoHitRect};
}

void CButtonCore::_DrawCell(CDivideTexture& cells, DWORD color, const D3DMATRIX& matrix, int col, int row) {
  const D3DMATRIX translation = Translation(float(m_PosX), float(m_PosY));
  // The caller's matrix acts first and the position follows: doubling a 10-pixel cell at x 100
  // spans 100 to 120. An identity leaves the product equal to the translation, which is how it is
  // recognised.
  const D3DMATRIX placed = MatrixProduct(matrix, translation);
  if (IsEqualMatrix(&translation.m[0][0], &placed.m[0][0]))
    cells.Draw(float(m_PosX), float(m_PosY), color, col, row);
  else
    cells.DrawTransform(placed, 0, 0, color, col, row);
}

CButtonCore::Kept CButtonCore::_Keep() {
  return Kept{m_Over, m_Enter, m_Check, m_OnCheck, m_OnUncheck, m_Disable, m_HitRect, m_PosX, m_PosY};
}

// Runs after Create, whose SetPosition(0, 0) has overwritten position and hit rectangle; m_HitRect
// is assigned directly so that a custom rectangle survives.
void CButtonCore::_PutBack(const Kept& kept) {
  m_Over = kept.over;
  m_Enter = kept.enter;
  m_Check = kept.check;
  m_OnCheck = kept.onCheck;
  m_OnUncheck = kept.onUncheck;
  m_Disable = kept.disable;
  m_HitRect = kept.hitRect;
  m_PosX = kept.x;
  m_PosY = kept.y;
}

// --- CButton ---

bool CButton::Create(ITexture* texture, int cols, int rows, int col0, int row0, int col1, int row1, int col2, int row2,
                     int col3, int row3, int col4, int row4) {
  Release();
  if (!texture) return false;
  m_SourceTexture = texture;
  m_Cols = std::max(cols, 1);
  m_Rows = std::max(rows, 1);
  const int32_t cells[5][2] = {{col0, row0}, {col1, row1}, {col2, row2}, {col3, row3}, {col4, row4}};
  std::copy(&cells[0][0], &cells[0][0] + 10, &m_StateCells[0][0]);
  m_Cells = CDivideTexture(texture, m_Cols, m_Rows);
  SetPosition(0, 0);
  return true;
}

void CButton::Release() {
  m_Cells.texture = nullptr;
  _ReleaseState();
}

void CButton::GetSize(int* width, int* height) {
  int size[2];
  m_Cells.GetCellSize(size);
  *width = size[0];
  *height = size[1];
}

void CButton::Update() {
  if (!IsCreate() || m_Disable) return;
  _AutoUncheckStep();
}

void CButton::DrawTransform(DWORD color, const D3DMATRIX& matrix) {
  if (!IsCreate()) return;
  const int32_t* cell = m_StateCells[_StateShown()];
  _DrawCell(m_Cells, color, matrix, cell[0], cell[1]);
}

void CButton::Recreate() {
  if (!IsCreate()) return;
  const Kept kept = _Keep();
  const int32_t(&c)[5][2] = m_StateCells;
  Create(m_SourceTexture, m_Cols, m_Rows, c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1], c[3][0], c[3][1],
         c[4][0], c[4][1]);
  _PutBack(kept);
}

// --- CButtonEx ---

void CButtonEx::Update() {
  if (!IsCreate()) return;
  CButton::Update();
  if (m_Disable) return;
  // Entering starts the pulse from 0 and the same update already advances it, so the first drawn
  // value is 16 and the eighth update ends it at 128.
  if (IsEnter()) {
    m_Pulse = !(m_AutoUncheck && m_Check);
    if (m_Pulse) m_PulseCounter.Set(0, 128, 8);
  }
  if (IsOver() && m_Pulse) {
    m_PulseCounter.Increment();
    if (m_PulseCounter.IsEnd()) m_Pulse = false;
  }
}

void CButtonEx::DrawTransform(DWORD color, const D3DMATRIX& matrix) {
  if (!IsOver() || !m_Pulse) {
    CButton::DrawTransform(color, matrix);
    return;
  }
  int w, h;
  GetSize(&w, &h);
  const int v = m_PulseCounter.GetValue();
  // A turn of the sine table is 512 steps, so v = 16 gives about 1.49 wide and 0.60 high, and v =
  // 128 gives 1 and 1: the pulse ends at the button's natural size.
  const float sx = 1.0f + 0.5f * Base::Math::GetSinTable16(128 - v);
  const float sy = 0.5f + 0.5f * Base::Math::GetSinTable16(256 - v);
  // The pulse stands in place: the caller's matrix is not applied while it runs.
  SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  CButton::DrawTransform(color, ScalingAbout(sx, sy, w / 2.0f, h / 2.0f));
  SetCurrentTextureFilter(kPointFilter, kPointFilter);
}

// --- CButton3 ---

bool CButton3::Create(ITexture* frame, int cols, int rows, ITexture* mark, int markCols, int markRows, int markCol,
                      int markRow, bool second) {
  Release();
  if (!frame) return false;
  m_SourceTexture = frame;
  m_Cols = std::max(cols, 1);
  m_Rows = std::max(rows, 1);
  for (int state = 0; state < 5; ++state) {
    m_StateCells[state][0] = 0;
    m_StateCells[state][1] = state;
  }
  m_ColumnCount = m_Cols;
  m_Frame = CDivideTexture(frame, m_Cols, m_Rows);
  m_SecondImage = second;
  if (second) m_Second = CDivideTexture(frame, m_Cols, m_Rows);
  m_MarkSource = mark;
  m_MarkCols = markCols;
  m_MarkRows = markRows;
  m_MarkCell[0] = markCol;
  m_MarkCell[1] = markRow;
  m_Mark = CDivideTexture(mark, markCols, markRows);
  m_AnimeCounter.Set(0, 10, 5);
  // GetSize chooses the frame or the label by m_Mode, so the mode has to be set before this call.
  SetPosition(0, 0);
  if (m_Mode == 1) _ResetPulse();
  return true;
}

void CButton3::Release() {
  m_Frame.texture = m_Second.texture = m_Mark.texture = nullptr;
  _ReleaseState();
  m_FrameOnlyActive = false;
  m_SecondImage = false;
}

void CButton3::SetScreenSize(int width, int height) {
  m_ScreenWidth = width;
  m_ScreenHeight = height;
}

void CButton3::GetSize(int* width, int* height) {
  int size[2] = {0, 0};
  if (m_Mode == 0) m_Frame.GetCellSize(size);
  if (m_Mode == 1) m_Mark.GetCellSize(size);
  *width = size[0];
  *height = size[1];
}

void CButton3::Update() {
  if (!IsCreate() || m_Disable) return;
  _AutoUncheckStep();
  if (m_Mode == 0) _HoverAnimation();
  if (m_Mode == 1) _PulseUpdate();
}

void CButton3::_HoverAnimation() {
  if (!IsOver()) {
    m_AnimeColumn = 0;
    return;
  }
  m_AnimeCounter.Increment();
  // Five updates over the button make one column step: with 4 columns the fifth shows column 1 and
  // the twentieth is back at 0.
  if (!m_AnimeCounter.IsEnd()) return;
  m_AnimeCounter.SetPosition(0);
  if (++m_AnimeColumn >= m_ColumnCount) m_AnimeColumn = 0;
  m_StateCells[1][0] = m_StateCells[3][0] = m_AnimeColumn;
}

void CButton3::_ResetPulse() {
  m_PulseScale = 1.0f;
  m_PulseAlpha = 1.0f;
  m_PulsePhase = 0;
  m_PulseActive = true;
}

void CButton3::_PulseUpdate() {
  m_StateCells[1][0] = m_StateCells[3][0] = 0;
  if (!IsOver()) {
    if (m_PulseTouched) {
      _ResetPulse();
      m_PulseTouched = false;
    }
    return;
  }
  if (!m_PulseActive) return;
  // One cycle takes 43 updates: one at 1.25, one at 1.0, then 41 shrinking ones, as forty float
  // steps of 0.01 end just above 0.6. The alpha falls meanwhile to 1 - 41 * 0.005 = 0.795.
  switch (m_PulsePhase) {
    case 0:
      m_PulseScale = 1.25f;
      m_PulseAlpha = 1.0f;
      m_PulsePhase = 1;
      break;
    case 1:
      m_PulseScale = 1.0f;
      m_PulsePhase = 2;
      break;
    default:
      m_PulseScale -= 0.01f;
      m_PulseAlpha -= 0.005f;
      if (m_PulseScale <= 0.6f) {
        m_PulseScale = 0.6f;
        m_PulsePhase = 0;
      }
      break;
  }
  m_PulseTouched = true;
}

void CButton3::Disable() {
  if (!IsCreate()) return;
  CButtonCore::Disable();
  // Update returns early for a disabled button, so a scale left in mid-pulse would stay on screen.
  m_PulseScale = 1.0f;
  m_PulsePhase = 0;
}

void CButton3::DrawTransform(DWORD color, const D3DMATRIX& matrix) {
  if (!IsCreate()) return;
  if (m_Mode == 0) _DrawMode0(color, matrix);
  if (m_Mode == 1) _DrawMode1(color, matrix);
}

// A disabled button's label is dimmed as in the pulsing look: its frame's disabled cell alone
// leaves the label as bright as a live button's.
void CButton3::_DrawMode0(DWORD color, const D3DMATRIX& matrix) {
  const int state = _StateShown();
  if (_FrameShown(state)) _DrawCell(m_Frame, color, matrix, m_StateCells[state][0], m_StateCells[state][1]);
  _DrawCell(m_Mark, m_Disable ? FadedBy(kDisabledMark, color) : color, matrix, m_MarkCell[0], m_MarkCell[1]);
}

void CButton3::_DrawMode1(DWORD color, const D3DMATRIX& matrix) {
  int markWidth, markHeight, cell[2];
  GetSize(&markWidth, &markHeight);
  m_Frame.GetCellSize(cell);
  const float ratio = float(m_ScreenWidth) / 1280.0f;
  // The pulse scales about the middle of the frame cell while it still lies at its own origin;
  // scaling after the move would shift the button as well.
  const D3DMATRIX pulse = ScalingAbout(m_PulseScale, m_PulseScale, cell[0] / 2.0f, cell[1] / 2.0f);
  const D3DMATRIX scaled = MatrixProduct(pulse, matrix);
  const D3DMATRIX frameMatrix = MatrixProduct(scaled, Translation(float(m_PosX), float(m_PosY)));
  // The second image ends flush with the label's right side: at screen width 1280, a 20-pixel
  // label at 100 with a 10-pixel cell puts it at 110.
  const D3DMATRIX secondMatrix =
      MatrixProduct(scaled, Translation(float(m_PosX) + ratio * float(markWidth - cell[0]), float(m_PosY)));
  const D3DMATRIX markMatrix = MatrixProduct(matrix, Translation(float(m_PosX), float(m_PosY)));
  const bool fading = m_FadeState == 1 || m_FadeState == 3;
  const DWORD ownFrame = DWORD(int(m_PulseAlpha * 255.0f)) << 24 | 0x00FFFFFF;
  const DWORD ownMark = m_Disable ? kDisabledMark : 0xFFFFFFFF;
  const DWORD frameColor = fading ? FadedBy(ownFrame, color) : ownFrame;
  const DWORD markColor = fading ? FadedBy(ownMark, color) : ownMark;
  const int state = _StateShown();
  if (_FrameShown(state)) {
    const int32_t* frameCell = m_StateCells[state];
    if (m_SecondImage) m_Second.DrawTransform(secondMatrix, 0, 0, frameColor, frameCell[0], frameCell[1]);
    m_Frame.DrawTransform(frameMatrix, 0, 0, frameColor, frameCell[0], frameCell[1]);
  }
  m_Mark.DrawTransform(markMatrix, 0, 0, markColor, m_MarkCell[0], m_MarkCell[1]);
}

void CButton3::Recreate() {
  if (!IsCreate()) return;
  const Kept kept = _Keep();
  // Create clears both flags through Release, so they are read first; the second image goes back
  // in as an argument, m_FrameOnlyActive by hand.
  const bool frameOnly = m_FrameOnlyActive, second = m_SecondImage;
  Create(m_SourceTexture, m_Cols, m_Rows, m_MarkSource, m_MarkCols, m_MarkRows, m_MarkCell[0], m_MarkCell[1], second);
  _PutBack(kept);
  m_FrameOnlyActive = frameOnly;
}

}  // namespace VostGameSDK4th::GameBase
