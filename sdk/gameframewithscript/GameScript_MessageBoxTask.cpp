/*
 * Shows a question window over a darkened screen and moves it through closed, opening, open and
 * closing. The constructor reads the layouts once; Open then builds a plate and buttons from one
 * of them, Show and Hide start the slides, and Update advances them. When the closing slide ends,
 * Update releases what Open built, so the next question needs Open again before Show. The state
 * decides whether the buttons receive the real cursor and how the window is drawn.
 */
#include "sdk/gameframewithscript/GameScript_MessageBoxTask.h"

#include "sdk/base/math/Matrix2D.h"

namespace VostGameSDK4th::GameFrameWithScript {
namespace {

constexpr const char* kMessageBoxLayoutFile = "cfg\\MessageBox.ini";
constexpr D3DCOLOR kDimColor = 0x64000000;
constexpr int kDimSize = 32;
constexpr int kSlideSteps = 15;
constexpr int kSlideDistance = 100;

struct QUESTION_KEY {
  const char* key;
  int kind;
};
// Layout keys and the index each one fills in m_Layouts; records with other keys are passed over.
constexpr QUESTION_KEY kQuestionKeys[] = {
    {"#msgbox_exit", 0},
    {"#msgbox_gototitle", 1},
    {"#msgbox_moresave", 2},
};

}  // namespace

CGameScript_MessageBoxTask::CGameScript_MessageBoxTask(CTexturePool* pool, int screenWidth, int screenHeight)
    : m_Pool(pool), m_ScreenWidth(screenWidth), m_ScreenHeight(screenHeight), m_Layouts(new LAYOUT[kKinds]) {
  m_LayoutsRead = _ReadLayouts();
  if (m_LayoutsRead) _CreateDimLayer();
}

CGameScript_MessageBoxTask::~CGameScript_MessageBoxTask() { Release(); }

bool CGameScript_MessageBoxTask::_ReadLayouts() {
  CLayoutRecordReader reader;
  if (!reader.Load(kMessageBoxLayoutFile)) return false;
  std::string key;
  while (reader.NextKey(&key)) {
    for (const QUESTION_KEY& question : kQuestionKeys) {
      if (key != question.key) continue;
      // A kind given twice: the later record counts whole.
      LAYOUT& layout = m_Layouts[question.kind];
      layout = LAYOUT{};
      reader.BeginRecord();
      reader.ReadPicture(layout.plate);
      for (SCRIPT_LAYOUT_BUTTON& button : layout.buttons) reader.ReadButton(button);
      reader.EndRecord();
    }
  }
  return true;
}

void CGameScript_MessageBoxTask::_CreateDimLayer() {
  // The fill is black with alpha 0x64, 100 of 255. A small texture is enough because _DrawAll
  // stretches it over the whole screen.
  if (m_DimLayer.Create(kDimSize, kDimSize, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) m_DimLayer.Fill(kDimColor);
}

bool CGameScript_MessageBoxTask::Open(int kind) {
  // Runs before the range check, so even a refused kind closes and frees the previous question.
  Release();
  if (kind < 0 || kind >= kKinds) return false;
  const LAYOUT& layout = m_Layouts[kind];
  m_PlateTexture = m_Pool->GetTexture(layout.plate.file, true);
  if (!m_PlateTexture) {
    Release();
    return false;
  }
  m_Plate = std::make_unique<GameBase::CDivideTexture>(m_PlateTexture, layout.plate.columns, layout.plate.rows);
  m_PlateX = layout.plate.x, m_PlateY = layout.plate.y;
  for (int i = 0; i < kButtons; ++i) {
    const SCRIPT_LAYOUT_BUTTON& place = layout.buttons[i];
    // A button without a file or texture leaves its slot null and the others keep their index, so
    // the yes and no buttons stay at 0 and 1.
    if (place.file.empty()) continue;
    ITexture* texture = m_Pool->GetTexture(place.file, true);
    if (!texture) continue;
    auto* button = new GameBase::CButton;
    const auto& c = place.cells.cell;
    button->Create(texture, place.columns, place.rows, c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1], c[3][0],
                   c[3][1], c[4][0], c[4][1]);
    button->SetPosition(place.x, place.y);
    // A pressed button stays checked, so the answer can still be read after the click.
    button->SetAutoUncheck(false);
    button->SetEnableCheck(true);
    button->SetEnableUncheck(false);
    m_Buttons[i] = button;
    m_ButtonTextures[i] = texture;
  }
  // Set only once the plate exists, because Draw relies on this flag before _DrawAll uses m_Plate.
  m_Loaded = true;
  m_Question = kind;
  return true;
}

void CGameScript_MessageBoxTask::Release() {
  // The plate and buttons go before the textures they were built on. Null slots are skipped, so
  // this also serves a window that is empty or half built.
  m_Plate.reset();
  for (int i = 0; i < kButtons; ++i) {
    delete m_Buttons[i];
    m_Buttons[i] = nullptr;
    if (m_ButtonTextures[i]) m_Pool->ReleaseTexture(m_ButtonTextures[i]);
    m_ButtonTextures[i] = nullptr;
  }
  if (m_PlateTexture) m_Pool->ReleaseTexture(m_PlateTexture);
  m_PlateTexture = nullptr;
  m_Loaded = false;
  m_State = STATE_CLOSED;
}

void CGameScript_MessageBoxTask::Show() {
  // A repeated call must not restart the slide. During closing the guard lets the call through,
  // and the window opens again from 100 pixels above its place.
  if (IsOpen()) return;
  m_State = STATE_OPENING;
  m_OffsetX.Set(0, 0, 0);
  // Mirrored: fast at first, settling softly.
  m_OffsetY.Set(-kSlideDistance, 0, -kSlideSteps);
  m_Alpha.Set(0, 255, kSlideSteps);
}

void CGameScript_MessageBoxTask::Hide() {
  // Ignored when closed or already closing. Called during opening, it starts from the resting
  // place at full alpha, not from the values reached so far.
  if (!IsOpen()) return;
  m_State = STATE_CLOSING;
  m_OffsetX.Set(0, 0, 0);
  m_OffsetY.Set(0, kSlideDistance, kSlideSteps);
  m_Alpha.Set(255, 0, kSlideSteps);
}

void CGameScript_MessageBoxTask::UpdateCursor(int x, int y, bool pushed) {
  // Buttons are still updated outside the open state, but with a point far off the screen and no
  // push, so no hover or click starts during a slide.
  const bool open = m_State == STATE_OPEN;
  for (GameBase::IButton* button : m_Buttons)
    if (button) button->UpdateCursor(open ? x : -9999, open ? y : -9999, open && pushed);
}

void CGameScript_MessageBoxTask::Update() {
  if (IsMoving()) {
    m_OffsetX.Increment(), m_OffsetY.Increment(), m_Alpha.Increment();
    // The state changes only when all three counters have finished, so neither the slide nor the
    // fade is cut short.
    if (m_OffsetX.IsEnd() && m_OffsetY.IsEnd() && m_Alpha.IsEnd()) {
      if (m_State == STATE_OPENING) {
        m_State = STATE_OPEN;
      } else {
        // Empties the button slots and sets the closed state; the loop below then finds only null
        // pointers.
        Release();
      }
    }
  }
  for (GameBase::IButton* button : m_Buttons)
    if (button) button->Update();
}

void CGameScript_MessageBoxTask::Draw() {
  if (!m_Loaded || m_State == STATE_CLOSED) return;
  if (m_State == STATE_OPEN) {
    _DrawAll(0xFFFFFFFF, 0, 0);
    return;
  }
  // The alpha counter becomes the top byte over white: 128 gives 0x80FFFFFF.
  _DrawAll(DWORD(m_Alpha.GetValue()) << 24 | 0xFFFFFF, m_OffsetX.GetValue(), m_OffsetY.GetValue());
}

void CGameScript_MessageBoxTask::_DrawAll(DWORD color, int ox, int oy) {
  const float whole = float(kDimSize);
  // The dim layer takes the fading colour but not the offset, so it keeps covering the screen
  // while the plate and buttons slide.
  m_DimLayer.DrawRect(Base::Graphics::Graphics3D::RECTF{0, 0, float(m_ScreenWidth), float(m_ScreenHeight)},
                      Base::Graphics::Graphics3D::RECTF{0, 0, whole, whole}, color);
  const SCRIPT_LAYOUT_PICTURE& plate = m_Layouts[m_Question].plate;
  m_Plate->Draw(float(m_PlateX + ox), float(m_PlateY + oy), color, plate.column, plate.row);
  // Buttons hold their own resting positions, so the slide reaches them as a translation, while
  // the plate has the offset added to its coordinates.
  const bool slid = m_State != STATE_OPEN;
  const D3DMATRIX translation = Base::Math::Translation(float(ox), float(oy));
  for (GameBase::IButton* button : m_Buttons) {
    if (!button) continue;
    if (slid) {
      button->DrawTransform(color, translation);
    } else {
      button->Draw(color);
    }
  }
}

void CGameScript_MessageBoxTask::Restore() {
  if (m_Loaded)
    for (GameBase::IButton* button : m_Buttons)
      if (button) button->Recreate();
  // The dim layer does not depend on an open question, so it is created and filled again even when
  // nothing is loaded.
  if (m_LayoutsRead) _CreateDimLayer();
}

}  // namespace VostGameSDK4th::GameFrameWithScript
