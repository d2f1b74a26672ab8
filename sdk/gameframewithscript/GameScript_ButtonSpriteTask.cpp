/*
 * Builds a game-layer button on one pooled image and passes position, update, draw and restore
 * calls on to it. Load comes first: while no button exists those calls do nothing, and size and
 * position read as zero. The texture is borrowed from the pool, the button is owned here, and
 * _Release gives up both.
 */
#include "sdk/gameframewithscript/GameScript_ButtonSpriteTask.h"

#include "sdk/base/math/Matrix2D.h"

namespace VostGameSDK4th::GameFrameWithScript {

namespace {

constexpr int kButtonKinds = 6;

GameBase::CButton* MakeButton(int kind) {
  if (kind < 3) return new GameBase::CButton();
  return new GameBase::CButtonEx();
}

}  // namespace

CGameScript_ButtonSpriteTask::~CGameScript_ButtonSpriteTask() { _Release(); }

void CGameScript_ButtonSpriteTask::_Release() {
  // The button was created on the texture, so it goes before the texture returns to the pool. Both
  // pointers end null, so a second call does nothing.
  if (m_Button) {
    m_Button->Release();
    delete m_Button;
  }
  m_Button = nullptr;
  if (m_Texture) m_Pool->ReleaseTexture(m_Texture);
  m_Texture = nullptr;
}

bool CGameScript_ButtonSpriteTask::Load(int kind, const std::string& fileName, bool colorKey, int columns, int rows,
                                        const SCRIPT_BUTTON_CELLS& cells) {
  _Release();
  m_Texture = m_Pool->GetTexture(fileName, colorKey);
  if (!m_Texture) return false;
  if (kind >= 0 && kind < kButtonKinds) {
    GameBase::CButton* button = MakeButton(kind);
    const auto& c = cells.cell;
    button->Create(m_Texture, columns, rows, c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1], c[3][0], c[3][1],
                   c[4][0], c[4][1]);
    // Kind 4 gives 4 % 3 = 1, the pulsing button that unchecks itself.
    const int behaviour = kind % 3;  // 0 stays checked, 1 unchecks itself, 2 toggles
    button->SetAutoUncheck(behaviour == 1);
    button->SetEnableCheck(true);
    button->SetEnableUncheck(behaviour == 2);
    m_Button = button;
  }
  // Must follow the button's creation, because the size comes from the button.
  const SIZE size = GetSize();
  m_Form.Reset(size.cx, size.cy);
  m_Intersect = true;
  m_Kind = kind;
  return true;
}

SIZE CGameScript_ButtonSpriteTask::GetSize() {
  SIZE size{0, 0};
  if (m_Button) m_Button->GetSize(&size.cx, &size.cy);
  return size;
}

POINT CGameScript_ButtonSpriteTask::GetPosition() {
  POINT position{0, 0};
  if (m_Button) m_Button->GetPosition(&position.x, &position.y);
  return position;
}

void CGameScript_ButtonSpriteTask::SetPosition(int x, int y) {
  if (m_Button) m_Button->SetPosition(x, y);
}

void CGameScript_ButtonSpriteTask::Update() {
  if (m_Button) m_Button->Update();
}

void CGameScript_ButtonSpriteTask::Draw() {
  if (m_Button) m_Button->DrawTransform(m_Form.Color(), m_Form.ScaleRotateMatrix());
}

void CGameScript_ButtonSpriteTask::DrawWithParent(int alpha, const D3DMATRIX& parent) {
  if (!m_Button) return;
  // Brightness and the parent's alpha multiply: 128 and 128 give 16384 / 255 = 64 as the top byte.
  const DWORD color = DWORD(m_Form.bright * alpha / 255) << 24 | 0xFFFFFF;
  m_Button->DrawTransform(color, Base::Math::MatrixProduct(m_Form.ScaleRotateMatrix(), parent));
}

void CGameScript_ButtonSpriteTask::Restore() {
  if (m_Button) m_Button->Recreate();
}

}  // namespace VostGameSDK4th::GameFrameWithScript
