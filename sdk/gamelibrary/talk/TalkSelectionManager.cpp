/*
 * Keeps the texts of a choice apart from the pictures made from them. The constructor reads the
 * places from the settings, SetChoices stores the texts and drops the old pictures, and
 * _CreateButtons builds the plate and buttons from what is stored. SetChoices also resets the
 * state, so nothing is drawn until the buttons are made and the state is set to kStateShown again.
 */
#include "sdk/gamelibrary/talk/TalkSelectionManager.h"

#include <algorithm>

#include "sdk/base/file/InitializerScript.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Direct3D8.h"

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;
using Base::AppFrame::CInitializerScript;

namespace {
constexpr int kDefaultRows = 3;
constexpr DWORD kOpaque = 0xFFFFFFFF;

// The keys count from 1: index 0 with "X" gives SelectButton1PosX.
std::string ButtonKey(int i, const char* axis) { return "SelectButton" + std::to_string(i + 1) + "Pos" + axis; }
}  // namespace

CTalkSelectionManager::CTalkSelectionManager(CConfigData* config) : m_Config(config) {
  m_PlateFile = CInitializerScript::GetString("SelectPlateFilename");
  m_PlateX = CInitializerScript::GetInt("SelectPlatePosX");
  m_PlateY = CInitializerScript::GetInt("SelectPlatePosY");
  for (int i = 0; i < kMaxChoices; ++i) m_ButtonX[i] = CInitializerScript::GetInt(ButtonKey(i, "X"));
  for (int i = 0; i < kMaxChoices; ++i) m_ButtonY[i] = CInitializerScript::GetInt(ButtonKey(i, "Y"));
}

CTalkSelectionManager::~CTalkSelectionManager() { Clear(); }

void CTalkSelectionManager::SetChoices(int count, const std::string texts[]) {
  m_State = kStateNone;
  Clear();
  // A fresh record also clears the active flag and the texts of an earlier, longer choice. A count
  // of 12 is then held to 9, as only nine buttons have places.
  m_Data = TalkSelectionManagerData();
  m_Count = std::clamp(count, 0, kMaxChoices);
  m_Data.m_Count = m_Count;
  for (int i = 0; i < m_Count; ++i) m_Text[i] = m_Data.m_Text[i] = texts[i];
}

void CTalkSelectionManager::_CreateButtons() {
  Clear();
  int rows = CInitializerScript::GetInt("SelectPlateDivideNum");
  if (rows < 1) rows = kDefaultRows;
  m_Plate.CreateFromFile(m_PlateFile, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  for (int i = 0; i < m_Count; ++i) {
    m_Texture[i] = m_Pool.GetTexture(m_Text[i], true);
    GameBase::CButton& button = m_Button[i];
    // Row 0 the normal look, row 1 the second state, row 2 the other three.
    button.Create(m_Texture[i], 1, rows, 0, 0, 0, 1, 0, 2, 0, 2, 0, 2);
    button.SetPosition(m_ButtonX[i], m_ButtonY[i]);
    button.SetAutoUncheck(false);
    button.SetEnableCheck(true);
    button.SetEnableUncheck(false);
  }
}

void CTalkSelectionManager::Clear() {
  m_Plate.Release();
  // Covers all 20 slots, not m_Count, which may have changed since the buttons were made. Each
  // button goes before the texture it was created from.
  for (int i = 0; i < kSlotCount; ++i) {
    m_Button[i].Release();
    if (m_Texture[i]) m_Pool.ReleaseTexture(m_Texture[i]);
    m_Texture[i] = nullptr;
  }
}

bool CTalkSelectionManager::UpdateInput(bool decide, int x, int y) {
  // The first button to take the click ends the pass, so later ones miss this cursor update.
  for (GameBase::CButton& button : m_Button)
    if (button.UpdateCursor(x, y, decide)) return true;
  return std::any_of(std::begin(m_Button), std::end(m_Button), [](GameBase::CButton& b) { return b.IsOver(); });
}

void CTalkSelectionManager::Update() {
  for (GameBase::CButton& button : m_Button) button.Update();
}

void CTalkSelectionManager::Draw() {
  if (m_State != kStateShown) return;
  // The darkening is black at alpha 160 of 255 and goes first, so that it dims the scene but not
  // the plate and buttons.
  G3D::DrawFillRect(G3D::CD3DDeviceReference::GetDevice(), kDarkening,
                    G3D::RECTF{0.0f, 0.0f, float(m_Config->m_ScreenWidth), float(m_Config->m_ScreenHeight)});
  if (m_Plate.IsCreated()) m_Plate.Draw(float(m_PlateX), float(m_PlateY), kOpaque);
  for (GameBase::CButton& button : m_Button) button.Draw(kOpaque);
}

void CTalkSelectionManager::Restore() {
  for (GameBase::CButton& button : m_Button) button.Recreate();
}

}  // namespace VostGameSDK4th::GameLibrary
