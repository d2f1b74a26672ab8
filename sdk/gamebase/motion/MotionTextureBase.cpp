/*
 * Takes a texture through hidden, in, shown and out. StartIn and StartOut begin a motion, Update
 * ends it through Show or Hide once the motion's own update returns true, and DrawTransform picks
 * the drawing hook from the same m_State. Each of these changes runs its hooks first and writes
 * m_State last, so a hook still sees the state being left. Counter-driven kinds use the hooks to
 * re-arm their counters, which UpdateIn moves forward and UpdateOut backward.
 */
#include "sdk/gamebase/motion/MotionTextureBase.h"

#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/texture/DivideTexture.h"

#include <algorithm>

namespace VostGameSDK4th::GameBase {

using Base::Math::Identity;
using Base::Math::MatrixProduct;
using Base::Math::Translation;
using Base::Graphics::Graphics3D::RECTF;

CMotionTextureBase::~CMotionTextureBase() { Release(); }

void CMotionTextureBase::Update() {
  switch (m_State) {
    case MOTION_STATE_HIDE: UpdateHide(); break;
    case MOTION_STATE_IN:
      if (UpdateIn()) Show();
      break;
    case MOTION_STATE_SHOW: UpdateShow(); break;
    case MOTION_STATE_OUT:
      if (UpdateOut()) Hide();
      break;
  }
}

void CMotionTextureBase::Draw() {
  const D3DMATRIX identity = Identity();
  DrawTransform(&identity);
}

void CMotionTextureBase::Restore() {
  if (m_DivideSource) _CopyCell();
}

void CMotionTextureBase::DrawTransform(const D3DMATRIX* matrix) {
  switch (m_State) {
    case MOTION_STATE_HIDE: DrawHide(matrix); break;
    case MOTION_STATE_IN: DrawIn(matrix); break;
    case MOTION_STATE_SHOW: DrawShow(matrix); break;
    case MOTION_STATE_OUT: DrawOut(matrix); break;
  }
}

void CMotionTextureBase::_CopyCell() {
  CDivideTexture cells(m_DivideSource, m_DivideCols, m_DivideRows);
  int size[2];
  cells.GetCellSize(size);
  m_CellTexture.Create(size[0], size[1], m_DivideSource->GetFormat(), D3DPOOL_MANAGED, false);
  cells.CopyCell(&m_CellTexture, m_DivideCol, m_DivideRow);
}

// Release comes first because it clears m_DivideSource, and the division fields must be set before
// _CopyCell reads them. The source has to stay alive afterwards, since Restore copies from it
// again.
void CMotionTextureBase::SetDivideTexture(ITexture* source, int cols, int rows, int col, int row) {
  Release();
  if (!source) return;
  m_DivideCols = cols;
  m_DivideRows = rows;
  m_DivideCol = col;
  m_DivideRow = row;
  m_DivideSource = source;
  _CopyCell();
  m_Texture = &m_CellTexture;
  const SIZE cell = m_CellTexture.GetSize();
  SetSrcRect(RECT{0, 0, cell.cx, cell.cy});
  Hide();
}

void CMotionTextureBase::SetTexture(ITexture* texture) {
  Release();
  m_Texture = texture;
  m_DivideSource = nullptr;
  if (!texture) return;
  const SIZE size = texture->GetSize();
  SetSrcRect(RECT{0, 0, size.cx, size.cy});
  Hide();
}

void CMotionTextureBase::Release() {
  m_CellTexture.Release();
  m_Texture = nullptr;
  m_DivideSource = nullptr;
}

// Called during an out motion, this turns it round without OnEndOut; counter kinds keep their
// position, so the motion resumes from where it stood.
void CMotionTextureBase::StartIn() {
  if (m_State == MOTION_STATE_IN || m_State == MOTION_STATE_SHOW) return;
  OnStartIn();
  m_State = MOTION_STATE_IN;
}

void CMotionTextureBase::StartOut() {
  if (m_State == MOTION_STATE_OUT || m_State == MOTION_STATE_HIDE) return;
  OnStartOut();
  m_State = MOTION_STATE_OUT;
}

void CMotionTextureBase::Show() {
  if (!IsMotion() && IsVisible()) return;
  if (IsIn()) OnEndIn();
  if (IsOut()) OnEndOut();
  OnShow();
  m_State = MOTION_STATE_SHOW;
}

void CMotionTextureBase::Hide() {
  // A new object is already hidden, so the Hide in SetTexture returns here without OnHide, and the
  // counters stay unarmed until StartIn or Show.
  if (!IsMotion() && !IsVisible()) return;
  if (IsIn()) OnEndIn();
  if (IsOut()) OnEndOut();
  OnHide();
  m_State = MOTION_STATE_HIDE;
}

void CMotionTextureBase::SetPosition(int x, int y) {
  m_PosX = x;
  m_PosY = y;
}

void CMotionTextureBase::GetPosition(int* x, int* y) {
  *x = m_PosX;
  *y = m_PosY;
}

// _Color shifts the alpha into the top byte, so an unclamped 300 (0x12C) would come out as 0x2C,
// or 44.
void CMotionTextureBase::SetAlpha(int alpha) { m_Alpha = std::clamp(alpha, 0, 255); }

void CMotionTextureBase::SetMotionParam(int a, int b) {
  m_MotionParam[0] = a;
  m_MotionParam[1] = b;
}

void CMotionTextureBase::GetMotionParam(int* a, int* b) {
  *a = m_MotionParam[0];
  *b = m_MotionParam[1];
}

void CMotionTextureBase::SetExtraParam(int a, int b) {
  m_ExtraParam[0] = a;
  m_ExtraParam[1] = b;
}

void CMotionTextureBase::GetExtraParam(int* a, int* b) {
  *a = m_ExtraParam[0];
  *b = m_ExtraParam[1];
}

D3DMATRIX CMotionTextureBase::_Placed(const D3DMATRIX* matrix, int dy) {
  return MatrixProduct(*matrix, Translation(float(m_PosX), float(m_PosY + dy)));
}

// Needs a non-null m_Texture, which callers check first. A source rectangle of {10, 20, 74, 52}
// becomes 64 x 32 at the origin, leaving all placing and scaling to the matrix.
void CMotionTextureBase::_DrawRect(const D3DMATRIX& matrix, D3DCOLOR color) {
  const RECT r = GetSrcRect();
  const RECTF dst{0.0f, 0.0f, float(r.right - r.left), float(r.bottom - r.top)};
  const RECTF src{float(r.left), float(r.top), float(r.right), float(r.bottom)};
  m_Texture->DrawTransformRect(&matrix, dst, src, color);
}

void CMotionTextureBase::DrawShow(const D3DMATRIX* matrix) {
  if (!GetTexture()) return;
  _DrawRect(_Placed(matrix), _Color());
}

// The order of registration gives the index that _SetRangeEnd takes, and there is room for
// kMaxCounters entries.
void CCounterMotionTexture::_Track(CLinearCounter* counter, int start, int end) {
  m_Tracked[m_TrackedCount++] = Tracked{counter, start, end};
}

// A new frame count or range end reaches the counters only here, so a change made in mid-motion
// waits for the next re-arm. The position is read before Set so that kKeep can put it back.
void CCounterMotionTexture::_Rearm(Placement placement) {
  _UpdateRanges();
  for (int i = 0; i < m_TrackedCount; ++i) {
    CLinearCounter* counter = m_Tracked[i].counter;
    const int position = counter->GetPosition();
    counter->Set(m_Tracked[i].start, m_Tracked[i].end, GetFrame());
    switch (placement) {
      case kKeep: counter->SetPosition(position); break;
      case kEnd: counter->SetPosition(counter->GetSteps()); break;
      case kStart: counter->SetPosition(0); break;
    }
  }
}

// Counters still advance after one of them has ended, as the motion lasts until the slowest is
// done; with none tracked it ends at once.
bool CCounterMotionTexture::UpdateIn() {
  bool finished = true;
  for (int i = 0; i < m_TrackedCount; ++i) {
    m_Tracked[i].counter->Increment();
    if (!m_Tracked[i].counter->IsEnd()) finished = false;
  }
  return finished;
}

bool CCounterMotionTexture::UpdateOut() {
  bool finished = true;
  for (int i = 0; i < m_TrackedCount; ++i) {
    m_Tracked[i].counter->Decrement();
    if (!m_Tracked[i].counter->IsStart()) finished = false;
  }
  return finished;
}

}  // namespace VostGameSDK4th::GameBase
